// HostileDocuments.cpp - scratch folder and document generators for the hostile-input tests.
//
// The Tessel shapes follow the markup the converter writes: a root unit carrying the three
// namespaces, a function with a block, declaration and expression statements inside.
#include "HostileDocuments.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

namespace hostile {

// A const pointer at namespace scope would normally have internal linkage. The extern declaration
// in the included header is what makes this one and the other public constants visible to other
// sources.
const char* const kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kRootNamespaces =
    "xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" xmlns:pos=\"urn:tessel:position\"";

namespace {

// Leaves function, block and block_content open. Whatever is appended must end with kFunctionTail,
// which closes them in reverse order, or the document is not well formed.
const char* const kFunctionHead =
    "<function><type><name>void</name></type> <name>f</name><parameter_list>()</parameter_list>\n"
    "<block>{<block_content>\n";
// The declaration of x has to stay first, since ManyAttributes changes the first decl_stmt it
// finds here.
const char* const kDeclarations =
    "  <decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>\n"
    "  <decl_stmt><decl><type><name>int</name> "
    "<modifier>*</modifier></type><name>p</name></decl>;</decl_stmt>\n";
const char* const kAssignment =
    "  <expr_stmt><expr><name>p</name> <operator>=</operator> "
    "<operator>&amp;</operator><name>x</name></expr>;</expr_stmt>\n";
const char* const kFunctionTail = "</block_content>}</block></function>";

}  // namespace

std::string PointerFunction() {
  return std::string(kFunctionHead) + kDeclarations + kAssignment + kFunctionTail;
}

std::string PointerFunctionTo(const std::string& markup) {
  std::string text = PointerFunction();
  const std::string x = "<name>x</name>";
  // Replaces both uses of x, in its declaration and in the assignment. Searching again from at + 1
  // steps past the text just inserted, so the loop also ends when markup is "x" and the
  // replacement equals the pattern.
  for (std::size_t at = text.find(x); at != std::string::npos; at = text.find(x, at + 1))
    text.replace(at, x.size(), "<name>" + markup + "</name>");
  return text;
}

// With the name "x" this gives exactly kPointerReport, so a change to the report layout has to be
// made in both. The space before the line break after the name is part of the format.
std::string PointerReportTo(const std::string& name) {
  return "_____________________________________________________\n\n"
         "0 - int * p\n\n"
         "0 - int " +
         name +
         " \n"
         "_____________________________________________________\n\n";
}

const char* const kPointerReport =
    "_____________________________________________________\n\n"
    "0 - int * p\n\n"
    "0 - int x \n"
    "_____________________________________________________\n\n";
const char* const kPointerDigraph = "digraph pointers {\n   \"p\" -> \"x\" \n}";
const char* const kEmptyReport = "_____________________________________________________\n\n";

Workspace::Workspace() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantor-hostile-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer;
  // the terminator is added by hand because the iterator range leaves it out.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create " + pattern);
  path.assign(buffer.data());
}

Workspace::~Workspace() {
  // The error_code overload reports failure without throwing a filesystem error, which must not
  // escape a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string Workspace::Write(const std::string& name, const std::string& content) const {
  std::string file = path + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

// Unlike Write, which replaces an existing file, this throws when the name is already taken,
// because mkfifo fails then.
std::string Workspace::MakeFifo(const std::string& name) const {
  std::string file = path + "/" + name;
  if (mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("cannot create fifo " + file);
  return file;
}

// unitAttributes is placed directly after the filename attribute, so a non-empty value must begin
// with its own space. Neither argument is escaped; both go in as raw markup.
std::string SingleUnit(const std::string& content, const std::string& unitAttributes) {
  return std::string(kXmlDeclaration) + "<unit " + kRootNamespaces +
         " revision=\"1.0\" language=\"C\" filename=\"f.c\"" + unitAttributes + ">" + content +
         "\n</unit>\n";
}

std::string DeeplyNestedBlocks(std::size_t depth) {
  std::string content = kFunctionHead;
  // One level adds 23 characters to open and 25 to close, 48 in all, so 60 per level plus 1024 for
  // the fixed parts avoids regrowth while appending.
  content.reserve(depth * 60 + 1024);
  for (std::size_t i = 0; i < depth; ++i) content += "<block>{<block_content>";
  content += kDeclarations;
  content += kAssignment;
  for (std::size_t i = 0; i < depth; ++i) content += "</block_content>}</block>";
  content += kFunctionTail;
  return SingleUnit(content);
}

// The attributes go on the root unit as well as on the declaration of x. A count of 2 gives
// a0="v0" and a1="v1"; the index keeps names distinct, as XML requires within one element.
std::string ManyAttributes(std::size_t count) {
  std::string attributes;
  for (std::size_t i = 0; i < count; ++i)
    attributes += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
  std::string declarations = kDeclarations;
  const std::string plain = "<decl_stmt>";
  declarations.replace(declarations.find(plain), plain.size(), "<decl_stmt" + attributes + ">");
  return SingleUnit(std::string(kFunctionHead) + declarations + kAssignment + kFunctionTail,
                    attributes);
}

std::string BinaryGarbage(std::size_t size, unsigned seed) {
  // mt19937 is fully specified by the standard, so the bytes are the same everywhere.
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::size_t WriteHugeTextRun(const std::string& path, std::size_t textBytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The wrapper is spelled out here instead of calling SingleUnit, which would need the whole
  // content in memory. It has to be kept in step with SingleUnit.
  std::string head = std::string(kXmlDeclaration) + "<unit " + kRootNamespaces +
                     " revision=\"1.0\" language=\"C\" filename=\"f.c\">" + kFunctionHead +
                     kDeclarations + "  <comment type=\"block\">/*";
  std::string tail = "*/</comment>\n" + std::string(kAssignment) + kFunctionTail + "\n</unit>\n";
  out << head;
  // Ordinary comment text: words and line breaks, as a long licence or generated table would be.
  std::string piece;
  while (piece.size() < (1u << 20)) piece += " lorem ipsum dolor sit amet, consectetur\n";
  std::size_t written = 0;
  while (written < textBytes) {
    // The last write is cut to fit. The piece is 1048616 bytes, so a textBytes of 3000000 is
    // written as two full pieces and one of 902768.
    std::size_t n = std::min(piece.size(), textBytes - written);
    out.write(piece.data(), static_cast<std::streamsize>(n));
    written += n;
  }
  out << tail;
  if (!out) throw std::runtime_error("cannot write " + path);
  return head.size() + textBytes + tail.size();
}

}  // namespace hostile

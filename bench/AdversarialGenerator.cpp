// bench/AdversarialGenerator.cpp - documents that stress the points-to propagation.
//
// All documents are single-unit C files. Declarations come first in each function body so
// that every name of a statement resolves in the scope stack.
#include "bench/AdversarialGenerator.hpp"

namespace vantor::bench {

namespace {

// Turns one AdversarialOptions value into one Tessel XML unit of C code. Generate writes the XML
// head, hands over to the method for the chosen mode and then closes the unit. Document text
// reaches the same sink by two ways, raw through sink_ and as constructs through out_, so the
// order of the calls is the order of the text. The mode methods format their numbered names into
// the shared buffers left_ and right_, one for each name of a statement. They rely on the lower
// bounds that the constructor puts on count and extent.
const TypeSpec kInt{};
const TypeSpec kIntPtr("int", "*");

// Counts decimal digits by repeated division; 0 gives 1, 9 gives 1 and 120 gives 3. Callers pass
// the largest index in use (count - 1), so that all shorter indices can be padded to the same
// width.
unsigned DigitsOf(std::uint64_t value) {
  unsigned digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

// Compares the whole text, case included, with each table entry. On an unknown name `mode` keeps
// the value it had, so the caller must look at the result before using it.
bool ParseAdversarialMode(std::string_view text, AdversarialOptions::Mode& mode) {
  using Mode = AdversarialOptions::Mode;
  static constexpr struct {
    std::string_view name;
    Mode mode;
  } kModes[] = {{"chain", Mode::Chain},       {"chain-rev", Mode::ChainReverse},
                {"ring", Mode::Ring},         {"cycles", Mode::Cycles},
                {"samename", Mode::SameName}, {"wideargs", Mode::WideArgs}};
  for (const auto& entry : kModes) {
    if (entry.name == text) {
      mode = entry.mode;
      return true;
    }
  }
  return false;
}

// The bounds are applied to the generator's own copy of the options; the caller's struct stays as
// it was.
AdversarialGenerator::AdversarialGenerator(const AdversarialOptions& options, OutputSink& sink)
    : options_(options), sink_(sink), out_(sink, options.positions) {
  // The modes compute count - 1 in unsigned arithmetic, and 0 would wrap round to a huge index.
  // Two is also the least number of pointers that gives a copy between different ones.
  if (options_.count < 2) options_.count = 2;
  // SameName divides by extent, and Cycles and WideArgs would write no clique or no call with 0.
  if (options_.extent < 1) options_.extent = 1;
}

// The result refers to `buffer`, so it lasts until the next call with the same buffer; a statement
// with two numbered names needs two buffers. Prefix "a", index 7 and width 3 give "a007". An index
// with more digits than `width` is written in full, not cut.
const std::string& AdversarialGenerator::Numbered(std::string& buffer, std::string_view prefix,
                                                  std::uint64_t index, unsigned width) {
  buffer.assign(prefix);
  std::string digits = std::to_string(index);
  if (digits.size() < width) buffer.append(width - digits.size(), '0');
  buffer += digits;
  return buffer;
}

// The document is a single unit, so the root element itself carries the language and file name.
// The mode is read only here.
bool AdversarialGenerator::Generate() {
  sink_.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
      "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\" language=\"C\" "
      "filename=\"adversarial.c\">");
  out_.StartUnitLines();
  out_.Comment("generated to stress the points-to propagation", true);
  switch (options_.mode) {
    case AdversarialOptions::Mode::Chain:
      Chain(false);
      break;
    case AdversarialOptions::Mode::ChainReverse:
      Chain(true);
      break;
    case AdversarialOptions::Mode::Ring:
      Ring();
      break;
    case AdversarialOptions::Mode::Cycles:
      Cycles();
      break;
    case AdversarialOptions::Mode::SameName:
      SameName();
      break;
    case AdversarialOptions::Mode::WideArgs:
      WideArgs();
      break;
  }
  sink_.Write("\n</unit>\n");
  // The flush comes after the closing tag, and its result is the one report of failure the caller
  // gets; the writes before it are not checked one by one.
  return sink_.Flush();
}

// Opens a void function without parameters and leaves its body open; each call must be paired with
// CloseFunction. WideArgs opens `wide` by hand because parameters have to go between the two calls
// made here.
void AdversarialGenerator::OpenFunction(std::string_view name) {
  out_.NewLine(0);
  out_.NewLine(0);
  out_.FunctionOpen(TypeSpec("void"), name);
  out_.FunctionBodyOpen(true);
}

void AdversarialGenerator::CloseFunction() { out_.FunctionClose(true); }

// In both directions the address is assigned last, and each copy stands before the one that feeds
// it. One pass over the statements in written order therefore moves &x by at most one pointer.
// What `reverse` changes is whether the address travels towards lower names (a3 to a0) or towards
// higher ones (a0 to a3).
void AdversarialGenerator::Chain(bool reverse) {
  // chain:     a0 = a1; a1 = a2; ... a(n-2) = a(n-1); a(n-1) = &x;
  // chain-rev: a(n-1) = a(n-2); ... a1 = a0; a0 = &x;
  const std::uint64_t n = options_.count;
  const unsigned width = DigitsOf(n - 1);
  OpenFunction("chain");
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Declarator(0, kInt, "x", nullptr);
  out_.DeclStmtClose();
  for (std::uint64_t i = 0; i < n; ++i) {
    out_.NewLine(2);
    out_.DeclStmtOpen();
    out_.Declarator(0, kIntPtr, Numbered(left_, "a", i, width), nullptr);
    out_.DeclStmtClose();
  }
  // Writes n - 1 copies. With n = 4 and reverse set, i = 0 gives a3 = a2 and i = 2 gives a1 = a0;
  // without reverse they are a0 = a1 and a2 = a3.
  for (std::uint64_t i = 0; i + 1 < n; ++i) {
    std::uint64_t to = reverse ? n - 1 - i : i;
    std::uint64_t from = reverse ? n - 2 - i : i + 1;
    out_.NewLine(2);
    // The target is formatted into left_ and the source into right_, because with a single buffer
    // the second name would overwrite the first.
    out_.Assignment(NameOf(Numbered(left_, "a", to, width)),
                    NameOf(Numbered(right_, "a", from, width)));
  }
  out_.NewLine(2);
  // The address goes to the pointer that is read but not yet assigned: a0 in the reversed chain,
  // the last one otherwise.
  out_.Assignment(NameOf(Numbered(left_, "a", reverse ? 0 : n - 1, width)), AddressOf("x"));
  CloseFunction();
}

// Because the copies close into a cycle, every pointer ends up with every address taken in the
// ring, which is min(n, 64) objects. The bound of 64 keeps these sets from growing with n.
void AdversarialGenerator::Ring() {
  // p_i = &x_(i mod 64); p_i = p_(i+1 mod n): one cycle through every pointer.
  const std::uint64_t n = options_.count;
  const unsigned width = DigitsOf(n - 1);
  OpenFunction("ring");
  for (std::uint64_t i = 0; i < 64; ++i) {
    out_.NewLine(2);
    out_.DeclStmtOpen();
    out_.Declarator(0, kInt, Numbered(left_, "x", i, 2), nullptr);
    out_.DeclStmtClose();
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    out_.NewLine(2);
    out_.DeclStmtOpen();
    out_.Declarator(0, kIntPtr, Numbered(left_, "p", i, width), nullptr);
    out_.DeclStmtClose();
  }
  for (std::uint64_t i = 0; i < n; ++i) {
    out_.NewLine(2);
    // With n = 100, pointer p70 takes &x06, as 70 mod 64 is 6. Object names are padded to two
    // digits because the highest is x63.
    out_.Assignment(NameOf(Numbered(left_, "p", i, width)),
                    AddressOf(Numbered(right_, "x", i % 64, 2)));
    out_.NewLine(2);
    // The modulo closes the ring: with n = 100 the last copy is p99 = p00.
    out_.Assignment(NameOf(Numbered(left_, "p", i, width)),
                    NameOf(Numbered(right_, "p", (i + 1) % n, width)));
  }
  CloseFunction();
}

// Each clique holds k * (k - 1) copies, so the output grows with the square of count: 4 pointers
// give 12 copies, 100 give 9900. extent only multiplies that.
void AdversarialGenerator::Cycles() {
  // extent cliques of count pointers: c<g>_<i> = &t<g>_<i>; and c<g>_<i> = c<g>_<j> for all
  // i != j. Each clique is its own function, so its names are found in its own frame.
  const std::uint64_t k = options_.count;
  const unsigned width = DigitsOf(k - 1);
  std::string prefix, target;
  for (std::uint64_t g = 0; g < options_.extent; ++g) {
    prefix = "c" + std::to_string(g) + "_";
    target = "t" + std::to_string(g) + "_";
    OpenFunction("clique" + std::to_string(g));
    for (std::uint64_t i = 0; i < k; ++i) {
      out_.NewLine(2);
      out_.DeclStmtOpen();
      out_.Declarator(0, kInt, Numbered(left_, target, i, width), nullptr);
      out_.DeclStmtClose();
      // left_ holds the object's name at this point. The pointer's name goes into right_ below, so
      // left_ stays unchanged until the declaration with this initializer is written.
      Operand init = AddressOf(left_);
      out_.NewLine(2);
      out_.DeclStmtOpen();
      out_.Declarator(0, kIntPtr, Numbered(right_, prefix, i, width), &init);
      out_.DeclStmtClose();
    }
    for (std::uint64_t i = 0; i < k; ++i) {
      for (std::uint64_t j = 0; j < k; ++j) {
        if (i == j) continue;
        out_.NewLine(2);
        out_.Assignment(NameOf(Numbered(left_, prefix, i, width)),
                        NameOf(Numbered(right_, prefix, j, width)));
      }
    }
    CloseFunction();
  }
}

// The copies p = q and q = p form a small cycle in each scope. Picking the right declaration among
// the many equal names depends on the scopes alone.
void AdversarialGenerator::SameName() {
  // Functions of `extent` nested blocks; every block declares x, p and q again and
  // assigns between them, so each name has thousands of declarations on distinct lines.
  // The innermost block also assigns to the file-level pointer g, found only by walking
  // every frame of the stack.
  const std::uint64_t depth = options_.extent;
  // Rounds up, so at least count scopes are written: 1000 scopes at depth 16 give (1000 + 15) / 16
  // = 63 functions, which hold 1008.
  const std::uint64_t functions = (options_.count + depth - 1) / depth;
  out_.NewLine(0);
  out_.DeclStmtOpen();
  out_.Declarator(0, kIntPtr, "g", nullptr);
  out_.DeclStmtClose();
  for (std::uint64_t f = 0; f < functions; ++f) {
    OpenFunction("nest" + std::to_string(f));
    for (std::uint64_t level = 0; level < depth; ++level) {
      unsigned indent = static_cast<unsigned>(2 + 2 * level);
      // Level 0 is the function body, already open, so only deeper levels open a block. Its brace
      // stands two columns left of its content.
      if (level > 0) {
        out_.NewLine(indent - 2);
        out_.BlockOpen();
      }
      out_.NewLine(indent);
      out_.DeclStmtOpen();
      out_.Declarator(0, kInt, "x", nullptr);
      out_.DeclStmtClose();
      Operand address = AddressOf("x");
      out_.NewLine(indent);
      out_.DeclStmtOpen();
      out_.Declarator(0, kIntPtr, "p", &address);
      Operand copy = NameOf("p");
      out_.Declarator(1, kIntPtr, "q", &copy);
      out_.DeclStmtClose();
      out_.NewLine(indent);
      out_.Assignment(NameOf("p"), NameOf("q"));
      out_.NewLine(indent);
      out_.Assignment(NameOf("q"), NameOf("p"));
    }
    unsigned innermost = static_cast<unsigned>(2 + 2 * (depth - 1));
    out_.NewLine(innermost);
    out_.Assignment(NameOf("g"), NameOf("p"));
    // Closes the depth - 1 inner blocks from the inside out, each brace in the column where it was
    // opened; level 0 is left to CloseFunction. With depth 1 the loop does not run.
    for (std::uint64_t level = depth - 1; level > 0; --level) {
      out_.NewLine(static_cast<unsigned>(2 * level));
      out_.BlockClose();
    }
    CloseFunction();
  }
}

// `wide` is written before `caller`, so its definition is known at the calls. The output grows
// with count * extent, since each call spells out all its arguments.
void AdversarialGenerator::WideArgs() {
  // void wide(int *a0, ..., int *a(n-1)) { a0 = a1; ... }  and `extent` calls
  // wide(&x, p, &x, p, ...) from one caller.
  const std::uint64_t n = options_.count;
  const unsigned width = DigitsOf(n - 1);
  out_.NewLine(0);
  out_.FunctionOpen(TypeSpec("void"), "wide");
  for (std::uint64_t i = 0; i < n; ++i) {
    out_.Parameter(static_cast<unsigned>(i), kIntPtr, Numbered(left_, "a", i, width));
  }
  out_.FunctionBodyOpen(true);
  // Stepping by two gives separate pairs, a0 = a1, a2 = a3 and so on, rather than a chain. With an
  // odd n the last parameter takes part in no copy.
  for (std::uint64_t i = 0; i + 1 < n; i += 2) {
    out_.NewLine(2);
    out_.Assignment(NameOf(Numbered(left_, "a", i, width)),
                    NameOf(Numbered(right_, "a", i + 1, width)));
  }
  out_.FunctionClose(true);

  OpenFunction("caller");
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Declarator(0, kInt, "x", nullptr);
  out_.DeclStmtClose();
  Operand address = AddressOf("x");
  out_.NewLine(2);
  out_.DeclStmtOpen();
  out_.Declarator(0, kIntPtr, "p", &address);
  out_.DeclStmtClose();
  for (std::uint64_t c = 0; c < options_.extent; ++c) {
    out_.NewLine(2);
    out_.ExprStmtOpen();
    out_.CallOpen("wide");
    for (std::uint64_t i = 0; i < n; ++i) {
      out_.ArgumentOpen(static_cast<unsigned>(i));
      // Adding the call number shifts the pattern: call 0 passes &x, p, &x and call 1 passes p,
      // &x, p. From two calls on, each parameter receives both forms.
      out_.WriteOperand((i + c) % 2 == 0 ? AddressOf("x") : NameOf("p"));
      out_.ArgumentClose();
    }
    out_.CallClose();
    out_.ExprStmtClose();
  }
  CloseFunction();
}

}  // namespace vantor::bench

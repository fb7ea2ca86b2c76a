// TesselMarkup.hpp - small builders for the Tessel documents of the tests.
//
// Each helper returns the markup of one construct exactly in the converter's
// shapes (operators in "operator", identifiers in "name", literals in
// "literal", the "=" of an initialiser as plain text inside "init"), so that
// a test can state a small program in a line or two, and wraps it in a
// single-unit document or an archive. No position marks are written unless a
// test asks for one with Line(): otherwise every line number is 0. Shared
// test support of every layer; plain strings, it depends on no library.
#ifndef VANTOR_TESTS_SUPPORT_TESSELMARKUP_HPP
#define VANTOR_TESTS_SUPPORT_TESSELMARKUP_HPP

#include <initializer_list>
#include <string>
#include <vector>

namespace tessel {

inline std::string Name(const std::string& n) { return "<name>" + n + "</name>"; }
inline std::string Op(const std::string& op) { return "<operator>" + op + "</operator>"; }
inline std::string Number(const std::string& n) {
  return "<literal type=\"number\">" + n + "</literal>";
}
/// &x
inline std::string AddressOf(const std::string& n) { return Op("&amp;") + Name(n); }
/// a.b or a-&gt;b as one composed name.
inline std::string Member(const std::string& object, const std::string& op,
                          const std::string& member) {
  return "<name>" + Name(object) + Op(op) + Name(member) + "</name>";
}

/// A type: base name plus optional modifier ("*", "&amp;"), e.g. int *.
inline std::string Type(const std::string& base, const std::string& modifier = "") {
  if (modifier.empty()) return "<type>" + Name(base) + "</type> ";
  return "<type>" + Name(base) + " <modifier>" + modifier + "</modifier></type>";
}

/// One declarator with an optional initialiser expression (its inner markup).
inline std::string Decl(const std::string& base, const std::string& modifier,
                        const std::string& name, const std::string& init = "") {
  std::string decl = "<decl>" + Type(base, modifier) + Name(name);
  if (!init.empty()) decl += " <init>= <expr>" + init + "</expr></init>";
  return decl + "</decl>";
}

/// A declaration statement of one declarator.
inline std::string DeclStmt(const std::string& base, const std::string& modifier,
                            const std::string& name, const std::string& init = "") {
  return "<decl_stmt>" + Decl(base, modifier, name, init) + ";</decl_stmt>";
}

/// int *p, *q; : the second declarator refers to the previous type.
inline std::string TwoPointers(const std::string& base, const std::string& first,
                               const std::string& second) {
  return "<decl_stmt>" + Decl(base, "*", first) +
         ", <decl><type ref=\"prev\"><modifier>*</modifier></type>" + Name(second) +
         "</decl>;</decl_stmt>";
}

/// An expression statement around the inner markup of its expression.
inline std::string ExprStmt(const std::string& expr) {
  return "<expr_stmt><expr>" + expr + "</expr>;</expr_stmt>";
}

/// lhs = rhs as expression markup (each side already marked up).
inline std::string Assign(const std::string& lhs, const std::string& rhs) {
  return lhs + " " + Op("=") + " " + rhs;
}

/// A call; each argument is the inner markup of its expression.
inline std::string Call(const std::string& callee, std::initializer_list<std::string> args) {
  std::string call = "<call>" + callee + "<argument_list>(";
  bool first = true;
  for (const std::string& arg : args) {
    if (!first) call += ", ";
    first = false;
    call += "<argument><expr>" + arg + "</expr></argument>";
  }
  return call + ")</argument_list></call>";
}

/// A parameter: base type, modifier and name.
inline std::string Param(const std::string& base, const std::string& modifier,
                         const std::string& name) {
  return "<parameter><decl>" + Type(base, modifier) + Name(name) + "</decl></parameter>";
}

/// A block around statements.
inline std::string Block(const std::string& body) {
  return "<block>{<block_content>" + body + "</block_content>}</block>";
}

/// A function definition; params are Param() results.
inline std::string Function(const std::string& returnType, const std::string& name,
                            std::initializer_list<std::string> params, const std::string& body) {
  std::string f =
      "<function><type>" + Name(returnType) + "</type> " + Name(name) + "<parameter_list>(";
  bool first = true;
  for (const std::string& p : params) {
    if (!first) f += ", ";
    first = false;
    f += p;
  }
  return f + ")</parameter_list> " + Block(body) + "</function>";
}

/// int main() { body }
inline std::string Main(const std::string& body) { return Function("int", "main", {}, body); }

/// A position mark for source line `line` (column 1).
inline std::string Line(int line) {
  return "<pos:position pos:line=\"" + std::to_string(line) + "\" pos:column=\"1\"/>";
}

/// The XML declaration and the root's start tag up to its last attribute;
/// the caller adds further attributes and closes the tag.
inline std::string RootStart() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
         "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\"";
}

/// A single-unit document whose unit holds exactly `body`, for the tests
/// that see every piece of text the unit holds.
inline std::string ExactUnit(const std::string& body, const std::string& filename = "a.cpp",
                             const std::string& language = "C++") {
  return RootStart() + " language=\"" + language + "\" filename=\"" + filename + "\">" + body +
         "</unit>\n";
}

/// A single-unit document around the given top-level markup, ended by a
/// newline as the converter writes it.
inline std::string Unit(const std::string& body, const std::string& language = "C++") {
  return ExactUnit(body + "\n", "test.cpp", language);
}

/// An archive holding one C++ unit per body, named a0.cpp, a1.cpp, ...
inline std::string Archive(const std::vector<std::string>& bodies) {
  std::string xml = RootStart() + ">\n";
  for (std::size_t i = 0; i < bodies.size(); ++i)
    xml += "\n<unit revision=\"1.0\" language=\"C++\" filename=\"a" + std::to_string(i) +
           ".cpp\">" + bodies[i] + "</unit>\n";
  return xml + "\n</unit>\n";
}

}  // namespace tessel

#endif  // VANTOR_TESTS_SUPPORT_TESSELMARKUP_HPP

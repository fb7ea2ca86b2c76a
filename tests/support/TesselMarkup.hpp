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

/// The modifier elements of `modifier`: one per star ("**" is two), or one
/// holding the whole text ("&amp;", "&amp;&amp;").
inline std::string Modifiers(const std::string& modifier) {
  if (modifier.find_first_not_of('*') != std::string::npos)
    return "<modifier>" + modifier + "</modifier>";
  std::string out;
  for (std::size_t i = 0; i < modifier.size(); ++i) out += "<modifier>*</modifier>";
  return out;
}

/// A compound name of already marked-up parts: a.b[i], ns::f.
inline std::string Compound(std::initializer_list<std::string> parts) {
  std::string name = "<name>";
  for (const std::string& part : parts) name += part;
  return name + "</name>";
}
/// p-&gt;m as one composed name.
inline std::string Arrow(const std::string& object, const std::string& member) {
  return Member(object, "-&gt;", member);
}
/// [i] as an index of a compound name; `expr` is inner markup.
inline std::string Index(const std::string& expr) {
  return "<index>[<expr>" + expr + "</expr>]</index>";
}
/// a[i] (a[i][j], ...) as one composed name; each index is inner markup.
inline std::string Indexed(const std::string& array, std::initializer_list<std::string> indices) {
  std::string name = "<name>" + Name(array);
  for (const std::string& index : indices) name += Index(index);
  return name + "</name>";
}
/// A string literal; `text` carries its quotes.
inline std::string String(const std::string& text) {
  return "<literal type=\"string\">" + text + "</literal>";
}
/// (expr): parentheses are text inside an expression.
inline std::string Paren(const std::string& expr) { return "(" + expr + ")"; }
/// An initialiser list {a, b} as the inner markup of an init's expression.
inline std::string InitList(std::initializer_list<std::string> exprs) {
  std::string list = "<block>{ ";
  bool first = true;
  for (const std::string& expr : exprs) {
    if (!first) list += ", ";
    first = false;
    list += "<expr>" + expr + "</expr>";
  }
  return list + " }</block>";
}

/// A type: base name plus optional modifier ("*", "**", "&amp;"), e.g. int *.
inline std::string Type(const std::string& base, const std::string& modifier = "") {
  if (modifier.empty()) return "<type>" + Name(base) + "</type> ";
  return "<type>" + Name(base) + " " + Modifiers(modifier) + "</type>";
}

/// A C cast, (type)operand; `type` is a Type() or TagType() result.
inline std::string Cast(const std::string& type, const std::string& operand) {
  return "<cast type=\"c\">(" + type + ")" + operand + "</cast>";
}

/// A C tagged type, `struct S *` or `union U`: the keyword is text.
inline std::string TagType(const std::string& keyword, const std::string& tag,
                           const std::string& modifier = "") {
  if (modifier.empty()) return "<type>" + keyword + " " + Name(tag) + "</type> ";
  return "<type>" + keyword + " " + Name(tag) + " " + Modifiers(modifier) + "</type>";
}

/// `type` (a Type() or TagType() result) with a leading specifier such as
/// static or virtual.
inline std::string Specified(const std::string& specifier, const std::string& type) {
  return "<type><specifier>" + specifier + "</specifier> " + type.substr(6);
}

/// One declarator of any type markup and declarator markup (a Name(), an
/// Indexed() array), with an optional initialiser expression (its inner markup).
inline std::string DeclOf(const std::string& type, const std::string& declarator,
                          const std::string& init = "") {
  std::string decl = "<decl>" + type + declarator;
  if (!init.empty()) decl += " <init>= <expr>" + init + "</expr></init>";
  return decl + "</decl>";
}

/// One declarator with an optional initialiser expression (its inner markup).
inline std::string Decl(const std::string& base, const std::string& modifier,
                        const std::string& name, const std::string& init = "") {
  return DeclOf(Type(base, modifier), Name(name), init);
}

/// A declaration statement of one declarator of any type markup.
inline std::string DeclStmtOf(const std::string& type, const std::string& declarator,
                              const std::string& init = "") {
  return "<decl_stmt>" + DeclOf(type, declarator, init) + ";</decl_stmt>";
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

/// A later declarator of a declaration statement: its type refers to the
/// first declarator's and holds only its own modifier.
inline std::string NextDecl(const std::string& modifier, const std::string& name,
                            const std::string& init = "") {
  const std::string type = modifier.empty()
                               ? "<type ref=\"prev\"/>"
                               : "<type ref=\"prev\">" + Modifiers(modifier) + "</type>";
  return DeclOf(type, Name(name), init);
}

/// A declaration statement of several declarators (DeclOf(), NextDecl()).
inline std::string DeclList(std::initializer_list<std::string> decls) {
  std::string stmt = "<decl_stmt>";
  bool first = true;
  for (const std::string& decl : decls) {
    if (!first) stmt += ", ";
    first = false;
    stmt += decl;
  }
  return stmt + ";</decl_stmt>";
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

/// A block around statements.
inline std::string Block(const std::string& body) {
  return "<block>{<block_content>" + body + "</block_content>}</block>";
}

/// return expr; (return; when `expr` is empty).
inline std::string Return(const std::string& expr = "") {
  if (expr.empty()) return "<return>return;</return>";
  return "<return>return <expr>" + expr + "</expr>;</return>";
}

/// The body of a statement written without braces.
inline std::string PseudoBlock(const std::string& statement) {
  return "<block type=\"pseudo\"><block_content>" + statement + "</block_content></block>";
}

/// A parenthesised condition around the inner markup of its expression.
inline std::string Condition(const std::string& expr) {
  return "<condition>(<expr>" + expr + "</expr>)</condition>";
}

/// else if (cond) body, to be given to If() as its `otherwise`.
inline std::string ElseIf(const std::string& cond, const std::string& body,
                          const std::string& otherwise = "") {
  std::string part = "<if type=\"elseif\">else if " + Condition(cond) + " " + body + "</if>";
  if (!otherwise.empty()) part += " <else>else " + otherwise + "</else>";
  return part;
}

/// if (cond) then [else otherwise]; the bodies are Block() or PseudoBlock(),
/// `otherwise` may also be an ElseIf().
inline std::string If(const std::string& cond, const std::string& then,
                      const std::string& otherwise = "") {
  std::string stmt = "<if_stmt><if>if " + Condition(cond) + " " + then + "</if>";
  if (otherwise.compare(0, 4, "<if ") == 0)
    stmt += " " + otherwise;
  else if (!otherwise.empty())
    stmt += " <else>else " + otherwise + "</else>";
  return stmt + "</if_stmt>";
}

inline std::string While(const std::string& cond, const std::string& body) {
  return "<while>while " + Condition(cond) + " " + body + "</while>";
}

inline std::string Do(const std::string& body, const std::string& cond) {
  return "<do>do " + body + " while " + Condition(cond) + ";</do>";
}

/// for (init; cond; incr) body; `init` is the inner markup of an expression,
/// or a declaration when it starts with "<decl>" (a Decl() result).
inline std::string For(const std::string& init, const std::string& cond, const std::string& incr,
                       const std::string& body) {
  const bool declares = init.compare(0, 6, "<decl>") == 0;
  return "<for>for <control>(<init>" + (declares ? init : "<expr>" + init + "</expr>") +
         ";</init> <condition><expr>" + cond + "</expr>;</condition> <incr><expr>" + incr +
         "</expr></incr>)</control> " + body + "</for>";
}

/// switch (cond) { body }; the body holds Case(), Default(), Break() and statements.
inline std::string Switch(const std::string& cond, const std::string& body) {
  return "<switch>switch " + Condition(cond) + " " + Block(body) + "</switch>";
}
inline std::string Case(const std::string& expr) {
  return "<case>case <expr>" + expr + "</expr>:</case>";
}
inline std::string Default() { return "<default>default:</default>"; }
inline std::string Break() { return "<break>break;</break>"; }

/// struct S { members }; or union U { members };, members being declaration
/// statements; a struct's region is public by default, as in C.
inline std::string Record(const std::string& keyword, const std::string& tag,
                          const std::string& members, const std::string& bases = "") {
  std::string record = "<" + keyword + ">" + keyword + " " + Name(tag) + " ";
  if (!bases.empty()) record += "<super_list>: <super>" + Name(bases) + "</super></super_list> ";
  return record + "<block>{<public type=\"default\">" + members + "</public>}</block>;</" +
         keyword + ">";
}

/// A parameter: base type, modifier and name.
inline std::string Param(const std::string& base, const std::string& modifier,
                         const std::string& name) {
  return "<parameter><decl>" + Type(base, modifier) + Name(name) + "</decl></parameter>";
}

/// A parameter list of Param() results (or function pointer ParamType()s).
inline std::string Parameters(std::initializer_list<std::string> params) {
  std::string list = "<parameter_list>(";
  bool first = true;
  for (const std::string& p : params) {
    if (!first) list += ", ";
    first = false;
    list += p;
  }
  return list + ")</parameter_list>";
}

/// A function definition returning any type markup (a Type() result).
inline std::string FunctionOf(const std::string& type, const std::string& name,
                              std::initializer_list<std::string> params, const std::string& body) {
  return "<function>" + type + Name(name) + Parameters(params) + " " + Block(body) + "</function>";
}

/// A function definition; params are Param() results.
inline std::string Function(const std::string& returnType, const std::string& name,
                            std::initializer_list<std::string> params, const std::string& body) {
  return FunctionOf(Type(returnType), name, params, body);
}

/// A prototype: a function declared without a body.
inline std::string FunctionDecl(const std::string& type, const std::string& name,
                                std::initializer_list<std::string> params) {
  return "<function_decl>" + type + Name(name) + Parameters(params) + ";</function_decl>";
}

/// The parameter of a function pointer's type: a type and no name.
inline std::string ParamType(const std::string& base, const std::string& modifier) {
  return "<parameter>" + Type(base, modifier) + "</parameter>";
}

/// A function pointer declarator, base modifier (*declarator)(params), e.g.
/// int *(*fp)(int *) or int *(*tbl[2])(int *); `declarator` is a Name() or
/// Indexed(); params are ParamType() results.
inline std::string FunctionPointerDecl(const std::string& base, const std::string& modifier,
                                       const std::string& declarator,
                                       std::initializer_list<std::string> params,
                                       const std::string& init = "") {
  std::string decl = "<decl><type>" + Name(base) + " " +
                     (modifier.empty() ? "" : Modifiers(modifier)) +
                     "(<modifier>*</modifier></type>" + declarator + ")" + Parameters(params);
  if (!init.empty()) decl += " <init>= <expr>" + init + "</expr></init>";
  return decl + "</decl>";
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

/// A single C unit, test.c, around the given top-level markup.
inline std::string CUnit(const std::string& body) { return ExactUnit(body + "\n", "test.c", "C"); }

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

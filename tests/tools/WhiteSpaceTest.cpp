// WhiteSpaceTest.cpp - blanks, line breaks and comments between the parts of a construct
// change nothing in `vantor -w`.
//
// Each row is a small program built from the constructs of docs/tessel-reference.md, with
// pointers whose targets and calls depend on the construct being read right. The program is
// cut into tokens and written again with a filler between every two tokens (preprocessor
// lines are kept whole): two spaces, a line break, a comment, and all three mixed. vantor -w
// --json --callgraph must give each spaced version the points-to sets and the call graph of
// the plain one; where line breaks were added, the line numbers are left out of the
// comparison, since they move. A macro's row is analysed in the expanded form, where its
// body is read.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFile.hpp"
#include "tests/tools/ProgramRun.hpp"

namespace {

struct Program {
  const char* name;
  const char* suffix;  // ".c" or ".cpp"
  const char* source;
  bool expanded;  // analysed with --expanded: the construct is a macro's
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// Tokens of C and C++ as far as the rows need them: names and numbers, string and character
// literals, punctuators (longest first), and preprocessor lines whole.
std::vector<std::string> Tokens(const std::string& source) {
  static const char* const kPunctuators[] = {
      "<<=", ">>=", "->*", "...", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
      "&&",  "||",  "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "::", ".*"};
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      const std::size_t end = source.find('\n', i);
      out.push_back("\n" + source.substr(i, end - i) + "\n");
      i = end == std::string::npos ? source.size() : end;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      // A number keeps its point (1.5); a name stops before a member's dot.
      const bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;
      std::size_t end = i;
      while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) ||
                                     source[end] == '_' || (number && source[end] == '.')))
        ++end;
      out.push_back(source.substr(i, end - i));
      i = end;
    } else if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < source.size() && source[end] != c) end += source[end] == '\\' ? 2 : 1;
      out.push_back(source.substr(i, end + 1 - i));
      i = end + 1;
    } else {
      std::size_t length = 1;
      for (const char* punctuator : kPunctuators)
        if (source.compare(i, std::char_traits<char>::length(punctuator), punctuator) == 0) {
          length = std::char_traits<char>::length(punctuator);
          break;
        }
      out.push_back(source.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& tokens, const std::vector<std::string>& fill) {
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out += fill[i % fill.size()];
    out += tokens[i];
  }
  return out + "\n";
}

// The JSON report of `vantor -w --json --callgraph` on the program, run in the file's folder
// so that every version is named alike; without line numbers when `lines` is false.
std::string Report(const std::string& source, const Program& program, bool lines) {
  const std::string suffix = program.suffix;
  test_support::TempFile file(source, suffix);
  EXPECT_FALSE(file.path().empty());
  const std::string path = file.path();
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string base = path.substr(path.rfind('/') + 1);
  std::vector<std::string> arguments = {"-w", "--json", "--callgraph", base};
  if (program.expanded) arguments.insert(arguments.begin() + 1, "--expanded");
  const vantor_test::ProgramRun run = vantor_test::RunProgram(VANTOR_BINARY, arguments, folder);
  EXPECT_EQ(run.status, 0) << run.err << "\n" << source;
  std::string out = std::regex_replace(run.out, std::regex(base), "prog");
  if (lines) return out;
  // Without lines, two calls of one function that a line break moved apart are one edge
  // again: the report's lines (one record each), numbers left out, sorted and merged.
  out = std::regex_replace(out, std::regex("\"line\": [0-9]+"), "\"line\": 0");
  out = std::regex_replace(out, std::regex("(prog):[0-9]+"), "$1:0");
  out = std::regex_replace(out, std::regex(",\n"), "\n");
  std::set<std::string> records;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) records.insert(line);
  std::string merged;
  for (const std::string& record : records) merged += record + "\n";
  return merged;
}

class WhiteSpace : public ::testing::TestWithParam<Program> {};

TEST_P(WhiteSpace, BetweenTheTokensChangesNothing) {
  const Program& program = GetParam();
  const std::vector<std::string> tokens = Tokens(program.source);
  const std::string plain = Joined(tokens, {" "});
  const std::string expected = Report(plain, program, true);
  const std::string unnumbered = Report(plain, program, false);
  ASSERT_TRUE(std::regex_search(expected, std::regex("\"targets\": \\[[0-9]"))) << expected;

  struct Filler {
    const char* what;
    std::vector<std::string> fill;
    bool keepsLines;
  };
  const Filler fillers[] = {
      {"two spaces", {"  "}, true},
      {"a comment", {" /* c */ "}, true},
      {"a tab and a comment", {"\t/**/"}, true},
      {"a line break", {"\n"}, false},
      {"all mixed", {" ", "\n  ", "/* c */", "\t", " // c\n"}, false},
  };
  for (const Filler& filler : fillers) {
    const std::string spaced = Joined(tokens, filler.fill);
    EXPECT_EQ(Report(spaced, program, filler.keepsLines), filler.keepsLines ? expected : unnumbered)
        << program.name << " with " << filler.what << " between the tokens:\n"
        << spaced;
  }
}

// Every row points somewhere through the construct it names, so a construct read wrongly
// once spaced changes a set or an edge.
const Program kPrograms[] = {
    {"Declarations", ".c",
     "int x, y; int *p = &x, *q = &y; static const int *r = &x; int a[4]; int *e = a;"
     "typedef int *ip; ip t = &y; struct s { int *f; } g = { &x };",
     false},
    {"Reference", ".cpp", "int x; int &r = x; int *p = &r; const int &c = x; const int *q = &c;",
     false},
    {"QualifiedAndGenericTypes", ".cpp",
     "namespace n { struct T { int *f; }; } template <typename U> struct B { U v; };"
     "int x; n::T t = { &x }; B<int *> b = { &x }; int *p = t.f; int *q = b.v;",
     false},
    {"DirectInitialisation", ".cpp", "int x; int *p(&x); int *q{p}; int *r = {q};", false},
    {"Assignments", ".c",
     "int x, y; int *p, *q, **pp; void f(void) { p = &x; pp = &q; *pp = &y; q = *pp; p += 1; }",
     false},
    {"MemberThroughPointerAndIndex", ".c",
     "struct n { struct n *next; int *v; }; int x; struct n a, b, *l[2];"
     "void f(void) { a.next = &b; a.next->v = &x; l[0] = &a; l[0]->next->next = l[1]; }",
     false},
    {"CastsSizeofConditional", ".cpp",
     "int x, y; void *v; int *p, *q; void f(int c) { v = (void *)&x;"
     " p = static_cast<int *>(v); q = c ? &x : &y; unsigned long n = sizeof(int *); (void)n; }",
     false},
    {"NewAndDelete", ".cpp",
     "struct T { int *f; }; int x; T *t = new T; int *p = new int(1); int **pp = new int *[2];"
     "void f() { t->f = &x; pp[0] = t->f; delete t; delete p; delete[] pp; }",
     false},
    {"Calls", ".c",
     "int x; int *id(int *a) { return a; } int *g(int *b) { return id(b); }"
     "void h(int *a, int **out) { *out = a; } int *p, *q, *r;"
     "void f(void) { p = id(&x); q = g(id(p)); h(q, &r); }",
     false},
    {"LibraryCalls", ".c",
     "#include <stdlib.h>\n#include <string.h>\n"
     "struct n { struct n *next; };"
     "void f(unsigned long k) { int *a = malloc(k); int *b = calloc(k, sizeof(int));"
     " int *c = realloc(a, k); char *s = strdup(\"x\"); struct n *m = malloc(sizeof *m);"
     " struct n *o = memcpy(m, &m, sizeof m); m->next = o; free(b); free(c); free(s); }",
     false},
    {"CallsThroughPointersAndMembers", ".c",
     "int x; struct S { int *(*cb)(int *); }; typedef int *(*fn)(int *);"
     "int *one(int *a) { return a; } int *two(int *a) { return a; } fn tbl[2] = { one, two };"
     "struct S s = { one }; fn get(void) { return two; } struct S *gs(void) { return &s; }"
     "int *p1, *p2, *p3, *p4, *p5, *p6;"
     "void f(struct S *p, fn fp, int i) { p1 = (*fp)(&x); p2 = fp(&x); p3 = s.cb(&x);"
     " p4 = p->cb(&x); p5 = tbl[i](&x); p6 = get()(&x); gs()->cb(&x); (*p->cb)(&x); }"
     "void g(void) { f(&s, one, 0); }",
     false},
    {"MemberCalls", ".cpp",
     "int x; struct B { int *m(int *a) { return a; } };"
     "struct O : B { int *f; int *m(int *a) { f = a; return a; } int *operator()(int *a)"
     " { return a; } void run(int *a) { this->m(a); B::m(a); } };"
     "int *p1, *p2, *p3, *p4;"
     "void g(O obj, O *p, int *(O::*pm)(int *)) { p1 = obj.m(&x); p2 = p->m(&x);"
     " p3 = (obj.*pm)(&x); p4 = obj(&x); obj.operator()(&x); obj.run(&x); }",
     false},
    {"GenericCall", ".cpp",
     "template <typename T> T pick(T a, T b) { return a; } int x, y; int *p;"
     "void f() { p = pick<int *>(&x, &y); }",
     false},
    {"OperatorByName", ".cpp",
     "int x; struct V { int *f; }; V operator+(V a, V b) { return a; } V s, t, u;"
     "void h() { s.f = &x; u = operator+(s, t); u = s + t; }",
     false},
    {"MacroCall", ".c",
     "#define PASS(m) pass_it(m)\n"
     "int x; int *got; void pass_it(int *m) { got = m; } void f(void) { PASS(&x); }",
     true},
    {"FunctionForms", ".cpp",
     "int x; int *proto(int *); void unnamed(int *, int *b); int *vp(void);"
     "struct C { int *f; C(int *a) : f(a) {} ~C() {} int *get() const { return f; }"
     " C &operator=(const C &o) { f = o.f; return *this; } static int *s(int *a); };"
     "int *C::s(int *a) { return a; } int *proto(int *a) { return C::s(a); }"
     "int *p, *q; void g() { C c(&x); p = c.get(); q = proto(p); C d = c; d = c; }",
     false},
    {"ControlFlow", ".c",
     "int x, y; int *p, *q, *r;"
     "void f(int c) { if (c) p = &x; else if (c > 1) p = &y; else { q = p; }"
     " while (c--) q = &y; for (int *i = &x; i; i = 0) r = i; for (;;) break;"
     " do { r = q; } while (0); switch (c) { case 1: p = q; break; default: break; }"
     " goto out; out: r = p; }",
     false},
    {"ClassesEnumsNamespacesTemplates", ".cpp",
     "int x; namespace ns { class K { public: int *f; void set(int *a) { f = a; }"
     " private: int *g; protected: int *h; }; enum E { A, B }; }"
     "template <typename T> struct Box { T v; T get() { return v; } };"
     "ns::K k; Box<int *> b; int *p, *q; void f() { k.set(&x); b.v = &x; p = b.get();"
     " q = k.f; ns::E e = ns::A; (void)e; }",
     false},
    {"Lambdas", ".cpp",
     "int x; int *p, *q; void f() { auto l = [&](int *a) { p = &x; q = a; }; l(p); }", false},
};

INSTANTIATE_TEST_SUITE_P(Constructs, WhiteSpace, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

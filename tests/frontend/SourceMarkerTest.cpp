// SourceMarkerTest.cpp - C and C++ through clang to Tessel, checked as text.
//
// The table of constructs (source in, markup out, without position marks),
// the exact round trip on every C and C++ file of the examples and the tests,
// the bytes XML cannot hold, empty and unreadable files, and how the bundled
// examples' markup compares with what the front end writes for them.
#include "frontend/SourceMarker.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "frontend/TesselDocument.hpp"
#include "tests/support/SourceFiles.hpp"
#include "tests/support/TesselText.hpp"

namespace VantorFrontend {
namespace {

// Finds the root of the source tree, under which the tests look for the docs, the examples and the
// front end's own files. When the VANTOR_SOURCE_DIR environment variable is not set, the working
// directory stands in for it, so those tests then have to be started from the root. Callers append
// a path that begins with a slash, or join with std::filesystem, so the value needs no trailing
// slash.
std::string SourceDir() {
  // getenv returns null for an unset variable, and the text it points to belongs to the
  // environment. The return below copies that text into a string, so no caller holds the pointer.
  const char* dir = std::getenv("VANTOR_SOURCE_DIR");
  // The null test has to come before the conversion, because building a std::string from a null
  // pointer is undefined behaviour.
  return dir ? dir : ".";
}

// Marks source text held in memory, with position marks off unless the caller asks for them. That
// keeps the expected strings in this file short and independent of line and column. The filename
// supplies the extension that chooses the language; the tests pass names such as t.c without
// creating such a file. The source is a string_view, so a std::string argument keeps its full
// length, while a plain character pointer is measured up to its first NUL.
MarkedUnit Mark(std::string_view source, const std::string& filename, bool positions = false) {
  MarkOptions options;
  // Set in both cases, so the expected strings here do not depend on what MarkOptions has as its
  // default.
  options.positions = positions;
  return MarkSource(source, filename, options);
}

// Wraps a unit's markup in a complete XML document, held in memory. The markup alone is a
// fragment: two declarations give two sibling elements, and text between elements stands bare, so
// it has no single root. The well-formedness checks need that root, and the comparison with the
// stored example files needs the exact header and footer.
std::string Document(const std::string& filename, const MarkedUnit& unit) {
  std::ostringstream out;
  // Adds the XML declaration and a root unit element with the namespaces, the revision, the
  // language and the filename. The test for an empty file below spells out the exact text. The
  // filename passed here is what appears in the attribute, so it may differ from the path that was
  // marked.
  WriteSingleUnit(out, filename, unit);
  return out.str();
}

// Compares the markup of small sources with literal text, byte for byte. The rows also fix choices
// that are easy to upset. NULL, a macro without parameters, is marked as a plain name, while a use
// of a macro with parameters becomes a macro element whose arguments are bare text. From stdarg.h,
// va_start and va_end are macro elements, but va_arg is a call, with its type argument marked as
// an expression.
TEST(SourceMarkerTest, MarksEachConstructAsWritten) {
  // One row of the table. Plain character pointers are enough because the rows are string
  // literals, which live as long as the program, and none holds a NUL byte. The test of unusual
  // files further down needs std::string for that reason.
  struct Case {
    // Reaches the output only through SCOPED_TRACE, to tell which row failed, so it can be
    // reworded freely.
    const char* label;
    const char* filename;  // its extension chooses the language
    // The raw literals use the delimiter x, so quotes, backslashes and parentheses in the C code
    // stand unescaped, and only a closing parenthesis followed by x and a quote ends the text. A
    // line break inside such a literal is a real newline of the source and has to appear again in
    // the expected markup. Indenting the continuation lines would therefore change the test.
    const char* source;
    // The unit's content alone, without XML declaration or root element. Spaces and newlines of
    // the source stand between the tags where they were written, and the characters special to XML
    // are written as entities, for example the address-of operator as an amp entity. Quotes in
    // text stay as they are.
    const char* expected;
  };
  // Declarators show the pattern. In "int *p, *q;" the first decl holds the type int with its
  // star; the second has a type marked ref="prev" that holds just its own star. In "int x, y;"
  // that second type is empty. Where a star ends the type, the name follows the type's end tag
  // directly, since the source has no space there; in "int x" the space stands between the two.
  // For a function pointer the type closes after the star inside the parentheses, so the closing
  // parenthesis and the parameter list come after the name.
  const Case
      cases[] =
          {
              {"declaration", "t.c", R"x(int x;)x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>)x"},
              {"pointer with initialiser", "t.c", R"x(int x; int *p = &x;)x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt> <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name> <init>= <expr><operator>&amp;</operator><name>x</name></expr></init></decl>;</decl_stmt>)x"},
              {"two declarators", "t.c", R"x(int *p, *q;)x",
               R"x(<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl>, <decl><type ref="prev"><modifier>*</modifier></type><name>q</name></decl>;</decl_stmt>)x"},
              {"reference", "t.cpp", R"x(int x; int &r = x;)x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt> <decl_stmt><decl><type><name>int</name> <modifier>&amp;</modifier></type><name>r</name> <init>= <expr><name>x</name></expr></init></decl>;</decl_stmt>)x"},
              {"specifiers", "t.c", R"x(static const int k = 3;)x",
               R"x(<decl_stmt><decl><type><specifier>static</specifier> <specifier>const</specifier> <name>int</name></type> <name>k</name> <init>= <expr><literal type="number">3</literal></expr></init></decl>;</decl_stmt>)x"},
              {"array", "t.c", R"x(int a[10];)x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name><name>a</name><index>[<expr><literal type="number">10</literal></expr>]</index></name></decl>;</decl_stmt>)x"},
              {"qualified type", "t.cpp",
               R"x(namespace std { struct string {}; }
std::string s;)x",
               R"x(<namespace>namespace <name>std</name> <block>{<block_content> <struct>struct <name>string</name> <block>{<public type="default"/>}</block>;</struct> </block_content>}</block></namespace>
<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>string</name></name></type> <name>s</name></decl>;</decl_stmt>)x"},
              {"generic type", "t.cpp",
               R"x(namespace std { template <typename T> struct vector {}; }
std::vector<int> v;)x",
               R"x(<namespace>namespace <name>std</name> <block>{<block_content> <template>template <parameter_list>&lt;<parameter><type><name>typename</name></type> <name>T</name></parameter>&gt;</parameter_list> <struct>struct <name>vector</name> <block>{<public type="default"/>}</block>;</struct></template> </block_content>}</block></namespace>
<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>vector</name><argument_list type="generic">&lt;<argument><expr><name>int</name></expr></argument>&gt;</argument_list></name></type> <name>v</name></decl>;</decl_stmt>)x"},
              {"struct type in C", "t.c", R"x(struct S *ps;)x",
               R"x(<decl_stmt><decl><type>struct <name>S</name> <modifier>*</modifier></type><name>ps</name></decl>;</decl_stmt>)x"},
              {"NULL is a name", "t.c",
               R"x(#define NULL ((void*)0)
int *p = NULL;)x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>NULL</name></cpp:macro> <cpp:value>((void*)0)</cpp:value></cpp:define>
<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name> <init>= <expr><name>NULL</name></expr></init></decl>;</decl_stmt>)x"},
              {"typedef", "t.c", R"x(typedef int *iptr;)x",
               R"x(<typedef>typedef <type><name>int</name> <modifier>*</modifier></type><name>iptr</name>;</typedef>)x"},
              {"struct defined in a typedef", "t.c", R"x(typedef struct P { int x; } P;)x",
               R"x(<typedef>typedef <type><struct>struct <name>P</name> <block>{<public type="default"> <decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt> </public>}</block></struct></type> <name>P</name>;</typedef>)x"},
              {"assignments", "t.c",
               R"x(int x, *p; struct S { int *m; } s; void f(void) { p = &x; *p = x; s.m = &x; })x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>, <decl><type ref="prev"><modifier>*</modifier></type><name>p</name></decl>;</decl_stmt> <decl_stmt><decl><type><struct>struct <name>S</name> <block>{<public type="default"> <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>m</name></decl>;</decl_stmt> </public>}</block></struct></type> <name>s</name></decl>;</decl_stmt> <function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name>p</name> <operator>=</operator> <operator>&amp;</operator><name>x</name></expr>;</expr_stmt> <expr_stmt><expr><operator>*</operator><name>p</name> <operator>=</operator> <name>x</name></expr>;</expr_stmt> <expr_stmt><expr><name><name>s</name><operator>.</operator><name>m</name></name> <operator>=</operator> <operator>&amp;</operator><name>x</name></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"member through a pointer and an index", "t.c",
               R"x(struct N { struct N *next; }; void f(struct N *p, struct N *q, struct N *a[], int i) { p->next = q; a[i] = p; })x",
               R"x(<struct>struct <name>N</name> <block>{<public type="default"> <decl_stmt><decl><type>struct <name>N</name> <modifier>*</modifier></type><name>next</name></decl>;</decl_stmt> </public>}</block>;</struct> <function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type>struct <name>N</name> <modifier>*</modifier></type><name>p</name></decl></parameter>, <parameter><decl><type>struct <name>N</name> <modifier>*</modifier></type><name>q</name></decl></parameter>, <parameter><decl><type>struct <name>N</name> <modifier>*</modifier></type><name><name>a</name><index>[]</index></name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>i</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name><name>p</name><operator>-&gt;</operator><name>next</name></name> <operator>=</operator> <name>q</name></expr>;</expr_stmt> <expr_stmt><expr><name><name>a</name><index>[<expr><name>i</name></expr>]</index></name> <operator>=</operator> <name>p</name></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"arithmetic", "t.c", R"x(int x, y; void f(void) { x = y + 1; })x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>, <decl><type ref="prev"/><name>y</name></decl>;</decl_stmt> <function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name>x</name> <operator>=</operator> <name>y</name> <operator>+</operator> <literal type="number">1</literal></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"return", "t.c", R"x(int *f(int *p) { return p; })x",
               R"x(<function><type><name>int</name> <modifier>*</modifier></type><name>f</name><parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl></parameter>)</parameter_list> <block>{<block_content> <return>return <expr><name>p</name></expr>;</return> </block_content>}</block></function>)x"},
              {"call", "t.c",
               R"x(void f(int a, int b, int *c); void g(int a, int b) { f(a, 3, &b); })x",
               R"x(<function_decl><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>b</name></decl></parameter>, <parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>c</name></decl></parameter>)</parameter_list>;</function_decl> <function><type><name>void</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>b</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name>f</name><argument_list>(<argument><expr><name>a</name></expr></argument>, <argument><expr><literal type="number">3</literal></expr></argument>, <argument><expr><operator>&amp;</operator><name>b</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"nested call", "t.c",
               R"x(int g(int); void f(int, int); void h(int a, int b) { f(g(a), b); })x", R"x(<function_decl><type><name>int</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl> <function_decl><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>, <parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl> <function><type><name>void</name></type> <name>h</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>b</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name>f</name><argument_list>(<argument><expr><call><name>g</name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr></argument>, <argument><expr><name>b</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"member call", "t.cpp",
               R"x(struct O { void draw(int *p); }; void f(O obj, int *p) { obj.draw(p); })x",
               R"x(<struct>struct <name>O</name> <block>{<public type="default"> <function_decl><type><name>void</name></type> <name>draw</name><parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl></parameter>)</parameter_list>;</function_decl> </public>}</block>;</struct> <function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>O</name></type> <name>obj</name></decl></parameter>, <parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name><name>obj</name><operator>.</operator><name>draw</name></name><argument_list>(<argument><expr><name>p</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"generic call", "t.cpp",
               R"x(namespace std { template <typename T> T max(T a, T b); }
void f(int q, int a, int b) { q = std::max<int>(a, b); })x",
               R"x(<namespace>namespace <name>std</name> <block>{<block_content> <template>template <parameter_list>&lt;<parameter><type><name>typename</name></type> <name>T</name></parameter>&gt;</parameter_list> <function_decl><type><name>T</name></type> <name>max</name><parameter_list>(<parameter><decl><type><name>T</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>T</name></type> <name>b</name></decl></parameter>)</parameter_list>;</function_decl></template> </block_content>}</block></namespace>
<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>q</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>b</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name>q</name> <operator>=</operator> <call><name><name>std</name><operator>::</operator><name>max</name><argument_list type="generic">&lt;<argument><expr><name>int</name></expr></argument>&gt;</argument_list></name><argument_list>(<argument><expr><name>a</name></expr></argument>, <argument><expr><name>b</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"prototype with an unnamed parameter", "t.c", R"x(void g(int);)x",
               R"x(<function_decl><type><name>void</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl>)x"},
              {"void parameter list", "t.c", R"x(void g(void);)x",
               R"x(<function_decl><type><name>void</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list>;</function_decl>)x"},
              {"qualified definition", "t.cpp",
               R"x(struct List { void push(); };
void List::push() {})x",
               R"x(<struct>struct <name>List</name> <block>{<public type="default"> <function_decl><type><name>void</name></type> <name>push</name><parameter_list>()</parameter_list>;</function_decl> </public>}</block>;</struct>
<function><type><name>void</name></type> <name><name>List</name><operator>::</operator><name>push</name></name><parameter_list>()</parameter_list> <block>{<block_content/>}</block></function>)x"},
              {"const member function", "t.cpp", R"x(struct A { int get() const { return 0; } };)x",
               R"x(<struct>struct <name>A</name> <block>{<public type="default"> <function><type><name>int</name></type> <name>get</name><parameter_list>()</parameter_list> <specifier>const</specifier> <block>{<block_content> <return>return <expr><literal type="number">0</literal></expr>;</return> </block_content>}</block></function> </public>}</block>;</struct>)x"},
              {"constructor and destructor", "t.cpp", R"x(class A { int x; public: A() : x(0) {} ~A() {} };)x", R"x(<class>class <name>A</name> <block>{<private type="default"> <decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt> </private><public>public: <constructor><name>A</name><parameter_list>()</parameter_list> <member_init_list>: <call><name>x</name><argument_list>(<argument><expr><literal type="number">0</literal></expr></argument>)</argument_list></call></member_init_list> <block>{<block_content/>}</block></constructor> <destructor><name>~A</name><parameter_list>()</parameter_list> <block>{<block_content/>}</block></destructor> </public>}</block>;</class>)x"},
              {"operator overload", "t.cpp", R"x(struct A { A& operator=(const A& o); };)x",
               R"x(<struct>struct <name>A</name> <block>{<public type="default"> <function_decl type="operator"><type><name>A</name><modifier>&amp;</modifier></type> <name>operator<name>=</name></name><parameter_list>(<parameter><decl><type><specifier>const</specifier> <name>A</name><modifier>&amp;</modifier></type> <name>o</name></decl></parameter>)</parameter_list>;</function_decl> </public>}</block>;</struct>)x"},
              {"if and else", "t.c",
               R"x(void f(int *p, int x) { if (p) { x = 1; } else { x = 2; } })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <if_stmt><if>if <condition>(<expr><name>p</name></expr>)</condition> <block>{<block_content> <expr_stmt><expr><name>x</name> <operator>=</operator> <literal type="number">1</literal></expr>;</expr_stmt> </block_content>}</block></if> <else>else <block>{<block_content> <expr_stmt><expr><name>x</name> <operator>=</operator> <literal type="number">2</literal></expr>;</expr_stmt> </block_content>}</block></else></if_stmt> </block_content>}</block></function>)x"},
              {"else if and bodies without braces", "t.c",
               R"x(void f(int x) { if (x) x = 1; else if (x > 2) x = 2; else x = 3; })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <if_stmt><if>if <condition>(<expr><name>x</name></expr>)</condition> <block type="pseudo"><block_content><expr_stmt><expr><name>x</name> <operator>=</operator> <literal type="number">1</literal></expr>;</expr_stmt></block_content></block></if> <if type="elseif">else if <condition>(<expr><name>x</name> <operator>&gt;</operator> <literal type="number">2</literal></expr>)</condition> <block type="pseudo"><block_content><expr_stmt><expr><name>x</name> <operator>=</operator> <literal type="number">2</literal></expr>;</expr_stmt></block_content></block></if> <else>else <block type="pseudo"><block_content><expr_stmt><expr><name>x</name> <operator>=</operator> <literal type="number">3</literal></expr>;</expr_stmt></block_content></block></else></if_stmt> </block_content>}</block></function>)x"},
              {"while", "t.c", R"x(void f(int *p) { while (p) { p = 0; } })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl></parameter>)</parameter_list> <block>{<block_content> <while>while <condition>(<expr><name>p</name></expr>)</condition> <block>{<block_content> <expr_stmt><expr><name>p</name> <operator>=</operator> <literal type="number">0</literal></expr>;</expr_stmt> </block_content>}</block></while> </block_content>}</block></function>)x"},
              {"for", "t.c", R"x(void f(int n) { for (int i = 0; i < n; ++i) { n--; } })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>)</parameter_list> <block>{<block_content> <for>for <control>(<init><decl><type><name>int</name></type> <name>i</name> <init>= <expr><literal type="number">0</literal></expr></init></decl>;</init> <condition><expr><name>i</name> <operator>&lt;</operator> <name>n</name></expr>;</condition> <incr><expr><operator>++</operator><name>i</name></expr></incr>)</control> <block>{<block_content> <expr_stmt><expr><name>n</name><operator>--</operator></expr>;</expr_stmt> </block_content>}</block></for> </block_content>}</block></function>)x"},
              {"for with empty parts", "t.c", R"x(void f(void) { for (;;) break; })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list> <block>{<block_content> <for>for <control>(<init>;</init><condition>;</condition><incr/>)</control> <block type="pseudo"><block_content><break>break;</break></block_content></block></for> </block_content>}</block></function>)x"},
              {"do while", "t.c", R"x(void f(int x) { do { x--; } while (x > 0); })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <do>do <block>{<block_content> <expr_stmt><expr><name>x</name><operator>--</operator></expr>;</expr_stmt> </block_content>}</block> while <condition>(<expr><name>x</name> <operator>&gt;</operator> <literal type="number">0</literal></expr>)</condition>;</do> </block_content>}</block></function>)x"},
              {"switch", "t.c",
               R"x(void f(int n, int x) { switch (n) { case 1: x = 0; break; default: break; } })x", R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <switch>switch <condition>(<expr><name>n</name></expr>)</condition> <block>{<block_content> <case>case <expr><literal type="number">1</literal></expr>:</case> <expr_stmt><expr><name>x</name> <operator>=</operator> <literal type="number">0</literal></expr>;</expr_stmt> <break>break;</break> <default>default:</default> <break>break;</break> </block_content>}</block></switch> </block_content>}</block></function>)x"},
              {"goto and label", "t.c", R"x(void f(void) { goto out; out: return; })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list> <block>{<block_content> <goto>goto <name>out</name>;</goto> <label><name>out</name>:</label> <return>return;</return> </block_content>}</block></function>)x"},
              {"class with access regions", "t.cpp",
               R"x(class A {
  int *p;
public:
  void set(int *q) { p = q; }
};)x",
               R"x(<class>class <name>A</name> <block>{<private type="default">
  <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name></decl>;</decl_stmt>
</private><public>public:
  <function><type><name>void</name></type> <name>set</name><parameter_list>(<parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>q</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name>p</name> <operator>=</operator> <name>q</name></expr>;</expr_stmt> </block_content>}</block></function>
</public>}</block>;</class>)x"},
              {"struct", "t.c",
               R"x(struct node {
  int value;
};)x",
               R"x(<struct>struct <name>node</name> <block>{<public type="default">
  <decl_stmt><decl><type><name>int</name></type> <name>value</name></decl>;</decl_stmt>
</public>}</block>;</struct>)x"},
              {"base class", "t.cpp", R"x(struct Base {}; class D : public Base {};)x",
               R"x(<struct>struct <name>Base</name> <block>{<public type="default"/>}</block>;</struct> <class>class <name>D</name> <super_list>: <super><specifier>public</specifier> <name>Base</name></super></super_list> <block>{<private type="default"/>}</block>;</class>)x"},
              {"template class", "t.cpp", R"x(template <typename T> class Box { T v; };)x",
               R"x(<template>template <parameter_list>&lt;<parameter><type><name>typename</name></type> <name>T</name></parameter>&gt;</parameter_list> <class>class <name>Box</name> <block>{<private type="default"> <decl_stmt><decl><type><name>T</name></type> <name>v</name></decl>;</decl_stmt> </private>}</block>;</class></template>)x"},
              {"namespace", "t.cpp", R"x(namespace ns { int x; })x",
               R"x(<namespace>namespace <name>ns</name> <block>{<block_content> <decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt> </block_content>}</block></namespace>)x"},
              {"extern C", "t.cpp", R"x(extern "C" { int f(void); })x",
               R"x(<extern>extern <literal type="string">"C"</literal> <block>{<block_content> <function_decl><type><name>int</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list>;</function_decl> </block_content>}</block></extern>)x"},
              {"enum", "t.c", R"x(enum Color { kRed, kBlue = 2 };)x",
               R"x(<enum>enum <name>Color</name> <block>{ <decl><name>kRed</name></decl>, <decl><name>kBlue</name> <init>= <expr><literal type="number">2</literal></expr></init></decl> }</block>;</enum>)x"},
              {"include and define", "t.c",
               R"x(#include <stddef.h>
#define N 10
#define F(a, b) ((a) + (b)))x",
               R"x(<cpp:include>#<cpp:directive>include</cpp:directive> <cpp:file>&lt;stddef.h&gt;</cpp:file></cpp:include>
<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>N</name></cpp:macro> <cpp:value>10</cpp:value></cpp:define>
<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>F</name><parameter_list>(<parameter><type><name>a</name></type></parameter>, <parameter><type><name>b</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>((a) + (b))</cpp:value></cpp:define>)x"},
              {"conditional directives", "t.c",
               R"x(#ifdef A
int a;
#elif B > 1
int b;
#else
int c;
#endif)x",
               R"x(<cpp:ifdef>#<cpp:directive>ifdef</cpp:directive> <name>A</name></cpp:ifdef>
int a;
<cpp:elif>#<cpp:directive>elif</cpp:directive> <expr><name>B</name> <operator>&gt;</operator> <literal type="number">1</literal></expr></cpp:elif>
int b;
<cpp:else>#<cpp:directive>else</cpp:directive></cpp:else>
<decl_stmt><decl><type><name>int</name></type> <name>c</name></decl>;</decl_stmt>
<cpp:endif>#<cpp:directive>endif</cpp:directive></cpp:endif>)x"},
              {"comments", "t.c",
               R"x(// line
/* block */ int x;)x",
               R"x(<comment type="line">// line</comment>
<comment type="block">/* block */</comment> <decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>)x"},
              {"macro call", "t.c",
               R"x(#define LOCK(m) lock_it(m)
void lock_it(int);
void f(int m) { LOCK(m); })x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>LOCK</name><parameter_list>(<parameter><type><name>m</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>lock_it(m)</cpp:value></cpp:define>
<function_decl><type><name>void</name></type> <name>lock_it</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl>
<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>m</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><macro><name>LOCK</name><argument_list>(<argument>m</argument>)</argument_list></macro></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"literals", "t.cpp",
               R"x(const char *s = "a" "b"; char c = 'c'; bool t = true; int *n = nullptr; double d = 2.5;)x",
               R"x(<decl_stmt><decl><type><specifier>const</specifier> <name>char</name> <modifier>*</modifier></type><name>s</name> <init>= <expr><literal type="string">"a"</literal> <literal type="string">"b"</literal></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>char</name></type> <name>c</name> <init>= <expr><literal type="char">'c'</literal></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>bool</name></type> <name>t</name> <init>= <expr><literal type="boolean">true</literal></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>n</name> <init>= <expr><literal type="null">nullptr</literal></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>double</name></type> <name>d</name> <init>= <expr><literal type="number">2.5</literal></expr></init></decl>;</decl_stmt>)x"},
              {"casts and sizeof", "t.cpp",
               R"x(int f(double d, int x) { return (int)d + static_cast<int>(d) + sizeof(int) + sizeof x; })x",
               R"x(<function><type><name>int</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>double</name></type> <name>d</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <return>return <expr><cast type="c">(<type><name>int</name></type>)<name>d</name></cast> <operator>+</operator> <cast type="static">static_cast<argument_list type="generic">&lt;<argument><expr><name>int</name></expr></argument>&gt;</argument_list><argument_list>(<argument><expr><name>d</name></expr></argument>)</argument_list></cast> <operator>+</operator> <sizeof>sizeof<argument_list>(<argument><expr><name>int</name></expr></argument>)</argument_list></sizeof> <operator>+</operator> <sizeof>sizeof <expr><name>x</name></expr></sizeof></expr>;</return> </block_content>}</block></function>)x"},
              {"conditional operator", "t.c", R"x(int f(int a, int b) { return a ? a : b; })x",
               R"x(<function><type><name>int</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>b</name></decl></parameter>)</parameter_list> <block>{<block_content> <return>return <expr><name>a</name> <operator>?</operator> <name>a</name> <operator>:</operator> <name>b</name></expr>;</return> </block_content>}</block></function>)x"},
              {"new and delete", "t.cpp",
               R"x(struct A { A(int); }; void f() { A *p = new A(1); delete p; })x", R"x(<struct>struct <name>A</name> <block>{<public type="default"> <constructor_decl><name>A</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</constructor_decl> </public>}</block>;</struct> <function><type><name>void</name></type> <name>f</name><parameter_list>()</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>A</name> <modifier>*</modifier></type><name>p</name> <init>= <expr><operator>new</operator> <type><name>A</name></type><argument_list>(<argument><expr><literal type="number">1</literal></expr></argument>)</argument_list></expr></init></decl>;</decl_stmt> <expr_stmt><expr><operator>delete</operator> <name>p</name></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"initialiser list", "t.c", R"x(int a[2] = {1, 2};)x",
               R"x(<decl_stmt><decl><type><name>int</name></type> <name><name>a</name><index>[<expr><literal type="number">2</literal></expr>]</index></name> <init>= <expr><block>{<expr><literal type="number">1</literal></expr>, <expr><literal type="number">2</literal></expr>}</block></expr></init></decl>;</decl_stmt>)x"},
              {"direct initialisation", "t.cpp",
               R"x(struct A { A(int, int); }; void f() { A a(1, 2); })x",
               R"x(<struct>struct <name>A</name> <block>{<public type="default"> <constructor_decl><name>A</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>, <parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</constructor_decl> </public>}</block>;</struct> <function><type><name>void</name></type> <name>f</name><parameter_list>()</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>A</name></type> <name>a</name><argument_list>(<argument><expr><literal type="number">1</literal></expr></argument>, <argument><expr><literal type="number">2</literal></expr></argument>)</argument_list></decl>;</decl_stmt> </block_content>}</block></function>)x"},
              {"function pointer", "t.c", R"x(int (*fp)(int, char *p);)x",
               R"x(<decl_stmt><decl><type><name>int</name> (<modifier>*</modifier></type><name>fp</name>)<parameter_list>(<parameter><type><name>int</name></type></parameter>, <parameter><type><name>char</name> <modifier>*</modifier></type><name>p</name></parameter>)</parameter_list></decl>;</decl_stmt>)x"},
              {"array of function pointers", "t.c", R"x(void (*table[4])(void);)x",
               R"x(<decl_stmt><decl><type><name>void</name> (<modifier>*</modifier></type><name><name>table</name><index>[<expr><literal type="number">4</literal></expr>]</index></name>)<parameter_list>(<parameter><type><name>void</name></type></parameter>)</parameter_list></decl>;</decl_stmt>)x"},
              {"typedef of a function pointer", "t.c",
               R"x(typedef int (*handler_t)(int);)x", R"x(<typedef>typedef <type><name>int</name> (<modifier>*</modifier></type><name>handler_t</name>)<parameter_list>(<parameter><type><name>int</name></type></parameter>)</parameter_list>;</typedef>)x"},
              {"function pointer member", "t.c", R"x(struct ops { int (*open)(void *p); };)x",
               R"x(<struct>struct <name>ops</name> <block>{<public type="default"> <decl_stmt><decl><type><name>int</name> (<modifier>*</modifier></type><name>open</name>)<parameter_list>(<parameter><type><name>void</name> <modifier>*</modifier></type><name>p</name></parameter>)</parameter_list></decl>;</decl_stmt> </public>}</block>;</struct>)x"},
              {"designated initialisers", "t.c",
               R"x(struct pt { int x, y; }; struct pt a = { .x = 1, .y = 2 }; int v[3] = { [2] = 3 };)x",
               R"x(<struct>struct <name>pt</name> <block>{<public type="default"> <decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>, <decl><type ref="prev"/><name>y</name></decl>;</decl_stmt> </public>}</block>;</struct> <decl_stmt><decl><type>struct <name>pt</name></type> <name>a</name> <init>= <expr><block>{ <expr><designator>.<name>x</name></designator> = <literal type="number">1</literal></expr>, <expr><designator>.<name>y</name></designator> = <literal type="number">2</literal></expr> }</block></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>int</name></type> <name><name>v</name><index>[<expr><literal type="number">3</literal></expr>]</index></name> <init>= <expr><block>{ <expr><designator><index>[<expr><literal type="number">2</literal></expr>]</index></designator> = <literal type="number">3</literal></expr> }</block></expr></init></decl>;</decl_stmt>)x"},
              {"lambda", "t.cpp",
               R"x(void f(int n, int m) { auto add = [n, &m](int a) { return a + n + m; }; })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>m</name></decl></parameter>)</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>auto</name></type> <name>add</name> <init>= <expr><lambda><capture>[<argument><name>n</name></argument>, &amp;<argument><name>m</name></argument>]</capture><parameter_list>(<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>)</parameter_list> <block>{<block_content> <return>return <expr><name>a</name> <operator>+</operator> <name>n</name> <operator>+</operator> <name>m</name></expr>;</return> </block_content>}</block></lambda></expr></init></decl>;</decl_stmt> </block_content>}</block></function>)x"},
              {"using", "t.cpp",
               R"x(namespace ns { int v; } using I = int; using ns::v; using namespace ns;)x",
               R"x(<namespace>namespace <name>ns</name> <block>{<block_content> <decl_stmt><decl><type><name>int</name></type> <name>v</name></decl>;</decl_stmt> </block_content>}</block></namespace> <using>using <name>I</name> = <type><name>int</name></type>;</using> <using>using <name><name>ns</name><operator>::</operator><name>v</name></name>;</using> <using>using <namespace>namespace <name>ns</name></namespace>;</using>)x"},
              {"range for", "t.cpp",
               R"x(void f(int n) { int a[3]; for (int x : a) n += x; })x", R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>)</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>int</name></type> <name><name>a</name><index>[<expr><literal type="number">3</literal></expr>]</index></name></decl>;</decl_stmt> <for>for <control>(<init><decl><type><name>int</name></type> <name>x</name></decl></init> : <range><expr><name>a</name></expr></range>)</control> <block type="pseudo"><block_content><expr_stmt><expr><name>n</name> <operator>+=</operator> <name>x</name></expr>;</expr_stmt></block_content></block></for> </block_content>}</block></function>)x"},
              {"extern C without braces", "t.cpp", R"x(extern "C" int g(int);)x",
               R"x(<extern>extern <literal type="string">"C"</literal> <function_decl><type><name>int</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl></extern>)x"},
              {"string concatenation", "t.c", R"x(const char *s = "a" "b"
  "c";)x",
               R"x(<decl_stmt><decl><type><specifier>const</specifier> <name>char</name> <modifier>*</modifier></type><name>s</name> <init>= <expr><literal type="string">"a"</literal> <literal type="string">"b"</literal>
  <literal type="string">"c"</literal></expr></init></decl>;</decl_stmt>)x"},
              {"declaration written by a macro", "t.c",
               R"x(#define DEFINE_LOCK(name) int name = 0
static DEFINE_LOCK(big);)x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>DEFINE_LOCK</name><parameter_list>(<parameter><type><name>name</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>int name = 0</cpp:value></cpp:define>
static <macro><name>DEFINE_LOCK</name><argument_list>(<argument>big</argument>)</argument_list></macro>;)x"},
              {"loop written by a macro", "t.c", R"x(#define each(i, n) for (i = 0; i < n; i++)
void use(int);
void f(int i) { each(i, 3) { use(i); } })x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>each</name><parameter_list>(<parameter><type><name>i</name></type></parameter>, <parameter><type><name>n</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>for (i = 0; i &lt; n; i++)</cpp:value></cpp:define>
<function_decl><type><name>void</name></type> <name>use</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl>
<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>i</name></decl></parameter>)</parameter_list> <block>{<block_content> <macro><name>each</name><argument_list>(<argument>i</argument>, <argument>3</argument>)</argument_list></macro> <block>{<block_content> <expr_stmt><expr><call><name>use</name><argument_list>(<argument><expr><name>i</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block> </block_content>}</block></function>)x"},
              {"function written by a macro", "t.c",
               R"x(#define HANDLER(name, arg) long name(int arg)
HANDLER(on_open, fd) { return fd; })x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>HANDLER</name><parameter_list>(<parameter><type><name>name</name></type></parameter>, <parameter><type><name>arg</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>long name(int arg)</cpp:value></cpp:define>
<function><macro><name>HANDLER</name><argument_list>(<argument>on_open</argument>, <argument>fd</argument>)</argument_list></macro> <block>{<block_content> <return>return <expr><name>fd</name></expr>;</return> </block_content>}</block></function>)x"},
              {"one macro use declaring two variables", "t.c",
               R"x(#define PAIR(n) int n##_a; int n##_b
PAIR(x);)x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>PAIR</name><parameter_list>(<parameter><type><name>n</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>int n##_a; int n##_b</cpp:value></cpp:define>
<macro><name>PAIR</name><argument_list>(<argument>x</argument>)</argument_list></macro>;)x"},
              {"calls through pointers and members", "t.c",
               R"x(struct S { void (*cb)(int); }; typedef void (*fn)(int); fn get(void); struct S *gs(void);
void f(struct S s, struct S *p, fn fp, fn tbl[], int i, int a) { (*fp)(a); fp(a); s.cb(a); p->cb(a); (*p->cb)(a); tbl[i](a); get()(a); gs()->cb(a); })x",
               R"x(<struct>struct <name>S</name> <block>{<public type="default"> <decl_stmt><decl><type><name>void</name> (<modifier>*</modifier></type><name>cb</name>)<parameter_list>(<parameter><type><name>int</name></type></parameter>)</parameter_list></decl>;</decl_stmt> </public>}</block>;</struct> <typedef>typedef <type><name>void</name> (<modifier>*</modifier></type><name>fn</name>)<parameter_list>(<parameter><type><name>int</name></type></parameter>)</parameter_list>;</typedef> <function_decl><type><name>fn</name></type> <name>get</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list>;</function_decl> <function_decl><type>struct <name>S</name> <modifier>*</modifier></type><name>gs</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list>;</function_decl>
<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type>struct <name>S</name></type> <name>s</name></decl></parameter>, <parameter><decl><type>struct <name>S</name> <modifier>*</modifier></type><name>p</name></decl></parameter>, <parameter><decl><type><name>fn</name></type> <name>fp</name></decl></parameter>, <parameter><decl><type><name>fn</name></type> <name><name>tbl</name><index>[]</index></name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>i</name></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call>(<operator>*</operator><name>fp</name>)<argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name>fp</name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name><name>s</name><operator>.</operator><name>cb</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name><name>p</name><operator>-&gt;</operator><name>cb</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call>(<operator>*</operator><name><name>p</name><operator>-&gt;</operator><name>cb</name></name>)<argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name><name>tbl</name><index>[<expr><name>i</name></expr>]</index></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><call><name>get</name><argument_list>()</argument_list></call><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><call><name>gs</name><argument_list>()</argument_list></call><operator>-&gt;</operator><name>cb</name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"member calls", "t.cpp",
               R"x(struct B { void m(int); };
struct O : B { void m(int); int operator()(int); void run(int a) { this->m(a); B::m(a); } };
void g(O obj, O *p, void (O::*pm)(int), int a) { obj.m(a); p->m(a); (obj.*pm)(a); (p->*pm)(a); obj(a); obj.operator()(a); })x",
               R"x(<struct>struct <name>B</name> <block>{<public type="default"> <function_decl><type><name>void</name></type> <name>m</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl> </public>}</block>;</struct>
<struct>struct <name>O</name> <super_list>: <super><name>B</name></super></super_list> <block>{<public type="default"> <function_decl><type><name>void</name></type> <name>m</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl> <function_decl type="operator"><type><name>int</name></type> <name>operator<name>()</name></name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl> <function><type><name>void</name></type> <name>run</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name><name>this</name><operator>-&gt;</operator><name>m</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name><name>B</name><operator>::</operator><name>m</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function> </public>}</block>;</struct>
<function><type><name>void</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>O</name></type> <name>obj</name></decl></parameter>, <parameter><decl><type><name>O</name> <modifier>*</modifier></type><name>p</name></decl></parameter>, <parameter><decl><type><name>void</name> (<name><name>O</name><operator>::</operator></name><modifier>*</modifier></type><name>pm</name>)<parameter_list>(<parameter><type><name>int</name></type></parameter>)</parameter_list></decl></parameter>, <parameter><decl><type><name>int</name></type> <name>a</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name><name>obj</name><operator>.</operator><name>m</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name><name>p</name><operator>-&gt;</operator><name>m</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call>(<name>obj</name><operator>.*</operator><name>pm</name>)<argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call>(<name>p</name><operator>-&gt;*</operator><name>pm</name>)<argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name>obj</name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> <expr_stmt><expr><call><name><name>obj</name><operator>.</operator><name>operator<name>()</name></name></name><argument_list>(<argument><expr><name>a</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"operator called by name", "t.cpp",
               R"x(struct V {}; V operator+(V, V); void h(V a, V b) { operator+(a, b); })x",
               R"x(<struct>struct <name>V</name> <block>{<public type="default"/>}</block>;</struct> <function_decl type="operator"><type><name>V</name></type> <name>operator<name>+</name></name><parameter_list>(<parameter><decl><type><name>V</name></type></decl></parameter>, <parameter><decl><type><name>V</name></type></decl></parameter>)</parameter_list>;</function_decl> <function><type><name>void</name></type> <name>h</name><parameter_list>(<parameter><decl><type><name>V</name></type> <name>a</name></decl></parameter>, <parameter><decl><type><name>V</name></type> <name>b</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><call><name>operator<name>+</name></name><argument_list>(<argument><expr><name>a</name></expr></argument>, <argument><expr><name>b</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"template alias", "t.cpp", R"x(template <typename T> using Ptr = T *;)x",
               R"x(<template>template <parameter_list>&lt;<parameter><type><name>typename</name></type> <name>T</name></parameter>&gt;</parameter_list> <using>using <name>Ptr</name> = <type><name>T</name> <modifier>*</modifier></type>;</using></template>)x"},
              {"pointer to an array", "t.c", R"x(int (*pa)[3]; typedef int (*row)[4];)x",
               R"x(<decl_stmt><decl><type><name>int</name> (<modifier>*</modifier></type><name>pa</name>)<index>[<expr><literal type="number">3</literal></expr>]</index></decl>;</decl_stmt> <typedef>typedef <type><name>int</name> (<modifier>*</modifier></type><name>row</name>)<index>[<expr><literal type="number">4</literal></expr>]</index>;</typedef>)x"},
              {"function returning a function pointer", "t.c", R"x(int (*pick(int n))(char c);)x",
               R"x(<function_decl><type><name>int</name> (<modifier>*</modifier></type><name>pick</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>)</parameter_list>)<parameter_list>(<parameter><type><name>char</name></type> <name>c</name></parameter>)</parameter_list>;</function_decl>)x"},
              {"if and else written by a macro", "t.c",
               R"x(#define IF_SET(x) if (x)
#define CHECK(c) if (c) return; else (void)0
void a(void); void b(void);
void f(int x) { IF_SET(x) a(); else b(); CHECK(x); })x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>IF_SET</name><parameter_list>(<parameter><type><name>x</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>if (x)</cpp:value></cpp:define>
<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>CHECK</name><parameter_list>(<parameter><type><name>c</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>if (c) return; else (void)0</cpp:value></cpp:define>
<function_decl><type><name>void</name></type> <name>a</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list>;</function_decl> <function_decl><type><name>void</name></type> <name>b</name><parameter_list>(<parameter><decl><type><name>void</name></type></decl></parameter>)</parameter_list>;</function_decl>
<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <if_stmt><if><macro><name>IF_SET</name><argument_list>(<argument>x</argument>)</argument_list></macro> <block type="pseudo"><block_content><expr_stmt><expr><call><name>a</name><argument_list>()</argument_list></call></expr>;</expr_stmt></block_content></block></if> <else>else <block type="pseudo"><block_content><expr_stmt><expr><call><name>b</name><argument_list>()</argument_list></call></expr>;</expr_stmt></block_content></block></else></if_stmt> <macro><name>CHECK</name><argument_list>(<argument>x</argument>)</argument_list></macro>; </block_content>}</block></function>)x"},
              {"branches a macro writes with their semicolon", "t.c",
               R"x(#define FAIL(x) fail(x);
void fail(int); void ok(int);
void f(int c) { if (c) ok(1); else FAIL(2); if (c) FAIL(3) else ok(4); FAIL(5) })x",
               R"x(<cpp:define>#<cpp:directive>define</cpp:directive> <cpp:macro><name>FAIL</name><parameter_list>(<parameter><type><name>x</name></type></parameter>)</parameter_list></cpp:macro> <cpp:value>fail(x);</cpp:value></cpp:define>
<function_decl><type><name>void</name></type> <name>fail</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl> <function_decl><type><name>void</name></type> <name>ok</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</function_decl>
<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>c</name></decl></parameter>)</parameter_list> <block>{<block_content> <if_stmt><if>if <condition>(<expr><name>c</name></expr>)</condition> <block type="pseudo"><block_content><expr_stmt><expr><call><name>ok</name><argument_list>(<argument><expr><literal type="number">1</literal></expr></argument>)</argument_list></call></expr>;</expr_stmt></block_content></block></if> <else>else <block type="pseudo"><block_content><expr_stmt><expr><macro><name>FAIL</name><argument_list>(<argument>2</argument>)</argument_list></macro></expr></expr_stmt></block_content></block></else></if_stmt><empty_stmt>;</empty_stmt> <if_stmt><if>if <condition>(<expr><name>c</name></expr>)</condition> <block type="pseudo"><block_content><expr_stmt><expr><macro><name>FAIL</name><argument_list>(<argument>3</argument>)</argument_list></macro></expr></expr_stmt></block_content></block></if> <else>else <block type="pseudo"><block_content><expr_stmt><expr><call><name>ok</name><argument_list>(<argument><expr><literal type="number">4</literal></expr></argument>)</argument_list></call></expr>;</expr_stmt></block_content></block></else></if_stmt> <expr_stmt><expr><macro><name>FAIL</name><argument_list>(<argument>5</argument>)</argument_list></macro></expr></expr_stmt> </block_content>}</block></function>)x"},
              {"capture defaults", "t.cpp",
               R"x(void f(int n) { auto a = [=] { return n; }; auto b = [&, n] { return n; }; })x",
               R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>)</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>auto</name></type> <name>a</name> <init>= <expr><lambda><capture>[<argument><modifier>=</modifier></argument>]</capture> <block>{<block_content> <return>return <expr><name>n</name></expr>;</return> </block_content>}</block></lambda></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>auto</name></type> <name>b</name> <init>= <expr><lambda><capture>[<argument><modifier>&amp;</modifier></argument>, <argument><name>n</name></argument>]</capture> <block>{<block_content> <return>return <expr><name>n</name></expr>;</return> </block_content>}</block></lambda></expr></init></decl>;</decl_stmt> </block_content>}</block></function>)x"},
              {"array new, placement new and array delete", "t.cpp",
               R"x(typedef unsigned long size_t; void *operator new(size_t, void *p);
struct A { A(int); }; void f(int n, void *place) { A *p = new (place) A(n); int *q = new int[n]; delete[] q; })x",
               R"x(<typedef>typedef <type><name>unsigned</name> <name>long</name></type> <name>size_t</name>;</typedef> <function_decl type="operator"><type><name>void</name> <modifier>*</modifier></type><name>operator <name>new</name></name><parameter_list>(<parameter><decl><type><name>size_t</name></type></decl></parameter>, <parameter><decl><type><name>void</name> <modifier>*</modifier></type><name>p</name></decl></parameter>)</parameter_list>;</function_decl>
<struct>struct <name>A</name> <block>{<public type="default"> <constructor_decl><name>A</name><parameter_list>(<parameter><decl><type><name>int</name></type></decl></parameter>)</parameter_list>;</constructor_decl> </public>}</block>;</struct> <function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>, <parameter><decl><type><name>void</name> <modifier>*</modifier></type><name>place</name></decl></parameter>)</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>A</name> <modifier>*</modifier></type><name>p</name> <init>= <expr><operator>new</operator> <argument_list>(<argument><expr><name>place</name></expr></argument>)</argument_list> <type><name>A</name></type><argument_list>(<argument><expr><name>n</name></expr></argument>)</argument_list></expr></init></decl>;</decl_stmt> <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>q</name> <init>= <expr><operator>new</operator> <type><name>int</name></type><index>[<expr><name>n</name></expr>]</index></expr></init></decl>;</decl_stmt> <expr_stmt><expr><operator>delete[]</operator> <name>q</name></expr>;</expr_stmt> </block_content>}</block></function>)x"},
              {"compound literal", "t.c",
               R"x(struct S { int *f; }; void g(int x) { struct S *s = &(struct S){ .f = &x }; })x", R"x(<struct>struct <name>S</name> <block>{<public type="default"> <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>f</name></decl>;</decl_stmt> </public>}</block>;</struct> <function><type><name>void</name></type> <name>g</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <decl_stmt><decl><type>struct <name>S</name> <modifier>*</modifier></type><name>s</name> <init>= <expr><operator>&amp;</operator><compound_literal>(<type>struct <name>S</name></type>)<block>{ <expr><designator>.<name>f</name></designator> = <operator>&amp;</operator><name>x</name></expr> }</block></compound_literal></expr></init></decl>;</decl_stmt> </block_content>}</block></function>)x"},
              {"va_arg", "t.c",
               R"x(#include <stdarg.h>
int *g(int n, ...) { va_list ap; va_start(ap, n); int *p = va_arg(ap, int *); va_end(ap); return p; })x",
               R"x(<cpp:include>#<cpp:directive>include</cpp:directive> <cpp:file>&lt;stdarg.h&gt;</cpp:file></cpp:include>
<function><type><name>int</name> <modifier>*</modifier></type><name>g</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>n</name></decl></parameter>, ...)</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>va_list</name></type> <name>ap</name></decl>;</decl_stmt> <expr_stmt><expr><macro><name>va_start</name><argument_list>(<argument>ap</argument>, <argument>n</argument>)</argument_list></macro></expr>;</expr_stmt> <decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name> <init>= <expr><call><name>va_arg</name><argument_list>(<argument><expr><name>ap</name></expr></argument>, <argument><expr><name>int</name> <modifier>*</modifier></expr></argument>)</argument_list></call></expr></init></decl>;</decl_stmt> <expr_stmt><expr><macro><name>va_end</name><argument_list>(<argument>ap</argument>)</argument_list></macro></expr>;</expr_stmt> <return>return <expr><name>p</name></expr>;</return> </block_content>}</block></function>)x"},
              {"statement expression", "t.c",
               R"x(int f(int x) { return ({ int t = x; t + 1; }); })x",
               R"x(<function><type><name>int</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>x</name></decl></parameter>)</parameter_list> <block>{<block_content> <return>return <expr>(<block>{<block_content> <decl_stmt><decl><type><name>int</name></type> <name>t</name> <init>= <expr><name>x</name></expr></init></decl>;</decl_stmt> <expr_stmt><expr><name>t</name> <operator>+</operator> <literal type="number">1</literal></expr>;</expr_stmt> </block_content>}</block>)</expr>;</return> </block_content>}</block></function>)x"},
          };
  // The rows are marked one at a time and share nothing, so their order is free. For statements
  // they fix two shapes. A body without braces gets a block of type pseudo, which adds tags but no
  // characters. An else-if chain stays flat: "if (x) x = 1; else if (x > 2) x = 2; else x = 3;" is
  // one if_stmt with an if, an if of type elseif and an else, not an if nested in the else.
  for (const Case& c : cases) {
    // Adds the label to the messages of failures in this pass of the loop. Without it, the long
    // strings of a failed comparison would be the only hint of which row is meant.
    SCOPED_TRACE(c.label);
    // A macro that brings its own semicolon shows why the written text decides. FAIL(x) expands to
    // "fail(x);", so in "else FAIL(2);" the statement is already complete after the closing
    // parenthesis. The expr_stmt and the if_stmt end there, and the semicolon in the source
    // becomes an empty_stmt after them. In "if (c) FAIL(3) else ok(4);" no semicolon is written,
    // and none appears in the markup.
    const MarkedUnit unit = Mark(c.source, c.filename);
    // A fatal check: if a unit fails, the test function returns here and the remaining rows do not
    // run. The comparison below is not fatal, so a row with wrong markup still lets the later rows
    // report theirs.
    ASSERT_TRUE(unit.ok) << unit.error;
    // Text the preprocessor skips stays unmarked, which the row of conditional directives pins
    // down. A is not defined, and B is not defined either, so it counts as 0 and "B > 1" is false.
    // The lines "int a;" and "int b;" are therefore plain text, and "int c;" in the else branch is
    // the one that becomes a decl_stmt. The directives themselves are marked in any case. Likewise
    // PAIR(x) is one macro element although it expands to two declarations.
    EXPECT_EQ(unit.content, c.expected);
  }
}

// Each example of the reference page (a `### Title (C)` or `(C++)` heading, a source
// block and an xml block) is what the front end writes for that source.
TEST(SourceMarkerTest, TheReferencePageShowsWhatTheFrontEndWrites) {
  // The page is read in one piece and then walked line by line, with the variables below as the
  // state of the walk. A section begins at a heading, and is judged when the next heading or the
  // end of the page shows that it is complete.
  std::istringstream page(test_support::ReadFile(SourceDir() + "/docs/tessel-reference.md"));
  std::string line;
  // The heading of the section being read, without its hash marks. Empty means that the section is
  // not an example, which holds before the first heading and after a heading of another level.
  std::string title;
  std::vector<std::string> blocks;  // the fenced blocks since the last heading
  // Flips at each fence line. While it is set, lines are content, whatever they begin with.
  bool inBlock = false;
  // Collects the lines of the open block, each with a newline added back, and is emptied when the
  // block closes.
  std::string block;
  // Counts the examples that were marked and compared. A page whose headings or fences no longer
  // have the expected form would otherwise make the test pass without comparing a thing.
  std::size_t checked = 0;
  // Judges the section just read, using the title and the blocks as they stand at the call, which
  // is why it captures by reference. It is a lambda returning nothing, as ASSERT_TRUE requires. A
  // fatal failure inside it leaves the lambda and not the test, so the walk goes on to the next
  // section.
  auto check = [&] {
    // A section with one block or with three is passed over in silence, so an example has to have
    // exactly its source block and its XML block under the heading.
    if (title.empty() || blocks.size() != 2) return;
    // Tells whether the title ends in the given tail and has something before it. For "Pointers
    // (C)", 12 characters long, and the tail " (C)" of 4, the comparison starts at position 8 and
    // finds the same 4 characters.
    auto endsWith = [&](std::string_view tail) {
      // The size test has to come first. For a title shorter than the tail the unsigned
      // subtraction would wrap round to a huge position, and compare would throw out_of_range.
      return title.size() > tail.size() &&
             title.compare(title.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The two tails exclude each other: a title ending in " (C++)" has "C++)" as its last four
    // characters, which is not " (C)". The order of the two tests therefore does not matter.
    const bool cxx = endsWith(" (C++)");
    const bool c = endsWith(" (C)");
    // A heading that names no language is ordinary text of the page, even if two blocks stand
    // under it.
    if (!cxx && !c) return;
    SCOPED_TRACE(title);
    // The order on the page carries the meaning: the first block is the source and the second is
    // the markup. The word after an opening fence is not looked at. The name given here exists to
    // supply the extension for the language.
    const MarkedUnit unit = Mark(blocks[0], cxx ? "t.cpp" : "t.c");
    ASSERT_TRUE(unit.ok) << unit.error;
    // Both blocks have lost the newline before their closing fence, so the source is marked
    // without a final newline and the expected text has none either.
    EXPECT_EQ(unit.content, blocks[1]);
    // Reached once the unit is ok, whether or not the markup matched, so the count stands for
    // examples that were really compared.
    ++checked;
  };
  // The order of the three branches matters. A fence is looked for first, so that it can close an
  // open block; then the content of a block is taken; a heading is considered last. In C sources,
  // lines such as an include or a define also begin with a hash mark, and they would end the
  // section if headings were tested before block content.
  while (std::getline(page, line)) {
    // With a start position of 0, rfind can match nowhere but at the beginning, so this asks
    // whether the line starts with the fence. An opening fence with a language word after it
    // matches too.
    if (line.rfind("```", 0) == 0) {
      // Here the flag still has its value from before this fence, so true means that the line
      // closes a block.
      if (inBlock) {
        // The guard is needed for a block with no lines, because pop_back on an empty string is
        // undefined behaviour.
        if (!block.empty()) block.pop_back();  // the last line's newline
        blocks.push_back(block);
        block.clear();
      }
      // Flipped after the test above, which needs the old value. An opening fence passes straight
      // to this line.
      inBlock = !inBlock;
    } else if (inBlock) {
      // getline removes the newline, so it is put back here to keep the lines of the block apart.
      // Empty lines inside a block are kept this way too.
      block += line + "\n";
    } else if (line.rfind("#", 0) == 0) {
      // Has to run before the title and the blocks are replaced, because it judges the section
      // that this heading ends and not the one it begins.
      check();
      // A heading of three hash marks and a space opens an example: "### Call (C)" leaves the
      // title "Call (C)" once its first 4 characters are cut off. A heading of any other level
      // clears the title, so blocks that follow it are not taken for part of the example before.
      title = line.rfind("### ", 0) == 0 ? line.substr(4) : "";
      // Blocks are counted per section; without this the second example would already have four
      // and be skipped.
      blocks.clear();
    }
  }
  // The last section has no heading after it to trigger the check, so it is judged here.
  check();
  EXPECT_GT(checked, 0u) << "no examples found on the page";
}

// Every C and C++ file of the examples, the front end and its tests (these
// tests included) comes back byte for byte, in a well-formed document. (The
// other layers' tests parse GoogleTest and Boost headers, minutes in all.)
TEST(SourceMarkerTest, RoundTripsEverySourceFileOfTheTree) {
  // The whole list is gathered before the first file is marked, so that its size can be checked
  // before the slow part starts.
  std::vector<std::string> paths;
  // The folders are named relative to the source root and each of them has to exist: constructing
  // the iterator on a missing folder throws, which fails the test. Adding a folder also adds the
  // time to parse the headers its files include.
  for (const char* folder : {"examples", "frontend", "tests/frontend", "tools"}) {
    const std::filesystem::path root = std::filesystem::path(SourceDir()) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      // The extension comes with its dot and is compared with regard to case. The four spellings
      // tested below are the ones collected; a file with another C++ ending, such as .cc, would
      // not take part even though the front end accepts it.
      const std::string extension = entry.path().extension().string();
      // The check for a regular file keeps out a folder whose name happens to end like a source
      // file.
      if (entry.is_regular_file() &&
          (extension == ".c" || extension == ".cpp" || extension == ".hpp" || extension == ".h"))
        paths.push_back(entry.path().string());
    }
  }
  // Guards against a wrong source root or a changed layout. With an empty list the loop below
  // would do nothing and the test would pass.
  ASSERT_GT(paths.size(), 3u);
  MarkOptions options;
  // The include path lets the tree's own includes, which are written from the root, be found. The
  // same flags go to the C files as well. Further down, a test gives a C++ file the flag -std=c99
  // and shows that such a mismatch is reported as an error while the unit stays ok.
  options.flags = {"-std=c++17", "-I" + SourceDir()};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Unlike most tests here, this one lets the front end read the file itself, and leaves
    // position marks at their default.
    const MarkedUnit unit = MarkFile(path, options);
    // Errors in the parse do not clear ok, as later tests show, so a file whose headers cannot be
    // found still goes through the comparison. A failure here ends the test at the first such
    // file.
    ASSERT_TRUE(unit.ok) << unit.error;
    // Takes the tags away again and compares what is left with the file's bytes. This notices text
    // that was lost, doubled or moved, but not a wrong element around the right text; that is the
    // work of the table above.
    EXPECT_EQ(test_support::Unmark(unit.content), test_support::ReadFile(path));
    // The round trip alone would not notice a tag that is never closed or closes in the wrong
    // order, so the complete document is checked as XML too. The document is needed because the
    // content may have several elements at its top level.
    EXPECT_TRUE(test_support::IsWellFormed(Document(path, unit)));
  }
}

// Sources that are broken or hold unusual bytes still have to come back exactly, and inside valid
// XML. Nothing is said here about which elements they get, so the marking of broken code can
// change without touching this test. The exact form of an escaped byte is fixed by the test after
// this one.
TEST(SourceMarkerTest, KeepsEveryByteOfUnusualFiles) {
  struct Case {
    const char* label;
    // A std::string, because it carries its length. With a character pointer the row with the NUL
    // byte would end after its first 6 characters.
    std::string source;
  };
  // The length 15 in the NUL row counts 6 characters for the first declaration, the NUL, a
  // newline, and 7 for the second declaration with its newline. It has to be given, since the
  // constructor would otherwise stop at the NUL, and it has to be updated with the text. In the
  // UTF-8 row, the byte e9 would open a sequence of three bytes but a space follows it, and ff and
  // fe occur nowhere in valid UTF-8.
  const Case cases[] = {
      {"empty file", ""},
      {"form feed between functions", "int a;\n\f\nint b;\n"},
      {"invalid UTF-8 in a comment and a string", "/* caf\xe9 */\nconst char *s = \"\xff\xfe\";\n"},
      {"NUL byte", std::string("int a;\0\nint b;\n", 15)},
      {"CR LF line endings", "int f(void)\r\n{\r\n  return 0;\r\n}\r\n"},
      {"no final newline", "int a;"},
      {"syntax error", "int f( { return ; }\nint ok;\n"},
      {"missing header", "#include \"no/such/header.h\"\nint x;\n"},
      {"macro spliced over lines", "#define TWO \\\n  2\nint x = TWO;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Here position marks are on, unlike in the tests that compare exact markup. This shows that
    // they too leave the text unchanged and the XML well formed, even next to bytes that had to be
    // escaped.
    const MarkedUnit unit = Mark(c.source, "unusual.c", true);
    // The syntax error and the missing header are among the rows, so ok has to stay true for code
    // that clang cannot compile. It says that there is markup to use, not that the source is
    // correct.
    ASSERT_TRUE(unit.ok) << unit.error;
    // Holds only if the bytes that XML cannot carry are written in a form that Unmark turns back
    // into the same byte. The splice row also needs the backslash and the line break to survive,
    // although the preprocessor joins those lines.
    EXPECT_EQ(test_support::Unmark(unit.content), c.source);
    // A form feed or a NUL is not allowed in XML 1.0, not even as a character reference, and
    // invalid UTF-8 makes the whole document unreadable. Copying such bytes through would satisfy
    // the comparison above but fail here. The content is printed because the label alone does not
    // show where it broke.
    EXPECT_TRUE(test_support::IsWellFormed(Document("unusual.c", unit))) << unit.content;
  }
}

// Fixes the form of an escaped byte, an empty escape element with the value in hexadecimal, and
// its place: exactly where the byte stood, whether between elements or inside one.
TEST(SourceMarkerTest, EscapesAFormFeedAndInvalidUtf8WhereTheyStand) {
  // The form feed follows the semicolon, so its escape comes after the end tag of the declaration
  // and is not drawn into it.
  EXPECT_EQ(Mark("int a;\f", "f.c").content,
            "<decl_stmt><decl><type><name>int</name></type> <name>a</name></decl>;</decl_stmt>"
            "<escape char=\"0x0c\"/>");
  // The byte belongs to the comment, so the escape is a child of the comment element, after the
  // slashes and the space. The newline that ends the line is not part of the comment and stays
  // outside.
  EXPECT_EQ(Mark("// \xff\n", "f.c").content,
            "<comment type=\"line\">// <escape char=\"0xff\"/></comment>\n");
}

// `i[q]` is marked as written: the name indexed is `i`, the index `q`.
TEST(SourceMarkerTest, MarksAnIntegerIndexedByAPointerAsWritten) {
  // In C, i[q] means the same as q[i], because both stand for *(i + q). Marking that went by which
  // operand is the pointer would swap the two and change the order of the text. The expected
  // string keeps i as the name and puts q inside the index element.
  EXPECT_EQ(
      Mark(R"x(void f(int i, int *q) { i[q] = 0; })x", "t.c").content,
      R"x(<function><type><name>void</name></type> <name>f</name><parameter_list>(<parameter><decl><type><name>int</name></type> <name>i</name></decl></parameter>, <parameter><decl><type><name>int</name> <modifier>*</modifier></type><name>q</name></decl></parameter>)</parameter_list> <block>{<block_content> <expr_stmt><expr><name><name>i</name><index>[<expr><name>q</name></expr>]</index></name> <operator>=</operator> <literal type="number">0</literal></expr>;</expr_stmt> </block_content>}</block></function>)x");
}

// A token ends where clang's lexer ends it, also where a name goes on past its
// plain characters or a letter begins a literal.
TEST(SourceMarkerTest, TokensEndWhereClangsLexerEndsThem) {
  // These rows carry no filename, since the loop below marks them all as C++.
  struct Case {
    const char* label;
    // Ordinary literals with escapes are used in this table, as the raw bytes and the backslash
    // before a newline are easier to see this way. A hexadecimal escape takes in all hex digits
    // that follow it, so the character after one has to be something else, such as the space after
    // the last byte in the UTF-8 row.
    const char* source;
    const char* expected;
  };
  // In the splice row the name element holds 6 bytes, the letters ab, the backslash, the newline
  // and cd, although to clang the identifier is abcd. A length taken from the identifier's
  // spelling would stop two bytes short. Valid UTF-8 in a name is copied and not escaped. The
  // prefixes L and u8 lie inside the literal element, not in a name before it. In "p[0][1]" both
  // index elements are children of one name, side by side.
  const Case cases[] = {
      {"dollar in a name", "int a$b;",
       "<decl_stmt><decl><type><name>int</name></type> <name>a$b</name></decl>;</decl_stmt>"},
      {"line splice in a name", "int ab\\\ncd;",
       "<decl_stmt><decl><type><name>int</name></type> <name>ab\\\ncd</name></decl>;"
       "</decl_stmt>"},
      {"UTF-8 in a name", "int caf\xc3\xa9 = 1;",
       "<decl_stmt><decl><type><name>int</name></type> <name>caf\xc3\xa9</name> <init>= "
       "<expr><literal type=\"number\">1</literal></expr></init></decl>;</decl_stmt>"},
      {"prefixed character literal", "int w = L'a';",
       "<decl_stmt><decl><type><name>int</name></type> <name>w</name> <init>= <expr><literal "
       "type=\"char\">L'a'</literal></expr></init></decl>;</decl_stmt>"},
      {"prefixed string literal", "const char *s = u8\"x\";",
       "<decl_stmt><decl><type><specifier>const</specifier> <name>char</name> "
       "<modifier>*</modifier></type><name>s</name> <init>= <expr><literal "
       "type=\"string\">u8\"x\"</literal></expr></init></decl>;</decl_stmt>"},
      {"brackets and parentheses", "int g(int (*p)[2]) { return p[0][1]; }",
       "<function><type><name>int</name></type> <name>g</name><parameter_list>(<parameter>"
       "<decl><type><name>int</name> (<modifier>*</modifier></type><name>p</name>)<index>["
       "<expr><literal type=\"number\">2</literal></expr>]</index></decl></parameter>)"
       "</parameter_list> <block>{<block_content> <return>return <expr><name><name>p</name>"
       "<index>[<expr><literal type=\"number\">0</literal></expr>]</index><index>[<expr>"
       "<literal type=\"number\">1</literal></expr>]</index></name></expr>;</return> "
       "</block_content>}</block></function>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // There is no separate check of ok. A unit that failed would have no content and so differ
    // from the expected text.
    EXPECT_EQ(Mark(c.source, "t.cpp").content, c.expected);
  }
}

// clang's messages, its closing count included, go to the stream the caller gives and
// nowhere else; flags clang rejects are dropped before the parse and named.
TEST(SourceMarkerTest, ClangsMessagesGoToTheGivenStream) {
  // Receives what clang would print. The options hold its address, not a copy, so it has to be
  // declared where it outlives the call to MarkSource.
  std::ostringstream diagnostics;
  MarkOptions options;
  // Off so that position marks cannot get in the way of the search for the bare start tag at the
  // end of the test.
  options.positions = false;
  options.diagnostics = &diagnostics;
  // One flag of each sort: the first is an option of GCC that clang does not know, the second is
  // valid and has an effect that can be seen in the markup. Together they show that dropping the
  // one leaves the other in force.
  options.flags = {"-fconserve-stack", "-DN=2"};
  const MarkedUnit unit = MarkSource("#ifdef N\nint a;\n#endif\nint f( {\n", "broken.c", options);
  // The parse reports errors, and the unit is ok all the same. The checks below read the messages
  // and do not use this flag to find out about errors.
  ASSERT_TRUE(unit.ok);
  // Compares the whole list, so the valid flag must not turn up in it. The dropped flag is
  // returned to the caller instead of being written to the stream.
  EXPECT_EQ(unit.droppedFlags, std::vector<std::string>{"-fconserve-stack"});
  const std::string text = diagnostics.str();
  // Messages begin with the name given to MarkSource and the line. The column and the wording are
  // left out of the search, so they may vary with clang.
  EXPECT_NE(text.find("broken.c:4:"), std::string::npos) << text;
  // This is how clang words its complaint about a flag it does not know. Its absence shows that
  // the flag was removed before the parse and not just reported afterwards.
  EXPECT_EQ(text.find("unknown argument"), std::string::npos) << text;
  // The count closes the file's messages.
  const std::string count = "3 errors generated.\n";
  // Fatal, because the next line subtracts the two sizes. With a shorter text the subtraction
  // would wrap and substr would throw, hiding the text that explains the failure.
  ASSERT_GE(text.size(), count.size()) << text;
  // Compares the end of the text, so nothing may follow the count. Whatever stands before the
  // count on the same line, such as a file name, is not looked at here; the next test pins that
  // down.
  EXPECT_EQ(text.substr(text.size() - count.size()), count) << text;
  EXPECT_NE(unit.content.find("<decl_stmt>"), std::string::npos) << "the -D flag still applies";
}

// A message with no place in the file (about a flag) starts with the file's name, as the
// closing count does; warning options clang does not have are dropped, not warned about.
TEST(SourceMarkerTest, MessagesWithoutAPlaceNameTheirFile) {
  // This text is compared in full at the end, so any additional message, also one about a dropped
  // flag, would fail the test.
  std::ostringstream diagnostics;
  MarkOptions options;
  options.diagnostics = &diagnostics;
  // The four flags take three paths. The standard is a flag clang knows but refuses for this
  // language, so it is passed on and gives an error. The two middle warning options are GCC's, and
  // they are dropped. The last one is valid and finds nothing to say about a single declaration.
  options.flags = {"-std=c99", "-Wlogical-op", "-Wno-aggressive-loop-optimizations", "-Wall"};
  // The .cpp ending makes the unit C++, and that is what puts it at odds with the C standard in
  // the flags. The folder in the name shows that messages repeat the name as given and do not
  // shorten it.
  const MarkedUnit unit = MarkSource("int x;\n", "lib/unit.cpp", options);
  ASSERT_TRUE(unit.ok);
  // Both dropped options are listed, in the order in which they were passed. The refused standard
  // is not among them, since it reached clang.
  EXPECT_EQ(unit.droppedFlags,
            (std::vector<std::string>{"-Wlogical-op", "-Wno-aggressive-loop-optimizations"}));
  // The error concerns a flag, so there is no line or column to report, and the file's name takes
  // that place. The count carries the name as well. With a single error the wording is singular,
  // where the test above expects the plural.
  EXPECT_EQ(diagnostics.str(),
            "lib/unit.cpp: error: invalid argument '-std=c99' not allowed with 'C++'\n"
            "lib/unit.cpp: 1 error generated.\n");
}

// Names the caller says are macros: their calls are macro uses as written, even where
// clang saw a function (declared, or implicit because a header is missing).
TEST(SourceMarkerTest, CallsOfNamesToldToBeMacrosAreMacroUses) {
  MarkOptions options;
  options.positions = false;
  // The names differ in what clang knows of them: LOCK is never declared, GUARD is declared as a
  // function in the first line of the source. Neither is defined as a macro there, so this list is
  // the one reason to treat them as such.
  options.macros = {"LOCK", "GUARD"};
  // The body has four calls. The first two use the listed names. The third, other, is also
  // undeclared but not listed, so it stands for what stays a call. The last uses a listed name as
  // a member of s, which is declared nowhere, and stays plain text: a listed name after a dot is
  // not made a macro use.
  const MarkedUnit unit =
      MarkSource("void GUARD(int *);\nvoid f(int *m) { LOCK(m); GUARD(m); other(m); s.LOCK(m); }\n",
                 "m.c", options);
  ASSERT_TRUE(unit.ok);
  // Cuts off the declaration and the head of the function, so that the comparison covers the four
  // calls and what closes the function. If there were no block, find would give npos and substr
  // would throw, which also fails the test.
  const std::string body = unit.content.substr(unit.content.find("<block>"));
  // The arguments show the difference between the two forms. In a macro use the argument m is bare
  // text, because what a macro does with it is not known from the call. In the ordinary call to
  // other the same m is wrapped in an expr and a name.
  EXPECT_EQ(body,
            "<block>{<block_content> "
            "<expr_stmt><expr><macro><name>LOCK</name><argument_list>(<argument>m</argument>)"
            "</argument_list></macro></expr>;</expr_stmt> "
            "<expr_stmt><expr><macro><name>GUARD</name><argument_list>(<argument>m</argument>)"
            "</argument_list></macro></expr>;</expr_stmt> "
            "<expr_stmt><expr><call><name>other</name><argument_list>(<argument><expr><name>m"
            "</name></expr></argument>)</argument_list></call></expr>;</expr_stmt> "
            "s.LOCK(m); </block_content>}</block></function>\n");
  // The declaration of a function so named is left as it is.
  EXPECT_EQ(
      unit.content.rfind("<function_decl><type><name>void</name></type> <name>GUARD</name>", 0), 0u)
      << unit.content;
}

// The smallest document, which makes it the place where the header, the attributes of the root and
// the footer are spelled out for a single unit.
TEST(SourceMarkerTest, AnEmptyFileIsAnEmptyUnit) {
  const MarkedUnit unit = Mark("", "empty.c");
  ASSERT_TRUE(unit.ok);
  // The three namespaces are declared even though no element uses them here. The root is written
  // as a start and an end tag with nothing between them, not as one empty-element tag, and a
  // newline ends the document.
  EXPECT_EQ(Document("empty.c", unit),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
            "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\" language=\"C\" "
            "filename=\"empty.c\"></unit>\n");
}

// Covers the failures that come before any parse: a path that cannot be read, and one whose
// language is not known. In these cases MarkFile reports through the unit instead of throwing. The
// test works with real files and relies on /proc, so it needs Linux.
TEST(SourceMarkerTest, FailsOnFilesItCannotReadOrClassify) {
  // A folder of its own under the system's temporary directory keeps the test's files apart from
  // others and lets the end of the test delete them in one step.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantor_mark_test";
  std::filesystem::create_directories(dir);
  // Has the ending of a C file and valid content, so the missing permission is the one thing that
  // can stop it.
  const std::string unreadable = (dir / "locked.c").string();
  { std::ofstream(unreadable) << "int x;\n"; }
  // Has to come after the file is written. The braces around the stream above end its life, and
  // with that the text is flushed and the file closed before the permissions go.
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  // Readable and valid C, but with an ending that names no language. It is used twice, first to
  // fail and at the end to succeed.
  const std::string notSource = (dir / "notes.txt").string();
  { std::ofstream(notSource) << "int x;\n"; }

  // The paths and messages are built at run time, so the row has to own them. Pointers into the
  // temporary strings would dangle.
  struct Case {
    const char* label;
    std::string path;
    std::string error;
  };
  // Opens, but every read fails: the error is the unit's, nothing is thrown.
  const std::string readError = (dir / "mem.c").string();
  // Opening one's own memory file works, but reading from its start fails with an input/output
  // error, because nothing is mapped at address 0. This gives a file that fails after a successful
  // open. The link's name ends in .c, so the language is not what stops it.
  std::filesystem::create_symlink("/proc/self/mem", readError);
  // Finds out by trying whether the permissions have any effect, and so does not have to ask for
  // the user's id. The stream is a temporary, closed at the end of the statement.
  const bool root = std::ifstream(unreadable).good();  // root reads files without permission
  // A vector and not an array, because one row is added just when the permissions matter. The
  // messages start with the path and go on with the system's text for the error, except for the
  // folder and the unknown ending, which have wording of their own.
  std::vector<Case> cases = {
      {"missing file", (dir / "missing.c").string(),
       (dir / "missing.c").string() + ": cannot read: No such file or directory"},
      {"read error", readError, readError + ": cannot read: Input/output error"},
      {"directory", dir.string(), dir.string() + ": cannot read: is a directory"},
      {"not C or C++", notSource, notSource + ": not a C or C++ file (use --language)"},
  };
  // Run as root, for example in a container, the locked file can be read and marking it would
  // succeed, so the row is left out there.
  if (!root)
    cases.push_back({"no permission", unreadable, unreadable + ": cannot read: Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Default options leave the language open, so it has to come from the ending of the path.
    const MarkedUnit unit = MarkFile(c.path, MarkOptions{});
    EXPECT_FALSE(unit.ok);
    EXPECT_EQ(unit.error, c.error);
    // A failed unit has to be empty, so that a caller who writes the content without looking at ok
    // does not pass on part of a file.
    EXPECT_TRUE(unit.content.empty());
  }
  // With the language given, the same text file is accepted. This shows that its ending was the
  // whole reason for the failure above, and that an explicit language takes the place of the one
  // from the path.
  MarkOptions asC;
  asC.language = Language::kC;
  EXPECT_TRUE(MarkFile(notSource, asC).ok);
  std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
  // Deletes the symbolic link itself and does not follow it to its target. The folder has to be
  // gone before the test runs again, since create_symlink throws if its path already exists.
  std::filesystem::remove_all(dir);
}

// The bundled examples' markup is what the front end writes for their sources.
TEST(SourceMarkerTest, MatchesTheBundledExamples) {
  // Each source here needs a file of the same stem with the ending .xml beside it in the examples
  // folder. A change in the markup that is meant has to be carried over to those files as well.
  for (const char* name : {"linked_list.c", "call_arguments.c", "class_members.cpp"}) {
    SCOPED_TRACE(name);
    const std::string path = SourceDir() + "/examples/" + name;
    // Default options, so the stored files hold the markup as MarkFile writes it when nothing is
    // asked for, and a change of a default shows up here.
    const MarkedUnit unit = MarkFile(path, MarkOptions{});
    ASSERT_TRUE(unit.ok) << unit.error;
    // Cuts the name at its last dot: in linked_list.c the dot is at position 11, which leaves
    // linked_list. Sources in C and C++ are treated alike this way.
    const std::string stem = std::string(name).substr(0, std::string(name).rfind('.'));
    // The document gets the bare name and not the full path, so the filename attribute in the
    // stored file does not depend on where the tree lies.
    EXPECT_EQ(Document(name, unit),
              test_support::ReadFile(SourceDir() + "/examples/" + stem + ".xml"));
  }
}

// Pins the table of endings that decides the language when the caller names none. None of these
// files is created, so the answer has to come from the path's text.
TEST(SourceMarkerTest, ChoosesTheLanguageByExtension) {
  struct Case {
    const char* path;
    // An empty optional stands for a path that is neither C nor C++, like the text file in the
    // test of failures above.
    std::optional<Language> language;
  };
  // A header ending in .h counts as C, while .hh, .hpp and .hxx count as C++. A C++ project that
  // uses .h therefore has to name the language itself. The last row has no dot at all.
  const Case cases[] = {
      {"a.c", Language::kC},      {"a.h", Language::kC},     {"a.cc", Language::kCxx},
      {"a.cpp", Language::kCxx},  {"a.cxx", Language::kCxx}, {"a.hh", Language::kCxx},
      {"a.hpp", Language::kCxx},  {"a.hxx", Language::kCxx}, {"a.txt", std::nullopt},
      {"Makefile", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LanguageOfPath(c.path), c.language);
  }
}

// Several units in one document. The calls have a fixed order: Begin writes the header and opens
// the root, Unit adds one file at a time, and End closes the root. The text is complete and well
// formed only after End.
TEST(SourceMarkerTest, WritesAnArchiveWithOneUnitPerFile) {
  std::ostringstream out;
  // The writer is given the stream once and uses it in all later calls, so the stream has to
  // outlive it. It is declared first for that reason.
  ArchiveWriter archive(out);
  archive.Begin();
  // Units appear in the order in which they are added. Two languages are mixed here on purpose,
  // since the language belongs to the single unit and not to the archive.
  archive.Unit("a.c", Mark("int a;", "a.c"));
  // A file without content still gets its unit, so the archive has one unit for every file handed
  // to it.
  archive.Unit("b.cpp", Mark("", "b.cpp"));
  archive.End();
  // Compared with a document of a single unit, the root has neither language nor filename, and the
  // inner units do not repeat the namespaces, which they inherit from the root. A blank line
  // follows the root's start tag and each unit.
  EXPECT_EQ(out.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
            "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\">\n\n"
            "<unit revision=\"1.0\" language=\"C\" filename=\"a.c\"><decl_stmt><decl><type><name>"
            "int</name></type> <name>a</name></decl>;</decl_stmt></unit>\n\n"
            "<unit revision=\"1.0\" language=\"C++\" filename=\"b.cpp\"></unit>\n\n"
            "</unit>\n");
  // The exact comparison says nothing about whether the expected text itself is valid XML, so that
  // is checked separately.
  EXPECT_TRUE(test_support::IsWellFormed(out.str()));
}

// The macro-list tags stand between the root's start tag and the first unit, one per
// name, each once.
TEST(SourceMarkerTest, AnArchiveListsTheMacrosItWasToldAbout) {
  std::ostringstream out;
  ArchiveWriter archive(out);
  // LOCK is passed twice to show that the second mention is dropped. It also comes before EXPORT,
  // so that the expected text tells the order of first mention from alphabetical order.
  archive.Begin({"LOCK", "EXPORT", "LOCK"});
  // An empty unit is enough, as the point is where the list stands relative to the first unit.
  archive.Unit("a.c", Mark("", "a.c"));
  archive.End();
  // With a list, a single newline follows the root's start tag, then comes one tag per line, and
  // the blank line stands between the last of them and the first unit. Without names the blank
  // line directly follows the start tag, as the test above expects.
  EXPECT_EQ(out.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
            "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\">\n"
            "<macro-list token=\"LOCK\" type=\"macro\"/>\n"
            "<macro-list token=\"EXPORT\" type=\"macro\"/>\n\n"
            "<unit revision=\"1.0\" language=\"C\" filename=\"a.c\"></unit>\n\n"
            "</unit>\n");
  // The list's tags are empty elements inside the root. Placed before its start tag they would
  // make a document with several roots, which this check would refuse.
  EXPECT_TRUE(test_support::IsWellFormed(out.str()));
}

}  // namespace
}  // namespace VantorFrontend

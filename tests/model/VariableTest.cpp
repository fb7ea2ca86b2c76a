// VariableTest.cpp - equality versus ordering, emptiness and printing of
// Variable.
#include "model/Variable.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Pins down the value behaviour of Variable, mostly through records converted from DeclData. The
// helper fills type, name and line and leaves the qualifiers and flags at their defaults, so a
// test sets just what it is about. Two relations are kept apart: equality also looks at type,
// qualifiers and line, while ordering goes by name.
DeclData MakeDecl(const std::string& typeName, const std::string& name, int line) {
  DeclData decl;
  decl.typeName = typeName;
  decl.name = name;
  decl.lineNumber = line;
  return decl;
}

TEST(VariableTest, DefaultIsEmptyWithLineMinusOne) {
  Variable v;
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.lineNumber, -1);
  EXPECT_FALSE(v.isConst || v.isReference || v.isPointer || v.isStatic);
}

TEST(VariableTest, EmptinessFollowsTheRecordItWasBuiltFrom) {
  DeclData fresh;  // line 0
  EXPECT_FALSE(Variable(fresh).empty());

  DeclData cleared = MakeDecl("int", "x", 7);
  cleared.isPointer = true;
  cleared.typeQualifiers = {"std"};
  cleared.clear();  // line -1, everything else empty
  EXPECT_TRUE(Variable(cleared).empty());
}

TEST(VariableTest, AnySingleFieldMakesItNonEmpty) {
  struct Case {
    const char* what;
    void (*set)(Variable&);
  };
  const Case cases[] = {
      {"typeName", [](Variable& v) { v.typeName = "int"; }},
      {"name", [](Variable& v) { v.name = "x"; }},
      {"typeQualifiers", [](Variable& v) { v.typeQualifiers.push_back("std"); }},
      {"lineNumber", [](Variable& v) { v.lineNumber = 0; }},
      {"isConst", [](Variable& v) { v.isConst = true; }},
      {"isReference", [](Variable& v) { v.isReference = true; }},
      {"isPointer", [](Variable& v) { v.isPointer = true; }},
      {"isStatic", [](Variable& v) { v.isStatic = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Variable v;
    c.set(v);
    EXPECT_FALSE(v.empty());
    EXPECT_FALSE(v == Variable());
    v.Clear();
    EXPECT_TRUE(v.empty());
  }
}

TEST(VariableTest, CopiesEveryFieldFromDeclData) {
  DeclData decl = MakeDecl("string", "s", 12);
  decl.typeQualifiers = {"std", "inner"};
  decl.isStatic = true;
  Variable v(decl);
  EXPECT_EQ(v.typeName, "string");
  EXPECT_EQ(v.name, "s");
  EXPECT_EQ(v.typeQualifiers, (std::vector<std::string>{"std", "inner"}));
  EXPECT_EQ(v.lineNumber, 12);
  EXPECT_TRUE(v.isStatic);
  EXPECT_FALSE(v.isPointer);
  EXPECT_FALSE(v.isConst);
  EXPECT_FALSE(v.isReference);
}

TEST(VariableTest, SameNameDifferentTypeIsUnequalButEquivalent) {
  Variable a(MakeDecl("int", "x", 1));
  Variable b(MakeDecl("char", "x", 1));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);

  // Ordered containers keep the first variable inserted under a name.
  std::set<Variable> set{a, b};
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set.begin()->typeName, "int");
  std::map<Variable, int> map;
  // b goes in first this time, so its "char" key stays. The second emplace finds an equivalent key
  // and inserts nothing, which shows that insertion order decides and not the type.
  map.emplace(b, 1);
  map.emplace(a, 2);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first.typeName, "char");
}

TEST(VariableTest, EqualityLooksAtQualifiersAndLine) {
  DeclData decl = MakeDecl("string", "s", 3);
  decl.typeQualifiers = {"std"};
  Variable a(decl);
  EXPECT_TRUE(a == Variable(decl));
  decl.typeQualifiers = {"boost"};
  EXPECT_FALSE(a == Variable(decl));
  // The qualifier is put back before the line changes, so the last comparison differs from a in
  // the line alone (4 against 3).
  decl.typeQualifiers = {"std"};
  decl.lineNumber = 4;
  EXPECT_FALSE(a == Variable(decl));
}

TEST(VariableTest, OrdersByNameLexicographically) {
  Variable a(MakeDecl("z", "a", 9));
  Variable b(MakeDecl("a", "b", 1));
  Variable ab(MakeDecl("a", "ab", 1));
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a < ab);
  EXPECT_TRUE(ab < b);
  EXPECT_FALSE(b < a);
}

TEST(VariableTest, PrintsTheNameAlone) {
  DeclData decl = MakeDecl("int", "p", 5);
  decl.isPointer = true;
  std::ostringstream out;
  // The bars make the empty Variable visible: "p", a bar, nothing, a bar gives "p||". The pointer
  // flag adds no star.
  out << Variable(decl) << '|' << Variable() << '|';
  EXPECT_EQ(out.str(), "p||");
}

TEST(VariableTest, SimpleIdentifierIsACopyOfTheName) {
  Variable v(MakeDecl("int", "node->next", 2));
  std::string id = v.SimpleIdentifier();
  EXPECT_EQ(id, "node->next");
  // Changing the returned string must not reach v.name, which a returned reference bound to a copy
  // would also satisfy, but a shared buffer would not.
  id += "x";
  EXPECT_EQ(v.name, "node->next");
}

}  // namespace

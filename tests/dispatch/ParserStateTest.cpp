// ParserStateTest.cpp - the catalogue of element kinds, row by row.
//
// The expected rows are written out independently of ParserStates.def, so a
// renumbered, renamed or reordered row shows up here.
#include "dispatch/ParserState.hpp"

#include <gtest/gtest.h>

#include <string>

namespace VarselEventDispatch {
namespace {

// One expected row: the enumerator's value, the enumerator itself, its spelled name, and the
// element name, which is empty where ParserStateElement must return empty text.
struct CatalogueRow {
  int number;
  ParserState state;
  const char* name;
  const char* element;
};

// The name column is the enumerator's own spelling through #s, so a row cannot pair one state with
// another state's name. The number and the element stay hand-written, which keeps them an
// independent check.
#define ROW(n, s, e) \
  { n, ParserState::s, #s, e }
// Rows must stay in numeric order without gaps, since the test compares each number with its
// position. A new state needs a row here as well, or the size check fails.
const CatalogueRow kCatalogue[] = {
    ROW(0, Decl, "decl"),
    ROW(1, Expr, "expr"),
    ROW(2, Parameter, "parameter"),
    ROW(3, DeclStmt, "decl_stmt"),
    ROW(4, ExprStmt, "expr_stmt"),
    ROW(5, ParameterList, "parameter_list"),
    ROW(6, ArgumentList, "argument_list"),
    ROW(7, Reserved7, ""),
    ROW(8, Call, "call"),
    ROW(9, Template, "template"),
    ROW(10, Reserved10, ""),
    ROW(11, Reserved11, ""),
    ROW(12, GenericArgumentList, ""),
    ROW(13, Name, "name"),
    ROW(14, Function, "function"),
    ROW(15, FunctionDecl, "function_decl"),
    ROW(16, Constructor, "constructor"),
    ROW(17, ConstructorDecl, "constructor_decl"),
    ROW(18, DestructorDecl, "destructor_decl"),
    ROW(19, Destructor, "destructor"),
    ROW(20, Argument, "argument"),
    ROW(21, Index, "index"),
    ROW(22, Block, "block"),
    ROW(23, Type, "type"),
    ROW(24, TypePrev, ""),
    ROW(25, Init, "init"),
    ROW(26, Operator, "operator"),
    ROW(27, Literal, "literal"),
    ROW(28, Modifier, "modifier"),
    ROW(29, MemberList, "member_list"),
    ROW(30, Class, "class"),
    ROW(31, Struct, "struct"),
    ROW(32, SuperList, "super_list"),
    ROW(33, Super, "super"),
    ROW(34, Public, "public"),
    ROW(35, Private, "private"),
    ROW(36, Protected, "protected"),
    ROW(37, Reserved37, ""),
    ROW(38, While, "while"),
    ROW(39, For, "for"),
    ROW(40, If, "if"),
    ROW(41, Reserved41, ""),
    ROW(42, Macro, "macro"),
    ROW(43, ClassBlock, ""),
    ROW(44, FunctionBlock, ""),
    ROW(45, IfBlock, ""),
    ROW(46, WhileBlock, ""),
    ROW(47, ForBlock, ""),
    ROW(48, Specifier, "specifier"),
    ROW(49, Typedef, "typedef"),
    ROW(50, UserDefined, ""),
    ROW(51, Noun, "noun"),
    ROW(52, ProperNoun, "propernoun"),
    ROW(53, Pronoun, "pronoun"),
    ROW(54, Adjective, "adjective"),
    ROW(55, Verb, "verb"),
    ROW(56, Stereotype, "stereotype"),
    ROW(57, RootUnit, ""),
    ROW(58, Unit, "unit"),
    ROW(59, XmlAttribute, "xmlattribute"),
    ROW(60, TokenString, "tokenstring"),
};
#undef ROW

TEST(ParserStateTest, EveryRowOfTheCatalogue) {
  // A row count that differs from the enum's ends the test here, before a shifted table can report
  // a mismatch for each row that follows.
  ASSERT_EQ(std::size(kCatalogue), kParserStateCount);
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    const CatalogueRow& row = kCatalogue[i];
    SCOPED_TRACE(row.name);
    // Checks the table against itself: a row that was moved or left out gives a number unequal to
    // its index. The next check then ties that number to the enum's real value.
    EXPECT_EQ(row.number, static_cast<int>(i));
    EXPECT_EQ(Index(row.state), static_cast<std::size_t>(row.number));
    EXPECT_EQ(ParserStateName(row.state), row.name);
    EXPECT_EQ(ParserStateElement(row.state), row.element);
  }
}

TEST(ParserStateTest, ValuesOutsideTheCatalogueHaveNoName) {
  // 61 is the first value past TokenString, which is 60, so it tests the exact upper bound; 200
  // lies well beyond it. Both lookups must give empty text and not read past their tables.
  EXPECT_EQ(ParserStateName(static_cast<ParserState>(61)), "");
  EXPECT_EQ(ParserStateElement(static_cast<ParserState>(200)), "");
}

// Pins the numeric values as well as the names, because other tests cast integers to ElementState
// and count on 2 being outside the pair.
TEST(ParserStateTest, ElementStates) {
  EXPECT_EQ(static_cast<int>(ElementState::Open), 0);
  EXPECT_EQ(static_cast<int>(ElementState::Close), 1);
  EXPECT_EQ(ElementStateName(ElementState::Open), "Open");
  EXPECT_EQ(ElementStateName(ElementState::Close), "Close");
}

}  // namespace
}  // namespace VarselEventDispatch

// VarselEventDispatcherElementTableTest.cpp - the open and close actions of every element in the
// table.
//
// One row per element local name of the table: a unit holding that one
// element (and, for the constructs that own a body, a block inside it) is
// parsed into a dispatcher, and the events with the counters they touch are
// compared with the trace written out here, independently of the catalogue
// the table is built from. A row kind given to the wrong element, or an
// element left out of the table, shows up as a differing trace.
#include "dispatch/VarselEventDispatcher.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/RecordingListener.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace VarselEventDispatch::test {
namespace {

using S = ParserState;

struct ElementCase {
  const char* element;
  /// The markup inside the unit.
  const char* body;
  TraceOptions options;
  const char* expected;
};

void PrintTo(const ElementCase& row, std::ostream* os) { *os << row.element; }

// Raise, then emit open; emit close, then lower: the counter reads 1 in both.
#define ORDINARY(element, State)                                                         \
  ElementCase {                                                                          \
    element, "<" element "/>", {{S::State}, {S::State}}, "+" #State "[1] -" #State "[1]" \
  }
// Raise, then emit open; lower, then emit close: the counter reads 1, then 0.
#define LOWER_FIRST(element, State)                                                      \
  ElementCase {                                                                          \
    element, "<" element "/>", {{S::State}, {S::State}}, "+" #State "[1] -" #State "[0]" \
  }

const ElementCase kElements[] = {
    ORDINARY("decl", Decl),
    ORDINARY("expr", Expr),
    ORDINARY("parameter", Parameter),
    ORDINARY("decl_stmt", DeclStmt),
    ORDINARY("expr_stmt", ExprStmt),
    ORDINARY("parameter_list", ParameterList),
    ORDINARY("call", Call),
    ORDINARY("template", Template),
    ORDINARY("name", Name),
    ORDINARY("function_decl", FunctionDecl),
    ORDINARY("constructor_decl", ConstructorDecl),
    ORDINARY("destructor_decl", DestructorDecl),
    ORDINARY("argument", Argument),
    ORDINARY("index", Index),
    ORDINARY("init", Init),
    ORDINARY("operator", Operator),
    ORDINARY("literal", Literal),
    ORDINARY("modifier", Modifier),
    ORDINARY("member_list", MemberList),
    ORDINARY("super_list", SuperList),
    ORDINARY("super", Super),
    ORDINARY("public", Public),
    ORDINARY("private", Private),
    ORDINARY("protected", Protected),
    ORDINARY("macro", Macro),
    ORDINARY("specifier", Specifier),
    ORDINARY("typedef", Typedef),
    ORDINARY("stereotype", Stereotype),
    LOWER_FIRST("noun", Noun),
    LOWER_FIRST("propernoun", ProperNoun),
    LOWER_FIRST("pronoun", Pronoun),
    LOWER_FIRST("adjective", Adjective),
    LOWER_FIRST("verb", Verb),
    // A block alone: no pending flag, so no block state moves.
    {"block",
     "<block/>",
     {{S::Block}, {S::Block, S::FunctionBlock, S::ClassBlock}},
     "+Block[1,0,0] -Block[1,0,0]"},
    // The constructs whose first block is their body.
    {"function",
     "<function><block/></function>",
     {{S::Function, S::Block, S::FunctionBlock}, {S::Function, S::FunctionBlock}},
     "+Function[1,0] +FunctionBlock[1,1] +Block[1,1] -Block[1,1] -FunctionBlock[1,1] "
     "-Function[1,0]"},
    {"constructor",
     "<constructor><block/></constructor>",
     {{S::Constructor, S::Block, S::FunctionBlock}, {S::Constructor, S::FunctionBlock}},
     "+Constructor[1,0] +FunctionBlock[1,1] +Block[1,1] -Block[1,1] -FunctionBlock[1,1] "
     "-Constructor[1,0]"},
    {"destructor",
     "<destructor><block/></destructor>",
     {{S::Destructor, S::Block, S::FunctionBlock}, {S::Destructor, S::FunctionBlock}},
     "+Destructor[1,0] +FunctionBlock[1,1] +Block[1,1] -Block[1,1] -FunctionBlock[1,1] "
     "-Destructor[1,0]"},
    {"class",
     "<class><block/></class>",
     {{S::Class, S::Struct, S::Block}, {S::Class, S::ClassBlock}},
     "+Class[1,0] +Block[1,1] -Block[1,1] -Class[1,0]"},
    {"struct",
     "<struct><block/></struct>",
     {{S::Class, S::Struct, S::Block}, {S::Class, S::Struct, S::ClassBlock}},
     "+Struct[1,0,0] +Block[1,0,1] -Block[1,0,1] -Struct[1,0,0]"},
    {"if",
     "<if><block/></if>",
     {{S::If, S::Block}, {S::If, S::IfBlock}},
     "+If[1,0] +Block[1,1] -Block[1,1] -If[1,0]"},
    {"while",
     "<while><block/></while>",
     {{S::While, S::Block}, {S::While, S::WhileBlock}},
     "+While[1,0] +Block[1,1] -Block[1,1] -While[1,0]"},
    {"for",
     "<for><block/></for>",
     {{S::For, S::Block}, {S::For, S::ForBlock}},
     "+For[1,0] +Block[1,1] -Block[1,1] -For[1,0]"},
    // The rows that look at the element's first attribute. ArgumentList is
    // emitted before it is raised; the inner list is not generic.
    {"argument_list",
     "<argument_list type=\"generic\"><argument_list/></argument_list>",
     {{S::ArgumentList, S::GenericArgumentList}, {S::ArgumentList, S::GenericArgumentList}},
     "+GenericArgumentList[0,1] +ArgumentList[0,1] +ArgumentList[1,1] -ArgumentList[2,1] "
     "-GenericArgumentList[1,1] -ArgumentList[1,0]"},
    {"type",
     "<type ref=\"prev\"><type/></type>",
     {{S::Type, S::TypePrev}, {S::Type, S::TypePrev}},
     "+TypePrev[0,1] +Type[1,1] +Type[2,1] -Type[2,1] -TypePrev[1,1] -Type[1,0]"},
    // The document root and a unit inside it.
    {"unit",
     "<unit/>",
     {{S::Unit, S::RootUnit}, {S::Unit, S::RootUnit}},
     "+RootUnit[0,1] +Unit[1,1] +Unit[2,1] -Unit[1,1] -Unit[0,1] -RootUnit[0,0]"},
    // The pseudo-elements: close events only, counting 1 while delivered.
    {"xmlattribute",
     "<name a=\"1\"/>",
     {{S::XmlAttribute}, {S::XmlAttribute}},
     "-XmlAttribute(a=1)[1]"},
    {"tokenstring", "<name>x</name>", {{S::TokenString}, {S::TokenString}}, "-TokenString\"x\"[1]"},
};

#undef ORDINARY
#undef LOWER_FIRST

class ElementTableTest : public testing::TestWithParam<ElementCase> {};

TEST_P(ElementTableTest, OpenAndCloseActions) {
  const ElementCase& row = GetParam();
  auto* recorder = new RecordingListener(row.options);
  VarselEventDispatcher<> dispatcher({recorder}, false);
  Parse(dispatcher, tessel::ExactUnit(row.body));
  EXPECT_EQ(recorder->trace, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Elements, ElementTableTest, testing::ValuesIn(kElements),
                         [](const testing::TestParamInfo<ElementCase>& info) {
                           return std::string(info.param.element);
                         });

// Every element of the table has its row above: 45 that open and close, and
// the two pseudo-elements.
TEST(ElementTableTest, EveryEntryHasARow) {
  VarselEventDispatcher<> dispatcher({}, false);
  EXPECT_EQ(std::size(kElements), dispatcher.GetCloseHandlers().size());
  for (const ElementCase& row : kElements)
    EXPECT_EQ(dispatcher.GetCloseHandlers().count(row.element), 1u) << row.element;
}

}  // namespace
}  // namespace VarselEventDispatch::test

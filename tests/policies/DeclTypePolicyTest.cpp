// DeclTypePolicyTest.cpp - the declarator records DeclTypePolicy reports for
// small Tessel fragments.
#include "policies/DeclTypePolicy.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "tests/policies/StructureFixture.hpp"

namespace {

using structure_test::Case;
using structure_test::Collect;
using structure_test::Line;

// Feeds declaration markup to DeclTypePolicy and compares the DeclData records it hands to its
// listeners. The table covers what goes into one record; the later tests look at the record's
// life: its state before and after a handover, that several listeners get the same content, and
// that Data gives out separate copies. Records print as name, type, qualifiers in brackets and
// line, followed by the flags.
std::vector<std::string> Reports(const std::string& fragment) {
  return Collect<DeclTypePolicy, DeclData>(fragment);
}

TEST(DeclTypePolicyTest, RecordsPerDeclarator) {
  // One record comes out per declarator, not per statement. In "int *p, *q" the second type
  // element is marked as a repeat and holds no name, so the type name "int" carries over, while
  // pointer, static and const flags start afresh: "int *p, n" gives a plain n. Const is a single
  // flag, so a const pointer prints "const *" just as a pointer to const would have to. In a
  // qualified type the last component is the type and the earlier ones are qualifiers, so a::b::C
  // becomes C[a,b], and names inside template arguments are left out.
  const Case cases[] = {
      {"plain declaration",
       "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>",
       {"x:int@0"}},
      // Type names and flags
      {"second declarator takes the previous type name",
       "<decl_stmt><decl><type><name>int</name> "
       "<modifier>*</modifier></type><name>p</name></decl>, "
       "<decl><type ref=\"prev\"><modifier>*</modifier></type><name>q</name></decl>;</decl_stmt>",
       {"p:int@0 *", "q:int@0 *"}},
      {"pointer flag stays with its declarator",
       "<decl_stmt><decl><type><name>int</name> "
       "<modifier>*</modifier></type><name>p</name></decl>, "
       "<decl><type ref=\"prev\"/><name>n</name></decl>;</decl_stmt>",
       {"p:int@0 *", "n:int@0"}},
      {"static and const specifiers",
       "<decl_stmt><decl><type><specifier>static</specifier> <specifier>const</specifier> "
       "<name>int</name></type> <name>k</name> <init>= <expr><literal type=\"number\">3</literal>"
       "</expr></init></decl>;</decl_stmt>",
       {"k:int@0 const static"}},
      {"specifiers are not carried to the next declarator",
       "<decl_stmt><decl><type><specifier>static</specifier> <name>int</name></type> <name>a</name>"
       "</decl>, <decl><type ref=\"prev\"/><name>b</name></decl>;</decl_stmt>",
       {"a:int@0 static", "b:int@0"}},
      {"reference",
       "<decl_stmt><decl><type><name>int</name> <modifier>&amp;</modifier></type><name>r</name> "
       "<init>= <expr><name>x</name></expr></init></decl>;</decl_stmt>",
       {"r:int@0 &"}},
      {"const pointer",
       "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier> <specifier>const</specifier>"
       "</type> <name>p</name></decl>;</decl_stmt>",
       {"p:int@0 const *"}},
      {"C struct type",
       "<decl_stmt><decl><type>struct <name>S</name> <modifier>*</modifier></type><name>ps</name>"
       "</decl>;</decl_stmt>",
       {"ps:S@0 *"}},
      // Names in bounds, initialisers and argument lists
      {"array bound",
       "<decl_stmt><decl><type><name>int</name></type> <name><name>a</name><index>[<expr>"
       "<name>N</name></expr>]</index></name></decl>;</decl_stmt>",
       {"a:int@0"}},
      {"initialiser",
       "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>p</name> "
       "<init>= <expr><operator>&amp;</operator><name>x</name></expr></init></decl>;</decl_stmt>",
       {"p:int@0 *"}},
      {"constructor arguments",
       "<decl_stmt><decl><type><name>Foo</name></type> <name>f</name><argument_list>(<argument>"
       "<expr><name>a</name></expr></argument>)</argument_list></decl>;</decl_stmt>",
       {"f:Foo@0"}},
      {"declarator without a name",
       "<decl_stmt><decl><type><name>int</name></type></decl>;</decl_stmt>",
       {":int@0"}},
      {"a token starting with a space is skipped, one starting with a tab is not",
       "<decl_stmt><decl><type><name>int</name></type> <name> a</name></decl>, "
       "<decl><type ref=\"prev\"/><name>\tb</name></decl>;</decl_stmt>",
       {":int@0", "\tb:int@0"}},
      // Qualified and template types
      {"qualified type",
       "<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>string</name>"
       "</name></type> <name>s</name></decl>;</decl_stmt>",
       {"s:string[std]@0"}},
      {"two qualifiers",
       "<decl_stmt><decl><type><name><name>a</name><operator>::</operator><name>b</name>"
       "<operator>::</operator><name>C</name></name></type> <name>c</name></decl>;</decl_stmt>",
       {"c:C[a,b]@0"}},
      {"template arguments are not the type",
       "<decl_stmt><decl><type><name><name>std</name><operator>::</operator><name>map</name>"
       "<argument_list type=\"generic\">&lt;<argument><expr><name><name>std</name>"
       "<operator>::</operator><name>string</name></name></expr></argument>, <argument><expr>"
       "<name>int</name></expr></argument>&gt;</argument_list></name></type> <name>m</name>"
       "</decl>;</decl_stmt>",
       {"m:map[std]@0"}},
      // Line numbers
      {"line of the latest position mark",
       Line(3) +
           "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>\n" +
           Line(5) +
           "<decl_stmt><decl><type><name>char</name></type> <name>c</name></decl>;</decl_stmt>",
       {"x:int@3", "c:char@5"}},
      // Outside declaration statements
      {"parameters, typedefs and for-loop declarations are ignored",
       "<function><type><name>void</name></type> <name>g</name><parameter_list>(<parameter><decl>"
       "<type><name>int</name> <modifier>*</modifier></type><name>a</name></decl></parameter>)"
       "</parameter_list> <block>{<block_content> <decl_stmt><decl><type><name>int</name></type> "
       "<name>y</name></decl>;</decl_stmt> <for>for <control>(<init><decl><type><name>int</name>"
       "</type> <name>i</name> <init>= <expr><literal type=\"number\">0</literal></expr></init>"
       "</decl>;</init>)</control> <block>{<block_content/>}</block></for> "
       "</block_content>}</block>"
       "</function>\n<typedef>typedef <type><name>int</name> <modifier>*</modifier></type> "
       "<name>iptr</name>;</typedef>",
       {"y:int@0"}},
  };
  // Each fragment is collected on its own, so a failing case is named by its trace and the
  // remaining cases still run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Reports(c.fragment), c.expected);
  }
}

// Reads the policy's current record from outside, once before any parsing and once after a
// declarator has been handed on. The line tells the two states apart: 0 for a record never used,
// -1 for one that was cleared.
TEST(DeclTypePolicyTest, RecordLineIsZeroBeforeAndMinusOneAfterAHandover) {
  DeclTypePolicy policy({});
  // Data returns a new object that the caller must delete, so it goes straight into a unique_ptr.
  std::unique_ptr<DeclData> before(policy.Data<DeclData>());
  EXPECT_EQ(before->lineNumber, 0);

  // The policy is borrowed here: added after construction, not owned.
  VarselController controller(
      structure_test::Unit(Line(9) + "<decl_stmt><decl><type><name>int</name></type> "
                                     "<name>x</name></decl>;</decl_stmt>"),
      nullptr);
  VarselEventDispatch::VarselEventDispatcher<> dispatcher({}, false);
  // The listener has to be added before parse runs, or the declaration would pass unseen and the
  // line would still be 0. The policy is declared before the dispatcher and therefore outlives it.
  dispatcher.AddListener(&policy);
  controller.parse(&dispatcher);

  // A second copy is needed because the first is a snapshot and does not follow the policy's
  // record.
  std::unique_ptr<DeclData> after(policy.Data<DeclData>());
  EXPECT_EQ(after->lineNumber, -1);
  EXPECT_TRUE(after->name.empty());
  EXPECT_TRUE(after->typeName.empty());
}

// Guards the order of handover and reset: the record may be cleared only after the last listener
// has had it. If it were cleared between the two, the second collector would see an empty name and
// line -1.
TEST(DeclTypePolicyTest, EveryListenerSeesTheCompleteRecord) {
  structure_test::RecordCollector<DeclData> first, second;
  structure_test::ParseWithListener(
      structure_test::Unit("<decl_stmt><decl><type><specifier>static</specifier> "
                           "<name>int</name></type> <name>x</name></decl>;</decl_stmt>"),
      new DeclTypePolicy({&first, &second}));
  EXPECT_EQ(structure_test::Described(first.records), std::vector<std::string>{"x:int@0 static"});
  // The first collector is already checked against a literal, so matching it proves the second one
  // right as well.
  EXPECT_EQ(structure_test::Described(second.records), structure_test::Described(first.records));
}

// Each call must allocate its own copy. Both results are owned by a unique_ptr here, so a shared
// pointer would be deleted twice.
TEST(DeclTypePolicyTest, DataReturnsDistinctEqualCopies) {
  DeclTypePolicy policy({});
  std::unique_ptr<DeclData> a(policy.Data<DeclData>());
  std::unique_ptr<DeclData> b(policy.Data<DeclData>());
  EXPECT_NE(a.get(), b.get());
  // Compares the printed form, which covers name, type, qualifiers, line and flags, since the
  // addresses are meant to differ.
  EXPECT_EQ(structure_test::Describe(*a), structure_test::Describe(*b));
}

}  // namespace

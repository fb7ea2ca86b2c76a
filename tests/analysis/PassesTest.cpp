// PassesTest.cpp - both passes of the analysis run in-process.
//
// The first pass is checked through the trackers it hands over; the second
// through a recording algorithm that lists every relation in the order the
// policy delivers it, which the printed report cannot show (relation kinds,
// document order, nothing recorded by the empty algorithm).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/VantorDeclPolicy.hpp"
#include "analysis/VantorPolicy.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "reader/VarselController.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace {

using Dispatcher = VarselEventDispatch::VarselEventDispatcher<>;

/// Lists the relations it receives: "p -> x" (points to), "q = p" (assigned from).
struct RecordingAlgorithm {
  std::vector<std::string> relations;

  // Only the names are kept, so a test compares plain strings and sees nothing else about either
  // variable.
  void AddPointsToRelationship(Variable pointer, Variable target) {
    relations.push_back(pointer.name + " -> " + target.name);
  }
  void AddAssignmentRelationship(Variable receiver, Variable source) {
    relations.push_back(receiver.name + " = " + source.name);
  }
  // The copy is allocated with new and belongs to the caller; the last test holds it in a
  // unique_ptr.
  RecordingAlgorithm* Clone() const { return new RecordingAlgorithm(*this); }
};

using tessel::Archive;
using tessel::Unit;

// Parses the whole document with a fresh declaration policy and returns its trackers by value. The
// result is built before the local dispatcher and controller are destroyed.
VantorDeclPolicy::VantorDeclData FirstPass(const std::string& document) {
  VarselController controller(document);
  auto* policy = new VantorDeclPolicy({});
  Dispatcher dispatcher({policy}, false);
  controller.parse(&dispatcher);
  return policy->GetData();
}

// Runs FirstPass over the same document to the end before the second parse starts, so a call can
// be matched with a function wherever it is defined. The algorithm is returned as a copy of what
// the policy holds, so the type must be copyable.
template <typename Algorithm>
Algorithm SecondPass(const std::string& document) {
  const VantorDeclPolicy::VantorDeclData decls = FirstPass(document);
  VarselController controller(document);
  auto* policy = new VantorPolicy<Algorithm>(decls, {});
  Dispatcher dispatcher({policy}, false);
  controller.parse(&dispatcher);
  return *policy->GetData();
}

// Runs both passes and keeps just the recorded strings, in the order they were delivered.
std::vector<std::string> Relations(const std::string& document) {
  return SecondPass<RecordingAlgorithm>(document).relations;
}

// Markup of the constructs used below (tests/support/TesselMarkup.hpp).
const std::string kIntX = tessel::DeclStmt("int", "", "x");
// Both pointers are declared without an initialiser, and the expected lists below contain no
// relation for the declaration itself.
const std::string kPQ = tessel::TwoPointers("int", "p", "q");
using tessel::ExprStmt;

/// void name(params) { body }; `params` is the parameter markup, already joined.
std::string Function(const std::string& name, const std::string& params, const std::string& body) {
  // The joined markup goes in as a single list element. An empty string still makes a one-element
  // list, yet the tests expect such a function to have arity 0, as in the keys reset0 and first0.
  return tessel::Function("void", name, {params}, body);
}

/// int *name as a parameter.
std::string PointerParam(const std::string& name) { return tessel::Param("int", "*", name); }

using Strings = std::vector<std::string>;

// --- first pass ---------------------------------------------------------------

TEST(VantorDeclPolicyTest, FunctionsAreKeyedByArityAndLaterDefinitionsReplace) {
  const std::string one = PointerParam("a");
  const std::string two = PointerParam("a") + ", " + PointerParam("b");
  // Three definitions of f with one, two and one parameters give the keys f1, f2 and f1 again,
  // hence two entries.
  VantorDeclPolicy::VantorDeclData data = FirstPass(
      Unit(Function("f", one, "") + Function("f", two, "") + Function("f", PointerParam("z"), "")));
  ASSERT_EQ(data.functionTracker.functions.size(), 2u);
  ASSERT_EQ(data.functionTracker.functions.count("f1"), 1u);
  ASSERT_EQ(data.functionTracker.functions.count("f2"), 1u);
  // The name z comes from the third definition; a would mean that the first one had survived.
  EXPECT_EQ(data.functionTracker.functions["f1"].parameters.at(0).name, "z");
}

TEST(VantorDeclPolicyTest, PrototypesAddNoFunction) {
  // The prototype still carries a full parameter list, so the test also covers parameter markup
  // that belongs to no definition.
  VantorDeclPolicy::VantorDeclData data = FirstPass(
      Unit("<function_decl><type><name>void</name></type> <name>g</name><parameter_list>(" +
           PointerParam("a") + ")</parameter_list>;</function_decl>"));
  EXPECT_TRUE(data.functionTracker.functions.empty());
}

TEST(VantorDeclPolicyTest, ClassWithMethodsAndMemberFillsBothTrackers) {
  // The pointer member sits in the default private section and the two methods in the public one,
  // so the class has to be collected across both access sections.
  VantorDeclPolicy::VantorDeclData data = FirstPass(Unit(
      "<class>class <name>A</name> <block>{<private type=\"default\">"
      "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>m</name></decl>;"
      "</decl_stmt></private><public>public:" +
      Function("set", PointerParam("v"), "") + Function("reset", "", "") +
      "</public>}</block>;</class>"));
  ASSERT_TRUE(data.classTracker.ContainsKey("A"));
  Class a = data.classTracker.GetClass("A");
  EXPECT_EQ(a.methods.size(), 2u);
  ASSERT_EQ(a.members.size(), 1u);
  EXPECT_EQ(a.members[0].name, "m");
  // Methods are also entered in the function tracker, under name plus arity and without the class
  // name: set with one parameter becomes set1.
  EXPECT_EQ(data.functionTracker.functions.count("set1"), 1u);
  EXPECT_EQ(data.functionTracker.functions.count("reset0"), 1u);
}

TEST(VantorDeclPolicyTest, TrackersSpanEveryUnitOfAnArchive) {
  // The struct stands between the two functions, so finding third1 shows that collecting goes on
  // after a unit that holds only a class.
  VantorDeclPolicy::VantorDeclData data =
      FirstPass(Archive({Function("first", "", ""),
                         "<struct>struct <name>S</name> <block>{<public type=\"default\">"
                         "</public>}</block>;</struct>",
                         Function("third", PointerParam("a"), "")}));
  EXPECT_EQ(data.functionTracker.functions.count("first0"), 1u);
  EXPECT_EQ(data.functionTracker.functions.count("third1"), 1u);
  EXPECT_TRUE(data.classTracker.ContainsKey("S"));
  EXPECT_TRUE(data.classTracker.GetClass("S").isStruct);
}

TEST(VantorDeclPolicyTest, EmptyUnitLeavesBothTrackersEmpty) {
  VantorDeclPolicy::VantorDeclData data = FirstPass(Unit(""));
  EXPECT_TRUE(data.functionTracker.functions.empty());
  EXPECT_TRUE(data.classTracker.classes.empty());
}

// --- second pass ----------------------------------------------------------------

TEST(VantorPolicyTest, RelationsArriveInDocumentOrderWithTheirKinds) {
  // The statements are p = &x, q = p and q = *p. The last two yield the same string, since a
  // dereference on the right leaves no trace in the recorded names.
  EXPECT_EQ(Relations(Unit(Function(
                "main", "",
                kIntX + kPQ +
                    ExprStmt("<name>p</name> <operator>=</operator> <operator>&amp;</operator>"
                             "<name>x</name>") +
                    ExprStmt("<name>q</name> <operator>=</operator> <name>p</name>") +
                    ExprStmt("<name>q</name> <operator>=</operator> <operator>*</operator>"
                             "<name>p</name>")))),
            (Strings{"p -> x", "q = p", "q = p"}));
}

// The first "r -> x" comes from the reference's initialiser, which counts as points-to although no
// address is taken. The second comes from *r = x, while *p = q adds nothing.
TEST(VantorPolicyTest, DereferencedPointerReceivesNothingButAReferenceDoes) {
  const std::string refR =
      "<decl_stmt><decl><type><name>int</name> <modifier>&amp;</modifier></type><name>r</name> "
      "<init>= <expr><name>x</name></expr></init></decl>;</decl_stmt>";
  EXPECT_EQ(Relations(Unit(
                Function("main", "",
                         kIntX + kPQ + refR +
                             ExprStmt("<operator>*</operator><name>p</name> <operator>=</operator> "
                                      "<name>q</name>") +
                             ExprStmt("<operator>*</operator><name>r</name> <operator>=</operator> "
                                      "<name>x</name>")))),
            (Strings{"r -> x", "r -> x"}));
}

// The call is f(g(p), q). The inner call is bound first, giving u = p. The outer f is defined with
// one parameter, and the expected v = q shows that the nested call takes up none of f's
// parameters.
TEST(VantorPolicyTest, NestedCallsAreBoundBeforeTheirCaller) {
  const std::string call =
      "<call><name>f</name><argument_list>(<argument><expr><call><name>g</name><argument_list>("
      "<argument><expr><name>p</name></expr></argument>)</argument_list></call></expr></argument>, "
      "<argument><expr><name>q</name></expr></argument>)</argument_list></call>";
  EXPECT_EQ(
      Relations(Unit(Function("g", PointerParam("u"), "") + Function("f", PointerParam("v"), "") +
                     Function("main", "", kPQ + ExprStmt(call)))),
      (Strings{"u = p", "v = q"}));
}

// A key is the name followed by the argument count, so "f" plus 11 and "f1" plus 1 read the same.
// The lookup therefore finds a function with one parameter for a call with eleven arguments, and
// binding has to stop after k.
TEST(VantorPolicyTest, CallWithMoreArgumentsThanTheFoundFunctionBindsOnlyItsParameters) {
  // "f1" with one parameter and "f" with eleven share the key f11.
  std::string args;
  // Builds eleven identical arguments, with a comma before each one but the first.
  for (int i = 0; i < 11; ++i)
    args += std::string(i ? ", " : "") + "<argument><expr><name>p</name></expr></argument>";
  EXPECT_EQ(Relations(Unit(Function("f1", PointerParam("k"), "") +
                           Function("main", "",
                                    kPQ + ExprStmt("<call><name>f</name><argument_list>(" + args +
                                                   ")</argument_list></call>")))),
            (Strings{"k = p"}));
}

// The initialiser passes p and the later call passes q. Expecting only k = q shows that the
// leftover argument is neither bound to h nor counted towards its arity, which would change the
// key from h1.
TEST(VantorPolicyTest, UnbalancedCallMarkersAreTolerated) {
  // A parenthesised initialiser opens an argument list that belongs to no
  // call; its marker stays in the record until the next outermost call.
  const std::string initialiser =
      "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>r</name>"
      "<argument_list>(<argument><expr><name>p</name></expr></argument>)</argument_list>"
      "</decl>;</decl_stmt>";
  const std::string call =
      "<call><name>h</name><argument_list>(<argument><expr><name>q</name></expr></argument>)"
      "</argument_list></call>";
  EXPECT_EQ(Relations(Unit(Function("h", PointerParam("k"), "") +
                           Function("main", "", kPQ + initialiser + ExprStmt(call)))),
            Strings{"k = q"});
}

TEST(VantorPolicyTest, EmptyAlgorithmRunsThePassAndKeepsNothing) {
  const std::string document =
      Unit(Function("main", "",
                    kIntX + kPQ +
                        ExprStmt("<name>p</name> <operator>=</operator> <operator>&amp;</operator>"
                                 "<name>x</name>")));
  EXPECT_NO_THROW(SecondPass<VantorEmptyAlgorithm>(document));
  // The same document does yield a relation with the recording algorithm, so the run above had
  // something to deliver.
  EXPECT_EQ(Relations(document), (Strings{"p -> x"}));
}

// No document is parsed here. The marker is pushed straight into the policy's own algorithm, so
// finding it in the clone shows that the contents were copied.
TEST(VantorPolicyTest, DataInnerIsACloneOfTheAlgorithm) {
  VantorPolicy<RecordingAlgorithm> policy(VantorDeclPolicy::VantorDeclData(), {});
  policy.GetData()->relations.push_back("marker");
  std::unique_ptr<RecordingAlgorithm> clone(policy.Data<RecordingAlgorithm>());
  // Compares addresses first: were both pointers the same object, the unique_ptr would delete the
  // policy's algorithm and the content check would prove nothing.
  ASSERT_NE(clone.get(), policy.GetData());
  EXPECT_EQ(clone->relations, Strings{"marker"});
}

}  // namespace

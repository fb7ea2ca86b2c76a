// UnitBoundaryTest.cpp - what the two walks of `-a` carry from one unit of an archive to the next.
//
// Each case is an archive of two units whose report depends on the first
// unit: the second unit read alone reports something else. Whoever walks the
// units apart (on threads, say) must reproduce the archive's report, so these
// are the facts such a walk has to hand from unit to unit: the file-level
// scope of the second walk, and the text a parameter policy of the first walk
// keeps from the last parameter it read.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "tools/PassesRun.hpp"

namespace {

const std::string kOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" xmlns:pos=\"urn:tessel:position\" revision=\"1.0\">\n";

std::string Unit(const std::string& name, const std::string& body) {
  return "<unit revision=\"1.0\" language=\"C\" filename=\"" + name + "\">" + body + "</unit>\n";
}

std::string Archive(const std::string& units) { return kOpen + units + "</unit>\n"; }

std::string Position(int line) {
  return "<pos:position pos:line=\"" + std::to_string(line) + "\" pos:column=\"1\"/>";
}

// A pointer parameter; an empty name writes the parameter without one.
std::string PointerParameter(const std::string& name) {
  return "<parameter><decl><type><name>int</name> <modifier>*</modifier></type>" +
         (name.empty() ? std::string() : "<name>" + name + "</name>") + "</decl></parameter>";
}

std::string Function(int line, const std::string& name, const std::string& parameters,
                     const std::string& statements) {
  return Position(line) + "<function><type><name>void</name></type> <name>" + name +
         "</name><parameter_list>(" + parameters + ")</parameter_list> <block>{<block_content>" +
         statements + "</block_content>}</block></function>\n";
}

std::string Declare(int line, const std::string& type, const std::string& name) {
  return Position(line) + "<decl_stmt><decl><type><name>" + type + "</name></type> <name>" + name +
         "</name></decl>;</decl_stmt>\n";
}

std::string DeclarePointer(int line, const std::string& name) {
  return Position(line) +
         "<decl_stmt><decl><type><name>int</name> <modifier>*</modifier></type><name>" + name +
         "</name></decl>;</decl_stmt>\n";
}

std::string TakeAddress(int line, const std::string& pointer, const std::string& target) {
  return Position(line) + "<expr_stmt><expr><name>" + pointer +
         "</name> <operator>=</operator> <operator>&amp;</operator><name>" + target +
         "</name></expr>;</expr_stmt>\n";
}

std::string Call(int line, const std::string& callee, const std::string& argument) {
  return Position(line) + "<expr_stmt><expr><call><name>" + callee +
         "</name><argument_list>(<argument><expr><name>" + argument +
         "</name></expr></argument>)</argument_list></call></expr>;</expr_stmt>\n";
}

std::string Report(const std::string& document) {
  VantorDriver::RunOptions options;
  options.andersen = true;
  std::ostringstream out;
  std::ostringstream err;
  VantorDriver::RunPasses(
      [&] { return std::unique_ptr<VarselController>(new VarselController(document)); }, options,
      out, err);
  return out.str();
}

struct BoundaryCase {
  const char* what;
  std::string first;   // the first unit's body
  std::string second;  // the second unit's body
  std::string line;    // a report line the archive has and the second unit alone has not
};

class UnitBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(UnitBoundaryTest, TheArchivesReportDependsOnTheEarlierUnit) {
  const BoundaryCase& c = GetParam();
  const std::string archive = Report(Archive(Unit("a.c", c.first) + Unit("b.c", c.second)));
  const std::string alone = Report(Archive(Unit("b.c", c.second)));
  EXPECT_NE(archive.find(c.line), std::string::npos) << c.what << "\n" << archive;
  EXPECT_EQ(alone.find(c.line), std::string::npos) << c.what << "\n" << alone;
}

INSTANTIATE_TEST_SUITE_P(
    Walks, UnitBoundaryTest,
    ::testing::Values(
        // Second walk: the file-level scope lasts the whole archive, so a
        // global of one unit resolves the names of the next.
        BoundaryCase{"a global of the first unit", Declare(1, "int", "shared"),
                     Function(1, "use", "", DeclarePointer(2, "p") + TakeAddress(3, "p", "shared")),
                     "1 - int shared"},
        // Second walk: a top-level function's parameters are filed in the
        // file-level scope too, where the next unit's statements find them.
        BoundaryCase{"a parameter of the first unit's function",
                     Function(4, "keep", PointerParameter("kept"), ""),
                     Function(1, "fill", "", Declare(2, "int", "y") + TakeAddress(3, "kept", "y")),
                     "4 - int * kept"},
        // First walk: a parameter without a name takes the last parameter
        // name read before it, which may stand in the unit before; the
        // second unit alone reports the parameter of line 1 without a name.
        BoundaryCase{"an unnamed parameter after the first unit's named one",
                     Function(7, "named", PointerParameter("carried"), ""),
                     Function(1, "unnamed", PointerParameter(""), "") +
                         Function(2, "caller", "",
                                  Declare(3, "int", "z") + DeclarePointer(4, "q") +
                                      TakeAddress(5, "q", "z") + Call(6, "unnamed", "q")),
                     "1 - int * carried"}),
    [](const ::testing::TestParamInfo<BoundaryCase>& info) { return std::to_string(info.index); });

}  // namespace

// WalkOracleTest.cpp - both walks of `-a` read with threads report what they report with one.
//
// The parallel reader's own tests compare callbacks; these compare what the
// user sees: the text report and the digraph of `-a` and `-a -g`, run in
// process through RunPasses, for every thread count and for pieces small
// enough that every few units start a new one. The archives are generated
// here so that each unit leans on the one before (it assigns the previous
// unit's global, calls its function, declares a parameter without a name),
// which is the state a walk carries across units; the fixtures of the tree
// (examples, the program's test data, hostile documents) come on top, and a
// document one thread refuses must be refused alike, with the same message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reader/varsel_parse_observer.hpp"
#include "tools/PassesRun.hpp"

namespace {

std::string Position(int line) {
  return "<pos:position pos:line=\"" + std::to_string(line) + "\" pos:column=\"1\"/>";
}

std::string PointerDecl(const std::string& name) {
  return "<decl><type><name>int</name> <modifier>*</modifier></type>" +
         (name.empty() ? std::string() : "<name>" + name + "</name>") + "</decl>";
}

std::string Statement(int line, const std::string& expression) {
  return Position(line) + "<expr_stmt><expr>" + expression + "</expr>;</expr_stmt>\n";
}

std::string Name(const std::string& name) { return "<name>" + name + "</name>"; }

std::string Assign(const std::string& lhs, const std::string& rhs, bool address) {
  return Name(lhs) + " <operator>=</operator> " +
         (address ? "<operator>&amp;</operator>" : std::string()) + Name(rhs);
}

// Unit i: a global, every seventh unit a struct with a pointer member, and a
// function whose second parameter has no name every third unit; its body
// takes addresses, copies pointers and calls the previous unit's function
// with the previous unit's global.
std::string GeneratedUnit(int i) {
  const std::string n = std::to_string(i);
  const std::string prev = std::to_string(i > 0 ? i - 1 : 0);
  std::string unit = "<unit revision=\"1.0\" language=\"C\" filename=\"u" + n + ".c\">";
  unit += Position(1) + "<decl_stmt>" + PointerDecl("g" + n) + ";</decl_stmt>\n";
  if (i % 7 == 0)
    unit += Position(2) + "<struct>struct <name>S" + n + "</name> <block>{" + Position(3) +
            "<decl_stmt>" + PointerDecl("m") + ";</decl_stmt>}</block>;</struct>\n";
  unit += Position(4) + "<function><type><name>void</name></type> <name>f" + n +
          "</name><parameter_list>(<parameter>" + PointerDecl("a" + n) +
          "</parameter>, <parameter>" + PointerDecl(i % 3 == 0 ? "" : "b" + n) +
          "</parameter>)</parameter_list> <block>{" + "<block_content>\n";
  unit += Position(5) + "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;" +
          "</decl_stmt>\n";
  unit += Position(6) + "<decl_stmt>" + PointerDecl("p") + ";</decl_stmt>\n";
  unit += Statement(7, Assign("p", "x", true));
  unit += Statement(8, Assign("g" + n, "p", false));
  unit += Statement(9, Assign("g" + prev, "a" + n, false));
  unit += Statement(10, "<call>" + Name("f" + prev) + "<argument_list>(<argument><expr>" +
                            Name("g" + prev) + "</expr></argument>, <argument><expr>" + Name("p") +
                            "</expr></argument>)</argument_list></call>");
  unit += "</block_content>}</block></function>\n</unit>\n";
  return unit;
}

std::string GeneratedArchive(int units) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<unit xmlns=\"urn:tessel:src\" xmlns:pos=\"urn:tessel:position\" revision=\"1.0\">\n";
  for (int i = 0; i < units; ++i) document += GeneratedUnit(i);
  return document + "</unit>\n";
}

// What one run shows: the report, or the message of the refusal.
std::string Outcome(const std::string& document, int threads, std::size_t pieceBytes,
                    bool graphviz) {
  VantorDriver::RunOptions options;
  options.andersen = true;
  options.graphviz = graphviz;
  std::ostringstream out;
  std::ostringstream err;
  try {
    VantorDriver::RunPasses(
        [&] {
          std::unique_ptr<VarselController> controller(new VarselController(document));
          controller->setThreads(threads);
          varsel_set_parallel_tuning(controller->getContext(), pieceBytes, 3);
          return controller;
        },
        options, out, err);
  } catch (const VantorDriver::DocumentError& error) {
    return std::string("refused: ") + error.what() + " line " + std::to_string(error.line);
  } catch (const std::string& error) {
    return "refused: " + error;
  }
  return out.str();
}

void ExpectSameForEveryThreadCount(const std::string& document) {
  for (bool graphviz : {false, true}) {
    const std::string one = Outcome(document, 1, 0, graphviz);
    for (int threads : {2, 3, 8}) {
      for (std::size_t pieceBytes : {std::size_t(1), std::size_t(4096), std::size_t(0)}) {
        SCOPED_TRACE("-j " + std::to_string(threads) + (graphviz ? " -g" : "") + ", pieces of " +
                     std::to_string(pieceBytes));
        EXPECT_EQ(Outcome(document, threads, pieceBytes, graphviz), one);
      }
    }
  }
}

TEST(WalkOracleTest, GeneratedArchivesOfOneToThreeThousandUnits) {
  for (int units : {1, 2, 3, 7, 40, 300, 3000}) {
    SCOPED_TRACE(std::to_string(units) + " units");
    const std::string document = GeneratedArchive(units);
    // The units really lean on each other: the report names a global of an
    // earlier unit under a later unit's parameter.
    if (units >= 2) {
      ASSERT_NE(Outcome(document, 1, 0, false).find("int * g0"), std::string::npos);
    }
    ExpectSameForEveryThreadCount(document);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WalkOracleTest, EveryFixtureOfTheTree) {
  const char* root = std::getenv("VANTOR_SOURCE_DIR");
  const std::string source = root != nullptr ? root : ".";
  const std::vector<std::string> fixtures = {
      "examples/call_arguments.xml",
      "examples/class_members.xml",
      "examples/linked_list.xml",
      "tests/tools/data/archive.xml",
      "tests/tools/data/worked_example.xml",
      "tests/tools/data/malformed.xml",
      "tests/tools/data/doctype.xml",
      "tests/tools/hostile/data/pointer_facts.xml",
      "tests/tools/hostile/data/truncated.xml",
      "tests/tools/hostile/data/archive_zero_units.xml",
      "tests/tools/hostile/data/archive_zero_units_meta.xml",
      "tests/tools/hostile/data/archive_two_units.xml",
      "tests/tools/hostile/data/second_root.xml",
      "tests/tools/hostile/data/root_not_unit.xml",
      "tests/tools/hostile/data/root_not_unit_empty.xml",
      "tests/tools/hostile/data/undefined_entity.xml",
      "tests/tools/hostile/data/mismatched_tag.xml",
      "tests/tools/hostile/data/doctype_plain.xml",
      "tests/reader/readme/sample.xml",
  };
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const std::string document = ReadFile(source + "/" + fixture);
    ASSERT_FALSE(document.empty());
    ExpectSameForEveryThreadCount(document);
  }
}

}  // namespace

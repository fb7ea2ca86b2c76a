// JoiningDispatcherTest.cpp - several documents through one JoiningDispatcher.
//
// The events a listener receives while a JoiningDispatcher is fed several
// documents in turn must be exactly those of one archive holding all their
// units: one document, one root, the units in order. The test records every
// event (state, open or close, depth) in-process and compares the two runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "reader/VarselController.hpp"
#include "tools/JoiningDispatcher.hpp"

namespace {

using VarselEventDispatch::ElementState;
using VarselEventDispatch::EventListener;
using VarselEventDispatch::ParserState;
using VarselEventDispatch::VarselEventContext;

using Event = std::tuple<ParserState, ElementState, std::size_t>;

/// Records every event offered to it.
class Recorder : public EventListener {
 public:
  explicit Recorder(std::vector<Event>& log) : log(log) {}
  void HandleEvent(ParserState state, ElementState elementState, VarselEventContext& ctx) override {
    SetDispatched(true);
    log.emplace_back(state, elementState, ctx.depth);
  }

 private:
  std::vector<Event>& log;
};

const std::string kNamespaces = "xmlns=\"urn:tessel:src\" xmlns:pos=\"urn:tessel:position\"";

std::string Unit(const std::string& file, const std::string& body) {
  return "<unit " + kNamespaces + " revision=\"1.0\" language=\"C\" filename=\"" + file + "\">" +
         body + "</unit>";
}

std::string Document(const std::string& root) { return "<?xml version=\"1.0\"?>\n" + root + "\n"; }

std::string Archive(const std::vector<std::string>& units) {
  std::string archive = "<unit " + kNamespaces + " revision=\"1.0\">\n";
  for (const std::string& unit : units) archive += unit + "\n";
  return archive + "</unit>";
}

const std::string kA = Unit(
    "a.c", "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>");
const std::string kB = Unit("b.c",
                            "<function><type><name>void</name></type> <name>f</name>"
                            "<parameter_list>()</parameter_list> <block>{}</block></function>");
const std::string kC = Unit("c.c", "<expr_stmt><expr><name>x</name></expr>;</expr_stmt>");

/// The events of walking the documents, in turn, with one dispatcher.
std::vector<Event> Walk(const std::vector<std::string>& documents) {
  std::vector<Event> log;
  VantorDriver::JoiningDispatcher dispatcher({new Recorder(log)});
  std::vector<std::unique_ptr<VarselController>> controllers;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    controllers.emplace_back(new VarselController(documents[i]));
    dispatcher.SetPosition(i == 0, i + 1 == documents.size());
    controllers.back()->parse(&dispatcher);
  }
  return log;
}

TEST(JoiningDispatcherTest, SeveralDocumentsGiveTheEventsOfOneArchive) {
  const std::vector<Event> archive = Walk({Document(Archive({kA, kB, kC}))});
  ASSERT_FALSE(archive.empty());
  EXPECT_EQ(Walk({Document(kA), Document(kB), Document(kC)}), archive);
  // An archive among the inputs gives its units, not a nested archive.
  EXPECT_EQ(Walk({Document(Archive({kA, kB})), Document(kC)}), archive);
  EXPECT_EQ(Walk({Document(kA), Document(Archive({kB, kC}))}), archive);
}

TEST(JoiningDispatcherTest, OneDocumentPassesEverything) {
  for (const std::string& document : {Document(kA), Document(Archive({kA, kB}))}) {
    std::vector<Event> plain;
    {
      VarselEventDispatch::VarselEventDispatcher<> dispatcher({new Recorder(plain)});
      VarselController controller(document);
      controller.parse(&dispatcher);
    }
    EXPECT_EQ(Walk({document}), plain);
  }
}

}  // namespace

// VarselEventDispatcherWriterTest.cpp - whole documents through the dispatcher's XML output.
#include <gtest/gtest.h>

#include <string>

#include "dispatch/VarselEventDispatcher.hpp"
#include "tests/support/RecordingListener.hpp"

namespace VarselEventDispatch::test {
namespace {

// Runs whole documents through a dispatcher, with its XML writer on unless a test turns it off,
// and compares the complete output string, declaration and final newline included. Written builds
// a new dispatcher for each document and reads the text from the context once Parse has returned,
// so no output carries over between cases.
std::string Written(const std::string& xml, bool writerEnabled = true) {
  VarselEventDispatcher<> dispatcher({new RecordingListener()}, writerEnabled);
  Parse(dispatcher, xml);
  return dispatcher.GetContext().written_text();
}

TEST(WriterTest, SingleUnitDocument) {
  EXPECT_EQ(
      Written(tessel::ExactUnit("<pos:position pos:line=\"1\" pos:column=\"1\"/><expr_stmt><expr>"
                                "<name>s</name> <operator>=</operator> <literal type=\"string\">"
                                "\"a&lt;b\"</literal></expr>;</expr_stmt>\n")),
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
      "xmlns:pos=\"urn:tessel:position\" filename=\"a.cpp\">"
      // libxml2 declares the attribute's namespace again on the element.
      "<pos:position pos:line=\"1\" xmlns:pos=\"urn:tessel:position\"/>"
      "<expr_stmt><expr><name>s</name> <operator>=</operator> "
      "<literal>\"a&lt;b\"</literal></expr>;</expr_stmt>\n</unit>\n");
}

// The XML declaration and the namespace declarations appear once, ahead of the units and on the
// root; each inner unit carries just its filename. The empty second unit comes out self-closed.
TEST(WriterTest, ArchiveWritesTheRootOnce) {
  EXPECT_EQ(Written(tessel::Archive({"<name>a</name>", ""})),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
            "xmlns:pos=\"urn:tessel:position\">"
            "<unit filename=\"a0.cpp\"><name>a</name></unit>"
            "<unit filename=\"a1.cpp\"/></unit>\n");
}

// A SAX parser may deliver one run of text in several pieces around references, so a piece written
// twice or out of place would show here. Character reference 233 comes out as the UTF-8 bytes C3
// A9.
TEST(WriterTest, SplitTextIsWrittenOnceInPlace) {
  EXPECT_EQ(Written(tessel::ExactUnit("<name>caf&#233;</name> &lt;&lt; <name>\"q\"</name>")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
            "xmlns:pos=\"urn:tessel:position\" filename=\"a.cpp\">"
            "<name>caf\xC3\xA9</name> &lt;&lt; <name>\"q\"</name></unit>\n");
}

TEST(WriterTest, OffByDefault) {
  VarselEventDispatcher<> dispatcher({}, false);
  EXPECT_FALSE(dispatcher.IsWriterEnabled());
  // With the writer off both pointers are null, so code that takes them from the context must
  // check first; written_text still works and gives an empty string after a full parse.
  EXPECT_EQ(dispatcher.GetContext().writer, nullptr);
  EXPECT_EQ(dispatcher.GetContext().outputBuffer, nullptr);
  EXPECT_EQ(Written(tessel::ExactUnit("<name>a</name>"), false), "");
}

}  // namespace
}  // namespace VarselEventDispatch::test

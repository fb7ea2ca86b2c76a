// VarselControllerFacadeTest.cpp - the C++ facade: the controller, the handler interface and
// SAXError.
//
// The facade over the C API: what a handler sees and when (with the stack the
// adapter keeps), the six constructors, the fourteen switches inside and
// outside a parse, and every failure: the string thrown by constructors and
// SAXError from parse. Reader layer tests.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <libxml/xmlIO.h>

#include "reader/VarselController.hpp"
#include "tests/support/CallbackRecorder.hpp"
#include "tests/support/InputSource.hpp"
#include "tests/support/ThrownText.hpp"

using namespace reader_test;
using test_support::ThrownText;

namespace {

// Records every operation as a trace (codes as in tests/support/CallbackRecorder.hpp);
// start and end events carry the handler's stack after '@'.
class TraceHandler : public VarselHandler {
 public:
  // The events in order of delivery, separated by single spaces. A test can compare a whole parse
  // with one string.
  std::string trace;
  // Taken while startRoot runs, which shows that the answer is already known at the first element
  // and not only at the end of the parse.
  bool archive_at_start_root = false;
  std::string encoding_at_start_document;
  /// Run after each event is recorded.
  std::function<void(TraceHandler&, const std::string&)> after;

  void startDocument() override {
    // A null encoding is replaced by a visible text, because building a std::string from a null
    // pointer is undefined behaviour.
    encoding_at_start_document = get_encoding() != nullptr ? get_encoding() : "(null)";
    add("sd");
  }
  void endDocument() override { add("ed"); }
  // The stack tells the two kinds of document apart. In an archive the root is already on it
  // ("sr:unit@unit"); for a single unit it is empty ("sr:unit@"), since the same element is
  // reported again as the unit and appears on the stack then.
  void startRoot(const char* l, const char* p, const char*, int, const varsel_namespace*, int,
                 const varsel_attribute*) override {
    archive_at_start_root = get_is_archive();
    add("sr:" + qualified(p, l) + stack());
  }
  void startUnit(const char* l, const char* p, const char*, int, const varsel_namespace*, int,
                 const varsel_attribute*) override {
    add("su:" + qualified(p, l) + stack());
  }
  void startElement(const char* l, const char* p, const char*, int, const varsel_namespace*, int,
                    const varsel_attribute*) override {
    add("se:" + qualified(p, l) + stack());
  }
  // End events show the stack after the element has been taken off, so the end of name inside decl
  // reads "ee:name@unit/decl_stmt/decl".
  void endRoot(const char* l, const char* p, const char*) override {
    add("er:" + qualified(p, l) + stack());
  }
  void endUnit(const char* l, const char* p, const char*) override {
    add("eu:" + qualified(p, l) + stack());
  }
  void endElement(const char* l, const char* p, const char*) override {
    add("ee:" + qualified(p, l) + stack());
  }
  // Text directly in an archive's root, such as the newlines between units, arrives here. Text
  // inside a unit goes to charactersUnit.
  void charactersRoot(const char* ch, int len) override { text("cr", ch, len); }
  void charactersUnit(const char* ch, int len) override { text("cu", ch, len); }
  void metaTag(const char* l, const char* p, const char*, int, const varsel_namespace*, int,
               const varsel_attribute*) override {
    add("mt:" + qualified(p, l) + stack());
  }
  void comment(const char* value) override { add(std::string("c'") + value + "'"); }
  void cdataBlock(const char* value, int len) override {
    // The block comes with a length, so the string is built from exactly `len` bytes and not up to
    // a terminator.
    add("cd'" + std::string(value, size_t(len)) + "'");
  }
  void processingInstruction(const char* target, const char* data) override {
    // `data` may be null for an instruction that has only a target, and then prints as empty
    // quotes.
    add("pi:" + std::string(target) + "'" + (data ? data : "") + "'");
  }

 private:
  // Joins the handler's stack with slashes behind an '@': unit and decl give "@unit/decl", an
  // empty stack gives just "@".
  std::string stack() const {
    std::string out = "@";
    for (size_t i = 0; i < get_stack().size(); ++i) out += (i ? "/" : "") + get_stack()[i];
    return out;
  }
  // Joins neighbouring runs of the same kind into one entry, so the trace does not depend on how
  // the parser splits text. A run that is joined this way does not go through add(), so `after` is
  // called only for the first run.
  void text(const std::string& code, const char* ch, int len) {
    std::string run = escaped(ch, size_t(len));
    if (last == code) {
      // Inserts before the closing quote, which is the last character of the trace: cu'a' followed
      // by the run b becomes cu'ab'.
      trace.insert(trace.size() - 1, run);
      return;
    }
    add(code + "'" + run + "'");
  }
  // Records the event before it calls `after`. A hook that throws or stops the parse therefore
  // finds its own event already in the trace.
  void add(const std::string& event) {
    if (!trace.empty()) trace += ' ';
    trace += event;
    // The two-letter code is enough for text() to see whether the previous event was text of the
    // same kind. Any other event in between ends the run.
    last = event.substr(0, 2);
    if (after) after(*this, event);
  }
  std::string last;
};

// The root is itself the only unit, so one element produces both root and unit events. The
// macro-list child is a meta tag and not an element of the unit.
const std::string single_unit =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" revision=\"1.0\" language=\"C\" filename=\"a.c\">"
    "<macro-list token=\"A\"/>int <decl_stmt><decl><name>x</name></decl>;</decl_stmt>\n"
    "</unit>";
// The unit start comes after the meta tag, although the unit's tag opens first in the document.
// While the meta tag is reported, the stack holds macro-list alone.
const char* const single_unit_trace =
    "sd sr:unit@ mt:macro-list@macro-list su:unit@unit cu'int ' se:decl_stmt@unit/decl_stmt "
    "se:decl@unit/decl_stmt/decl se:name@unit/decl_stmt/decl/name cu'x' "
    "ee:name@unit/decl_stmt/decl ee:decl@unit/decl_stmt cu';' ee:decl_stmt@unit cu'\\n' eu:unit@ "
    "er:unit@ ed";

// The root holds two units. The second is empty and must still give a start and an end.
const std::string archive =
    "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" revision=\"1.0\">\n"
    "<macro-list token=\"A\"/>\n"
    "<unit revision=\"1.0\" language=\"C\" filename=\"a.c\"><cpp:define>#define</cpp:define>"
    "</unit>\n<unit revision=\"1.0\" language=\"C\" filename=\"b.c\"/>\n</unit>";
// The newlines before and after macro-list both show up behind the meta tag, as one run of two.
// Those between the units are reported one at a time.
const char* const archive_trace =
    "sd sr:unit@unit mt:macro-list@unit/macro-list cr'\\n\\n' su:unit@unit/unit "
    "se:cpp:define@unit/unit/cpp:define cu'#define' ee:cpp:define@unit/unit eu:unit@unit "
    "cr'\\n' su:unit@unit/unit eu:unit@unit cr'\\n' er:unit@ ed";

TEST(VarselControllerFacadeTest, HandlerSeesEventsWithTheAdaptersStack) {
  struct Row {
    const char* name;
    // A reference to one of the documents above, which outlive the rows.
    const std::string& document;
    const char* trace;
    bool archive;
  };
  const Row rows[] = {{"single unit", single_unit, single_unit_trace, false},
                      {"archive", archive, archive_trace, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VarselController controller(row.document);
    TraceHandler handler;
    controller.parse(&handler);
    EXPECT_EQ(handler.trace, row.trace);
    EXPECT_EQ(handler.archive_at_start_root, row.archive);
    EXPECT_EQ(handler.encoding_at_start_document, "UTF-8");
    // Every start has been matched by an end once the parse is over. The controller pointer, in
    // contrast, stays set.
    EXPECT_TRUE(handler.get_stack().empty());
    EXPECT_EQ(handler.get_controller(), &controller);
  }
}

// Runs the base class's own versions of the operations, which must accept an archive's events
// without throwing.
TEST(VarselControllerFacadeTest, HandlerThatOverridesNothingParsesQuietly) {
  VarselController controller(archive);
  VarselHandler handler;
  EXPECT_NO_THROW(controller.parse(&handler));
  EXPECT_EQ(handler.get_controller(), &controller);
}

TEST(VarselControllerFacadeTest, EveryConstructorReadsTheSameDocument) {
  test_support::TempFile file(archive);
  ChunkedReader reader;
  reader.text = archive;
  reader.chunk = 5;
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(archive.data(), int(archive.size()), XML_CHAR_ENCODING_NONE);
  FILE* stream = std::fopen(file.path().c_str(), "rb");

  // Each maker builds its controller only when its turn comes, just before the parse. All sources
  // hold the same archive, so one expected trace serves for every constructor.
  std::vector<std::pair<const char*, std::function<VarselController*()>>> makers = {
      {"file name", [&] { return new VarselController(file.path().c_str(), nullptr); }},
      {"text", [&] { return new VarselController(std::string(archive), nullptr); }},
      {"stream", [&] { return new VarselController(stream, nullptr); }},
      {"descriptor",
       [&] { return new VarselController(::open(file.path().c_str(), O_RDONLY), nullptr); }},
      {"io",
       [&] {
         // `&reader` is the context pointer passed along with the two functions, so `reader` has
         // to live longer than the controller.
         return new VarselController(&reader, ChunkedReader::read, ChunkedReader::close, nullptr);
       }},
      {"input buffer", [&] { return new VarselController(buffer); }},
  };
  for (auto& maker : makers) {
    SCOPED_TRACE(maker.first);
    // Takes over the raw pointer and destroys the controller at the end of each turn, before the
    // stream and the buffer are released below.
    std::unique_ptr<VarselController> controller(maker.second());
    TraceHandler handler;
    controller->parse(&handler);
    EXPECT_EQ(handler.trace, archive_trace);
  }
  // The stream still belongs to the caller after its controller is gone, so the test closes it.
  std::fclose(stream);
  xmlFreeParserInputBuffer(buffer);  // the caller's buffer survived its controller
}

TEST(VarselControllerFacadeTest, ConstructorsThatCannotReadThrowFileDoesNotExist) {
  using Make = std::function<void()>;
  // The casts choose the constructor, since a bare nullptr would fit several. The braces around
  // std::string() keep that line from being read as a function declaration.
  const std::pair<const char*, Make> rows[] = {
      {"missing file", [] { VarselController c("/nonexistent/file.xml"); }},
      {"null file name", [] { VarselController c(static_cast<const char*>(nullptr)); }},
      {"empty text", [] { VarselController c{std::string()}; }},
      {"descriptor -1", [] { VarselController c(-1); }},
      {"null stream", [] { VarselController c(static_cast<FILE*>(nullptr)); }},
      {"null read function",
       [] {
         // Gives the constructor a valid context pointer, so the null read function is the only
         // thing wrong with the call.
         int io = 0;
         VarselController c(&io, nullptr, nullptr);
       }},
      {"null buffer", [] { VarselController c(static_cast<xmlParserInputBufferPtr>(nullptr)); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    // The constructors throw a plain std::string, which a handler for std::exception does not
    // catch.
    EXPECT_EQ(ThrownText<std::string>(row.second), "File does not exist");
  }
}

TEST(VarselControllerFacadeTest, BrokenDocumentThrowsSAXError) {
  // The input ends with both elements still open, so the failure comes only after several events
  // have been delivered.
  VarselController controller(std::string("<unit><a>text"));
  TraceHandler handler;
  try {
    controller.parse(&handler);
    FAIL() << "no SAXError";
  } catch (const SAXError& error) {
    ASSERT_FALSE(error.message.empty());
    // libxml2 ends its own messages with a newline; the message in a SAXError must not have one.
    EXPECT_NE(error.message.back(), '\n');
    EXPECT_NE(error.error_code, 0);
    EXPECT_STREQ(error.what(), error.message.c_str());
  }
  // Everything up to the failure was delivered.
  EXPECT_EQ(handler.trace.rfind("sd sr:unit@ su:unit@unit se:a@unit/a", 0), 0u) << handler.trace;
}

TEST(VarselControllerFacadeTest, HandlerExceptionBecomesSAXError) {
  // These are the ten codes that occur in the trace of `single_unit`. A code missing from that
  // document would never throw, and the test would fail for lack of a SAXError.
  const char* const throw_at[] = {"sd", "sr", "su", "se", "ee", "eu", "er", "ed", "mt", "cu"};
  for (const char* code : throw_at) {
    SCOPED_TRACE(code);
    VarselController controller(single_unit);
    TraceHandler handler;
    std::string target = code;
    // Zero means that the hook never threw. By the time it does, the trace already contains the
    // event, so a real value is above zero.
    size_t trace_at_throw = 0;
    handler.after = [&](TraceHandler& self, const std::string& event) {
      // Matches on the code alone, so the first event of that kind throws: for "se" that is the
      // start of decl_stmt.
      if (event.compare(0, target.size(), target) == 0) {
        trace_at_throw = self.trace.size();
        throw std::logic_error("handler gave up");
      }
    };
    try {
      controller.parse(&handler);
      ADD_FAILURE() << "no SAXError";
    } catch (const SAXError& error) {
      // The caller gets a fixed text; the words of the handler's own exception are not carried
      // over.
      EXPECT_EQ(error.message, "parse stopped by an exception from a callback");
      EXPECT_NE(error.error_code, 0);
    }
    // Nothing after the operation that threw.
    EXPECT_NE(trace_at_throw, 0u);
    // An unchanged length shows that not even closing events such as "er" or "ed" follow the one
    // that threw.
    EXPECT_EQ(handler.trace.size(), trace_at_throw) << handler.trace;
  }
}

TEST(VarselControllerFacadeTest, HandlerExceptionAfterLibxml2HaltedIsOneSAXError) {
  // libxml2 halts on this input by itself and still ends the document.
  VarselController controller(std::string("<comment>\xff", 10));
  TraceHandler handler;
  handler.after = [](TraceHandler&, const std::string& event) {
    // The root's end is reported while the document is being closed after libxml2's own error, so
    // this exception is a second failure in the same parse. The caller must still see a single
    // SAXError.
    if (event.compare(0, 2, "er") == 0) throw std::runtime_error("late failure");
  };
  try {
    controller.parse(&handler);
    FAIL() << "no SAXError";
  } catch (const SAXError& error) {
    EXPECT_FALSE(error.message.empty());
    EXPECT_NE(error.error_code, 0);
  }
}

TEST(VarselControllerFacadeTest, DocumentTypeDeclarationThrowsSAXError) {
  VarselController controller(std::string("<!DOCTYPE unit><unit/>"));
  TraceHandler handler;
  try {
    controller.parse(&handler);
    FAIL() << "no SAXError";
  } catch (const SAXError& error) {
    EXPECT_EQ(error.message, "document type declarations are not allowed");
    EXPECT_NE(error.error_code, 0);
  }
  // The declaration is refused before the root element is reached, and the end of the document is
  // not reported either.
  EXPECT_EQ(handler.trace, "sd");
}

TEST(VarselControllerFacadeTest, StopThroughTheContextEndsTheParse) {
  VarselController controller(single_unit);
  TraceHandler handler;
  handler.after = [&](TraceHandler& self, const std::string& event) {
    // Stops from inside a callback, through the C context that the controller exposes.
    if (event.compare(0, 2, "su") == 0) varsel_stop_parser(self.get_controller()->getContext());
  };
  // Either outcome is accepted here, a normal return or a SAXError, so there is no FAIL() after
  // the call. What counts is the trace below.
  try {
    controller.parse(&handler);
  } catch (const SAXError& error) {
    EXPECT_FALSE(error.message.empty());
  }
  // The event that asked for the stop is the last one: neither the text int behind it nor any end
  // event arrives.
  EXPECT_EQ(handler.trace, "sd sr:unit@ mt:macro-list@macro-list su:unit@unit");
}

using Switch = void (VarselController::*)(bool);

TEST(VarselControllerFacadeTest, SwitchesTurnReportsOffAndOnDuringAParse) {
  struct Row {
    Switch turn;
    const char* code;  // the events that must vanish
  };
  // startDocument has no row because the switches are turned from within that very event. The
  // comment code includes its quote, since a bare c would also match the text and CDATA codes.
  const Row rows[] = {
      {&VarselController::enable_endDocument, "ed"},
      {&VarselController::enable_startRoot, "sr"},
      {&VarselController::enable_startUnit, "su"},
      {&VarselController::enable_startElement, "se"},
      {&VarselController::enable_endRoot, "er"},
      {&VarselController::enable_endUnit, "eu"},
      {&VarselController::enable_endElement, "ee"},
      {&VarselController::enable_charactersRoot, "cr"},
      {&VarselController::enable_charactersUnit, "cu"},
      {&VarselController::enable_metaTag, "mt"},
      {&VarselController::enable_comment, "c'"},
      {&VarselController::enable_cdataBlock, "cd"},
      {&VarselController::enable_processingInstruction, "pi"},
  };
  // Contains each kind of event in the table. The nested unit makes it an archive, which is needed
  // for text in the root.
  const std::string document =
      "<unit><macro-list/><!--c--><?p d?>\n<unit><a>t<![CDATA[x]]></a></unit>\n</unit>";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    VarselController controller(document);
    TraceHandler handler;
    handler.after = [&](TraceHandler& self, const std::string& event) {
      if (event == "sd") (self.get_controller()->*row.turn)(false);
    };
    controller.parse(&handler);
    // The space put in front of the trace lets one search pattern find a code at the start of any
    // event, the first included.
    EXPECT_EQ((" " + handler.trace).find(std::string(" ") + row.code), std::string::npos)
        << handler.trace;
    EXPECT_EQ(handler.trace.rfind("sd", 0), 0u) << handler.trace;
  }

  // Off from one callback, back on from a later one.
  VarselController controller(std::string("<unit><a>one</a><b>two</b></unit>"));
  TraceHandler handler;
  handler.after = [&](TraceHandler& self, const std::string& event) {
    // Text is off from the unit's start until the end of a, so "one" disappears while "two", which
    // comes after the switch back, is reported.
    if (event.compare(0, 2, "su") == 0) self.get_controller()->enable_charactersUnit(false);
    if (event.compare(0, 4, "ee:a") == 0) self.get_controller()->enable_charactersUnit(true);
  };
  controller.parse(&handler);
  EXPECT_EQ(handler.trace,
            "sd sr:unit@ su:unit@unit se:a@unit/a ee:a@unit se:b@unit/b cu'two' "
            "ee:b@unit eu:unit@ er:unit@ ed");
}

TEST(VarselControllerFacadeTest, SwitchesOutsideAParseAreIgnored) {
  const Switch all[] = {
      &VarselController::enable_startDocument,  &VarselController::enable_endDocument,
      &VarselController::enable_startRoot,      &VarselController::enable_startUnit,
      &VarselController::enable_startElement,   &VarselController::enable_endRoot,
      &VarselController::enable_endUnit,        &VarselController::enable_endElement,
      &VarselController::enable_charactersRoot, &VarselController::enable_charactersUnit,
      &VarselController::enable_metaTag,        &VarselController::enable_comment,
      &VarselController::enable_cdataBlock,     &VarselController::enable_processingInstruction,
  };
  VarselController controller(single_unit);
  for (Switch turn : all) (controller.*turn)(false);  // before the parse: no table, no effect
  TraceHandler handler;
  controller.parse(&handler);
  // The full trace shows that turning everything off beforehand did not carry over into the parse.
  EXPECT_EQ(handler.trace, single_unit_trace);
  for (Switch turn : all) {
    (controller.*turn)(true);  // after it: the table is gone
    (controller.*turn)(false);
  }
  // The context holds the callback table and the data pointer only while a parse runs. Both are
  // null again afterwards, so the late switch calls have nothing to write to.
  EXPECT_EQ(controller.getContext()->callbacks, nullptr);
  EXPECT_EQ(controller.getContext()->data, nullptr);
}

TEST(VarselControllerFacadeTest, TextConstructorKeepsItsOwnCopy) {
  std::unique_ptr<VarselController> controller;
  {
    std::string text = single_unit;
    controller.reset(new VarselController(text));
    // Assigning the same length can reuse the string's storage, so a controller that merely
    // pointed into it would read the x characters. The string is also destroyed before the parse
    // starts.
    text.assign(text.size(), 'x');  // the caller's string changes; the copy does not
  }
  TraceHandler handler;
  controller->parse(&handler);
  EXPECT_EQ(handler.trace, single_unit_trace);
}

}  // namespace

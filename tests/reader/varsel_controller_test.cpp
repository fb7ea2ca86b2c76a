// varsel_controller_test.cpp - creation, parsing, failure reporting and release of parsing
// contexts.
//
// The plain-function API of the reader: argument checks of every creation
// function, the one-time silencing of libxml2, statuses and the error
// callback for broken documents, stop requests, and who releases which input
// buffer. Reader layer tests; C API only.
#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "tests/support/CallbackRecorder.hpp"
#include "tests/support/InputSource.hpp"

using namespace reader_test;

namespace {

// Returning 0 is how a libxml2 read callback reports the end of input. The refusal checks below
// only need a read function that is not null.
int read_nothing(void*, char*, int) { return 0; }

// The handler is saved first and compared after the refusals, so a refused creation must not swap
// it. The comparison holds even if an earlier test already silenced libxml2, because both readings
// would then be the silenced handler.
TEST(VarselControllerTest, InvalidArgumentsGiveNullAndLeaveLibxml2Alone) {
  const xmlGenericErrorFunc before = xmlGenericError;
  static const char text[] = "<unit/>";
  // Gives the null read function a valid, non-null I/O context to go with, so that in that check
  // the missing function is the only bad argument.
  int io_context = 0;
  EXPECT_EQ(varsel_create_context_filename(nullptr, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_memory(nullptr, 7, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_memory(text, 0, nullptr), nullptr);
  // Longer than libxml2 can take: refused before the block is touched.
  EXPECT_EQ(varsel_create_context_memory(text, size_t(INT_MAX) + 1, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_FILE(nullptr, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_fd(-1, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_io(nullptr, read_nothing, nullptr, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_io(&io_context, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_parser_input_buffer(nullptr), nullptr);
  EXPECT_EQ(xmlGenericError, before);

  // The first real context silences libxml2's generic error output.
  varsel_context* context = varsel_create_context_memory(text, 7, nullptr);
  ASSERT_NE(context, nullptr);
  testing::internal::CaptureStderr();
  // Calls the installed handler directly, as libxml2 would. Its default handler writes to stderr,
  // so an empty capture proves that the creation above replaced it.
  xmlGenericError(xmlGenericErrorContext, "generic error output\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  varsel_free_context(context);
}

TEST(VarselControllerTest, FilesThatCannotBeOpenedGiveNullSilently) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(varsel_create_context_filename("/nonexistent/dir/file.xml", nullptr), nullptr);
  EXPECT_EQ(varsel_create_context_filename("", nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// On POSIX systems a directory can be opened for reading while reading from it fails. The failure
// may therefore show at creation or only in the parse, and both are accepted.
TEST(VarselControllerTest, DirectoryOpensButFailsToParse) {
  varsel_context* context = varsel_create_context_filename("/tmp", nullptr);
  if (context == nullptr) return;  // refused at once: just as good
  Recorder recorder;
  varsel_callbacks table = Recorder::callbacks();
  context->data = &recorder;
  context->error_callback = record_error;
  // The error record outlives a single test, so it is reset before each parse whose callback calls
  // are counted. Without this, an earlier failure would be added to the count.
  last_error() = ErrorRecord();
  EXPECT_NE(varsel_parse_handler(context, &table), 0);
  EXPECT_EQ(last_error().calls, 1);
  EXPECT_FALSE(last_error().message.empty());
  varsel_free_context(context);
}

TEST(VarselControllerTest, ParseNeedsContextAndCallbacks) {
  varsel_callbacks table = Recorder::callbacks();
  EXPECT_EQ(varsel_parse(nullptr), -1);
  EXPECT_EQ(varsel_parse_handler(nullptr, &table), -1);

  const std::string document = "<unit><a/></unit>";
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  Recorder recorder;
  context->data = &recorder;
  // The context is valid but no callback table has been given to it yet, so the parse must refuse
  // before it reads input or sends an event.
  EXPECT_EQ(varsel_parse(context), -1);
  EXPECT_EQ(recorder.trace, "");
  // The input was not touched: a parse with a table still reads it all.
  EXPECT_EQ(varsel_parse_handler(context, &table), 0);
  // The single <unit> is both the root and a unit, so its start tag gives sr and then su, and its
  // end tag gives eu and then er.
  EXPECT_EQ(recorder.trace, "sd sr:unit su:unit se:a ee:a eu:unit er:unit ed");
  varsel_free_context(context);
  // Freeing null must do nothing; a crash here would fail the test.
  varsel_free_context(nullptr);
}

TEST(VarselControllerTest, EmptyTableParsesWellFormedDocument) {
  // Value initialization sets every callback to null, so the reader has to check each one before
  // calling it. The nested document passes through root, unit, element and text events.
  varsel_callbacks none{};
  Recorder recorder;
  last_error() = ErrorRecord();
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse_memory("<unit><unit><a>x</a></unit></unit>", recorder, &none), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(last_error().calls, 0);
}

TEST(VarselControllerTest, BrokenDocumentsFailWithOneCleanMessage) {
  struct Row {
    const char* name;
    // A std::string keeps bytes after a NUL. That row passes 16 as its length: 6 bytes of start
    // tag, 3 of text including the NUL, and 7 of end tag. A plain C string would end after the
    // "a".
    std::string document;
  };
  const Row rows[] = {
      {"truncated", "<unit><a>"},
      {"mismatched end tag", "<unit><a></b></unit>"},
      {"invalid UTF-8", "<unit>\xff\xfe\xfd</unit>"},
      {"NUL byte", std::string("<unit>a\0b</unit>", 16)},
      {"blank", "   "},
      {"binary garbage", "\x01\x02\x03\x04\x89PNG\r\n"},
      {"undeclared entity", "<unit>&nope;</unit>"},
      {"two roots", "<unit/><unit/>"},
      {"less-than in attribute value", "<unit a=\"<\"/>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Recorder recorder;
    last_error() = ErrorRecord();
    testing::internal::CaptureStderr();
    int status = parse_memory(row.document, recorder);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(status, 0);
    // libxml2 can find several errors in one broken document, yet the callback must run exactly
    // once per failed parse.
    EXPECT_EQ(last_error().calls, 1);
    EXPECT_NE(last_error().code, 0);
    const std::string& message = last_error().message;
    // This has to be an ASSERT, because calling back() on an empty string is undefined. libxml2
    // ends its own messages with a newline, which must be gone by the time the callback sees them.
    ASSERT_FALSE(message.empty());
    EXPECT_NE(message.back(), '\n');
  }
}

TEST(VarselControllerTest, TruncatedDocumentReportsLibxml2Message) {
  Recorder recorder;
  last_error() = ErrorRecord();
  EXPECT_EQ(parse_memory("<unit><a>", recorder), -1);
  // rfind with position 0 tests only the start of the string, so whatever follows the tag name in
  // the message is left open. The tag named is a, the innermost element still open.
  EXPECT_EQ(last_error().message.rfind("Premature end of data in tag a", 0), 0u)
      << last_error().message;
  EXPECT_EQ(last_error().code, XML_ERR_TAG_NOT_FINISHED);
}

TEST(VarselControllerTest, StopRequestHaltsWithoutFailure) {
  // libxml2 reports a halted parse as finished: no error is invented.
  Recorder recorder;
  recorder.after = [](varsel_context* context, const std::string& code) {
    if (code == "su") varsel_stop_parser(context);
  };
  last_error() = ErrorRecord();
  int status = parse_memory("<unit><a/></unit>", recorder);
  // The stop comes right after su, so neither the child element nor any closing event may follow,
  // not even ed.
  EXPECT_EQ(recorder.trace, "sd sr:unit su:unit");
  // Either outcome is accepted, but status and error record must agree: success comes with no
  // error call, failure with the message "parse stopped".
  if (status == 0) {
    EXPECT_EQ(last_error().calls, 0);
  } else {
    EXPECT_EQ(last_error().message, "parse stopped");
  }
}

TEST(VarselControllerTest, StopBeforeParseLeavesNothingToRead) {
  const std::string document = "<unit><a/></unit>";
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  varsel_stop_parser(context);
  // The request is kept on the context, so a parse started later still honours it and does not
  // even send sd.
  EXPECT_EQ(context->stop_requested, 1);
  Recorder recorder;
  varsel_callbacks table = Recorder::callbacks();
  context->data = &recorder;
  context->error_callback = record_error;
  last_error() = ErrorRecord();
  int status = varsel_parse_handler(context, &table);
  EXPECT_EQ(recorder.trace, "");
  if (status != 0) {
    EXPECT_EQ(last_error().calls, 1);
    EXPECT_FALSE(last_error().message.empty());
    EXPECT_NE(last_error().code, 0);
  }
  varsel_free_context(context);
}

TEST(VarselControllerTest, CallerBufferOutlivesTheContext) {
  const std::string document = "<unit><a/><b/></unit>";
  // Both endings are tried because a halt takes a different path through libxml2 from a normal end
  // of input, and neither may release the caller's buffer.
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped parse" : "whole parse");
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
        document.data(), int(document.size()), XML_CHAR_ENCODING_NONE);
    ASSERT_NE(buffer, nullptr);
    varsel_context* context = varsel_create_context_parser_input_buffer(buffer);
    ASSERT_NE(context, nullptr);
    // Zero marks the buffer as the caller's, so the context must leave it alone both when it stops
    // and when it is freed.
    EXPECT_EQ(context->owns_input, 0);
    Recorder recorder;
    if (stop)
      recorder.after = [](varsel_context* c, const std::string& code) {
        if (code == "se") varsel_stop_parser(c);
      };
    varsel_callbacks table = Recorder::callbacks();
    context->data = &recorder;
    varsel_parse_handler(context, &table);
    // The context goes first on purpose. If it released the buffer, the read and the free that
    // follow would touch memory already freed.
    varsel_free_context(context);
    // Still the caller's, and still alive: it can be read and released.
    EXPECT_GE(xmlParserInputBufferRead(buffer, 16), 0);
    xmlFreeParserInputBuffer(buffer);
  }
}

TEST(VarselControllerTest, OwnedInputSurvivesAStopUntilFreed) {
  // The halt must not release the buffer the context still owns.
  for (SourceKind kind : {SourceKind::Memory, SourceKind::Io7, SourceKind::FileName}) {
    SCOPED_TRACE(source_name(kind));
    InputSource source(kind, "<unit><a/><b/></unit>");
    ASSERT_NE(source.context, nullptr);
    EXPECT_EQ(source.context->owns_input, 1);
    Recorder recorder;
    recorder.after = [](varsel_context* c, const std::string& code) {
      if (code == "se") varsel_stop_parser(c);
    };
    varsel_callbacks table = Recorder::callbacks();
    source.context->data = &recorder;
    varsel_parse_handler(source.context, &table);
    // The stop after se:a suppresses even the matching ee:a, and <b/> is never reported.
    EXPECT_EQ(recorder.trace, "sd sr:unit su:unit se:a");
    EXPECT_NE(source.context->input, nullptr);
  }
}

TEST(VarselControllerTest, StopAfterLibxml2HaltedByItselfReleasesNothingTwice) {
  // libxml2 halts on this input by itself (releasing the stream's buffer)
  // and still ends the document; a stop request from end_root must not make
  // the context release the buffer again.
  const std::string document("<comment>\xff", 10);
  for (SourceKind kind : {SourceKind::Memory, SourceKind::Io7, SourceKind::InputBuffer}) {
    SCOPED_TRACE(source_name(kind));
    InputSource source(kind, document);
    ASSERT_NE(source.context, nullptr);
    Recorder recorder;
    recorder.after = [](varsel_context* c, const std::string& code) {
      // Stopping at both er and ed means the request may arrive twice, each time after libxml2 has
      // already halted.
      if (code == "er" || code == "ed") varsel_stop_parser(c);
    };
    varsel_callbacks table = Recorder::callbacks();
    source.context->data = &recorder;
    EXPECT_NE(varsel_parse_handler(source.context, &table), 0);
    // A null input tells that the buffer is gone, so the source's own pointer would dangle and
    // must be cleared before anything uses it again.
    if (source.context->input == nullptr)
      source.buffer = nullptr;  // libxml2 released the caller's buffer
  }
}

TEST(VarselControllerTest, CloseFunctionRunsWhenTheContextIsFreed) {
  ChunkedReader reader;
  reader.text = "<unit/>";
  varsel_context* context =
      varsel_create_context_io(&reader, ChunkedReader::read, ChunkedReader::close, nullptr);
  ASSERT_NE(context, nullptr);
  varsel_callbacks none{};
  EXPECT_EQ(varsel_parse_handler(context, &none), 0);
  // Reaching the end of the document does not close the source. The close function runs only when
  // the context is freed, so the reader must live at least that long.
  EXPECT_FALSE(reader.closed);
  varsel_free_context(context);
  EXPECT_TRUE(reader.closed);
}

TEST(VarselControllerTest, SecondParseHasNothingLeftToRead) {
  const std::string document = "<unit><a/></unit>";
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  Recorder recorder;
  varsel_callbacks table = Recorder::callbacks();
  context->data = &recorder;
  EXPECT_EQ(varsel_parse_handler(context, &table), 0);
  recorder.trace.clear();
  // The status is not checked, since only the events matter. The trace was cleared, so a se:a
  // found now could only come from reading the input again.
  varsel_parse_handler(context, &table);
  EXPECT_EQ(recorder.trace.find("se:a"), std::string::npos) << recorder.trace;
  varsel_free_context(context);
}

// The callbacks below are lambdas without captures, as plain function pointers require, so they
// reach this record through the context's data pointer.
struct EncodingSeen {
  std::string encoding;
  std::string text;
};

TEST(VarselControllerTest, EncodingIsDeclaredDetectedOrGiven) {
  struct Row {
    const char* name;
    std::string document;
    const char* given;
    // Null means the reported encoding is not checked for that row; the converted text is compared
    // in every row.
    const char* encoding;
    const char* text;  // as UTF-8
  };
  // Byte E9 is é in ISO-8859-1 and becomes C3 A9 in UTF-8. In the last row nothing in the document
  // names the encoding, and E9 followed by "<" is not valid UTF-8, so the parse succeeds only if
  // the given encoding is applied.
  const Row rows[] = {
      {"declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><unit>\xe9</unit>", nullptr,
       "ISO-8859-1", "\xc3\xa9"},
      {"nothing said", "<unit>\xc3\xa9</unit>", nullptr, "UTF-8", "\xc3\xa9"},
      {"given by the caller", "<unit>\xe9</unit>", "ISO-8859-1", nullptr, "\xc3\xa9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (SourceKind kind : {SourceKind::Memory, SourceKind::FileName}) {
      SCOPED_TRACE(source_name(kind));
      test_support::TempFile file(row.document);
      varsel_context* context =
          kind == SourceKind::Memory
              ? varsel_create_context_memory(row.document.data(), row.document.size(), row.given)
              : varsel_create_context_filename(file.path().c_str(), row.given);
      ASSERT_NE(context, nullptr);
      EncodingSeen seen;
      context->data = &seen;
      varsel_callbacks table{};
      table.start_document = [](varsel_context* c) {
        // The encoding is read inside start_document, so it has to be settled before the first
        // event and not only once the parse ends.
        static_cast<EncodingSeen*>(c->data)->encoding = c->encoding;
      };
      table.characters_unit = [](varsel_context* c, const char* ch, int len) {
        // Appends by length, because a run of text may arrive in several calls and libxml2 does
        // not end such text with a NUL.
        static_cast<EncodingSeen*>(c->data)->text.append(ch, size_t(len));
      };
      EXPECT_EQ(varsel_parse_handler(context, &table), 0);
      if (row.encoding != nullptr) {
        EXPECT_EQ(seen.encoding, row.encoding);
      }
      EXPECT_EQ(seen.text, row.text);
      varsel_free_context(context);
    }
  }
}

}  // namespace

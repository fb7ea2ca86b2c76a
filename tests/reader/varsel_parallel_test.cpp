// varsel_parallel_test.cpp - the parallel parse against the one-thread parse, callback for
// callback.
//
// Every document is parsed with one thread and with several (pieces cut at
// every unit, at a few hundred bytes, and at the default size), and the two
// runs must agree on everything a caller can see: the callbacks with their
// arguments and element stacks (runs of text joined), the unit count, the
// archive flag and the encoding during each callback, the status, the error
// callback, and the failure record with its line and column. Stops and
// exceptions from callbacks are placed at every event of small documents.
// Reader layer tests; C API plus the reader's internal tuning.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reader/varsel_parse_observer.hpp"
#include "tests/support/CallbackRecorder.hpp"

using namespace reader_test;

namespace {

struct Run {
  std::string trace;
  std::string state;  // unit count, archive flag and encoding after each event
  int status = 0;
  ErrorRecord error;
  std::string failure;

  bool operator==(const Run& other) const {
    return trace == other.trace && state == other.state && status == other.status &&
           error.calls == other.error.calls && error.message == other.error.message &&
           error.code == other.error.code && failure == other.failure;
  }
};

std::ostream& operator<<(std::ostream& out, const Run& run) {
  return out << "status " << run.status << ", error " << run.error.calls << " '"
             << run.error.message << "' " << run.error.code << ", failure " << run.failure
             << "\ntrace " << run.trace << "\nstate " << run.state;
}

enum class Act { none, stop, raise };

// Parses `document` with `threads` threads, pieces of `piece_bytes`; `act`
// happens after the event numbered `at`.
Run parse(const std::string& document, int threads, size_t piece_bytes, Act act = Act::none,
          int at = -1) {
  static varsel_callbacks table = Recorder::callbacks();
  Run run;
  Recorder recorder;
  recorder.with_stack = true;
  int events = 0;
  recorder.after = [&](varsel_context* context, const std::string& code) {
    run.state += std::to_string(context->unit_count) + (context->is_archive ? "a" : "s") +
                 (code == "sd" ? std::string(context->encoding) : "") + " ";
    if (events++ != at) return;
    if (act == Act::stop) varsel_stop_parser(context);
    if (act == Act::raise) throw std::runtime_error("from a callback");
  };
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  if (context == nullptr) {
    run.status = -2;
    return run;
  }
  varsel_set_threads(context, threads);
  varsel_set_parallel_tuning(context, piece_bytes, 3);
  context->data = &recorder;
  context->error_callback = record_error;
  last_error() = ErrorRecord();
  run.status = varsel_parse_handler(context, &table);
  const varsel_failure_record* failure = varsel_last_failure(context);
  run.failure = std::string(failure->message) + " " + std::to_string(failure->code) + " " +
                std::to_string(failure->line) + ":" + std::to_string(failure->column);
  run.error = last_error();
  run.trace = recorder.trace;
  varsel_free_context(context);
  return run;
}

const size_t piece_sizes[] = {1, 200, 0};

// `outcome_too`: the status and failure after a stop are compared as well;
// a pipelined document is halted further on, where its parser stands then.
void expect_same(const std::string& document, Act act = Act::none, int at = -1,
                 bool outcome_too = true) {
  const Run one = parse(document, 1, 0, act, at);
  for (size_t piece_bytes : piece_sizes) {
    SCOPED_TRACE("pieces of " + std::to_string(piece_bytes));
    const Run many = parse(document, 3, piece_bytes, act, at);
    if (outcome_too) {
      EXPECT_EQ(many, one);
    } else {
      EXPECT_EQ(many.trace, one.trace);
      EXPECT_EQ(many.state, one.state);
    }
  }
}

const char* const head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const root =
    "<unit xmlns=\"http://www.tessel.org/tessel/src\" "
    "xmlns:cpp=\"http://www.tessel.org/tessel/cpp\" "
    "revision=\"1.0\">\n";

std::string archive(const std::string& units, const std::string& before = "",
                    const std::string& after = "\n") {
  return head + before + root + units + "</unit>" + after;
}

const std::string small_unit =
    "<unit filename=\"a.c\" language=\"C\"><function><name>f</name><block>{ <expr>x &lt; "
    "1</expr> }</block></function>\n</unit>\n";

struct Row {
  const char* name;
  std::string document;
};

std::vector<Row> documents() {
  return {
      {"archive", archive(small_unit + small_unit + small_unit)},
      {"meta tags",
       archive("<macro-list token=\"M\" type=\"src:macro\"/>\n<macro-list token=\"N\"/>" +
               small_unit + small_unit)},
      {"text, comments and PIs between units",
       archive("text<!-- c1 -->" + small_unit + "<?pi d?>\nmore" + small_unit + "<!--c2-->")},
      {"CDATA and markup-like text", archive("<unit><a x='&gt;\"'>&lt;/unit&gt;<![CDATA[</unit>]]>"
                                             "</a><!-- </unit> --></unit>" +
                                             small_unit)},
      {"namespaces on units", archive("<cpp:unit xmlns:p=\"urn:p\"><p:x p:y=\"1\"/></cpp:unit>" +
                                      small_unit + "<unit xmlns=\"urn:other\"><q/></unit>")},
      {"empty units", archive("<unit/><unit/>" + small_unit + "<unit/>")},
      {"nested unit element", archive("<unit><unit>inner</unit><a/></unit>" + small_unit)},
      {"child that is not a unit", archive(small_unit + "<other><b/></other>" + small_unit)},
      {"meta tag after a unit", archive(small_unit + "<macro-list token=\"late\"/>" + small_unit)},
      {"single unit", std::string(head) + "<unit filename=\"x.c\"><a>t</a><b/>tail</unit>\n"},
      {"single unit without children", std::string(head) + "<unit>only text</unit>"},
      {"root without units", std::string(head) + "<root><a/><b/></root>"},
      {"leading comment and PI",
       archive(small_unit, "<!-- first -->\n<?style x?>\n", "\n<!-- trailing -->\n<?end?>\n")},
      {"carriage returns", archive("<unit>\r\n<a>x\r\ny</a>\r</unit>\r\n" + small_unit)},
      {"byte order mark", "\xEF\xBB\xBF" + archive(small_unit + small_unit)},
      {"Latin-1 declaration",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<unit><unit>"
       "\xE9</unit><unit>\xE8</unit></unit>"},
      {"no declaration", "<unit><unit><a/></unit><unit><b/></unit></unit>"},
      {"UTF-8 text", archive("<unit><s>\xC3\xA9t\xC3\xA9</s></unit>" + small_unit)},
      // Failures, early, late and in the middle.
      {"mismatched tag in a unit", archive(small_unit + "<unit><a></b></unit>" + small_unit)},
      {"unclosed unit", archive(small_unit + "<unit><a></a>" + small_unit)},
      {"undeclared entity", archive(small_unit + "<unit>&nope;</unit>" + small_unit)},
      {"undeclared prefix", archive(small_unit + "<unit><z:a/></unit>" + small_unit)},
      {"duplicate attribute", archive(small_unit + "<unit a='1' a='2'/>" + small_unit)},
      {"broken UTF-8", archive(small_unit + "<unit>\xC3\x28</unit>" + small_unit)},
      {"NUL byte", archive(small_unit + std::string("<unit>a\0b</unit>", 16) + small_unit)},
      {"truncated", archive(small_unit + small_unit).substr(0, 300)},
      {"extra content after the root", archive(small_unit, "", "\n<unit/>")},
      {"text after the root", archive(small_unit, "", "\ntrailing")},
      {"attribute with '<'", archive(small_unit + "<unit a='<'/>" + small_unit)},
      {"end tag of the root too early", archive(small_unit + "</unit>" + small_unit)},
      {"bad markup", archive(small_unit + "<unit>< a</unit>" + small_unit)},
      {"bad declaration", "<!DOCTYPE unit>" + archive(small_unit)},
      {"empty root", std::string(head) + "<unit/>"},
      {"only a prolog", std::string(head)},
      {"not XML", "just text"},
  };
}

TEST(ParallelParseTest, AgreesWithOneThreadOnEveryDocument) {
  for (const Row& row : documents()) {
    SCOPED_TRACE(row.name);
    expect_same(row.document);
  }
}

TEST(ParallelParseTest, AgreesOnGeneratedArchivesOfManySizes) {
  for (int units : {1, 2, 5, 40, 400, 3000}) {
    SCOPED_TRACE(std::to_string(units) + " units");
    std::string body;
    for (int i = 0; i < units; ++i) {
      body += "<unit filename=\"f" + std::to_string(i) + ".c\"><function><name>g" +
              std::to_string(i) + "</name><block>{ <call><name>h</name>(<argument>" +
              std::string(size_t(i % 7), 'x') + "</argument>)</call>; }</block></function>\n";
      if (i % 5 == 0) body += "<!-- unit " + std::to_string(i) + " -->\n";
      body += "</unit>\n";
    }
    expect_same(archive(body));
  }
}

TEST(ParallelParseTest, StopsAndExceptionsAtEveryEvent) {
  struct StopRow {
    const char* name;
    std::string document;
    bool pipelined;
  };
  const std::vector<StopRow> rows = {
      {"archive", archive("<macro-list token=\"M\"/>" + small_unit + "between" + small_unit),
       false},
      {"failing archive", archive(small_unit + "<unit><a></b></unit>" + small_unit), false},
      {"single unit", std::string(head) + "<unit><a>t</a><!--c--><b/></unit>", true},
  };
  for (const StopRow& row : rows) {
    const int events = int(parse(row.document, 1, 0).state.size());  // an upper bound
    for (Act act : {Act::stop, Act::raise}) {
      for (int at = 0; at < events; ++at) {
        SCOPED_TRACE(std::string(row.name) + (act == Act::stop ? ", stop" : ", exception") +
                     " after event " + std::to_string(at));
        expect_same(row.document, act, at, !(row.pipelined && act == Act::stop));
      }
    }
  }
}

TEST(ParallelParseTest, HostileDocumentsAreRefusedAsWithOneThread) {
  std::string laughs = "<!DOCTYPE unit [\n<!ENTITY lol \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i)
      laughs += level == 1 ? "&lol;" : "&lol" + std::to_string(level - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<unit a=\"&lol9;\">&lol9;</unit>\n";
  const Row rows[] = {
      {"billion laughs", laughs},
      {"bare declaration", "<!DOCTYPE unit><unit/>"},
      {"external DTD", "<!DOCTYPE unit SYSTEM \"/nonexistent/x.dtd\"><unit/>"},
      {"external entity",
       "<!DOCTYPE unit [<!ENTITY e SYSTEM \"/nonexistent/e\">]><unit>&e;</unit>"},
      {"after comment and PI", "<!--x--><?p d?><!DOCTYPE unit><unit/>"},
      {"declaration inside the root", archive(small_unit + "<!DOCTYPE unit>" + small_unit)},
      {"entity inside a unit", archive(small_unit + "<unit>&lol9;</unit>")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_same(row.document);
  }
}

// --- memory ---------------------------------------------------------------------------

// An archive written piece by piece as the parser reads it, never held whole.
struct GeneratedArchive {
  std::string pending;
  size_t offset = 0;  // of the first byte of `pending` not read yet
  size_t written = 0;
  size_t total;
  int units = 0;
  std::string functions;  // the body every unit repeats

  explicit GeneratedArchive(size_t total) : total(total) {
    pending = head + std::string(root);
    for (int i = 0; i < 20; ++i)
      functions += "<function><name>f" + std::to_string(i) +
                   "</name><block>{ <expr><name>p</name> <operator>=</operator> "
                   "<operator>&amp;</operator><name>x</name></expr>; }</block></function>\n";
  }

  static int read(void* self, char* buffer, int length) {
    auto* source = static_cast<GeneratedArchive*>(self);
    if (source->offset == source->pending.size() && source->written < source->total)
      source->next_unit();
    const size_t count = std::min(source->pending.size() - source->offset, size_t(length));
    std::memcpy(buffer, source->pending.data() + source->offset, count);
    source->offset += count;
    return int(count);
  }

  void next_unit() {
    pending = "<unit filename=\"u" + std::to_string(units++) + ".c\">" + functions + "</unit>\n";
    offset = 0;
    written += pending.size();
    if (written >= total) pending += "</unit>\n";
  }
};

// A size field of /proc/self/status in KiB ("VmRSS:" now, "VmHWM:" the peak
// since the last reset); -1 where it cannot be read.
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size(), field) == 0) return std::stol(line.substr(field.size()));
  return -1;
}

// Lowers the peak to the current resident size (Linux: "5" to clear_refs).
bool reset_peak_resident() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  refs.flush();
  return bool(refs);
}

// How far the resident size rose above its level before the parse of a
// generated archive of `document_bytes`, read with `threads` threads; -1
// where the peak cannot be measured.
long parse_growth_kib(size_t document_bytes, int threads) {
  GeneratedArchive source(document_bytes);
  varsel_context* context =
      varsel_create_context_io(&source, &GeneratedArchive::read, nullptr, nullptr);
  if (context == nullptr) return -1;
  varsel_set_threads(context, threads);
  static long elements;
  elements = 0;
  varsel_callbacks table{};
  table.start_element = [](varsel_context*, const char*, const char*, const char*, int,
                           const varsel_namespace*, int, const varsel_attribute*) { ++elements; };
  const bool reset = reset_peak_resident();
  const long before = status_kib("VmRSS:");
  const int status = varsel_parse_handler(context, &table);
  const long peak = status_kib("VmHWM:");
  varsel_free_context(context);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(elements, long(source.units) * 20 * 8);
  if (!reset || before < 0 || peak < 0) return -1;
  return peak - before;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// Pieces in flight, their recordings and the buffers kept for reuse take
// memory for each thread, but none of it may grow with the document: a
// 128 MB archive may take little more than a 16 MB one (an eighth of the
// difference would be a piece kept every eight), and both stay within 16 MB
// per thread.
TEST(ParallelParseTest, MemoryStaysFlatOnALongArchive) {
  // ThreadSanitizer keeps shadow memory several times the size of every
  // resident byte and holds freed blocks back: its peaks measure itself.
  if (kThreadSanitizer) GTEST_SKIP() << "resident sizes under ThreadSanitizer measure the tool";
  const int threads = 4;
  const size_t short_bytes = size_t(16) << 20;
  const size_t long_bytes = size_t(128) << 20;
  const long short_growth = parse_growth_kib(short_bytes, threads);
  const long long_growth = parse_growth_kib(long_bytes, threads);
  if (short_growth < 0 || long_growth < 0)
    GTEST_SKIP() << "the peak resident size cannot be measured here";
  EXPECT_LT(long_growth, short_growth + long((long_bytes - short_bytes) / 1024 / 8))
      << long_growth << " KiB for the long archive, " << short_growth << " KiB for the short";
  EXPECT_LT(long_growth, 16L * 1024 * threads);
}

}  // namespace

// sax2_varsel_handler_test.cpp - the shape the SAX2 layer gives a document, through every input
// source.
//
// One table of small documents with the trace each must produce, run through
// every creation function (I/O callbacks down to one byte per read); then
// the element stack, namespace interning, unit counting, stop requests and
// exceptions from callbacks. Reader layer tests; C API only.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CallbackRecorder.hpp"
#include "tests/support/InputSource.hpp"

using namespace reader_test;

namespace {

// Feeds small XML documents to varsel_parse_handler and compares the order and content of the
// callbacks with an expected result. Callbacks reach the state of their test through
// context->data, which is therefore set before the parse; a Recorder turns the events into a trace
// of short codes such as su, se and cu. The table tests run one document per row, while the stack,
// stop and exception tests hang extra work on the recorder's after hook, which gets the context
// and the event's code. Interning tests bring their own callbacks, because they compare string
// addresses, which a plain trace cannot show.
struct ShapeCase {
  const char* name;
  const char* document;
  const char* trace;
  bool fails;
};

// The comment and the processing instruction follow the macro-list inside the root, yet the trace
// lists them before sr. The root is held back until its first ordinary child or its end shows
// which kind of document this is, and comments and instructions do not wait for it. The line feeds
// around the macro-list do wait, and arrive joined as one cu inside the unit.
const char* const single_unit_document =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
    "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\" language=\"C\" filename=\"a.c\">\n"
    "<macro-list token=\"EXPORT\" type=\"macro\"/>\n"
    "<!-- lead --><?tessel mark?><cpp:include>#<cpp:directive>include</cpp:directive> "
    "<cpp:file>&lt;stdio.h&gt;</cpp:file></cpp:include>\n"
    "<decl_stmt><decl><type><name>int</name></type> <name>x</name></decl>;</decl_stmt>\n"
    "</unit>\n";

// Here the first ordinary child of the root is itself a unit, so the waiting text goes to the root
// (cr) and not to a unit (cu). Three line feeds wait: after the root's start tag, after the
// macro-list and after the comment. They form the single cr ahead of the first su.
const char* const archive_document =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" "
    "xmlns:pos=\"urn:tessel:position\" revision=\"1.0\">\n"
    "<macro-list token=\"EXPORT\" type=\"macro\"/>\n"
    "<!-- lead -->\n"
    "<unit revision=\"1.0\" language=\"C\" filename=\"a.c\"><expr_stmt><expr><name>p</name>"
    "</expr>;</expr_stmt>\n"
    "</unit>\n"
    "<?between units?>\n"
    "<unit revision=\"1.0\" language=\"C++\" filename=\"b.cpp\"><comment type=\"line\">// b"
    "</comment>\n"
    "</unit>\n"
    "</unit>\n";

// The 13 rows run with each of the 8 sources, so a new row adds 8 tests. Events stand in delivery
// order with one space between them, and a line feed in text is spelled as a backslash and an n.
// Row names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
const ShapeCase shape_cases[] = {
    // The two kinds of document, with everything that can precede the first unit.
    {"SingleUnit", single_unit_document,
     "sd c' lead ' pi:tessel'mark' sr:unit[revision=1.0,language=C,filename=a.c] "
     "mt:macro-list[token=EXPORT,type=macro] su:unit[revision=1.0,language=C,filename=a.c] "
     "cu'\\n\\n' se:cpp:include cu'#' se:cpp:directive cu'include' ee:cpp:directive cu' ' "
     "se:cpp:file cu'<stdio.h>' ee:cpp:file ee:cpp:include cu'\\n' se:decl_stmt se:decl "
     "se:type se:name cu'int' ee:name ee:type cu' ' se:name cu'x' ee:name ee:decl cu';' "
     "ee:decl_stmt cu'\\n' eu:unit er:unit ed",
     false},
    {"Archive", archive_document,
     "sd c' lead ' sr:unit[revision=1.0] mt:macro-list[token=EXPORT,type=macro] "
     "cr'\\n\\n\\n' su:unit[revision=1.0,language=C,filename=a.c] se:expr_stmt se:expr "
     "se:name cu'p' ee:name ee:expr cu';' ee:expr_stmt cu'\\n' eu:unit cr'\\n' "
     "pi:between'units' cr'\\n' su:unit[revision=1.0,language=C++,filename=b.cpp] "
     "se:comment[type=line] cu'// b' ee:comment cu'\\n' eu:unit cr'\\n' er:unit ed",
     false},
    {"MetaTagsInOrder", "<unit><macro-list token=\"A\"/><macro-list token=\"B\"/><unit/></unit>",
     "sd sr:unit mt:macro-list[token=A] mt:macro-list[token=B] cr'' su:unit eu:unit er:unit ed",
     false},

    // A root unit without child elements stands for its own unit.
    {"RootUnitWithoutChildren", "<unit revision=\"1.0\"><macro-list token=\"A\"/>text</unit>",
     "sd sr:unit[revision=1.0] mt:macro-list[token=A] su:unit[revision=1.0] cu'text' eu:unit "
     "er:unit ed",
     false},
    {"EmptyRootUnit", "<unit/>", "sd sr:unit su:unit eu:unit er:unit ed", false},

    // Roots not named "unit".
    {"OtherRootWithChildren", "<doc><a>t</a></doc>",
     "sd sr:doc su:doc se:a cu't' ee:a ee:doc er:doc ed", false},
    {"OtherRootWithoutChildren", "<doc>t</doc>", "sd ee:doc er:doc ed", false},

    // Archive details.
    {"ArchiveWithoutLeadingText", "<unit><unit/></unit>",
     "sd sr:unit cr'' su:unit eu:unit er:unit ed", false},
    {"ElementBetweenUnits", "<unit><unit/><other/></unit>",
     "sd sr:unit cr'' su:unit eu:unit su:other ee:other eu:unit er:unit ed", false},

    // Inside a unit "macro-list" is an ordinary, balanced element.
    {"MacroListInsideUnit", "<unit><a/><macro-list/><b/></unit>",
     "sd sr:unit su:unit se:a ee:a se:macro-list ee:macro-list se:b ee:b eu:unit er:unit ed",
     false},
    {"CdataAndCommentInUnit", "<unit><a><![CDATA[x<y]]><!--k--></a></unit>",
     "sd sr:unit su:unit se:a cd'x<y' c'k' ee:a eu:unit er:unit ed", false},

    // Failures keep what was delivered before them.
    // libxml2 still ends the document, so the root's end comes too.
    {"Truncated", "<unit><a><b/>", "sd sr:unit su:unit se:a se:b ee:b er:unit ed", true},
    {"DoctypeRefused", "<!DOCTYPE unit [<!ENTITY e \"boom\">]><unit>&e;</unit>", "sd", true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase. Without it a failing test would show the parameter as raw bytes.
void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

// Combine builds the tuple with the row first and the source kind second, and the std::get indices
// rely on that order.
class ShapeTest : public testing::TestWithParam<std::tuple<ShapeCase, SourceKind>> {};

TEST_P(ShapeTest, EverySourceGivesTheExpectedTrace) {
  const ShapeCase& shape = std::get<0>(GetParam());
  InputSource source(std::get<1>(GetParam()), shape.document);
  ASSERT_NE(source.context, nullptr);
  Recorder recorder;
  varsel_callbacks table = Recorder::callbacks();
  // Recorder::callbacks() is called without an object, so the table does not say which recorder to
  // fill. This pointer is that link and must be set before the parse.
  source.context->data = &recorder;
  int status = varsel_parse_handler(source.context, &table);
  // Compared for failing rows as well: Truncated has to deliver everything through ee:b and then
  // er and ed, without an ee for the open a or an eu for the unit.
  EXPECT_EQ(recorder.trace, shape.trace);
  EXPECT_EQ(status != 0, shape.fails) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ShapeTest,
    testing::Combine(testing::ValuesIn(shape_cases),
                     testing::Values(SourceKind::Memory, SourceKind::FileName, SourceKind::Stream,
                                     SourceKind::Descriptor, SourceKind::Io1, SourceKind::Io7,
                                     SourceKind::Io4096, SourceKind::InputBuffer)),
    [](const testing::TestParamInfo<ShapeTest::ParamType>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + source_name(std::get<1>(info.param));
    });

// With with_stack set, the recorder adds '@' and the joined stack to start and end events. The
// traces fix when the stack changes: an element is already on it in its start callback and already
// gone in its end callback, so se:name@unit/unit/cpp:define/name is followed by
// ee:name@unit/unit/cpp:define. A root that stands for its own unit has one entry, not two:
// su:unit@unit there, su:unit@unit/unit in an archive.
TEST(Sax2VarselHandlerTest, ElementStackHoldsQualifiedNamesOfOpenElements) {
  struct Row {
    const char* document;
    const char* trace;
  };
  const Row rows[] = {
      {"<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\"><macro-list token=\"A\"/>"
       "<unit><cpp:define><name>N</name></cpp:define></unit></unit>",
       "sd sr:unit@unit mt:macro-list[token=A]@unit/macro-list cr'' su:unit@unit/unit "
       "se:cpp:define@unit/unit/cpp:define se:name@unit/unit/cpp:define/name cu'N' "
       "ee:name@unit/unit/cpp:define ee:cpp:define@unit/unit eu:unit@unit er:unit@ ed"},
      {"<unit><a/></unit>",
       "sd sr:unit@unit su:unit@unit se:a@unit/a ee:a@unit eu:unit@ "
       "er:unit@ ed"},
      // The stack stays balanced around "macro-list" inside a unit.
      {"<unit><a/><macro-list><b/></macro-list><c/></unit>",
       "sd sr:unit@unit su:unit@unit se:a@unit/a ee:a@unit se:macro-list@unit/macro-list "
       "se:b@unit/macro-list/b ee:b@unit/macro-list ee:macro-list@unit se:c@unit/c ee:c@unit "
       "eu:unit@ er:unit@ ed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    Recorder recorder;
    recorder.with_stack = true;
    EXPECT_EQ(parse_memory(row.document, recorder), 0);
    EXPECT_EQ(recorder.trace, row.trace);
  }
}

// Nests 20000 elements that alternate between a plain and a prefixed name, so an entry lost,
// shifted by one or damaged while the stack grows shows up as a wrong name.
TEST(Sax2VarselHandlerTest, DeepNestingKeepsEveryStackEntry) {
  std::string document = "<unit>";
  const int depth = 20000;
  for (int i = 0; i < depth; ++i) document += i % 2 ? "<p:b xmlns:p=\"urn:p\">" : "<a>";
  // Runs backwards so that each end tag matches the start tag written for the same i.
  for (int i = depth - 1; i >= 0; --i) document += i % 2 ? "</p:b>" : "</a>";
  document += "</unit>";
  Recorder recorder;
  size_t deepest = 0;
  bool names_right = true;
  // Starts false, unlike names_right, so the test fails if the deepest element is never reached.
  bool all_right_at_the_bottom = false;
  recorder.after = [&](varsel_context* context, const std::string& code) {
    // The root arrives as sr and su, so the checks below begin at entry 1.
    if (code != "se") return;
    deepest = std::max(deepest, context->stack_size);
    size_t last = context->stack_size - 1;
    // Element i sits at entry i + 1, which flips the parity used to build the document: i = 0 is
    // an a at entry 1, i = 1 is a p:b at entry 2.
    const char* expected = last % 2 == 0 ? "p:b" : "a";  // entry 0 is the unit
    names_right = names_right && std::strcmp(context->element_stack[last], expected) == 0 &&
                  std::strcmp(context->element_stack[0], "unit") == 0;
    // Holds only at the innermost element: 20000 nested elements and the root make 20001 entries.
    if (context->stack_size == size_t(depth) + 1) {
      // Every entry survived the growth of the stack on the way down.
      all_right_at_the_bottom = true;
      for (size_t i = 1; i <= last; ++i)
        all_right_at_the_bottom =
            all_right_at_the_bottom &&
            std::strcmp(context->element_stack[i], i % 2 == 0 ? "p:b" : "a") == 0;
    }
  };
  EXPECT_EQ(parse_memory(document, recorder), 0);
  EXPECT_EQ(deepest, size_t(depth) + 1);
  EXPECT_TRUE(names_right);
  EXPECT_TRUE(all_right_at_the_bottom);
}

// Names of any length, one far longer than all before it together, keep
// every entry of the stack intact, prefixed or not, and popping them gives
// the shorter stack back exactly.
TEST(Sax2VarselHandlerTest, LongNamesKeepEveryStackEntry) {
  const std::string long_name(5000, 'n');
  // The names before this one come to little more than 5000 characters, so even twice the room
  // they needed is too small for it. libxml2 also refuses names over 50000 characters unless
  // XML_PARSE_HUGE is set, so the expected status 0 depends on that option.
  const std::string longer_name(70000, 'm');
  const std::string document = "<unit><p:a xmlns:p=\"urn:p\"><" + long_name +
                               "><p:c><q:" + longer_name +
                               " xmlns:q=\"urn:q\"><b/></q:" + longer_name + "><d/></p:c></" +
                               long_name + "><e/></p:a></unit>";
  Recorder recorder;
  std::vector<std::string> stacks;
  recorder.after = [&](varsel_context* context, const std::string& code) {
    // Leaving out root and unit events leaves seven elements with a start and an end each, the 14
    // entries of expected.
    if (code != "se" && code != "ee") return;
    std::string joined = code + " ";
    // Copies the names into a string of its own, since the stack changes with the next element.
    for (size_t i = 0; i < context->stack_size; ++i)
      joined += std::string(context->element_stack[i]) + "/";
    stacks.push_back(joined);
  };
  EXPECT_EQ(parse_memory(document, recorder), 0);
  // a, n and m are the stacks at p:a, at the long name and at the longer one. An ee entry shows
  // what remains after the pop, so "ee " + m belongs to the end of b, and "ee unit/" to the end of
  // p:a.
  const std::string a = "unit/p:a/";
  const std::string n = a + long_name + "/";
  const std::string m = n + "p:c/q:" + longer_name + "/";
  const std::vector<std::string> expected = {
      "se " + a,          "se " + n,  "se " + n + "p:c/", "se " + m,
      "se " + m + "b/",   "ee " + m,  "ee " + n + "p:c/", "se " + n + "p:c/d/",
      "ee " + n + "p:c/", "ee " + n,  "ee " + a,          "se " + a + "e/",
      "ee " + a,          "ee unit/",
  };
  EXPECT_EQ(stacks, expected);
}

// unit_count does not follow the su events: a root with text alone counts 0 here, although the
// RootUnitWithoutChildren row shows it delivered with su and eu. In an archive the nested units
// count and the root does not.
TEST(Sax2VarselHandlerTest, CountsUnitsAndTellsArchives) {
  struct Row {
    const char* document;
    int unit_count;
    int is_archive;
  };
  const Row rows[] = {
      {"<unit><a/></unit>", 1, 0},
      {"<unit><unit/><unit/></unit>", 2, 1},
      {"<unit>text only</unit>", 0, 0},
      {"<unit><macro-list/></unit>", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document);
    std::string document = row.document;
    varsel_context* context =
        varsel_create_context_memory(document.data(), document.size(), nullptr);
    ASSERT_NE(context, nullptr);
    // All callbacks are null, so the counters have to be kept without any help from a handler.
    varsel_callbacks none{};
    EXPECT_EQ(varsel_parse_handler(context, &none), 0);
    EXPECT_EQ(context->unit_count, row.unit_count);
    EXPECT_EQ(context->is_archive, row.is_archive);
    // Once the parse is over the stack is empty and its pointer is null, so element_stack can be
    // read only during callbacks.
    EXPECT_EQ(context->stack_size, 0u);
    EXPECT_EQ(context->element_stack, nullptr);
    varsel_free_context(context);
  }
}

// The trace of the same document in shape_cases shows cr''; the counter adds that the call comes
// exactly once, even with no text to deliver.
TEST(Sax2VarselHandlerTest, ArchiveWithoutLeadingTextGetsOneEmptyRootText) {
  Recorder recorder;
  EXPECT_EQ(parse_memory("<unit><unit/></unit>", recorder), 0);
  EXPECT_EQ(recorder.characters_root_calls, 1);
}

// The prefix and URI of an element that repeat a declaration of the root are
// handed over as the root's own strings, valid for the whole parse.
struct InterningRecord {
  // Bare pointers and not copies, because the test is about which string was handed over. They are
  // used only before the context is freed.
  const char* root_prefix_cpp = nullptr;
  const char* root_uri_cpp = nullptr;
  const char* root_uri_default = nullptr;
  std::vector<std::pair<const char*, const char*>> elements;  // prefix, URI
};

TEST(Sax2VarselHandlerTest, PrefixesAndUrisOfTheRootAreInterned) {
  const std::string document =
      "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\"><cpp:include/>"
      "<name/><x:other xmlns:x=\"urn:other\"/></unit>";
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  InterningRecord record;
  context->data = &record;
  varsel_callbacks table{};
  // A lambda without captures converts to the plain function pointer the C table needs, so the
  // record has to travel through c->data.
  table.start_root = [](varsel_context* c, const char*, const char*, const char*, int nb,
                        const varsel_namespace* ns, int, const varsel_attribute*) {
    auto& r = *static_cast<InterningRecord*>(c->data);
    for (int i = 0; i < nb; ++i) {
      // A null prefix marks the default namespace and must be ruled out before strcmp, which may
      // not be given null.
      if (ns[i].prefix == nullptr)
        r.root_uri_default = ns[i].uri;
      else if (std::strcmp(ns[i].prefix, "cpp") == 0) {
        r.root_prefix_cpp = ns[i].prefix;
        r.root_uri_cpp = ns[i].uri;
      }
    }
  };
  table.start_element = [](varsel_context* c, const char*, const char* prefix, const char* uri, int,
                           const varsel_namespace*, int, const varsel_attribute*) {
    static_cast<InterningRecord*>(c->data)->elements.emplace_back(prefix, uri);
  };
  EXPECT_EQ(varsel_parse_handler(context, &table), 0);
  ASSERT_EQ(record.elements.size(), 3u);
  // Keeps the next check from passing on two null pointers.
  ASSERT_NE(record.root_prefix_cpp, nullptr);
  // On const char* EXPECT_EQ compares addresses, while EXPECT_STREQ compares text. Equal text in
  // another buffer would fail here.
  EXPECT_EQ(record.elements[0].first, record.root_prefix_cpp);
  EXPECT_EQ(record.elements[0].second, record.root_uri_cpp);
  EXPECT_EQ(record.elements[1].first, nullptr);
  EXPECT_EQ(record.elements[1].second, record.root_uri_default);
  // Not declared on the root: libxml2's own strings, with the same text.
  EXPECT_STREQ(record.elements[2].first, "x");
  EXPECT_STREQ(record.elements[2].second, "urn:other");
  varsel_free_context(context);
}

// Interning depends only on the text: a URI or prefix that changes from one
// element to the next, leaves the root's declarations and comes back is
// handed over as the root's string each time it repeats one, the last
// declaration winning when two carry the same text.
TEST(Sax2VarselHandlerTest, InterningFollowsTheTextFromElementToElement) {
  const std::string document =
      "<unit xmlns=\"urn:tessel:src\" xmlns:cpp=\"urn:tessel:cpp\" xmlns:dup=\"urn:tessel:src\">"
      "<name/><cpp:include/><name/><x:other xmlns:x=\"urn:other\"/><name xmlns=\"urn:other\"/>"
      "<cpp:include/><dup:name/><name/></unit>";
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  struct Record {
    std::vector<varsel_namespace> root;  // as start_root hands them over
    std::vector<std::pair<const char*, const char*>> elements;
  } record;
  context->data = &record;
  varsel_callbacks table{};
  table.start_root = [](varsel_context* c, const char*, const char*, const char*, int nb,
                        const varsel_namespace* ns, int, const varsel_attribute*) {
    // Copies the prefix and uri pointers, not their text, so the addresses can be compared after
    // the callback has returned.
    static_cast<Record*>(c->data)->root.assign(ns, ns + nb);
  };
  table.start_element = [](varsel_context* c, const char*, const char* prefix, const char* uri, int,
                           const varsel_namespace*, int, const varsel_attribute*) {
    static_cast<Record*>(c->data)->elements.emplace_back(prefix, uri);
  };
  EXPECT_EQ(varsel_parse_handler(context, &table), 0);
  ASSERT_EQ(record.root.size(), 3u);
  ASSERT_EQ(record.elements.size(), 8u);
  // Root declarations are numbered in document order: 0 is the default namespace, 1 is cpp, 2 is
  // dup.
  const char* cpp_prefix = record.root[1].prefix;
  const char* cpp_uri = record.root[1].uri;
  const char* dup_prefix = record.root[2].prefix;
  const char* src_uri = record.root[2].uri;  // the last declaration of "urn:tessel:src"
  const auto& e = record.elements;
  // The cast gives make_pair a const char*, as a bare nullptr would make a pair of another type.
  // Comparing the pairs compares both addresses.
  EXPECT_EQ(e[0], std::make_pair(static_cast<const char*>(nullptr), src_uri));
  EXPECT_EQ(e[1], std::make_pair(cpp_prefix, cpp_uri));
  EXPECT_EQ(e[2], std::make_pair(static_cast<const char*>(nullptr), src_uri));
  EXPECT_STREQ(e[3].first, "x");
  EXPECT_STREQ(e[3].second, "urn:other");
  EXPECT_EQ(e[4].first, nullptr);
  EXPECT_STREQ(e[4].second, "urn:other");
  // e[4] redeclares the default namespace with a URI the root lacks, so its address must match
  // none of the root's. e[7] then shows the root's string coming back after that element has
  // closed.
  for (const varsel_namespace& ns : record.root) EXPECT_NE(e[4].second, ns.uri);
  EXPECT_EQ(e[5], std::make_pair(cpp_prefix, cpp_uri));
  EXPECT_EQ(e[6], std::make_pair(dup_prefix, src_uri));
  EXPECT_EQ(e[7], std::make_pair(static_cast<const char*>(nullptr), src_uri));
  varsel_free_context(context);
}

// Interning is a matter of text, however often the pointers libxml2 hands
// over repeat: the same prefix bound to other URIs in inner scopes, other
// prefixes bound to a URI of the root, two root declarations of one URI,
// more namespaces in turn than a handful, and the "xml" namespace, whose URI
// is none of the parser's own strings. Each element's prefix and URI are
// written as the root declaration whose string it is (p2 is the prefix of
// the root's third declaration, u2 its URI) or as 'text' when it is none.
struct InterningCase {
  const char* name;
  const char* document;
  const char* trace;
};

// Prefix and URI are matched separately. In the first row p:y gives (p0,'urn:b'), since only its
// prefix repeats the root's text, and q:v is the reverse with ('q',u0). In the second row a:x
// gives (p0,u1), because declarations 0 and 1 both say urn:s and the last one supplies the string.
// A dash stands for null. Each trace begins with one unit entry, whether the root is the unit or
// an archive holds it.
const InterningCase interning_cases[] = {
    {"PrefixRedeclaredInAnInnerScope",
     "<unit xmlns:p=\"urn:a\"><unit><p:x/><p:y xmlns:p=\"urn:b\"><p:z/></p:y><p:w/>"
     "<q:v xmlns:q=\"urn:a\"/><p:x/></unit></unit>",
     "unit(-,-) p:x(p0,u0) p:y(p0,'urn:b') p:z(p0,'urn:b') p:w(p0,u0) q:v('q',u0) "
     "p:x(p0,u0)"},
    {"TwoDeclarationsWithOneText",
     "<unit xmlns:a=\"urn:s\" xmlns:b=\"urn:s\"><a:x/><b:x/><c:x xmlns:c=\"urn:s\"/>"
     "<a:x xmlns:a=\"urn:t\"/><a:x/><b:x/></unit>",
     "unit(-,-) a:x(p0,u1) b:x(p1,u1) c:x('c',u1) a:x(p0,'urn:t') a:x(p0,u1) b:x(p1,u1)"},
    {"DefaultNamespaceChangesAndReturns",
     "<unit xmlns=\"urn:s\"><unit><a/><b xmlns=\"urn:o\"><c/></b><d xmlns=\"urn:s\"/><e/>"
     "</unit></unit>",
     "unit(-,u0) a(-,u0) b(-,'urn:o') c(-,'urn:o') d(-,u0) e(-,u0)"},
    {"MoreNamespacesThanAHandful",
     "<unit xmlns:n0=\"urn:0\" xmlns:n1=\"urn:1\" xmlns:n2=\"urn:2\" xmlns:n3=\"urn:3\" "
     "xmlns:n4=\"urn:4\" xmlns:n5=\"urn:5\" xmlns:n6=\"urn:6\" xmlns:n7=\"urn:7\" "
     "xmlns:n8=\"urn:8\" xmlns:n9=\"urn:9\"><a/>"
     "<n0:e/><n1:e/><n2:e/><n3:e/><n4:e/><n5:e/><n6:e/><n7:e/><n8:e/><n9:e/>"
     "<n0:e/><n1:e/><n2:e/><n3:e/><n4:e/><n5:e/><n6:e/><n7:e/><n8:e/><n9:e/><n3:e/></unit>",
     "unit(-,-) a(-,-) n0:e(p0,u0) n1:e(p1,u1) n2:e(p2,u2) n3:e(p3,u3) n4:e(p4,u4) n5:e(p5,u5) "
     "n6:e(p6,u6) n7:e(p7,u7) n8:e(p8,u8) n9:e(p9,u9) n0:e(p0,u0) n1:e(p1,u1) n2:e(p2,u2) "
     "n3:e(p3,u3) n4:e(p4,u4) n5:e(p5,u5) n6:e(p6,u6) n7:e(p7,u7) n8:e(p8,u8) n9:e(p9,u9) "
     "n3:e(p3,u3)"},
    {"XmlNamespace", "<unit xmlns:k=\"urn:k\"><a/><xml:a/><k:a/><xml:b/><k:b/></unit>",
     "unit(-,-) a(-,-) xml:a('xml','http://www.w3.org/XML/1998/namespace') k:a(p0,u0) "
     "xml:b('xml','http://www.w3.org/XML/1998/namespace') k:b(p0,u0)"},
};

void PrintTo(const InterningCase& row, std::ostream* out) { *out << row.name; }

class InterningTest : public testing::TestWithParam<InterningCase> {};

TEST_P(InterningTest, ElementsGetTheRootsStringForEqualText) {
  const std::string document = GetParam().document;
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  struct Record {
    std::vector<varsel_namespace> root;
    std::string trace;

    // The last root declaration whose string this is, else the text.
    std::string describe(const char* s, bool uri) const {
      // Has to come first: std::string must not be built from null, and a null prefix would match
      // a default declaration of the root, whose prefix is null too, and print p0 for an element
      // that has none.
      if (s == nullptr) return "-";
      // Counts down so that the highest index wins if several declarations share one pointer. The
      // condition tests i before lowering it, so i runs from size - 1 to 0, and an empty root
      // skips the loop.
      for (size_t i = root.size(); i-- > 0;)
        if ((uri ? root[i].uri : root[i].prefix) == s) return (uri ? "u" : "p") + std::to_string(i);
      return "'" + std::string(s) + "'";
    }
    // Appends one entry in the form the table uses, such as p:x(p0,u0), with a space ahead of
    // every entry but the first.
    void add(const char* localname, const char* prefix, const char* uri) {
      if (!trace.empty()) trace += ' ';
      trace += qualified(prefix, localname) + "(" + describe(prefix, false) + "," +
               describe(uri, true) + ")";
    }
  } record;
  context->data = &record;
  varsel_callbacks table{};
  table.start_root = [](varsel_context* c, const char*, const char*, const char*, int nb,
                        const varsel_namespace* ns, int, const varsel_attribute*) {
    static_cast<Record*>(c->data)->root.assign(ns, ns + nb);
  };
  // start_element and start_unit share a signature, so one function serves both. start_root only
  // stores its declarations and adds nothing to the trace.
  auto element = [](varsel_context* c, const char* localname, const char* prefix, const char* uri,
                    int, const varsel_namespace*, int, const varsel_attribute*) {
    static_cast<Record*>(c->data)->add(localname, prefix, uri);
  };
  table.start_element = element;
  table.start_unit = element;
  EXPECT_EQ(varsel_parse_handler(context, &table), 0);
  EXPECT_EQ(record.trace, GetParam().trace);
  varsel_free_context(context);
}

INSTANTIATE_TEST_SUITE_P(Documents, InterningTest, testing::ValuesIn(interning_cases),
                         [](const testing::TestParamInfo<InterningCase>& info) {
                           return std::string(info.param.name);
                         });

// libxml2 passes an attribute value as a start and an end pointer, with no terminator. The
// callback appends value as a C string, so a missing terminator would drag in the rest of the tag.
// The document also covers a prefix used ahead of its declaration in the same tag, and an empty
// value, which must be an empty string and not null.
TEST(Sax2VarselHandlerTest, AttributeValuesAreTerminatedCopies) {
  const std::string document =
      "<unit><a pos:line=\"12\" xmlns:pos=\"urn:tessel:position\" k=\"x&amp;y\" e=\"\"/></unit>";
  varsel_context* context = varsel_create_context_memory(document.data(), document.size(), nullptr);
  ASSERT_NE(context, nullptr);
  std::string seen;
  context->data = &seen;
  varsel_callbacks table{};
  table.start_element = [](varsel_context* c, const char*, const char*, const char*, int nb_ns,
                           const varsel_namespace* ns, int nb, const varsel_attribute* a) {
    auto& out = *static_cast<std::string*>(c->data);
    // prefix is appended without a null check, which holds because the element declares only pos
    // and no default namespace.
    for (int i = 0; i < nb_ns; ++i)
      out += std::string("ns ") + ns[i].prefix + "=" + ns[i].uri + ";";
    for (int i = 0; i < nb; ++i)
      out += qualified(a[i].prefix, a[i].localname) + "(" + (a[i].uri ? a[i].uri : "-") +
             ")=" + a[i].value + ";";
  };
  EXPECT_EQ(varsel_parse_handler(context, &table), 0);
  // libxml2 hands an escaped ampersand over as a character reference.
  EXPECT_EQ(seen,
            "ns pos=urn:tessel:position;pos:line(urn:tessel:position)=12;k(-)=x&#38;y;e(-)=;");
  varsel_free_context(context);
}

// One step of the parser can release several callbacks. In the sr row the start of a brings the
// waiting sr, su and cu along with se, so a stop in sr has to take effect between them and not
// only at the next parser event.
TEST(Sax2VarselHandlerTest, StopRequestSilencesEverythingAfterIt) {
  // Each row stops in the callback named; nothing may follow it.
  struct Row {
    const char* stop_at;
    const char* document;
    const char* trace;
  };
  const Row rows[] = {
      {"su", "<unit><a>x</a><!--c--><?p d?></unit>", "sd sr:unit su:unit"},
      {"su", archive_document,
       "sd c' lead ' sr:unit[revision=1.0] mt:macro-list[token=EXPORT,type=macro] "
       "cr'\\n\\n\\n' su:unit[revision=1.0,language=C,filename=a.c]"},
      {"sr", "<unit>text<a/></unit>", "sd sr:unit"},
      {"mt", "<unit><macro-list/><macro-list/><unit/></unit>", "sd sr:unit mt:macro-list"},
      {"se", "<unit><a/><b/></unit>", "sd sr:unit su:unit se:a"},
      {"eu", "<unit><unit/><unit/></unit>", "sd sr:unit cr'' su:unit eu:unit"},
      {"sd", "<unit/>", "sd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.stop_at) + " in " + row.document);
    Recorder recorder;
    std::string stop_at = row.stop_at;
    recorder.after = [&](varsel_context* context, const std::string& code) {
      if (code == stop_at) varsel_stop_parser(context);
    };
    // The returned status is not checked. The trace ends with the stopping event itself, because
    // the hook runs after the event is recorded.
    parse_memory(row.document, recorder);
    EXPECT_EQ(recorder.trace, row.trace);
  }
}

// All ten codes occur in this document, c ahead of sr because the root is held back. The exception
// must not come through to the test; parse_memory has to return -1 instead.
TEST(Sax2VarselHandlerTest, ExceptionFromCallbackEndsParseWithoutErrorCallback) {
  const char* const stops[] = {"sd", "sr", "su", "se", "cu", "ee", "eu", "er", "ed", "c"};
  for (const char* stop : stops) {
    SCOPED_TRACE(stop);
    Recorder recorder;
    std::string stop_at = stop;
    recorder.after = [&](varsel_context*, const std::string& code) {
      if (code == stop_at) throw std::runtime_error("handler failed");
    };
    // last_error() keeps its record between runs, so without the reset a call from an earlier
    // parse would be counted.
    last_error() = ErrorRecord();
    EXPECT_EQ(parse_memory("<unit><!--k--><a>x</a></unit>", recorder), -1);
    EXPECT_EQ(last_error().calls, 0);
    // Nothing after the throwing callback.
    std::string trace = recorder.trace;
    // No text in this document contains a space, so the last space marks the start of the last
    // event. With a single event rfind returns npos, and npos + 1 is 0, which takes the whole
    // trace.
    std::string last = trace.substr(trace.rfind(' ') + 1);
    EXPECT_EQ(last.substr(0, stop_at.size()), stop_at) << trace;
  }
}

}  // namespace

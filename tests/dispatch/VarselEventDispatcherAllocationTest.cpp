// VarselEventDispatcherAllocationTest.cpp - the event path allocates nothing once warmed up.
//
// Replaces the global allocation functions with counting ones, so it is a
// test program of its own. Events are fed to the dispatcher's reader
// callbacks directly (the reader itself is not under test here): the first
// round lets the context's strings and stacks reach their working size, the
// counted rounds must not touch the heap at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "dispatch/EventListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "dispatch/VarselEventDispatcher.hpp"

namespace {
// Gate for the counter. gtest, the setup and the warm-up round allocate freely while it is false,
// so just the stretches between setting and clearing it are measured. Neither variable is
// synchronized, so a counted stretch has to stay on one thread.
bool counting = false;
std::size_t allocations = 0;

// The request is counted before malloc runs, so a failing one counts too. malloc may return null
// for size 0, while operator new has to return a real pointer, hence the request for 1 byte in
// that case.
void* CountedAllocation(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
// The nothrow forms are noexcept, so a bad_alloc escaping from CountedAllocation would end the
// program. Catching it here turns it into the null result their callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
// The delete forms have to be replaced together with the new forms, because the memory comes from
// malloc and must go back through free. The sized forms ignore the size, and free accepts null.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace VarselEventDispatch {
namespace {

using S = ParserState;

/// A listener in the shape of a policy: it reads the context on many events.
class QueryingListener : public EventListener {
 public:
  // The handlers capture this, so the listener has to stay at one address while they are
  // registered. Their results go into hits, which the test reads at the end to prove that the
  // queries really ran.
  QueryingListener() {
    openEventMap[S::Name] = [this](VarselEventContext& ctx) {
      hits += ctx.And({S::Name, S::Decl}) && ctx.Nor({S::Index, S::GenericArgumentList});
    };
    closeEventMap[S::TokenString] = [this](VarselEventContext& ctx) {
      // A one-character token such as "g" inside the call adds 1 for its length and 1 for the open
      // Call, 2 in total.
      hits += ctx.tokenText.size() + (ctx.IsOpen(S::Call) ? 1 : 0);
    };
    closeEventMap[S::XmlAttribute] = [this](VarselEventContext& ctx) {
      hits += ctx.attributeValue.size();
    };
  }
  std::size_t hits = 0;
};

void Element(VarselEventDispatcher<>& d, const char* name, const char* prefix = nullptr,
             int attributes = 0, const varsel_attribute* list = nullptr) {
  d.startElement(name, prefix, nullptr, 0, nullptr, attributes, list);
}

void End(VarselEventDispatcher<>& d, const char* name, const char* prefix = nullptr) {
  d.endElement(name, prefix, nullptr);
}

void Text(VarselEventDispatcher<>& d, const char* text) {
  // The callback takes a length in bytes, not characters: the accented letter passed as "\xC3\xA9"
  // counts as 2.
  d.charactersUnit(text, static_cast<int>(std::char_traits<char>::length(text)));
}

// int f(std::vector<int> *p, *q) { g(p->x, 3); }  in roughly Tessel's shape
void OneFunction(VarselEventDispatcher<>& d) {
  // Static, so whatever setup these arrays need happens during the warm-up call, and the counted
  // rounds merely pass pointers to them. The attribute count given to Element must match the
  // array, 2 for position and 1 for the others.
  static const varsel_attribute generic[] = {{"type", nullptr, nullptr, "generic"}};
  static const varsel_attribute prev[] = {{"ref", nullptr, nullptr, "prev"}};
  static const varsel_attribute position[] = {{"line", "pos", "urn:tessel:position", "0x1A"},
                                              {"column", "pos", "urn:tessel:position", "4"}};
  static const varsel_attribute number[] = {{"type", nullptr, nullptr, "number"}};
  Element(d, "position", "pos", 2, position);
  End(d, "position", "pos");
  Element(d, "function");
  // The comma operator evaluates left to right, so the callbacks run in document order. As
  // separate function arguments their order would not be guaranteed.
  Element(d, "type"), Element(d, "name"), Text(d, "int"), End(d, "name"), End(d, "type");
  Text(d, " ");
  Element(d, "name"), Text(d, "f"), End(d, "name");
  Element(d, "parameter_list"), Text(d, "(");
  Element(d, "parameter"), Element(d, "decl"), Element(d, "type"), Element(d, "name");
  Element(d, "name"), Text(d, "std"), End(d, "name");
  Element(d, "operator"), Text(d, "::"), End(d, "operator");
  Element(d, "argument_list", nullptr, 1, generic), Text(d, "<");
  Element(d, "argument"), Element(d, "expr"), Element(d, "name"), Text(d, "int"), End(d, "name");
  End(d, "expr"), End(d, "argument"), Text(d, ">"), End(d, "argument_list");
  End(d, "name"), Element(d, "modifier"), Text(d, "*"), End(d, "modifier"), End(d, "type");
  Element(d, "name"), Text(d, "p"), End(d, "name"), End(d, "decl"), End(d, "parameter");
  Text(d, ", ");
  Element(d, "parameter"), Element(d, "decl"), Element(d, "type", nullptr, 1, prev);
  Element(d, "modifier"), Text(d, "*"), End(d, "modifier"), End(d, "type");
  Element(d, "name"), Text(d, "q"), End(d, "name"), End(d, "decl"), End(d, "parameter");
  Text(d, ")"), End(d, "parameter_list"), Text(d, " ");
  Element(d, "block"), Text(d, "{"), Element(d, "block_content");
  Element(d, "expr_stmt"), Element(d, "expr"), Element(d, "call");
  Element(d, "name"), Text(d, "g"), End(d, "name");
  Element(d, "argument_list"), Text(d, "(");
  Element(d, "argument"), Element(d, "expr"), Element(d, "name");
  // No reader stands in between, so the entity is not decoded: the dispatcher receives the five
  // bytes as written here.
  Element(d, "name"), Text(d, "p"), End(d, "name"), Element(d, "operator"), Text(d, "-&gt;");
  End(d, "operator"), Element(d, "name"), Text(d, "x"), End(d, "name"), End(d, "name");
  End(d, "expr"), End(d, "argument"), Text(d, ", ");
  Element(d, "argument"), Element(d, "expr"), Element(d, "literal", nullptr, 1, number);
  Text(d, "3"), End(d, "literal"), End(d, "expr"), End(d, "argument");
  Text(d, ")"), End(d, "argument_list"), End(d, "call"), End(d, "expr"), Text(d, ";");
  End(d, "expr_stmt"), End(d, "block_content"), Text(d, "}"), End(d, "block");
  Element(d, "stereotype"), Element(d, "noun"), End(d, "noun"), End(d, "stereotype");
  Element(d, "widget"), End(d, "widget");  // user-defined
  // Runs libxml2 splits: before an end and before a start.
  Element(d, "name"), Text(d, "caf"), Text(d, "\xC3\xA9"), End(d, "name");
  Text(d, " <"), Text(d, "<"), Text(d, " "), Element(d, "name"), End(d, "name");
  End(d, "function");
}

TEST(AllocationTest, EventPathAllocatesNothing) {
  // The dispatcher destroys the listeners given to its constructor, so this pointer is good for as
  // long as the dispatcher lives. The two plain listeners make the walk over the list longer than
  // one entry.
  auto* querying = new QueryingListener;
  VarselEventDispatcher<> dispatcher({querying, new EventListener, new EventListener}, false);
  dispatcher.AddEvent("widget");
  static const varsel_attribute unit[] = {{"revision", nullptr, nullptr, "1.0"},
                                          {"language", nullptr, nullptr, "C++"},
                                          {"filename", nullptr, nullptr, "a.cpp"}};
  dispatcher.startDocument();
  dispatcher.startRoot("unit", nullptr, nullptr, 0, nullptr, 3, unit);
  dispatcher.startUnit("unit", nullptr, nullptr, 0, nullptr, 3, unit);
  // The same event sequence as in the counted rounds, so the strings and stacks have already held
  // the longest text and the deepest nesting they will meet again.
  OneFunction(dispatcher);  // warm-up

  // The counter itself works.
  allocations = 0;
  counting = true;
  // A compiler may drop a matching new and delete. The volatile pointer keeps the pair, so exactly
  // one allocation reaches the counter.
  int* volatile probe = new int(1);
  delete probe;
  counting = false;
  // Fatal on purpose: with a counter that does not count, the zero expected further down would
  // prove nothing.
  ASSERT_EQ(allocations, 1u);

  allocations = 0;
  counting = true;
  for (int round = 0; round < 100; ++round) OneFunction(dispatcher);
  // Counting stops before the expectation, so that allocations made by gtest itself do not enter
  // the result.
  counting = false;
  EXPECT_EQ(allocations, 0u);

  dispatcher.endUnit("unit", nullptr, nullptr);
  dispatcher.endRoot("unit", nullptr, nullptr);
  dispatcher.endDocument();
  EXPECT_GT(querying->hits, 0u);
  EXPECT_EQ(dispatcher.GetContext().depth, 0u);
  // 0x1A is 1 * 16 + 10 = 26, the line in the position mark that opens each round.
  EXPECT_EQ(dispatcher.GetContext().lineNumber, 26);
  for (std::size_t i = 0; i < kParserStateCount; ++i)
    EXPECT_EQ(dispatcher.GetContext().stateCounts[i], 0u)
        << ParserStateName(static_cast<ParserState>(i));
}

}  // namespace
}  // namespace VarselEventDispatch

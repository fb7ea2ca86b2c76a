// VarselEventContext.hpp - the state of one parse, shared by all listeners.
//
// A VarselEventContext holds what the dispatcher knows while it turns reader
// callbacks into events: one open-element counter per ParserState, the element
// depth, the current token, element and attribute names, the source line, and
// the dispatcher itself, through which listeners add and remove listeners. It
// also carries the optional libxml2 text writer that re-serialises the input.
// Dispatch layer. The context owns the writer and its memory buffer; it
// borrows the dispatcher and the reader handler's element stack.
#ifndef VANTOR_DISPATCH_VARSELEVENTCONTEXT_HPP
#define VANTOR_DISPATCH_VARSELEVENTCONTEXT_HPP

#include <cstdint>           // counters and depth
#include <initializer_list>  // And/Nor over brace lists
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/ParserState.hpp"
#include "reader/varsel_controller.h"  // varsel_namespace, varsel_attribute

// libxml2's writer types, declared here so that listeners need not include
// libxml2; these are the structs behind xmlTextWriterPtr and xmlBufferPtr.
struct _xmlTextWriter;
struct _xmlBuffer;

namespace VarselEventDispatch {

class EventDispatcher;

/// The 61 open-element counters, a vector indexed by state number that can
/// also be indexed by the ParserState itself: ctx.stateCounts[ParserState::Call].
class StateCounters : public std::vector<std::uint16_t> {
 public:
  StateCounters() : std::vector<std::uint16_t>(kParserStateCount, 0) {}

  using std::vector<std::uint16_t>::operator[];
  std::uint16_t& operator[](ParserState state) { return data()[Index(state)]; }
  const std::uint16_t& operator[](ParserState state) const { return data()[Index(state)]; }
};

/// The state of one parse. Created by the dispatcher before any listener
/// exists, updated only by the dispatcher, passed by reference to every
/// handler, destroyed with the dispatcher. Listeners read its fields freely
/// and change none of them.
class VarselEventContext {
 public:
  /// Stores both arguments; counters, depth and line start at 0, strings
  /// empty, flags false, no writer.
  VarselEventContext(EventDispatcher* dispatcher, const std::vector<std::string>& elementStack);
  /// Frees the writer (which flushes it) and then its buffer, when present.
  ~VarselEventContext();

  VarselEventContext(const VarselEventContext&) = delete;
  VarselEventContext& operator=(const VarselEventContext&) = delete;

  /// @name Counter queries
  /// @{
  /// The counter of `state`: how many elements of that kind are open.
  std::uint16_t Count(ParserState state) const { return stateCounts[state]; }
  bool IsOpen(ParserState state) const { return stateCounts[state] != 0; }
  bool IsClosed(ParserState state) const { return stateCounts[state] == 0; }
  bool IsEqualTo(ParserState a, ParserState b) const { return stateCounts[a] == stateCounts[b]; }
  /// Compares the two counters as unsigned numbers.
  bool IsGreaterThan(ParserState a, ParserState b) const { return stateCounts[a] > stateCounts[b]; }
  /// True when every listed state is open; stops at the first closed one.
  /// An empty list answers true. A brace list picks this overload, which
  /// builds no vector.
  bool And(std::initializer_list<ParserState> states) const {
    return AllOf(states.begin(), states.end(), true);
  }
  bool And(std::vector<ParserState> states) const {
    return AllOf(states.data(), states.data() + states.size(), true);
  }
  /// True when every listed state is closed; stops at the first open one.
  /// An empty list answers true.
  bool Nor(std::initializer_list<ParserState> states) const {
    return AllOf(states.begin(), states.end(), false);
  }
  bool Nor(std::vector<ParserState> states) const {
    return AllOf(states.data(), states.data() + states.size(), false);
  }
  /// @}

  /// @name XML output, used by the dispatcher; each does nothing without writer
  /// @{
  /// Writes a start tag: the element with its prefix (its URI is not passed),
  /// one "xmlns" or "xmlns:prefix" attribute per namespace declaration, and of
  /// the attributes only those whose local name is "line" or "filename".
  void write_start_tag(const char* localname, const char* prefix, const char* URI,
                       int num_namespaces, const varsel_namespace* namespaces, int num_attributes,
                       const varsel_attribute* attributes);
  /// Writes text escaped as usual, except that double quotes are written raw.
  /// An empty text writes nothing.
  void write_content(const std::string& text);
  /// Creates the memory buffer and the text writer over it. Leaves both null
  /// when libxml2 cannot create them.
  void open_writer();
  void write_start_document();
  void write_end_document();
  void write_end_element();
  /// Flushes the writer and returns a copy of everything written so far;
  /// empty without writer.
  std::string written_text();
  /// @}

  /// Text writer of the optional XML output; null unless it is switched on.
  _xmlTextWriter* writer = nullptr;
  /// Memory buffer that `writer` writes into; null unless it is switched on.
  _xmlBuffer* outputBuffer = nullptr;
  /// The dispatcher that owns this context.
  EventDispatcher* dispatcher;
  /// Qualified names of the open elements as the reader keeps them: the
  /// starting element is already on it, an ending element already gone.
  const std::vector<std::string>& elementStack;
  /// Depths of the open "argument_list" elements whose first attribute value
  /// is "generic", innermost last.
  std::vector<int> genericDepths;
  /// Source line of the last "pos:position" element with an attribute; 0
  /// until one is seen.
  int lineNumber = 0;
  /// One counter per ParserState; unsigned 16-bit, never reset.
  StateCounters stateCounts;
  /// Values of the third, second and first attribute of the last unit start
  /// that had more than two attributes; set after that unit's open events.
  std::string unitAttributeValue2;
  std::string unitAttributeValue1;
  std::string unitAttributeValue0;
  /// Qualified name of the element being started or ended ("prefix:local" or
  /// "local"); the registered name during ParserState::UserDefined events.
  /// Root and unit callbacks leave it unchanged.
  std::string elementName;
  /// The current run of character data, kept until the next run.
  std::string tokenText;
  /// Qualified name and value of the attribute of the ParserState::XmlAttribute
  /// event under way; kept afterwards.
  std::string attributeName;
  std::string attributeValue;
  /// Elements started through startElement and not yet ended; during an
  /// element's own events it is that element's nesting level (the first
  /// element inside a unit has depth 1).
  std::uint64_t depth = 0;
  /// True only while a "type" whose first attribute value is "prev" starts.
  bool isPrevType = false;
  /// True only while a "function" or "function_decl" whose first attribute
  /// value is "operator" starts.
  bool isOperatorFunction = false;

 private:
  /// True when each counter in [first, last) is non-zero (`open`) or zero.
  bool AllOf(const ParserState* first, const ParserState* last, bool open) const {
    for (; first != last; ++first)
      if ((stateCounts[*first] != 0) != open) return false;
    return true;
  }
};

/// Reads a "pos:position" line value as an unsigned integer in C notation
/// (0x/0X hexadecimal, leading 0 octal, otherwise decimal), stopping at the
/// first character that does not fit and truncating to int; a text without
/// digits, or null, gives 0.
int ParseLineNumber(const char* text);

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_VARSELEVENTCONTEXT_HPP

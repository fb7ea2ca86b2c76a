// VarselEventDispatcher.hpp - turns Varsel reader callbacks into typed events.
//
// VarselEventDispatcher is the VarselHandler that a VarselController parses
// into. It keeps the event context current, runs the element table (open and
// close actions by element local name, which raise and lower the counters and
// emit events) and delivers every event to its ordered list of listeners,
// which may join and leave the list while an event is under way. Text that
// libxml2 hands over in several pieces (at a non-ASCII character, a character
// or entity reference, a buffer boundary) is gathered into one run and
// reported as one TokenString event before the next element, unit or
// document event. With the writer switched on it also re-serialises the
// document through libxml2's text writer (see VarselEventContext). Dispatch
// layer, on top of the reader.
// The dispatcher owns the listeners given to its constructor, its tables and
// its context; listeners added later are borrowed. The element table is built
// from the catalogue in ParserStates.def: rows of the ordinary kinds come from
// it, and the actions of the elements marked Own are written out here.
#ifndef VANTOR_DISPATCH_VARSELEVENTDISPATCHER_HPP
#define VANTOR_DISPATCH_VARSELEVENTDISPATCHER_HPP

#include <algorithm>  // std::find
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>  // std::next, std::prev
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>  // std::move
#include <vector>

#include "dispatch/CreateListenersImpl.hpp"
#include "dispatch/ElementRows.hpp"
#include "dispatch/EventDispatcher.hpp"
#include "dispatch/EventListener.hpp"
#include "dispatch/NameTable.hpp"
#include "dispatch/ParserState.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "reader/VarselHandler.hpp"

namespace VarselEventDispatch {

namespace detail {
/// A reader string as a view; null reads as "".
inline std::string_view View(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

/// Replaces the string's text, reusing its storage. Clearing and appending
/// is the cheaper route in libstdc++: assign goes through the general
/// replace, which also handles a source inside the string itself.
inline void AssignText(std::string& out, std::string_view text) {
  out.clear();
  out.append(text.data(), text.size());
}

/// Stores "prefix:local", or "local" when there is no prefix, reusing the
/// string's storage.
inline void AssignQualifiedName(std::string& out, const char* prefix, std::string_view local) {
  out.clear();
  if (prefix != nullptr) out.append(prefix).push_back(':');
  out.append(local.data(), local.size());
}

inline void AssignQualifiedName(std::string& out, const char* prefix, const char* local) {
  AssignQualifiedName(out, prefix, View(local));
}
}  // namespace detail

/// The dispatcher. The template parameter list is accepted for the sake of
/// the framework's interface and not used: give policies to the constructor.
template <typename... Policies>
class VarselEventDispatcher : public VarselHandler, public EventDispatcher {
 public:
  /// An element-table action. It receives the local name it was found under
  /// (user-defined actions report it as elementName); a pointer to member so
  /// that running one never allocates, and so that an action may remove its
  /// own entry while it runs.
  using Action = void (VarselEventDispatcher::*)(std::string_view name);
  /// Actions by element local name, with the interface of a hash map keyed
  /// by string_view (see NameTable). Keys view string literals or the names
  /// kept in userEventNames.
  using HandlerTable = NameTable<Action>;

  /// Takes ownership of `listeners`, which become the list in this order.
  /// With `writerEnabled` the document is re-serialised into memory.
  VarselEventDispatcher(std::initializer_list<EventListener*> listeners, bool writerEnabled = false)
      : VarselHandler(),
        EventDispatcher(get_stack()),
        writerEnabled(writerEnabled),
        ownedListenerCount(listeners.size()) {
    this->listeners.assign(listeners.begin(), listeners.end());
    if (writerEnabled) context.open_writer();
    typePrevDepths.reserve(16);
    context.genericDepths.reserve(16);
    InitializeHandlers();
  }

  /// Destroys the listeners given to the constructor: that many entries from
  /// the front of the list, which they are expected to still occupy.
  ~VarselEventDispatcher() override {
    for (std::uint64_t i = 0; i < ownedListenerCount && !listeners.empty(); ++i) {
      EventListener* listener = listeners.front();
      listeners.pop_front();  // before deleting: the destructor may talk to us
      delete listener;
    }
  }

  /// @name Reader callbacks
  /// @{
  void startDocument() override {
    FlushCharacters();
    if (writerEnabled) context.write_start_document();
  }

  void endDocument() override {
    FlushCharacters();
    if (writerEnabled) context.write_end_document();
  }

  void startRoot(const char* localname, const char* prefix, const char* URI, int num_namespaces,
                 const varsel_namespace* namespaces, int num_attributes,
                 const varsel_attribute* attributes) override {
    FlushCharacters();
    // A single-unit document's root is written by startUnit.
    if (is_archive && writerEnabled)
      context.write_start_tag(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                              attributes);
    RunAction(openHandlers, kUnitElement);
  }

  void startUnit(const char* localname, const char* prefix, const char* URI, int num_namespaces,
                 const varsel_namespace* namespaces, int num_attributes,
                 const varsel_attribute* attributes) override {
    FlushCharactersBeforeStart();
    if (writerEnabled)
      context.write_start_tag(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                              attributes);
    RunAction(openHandlers, kUnitElement);
    if (num_attributes > 2) {
      context.unitAttributeValue2.assign(detail::View(attributes[2].value));
      context.unitAttributeValue1.assign(detail::View(attributes[1].value));
      context.unitAttributeValue0.assign(detail::View(attributes[0].value));
    }
  }

  void startElement(const char* localname, const char* prefix, const char* URI, int num_namespaces,
                    const varsel_namespace* namespaces, int num_attributes,
                    const varsel_attribute* attributes) override {
    FlushCharactersBeforeStart();
    if (writerEnabled)
      context.write_start_tag(localname, prefix, URI, num_namespaces, namespaces, num_attributes,
                              attributes);
    ++context.depth;
    const std::string_view local = detail::View(localname);  // measured once
    detail::AssignQualifiedName(context.elementName, prefix, local);

    // The attribute rules test the qualified name, the table the local name.
    const std::string_view qualified = context.elementName;
    if (num_attributes > 0 && qualified == "pos:position")
      context.lineNumber = ParseLineNumber(attributes[0].value);
    const std::string_view first =
        num_attributes > 0 ? detail::View(attributes[0].value) : std::string_view();
    if (first == "generic" && qualified == "argument_list")
      context.genericDepths.push_back(static_cast<int>(context.depth));
    else if (first == "prev" && qualified == "type")
      context.isPrevType = true;
    else if (first == "operator" && (qualified == "function" || qualified == "function_decl"))
      context.isOperatorFunction = true;

    if (!qualified.empty()) RunAction(openHandlers, local);

    for (int i = 0; i < num_attributes; ++i) {
      detail::AssignQualifiedName(context.attributeName, attributes[i].prefix,
                                  attributes[i].localname);
      detail::AssignText(context.attributeValue, detail::View(attributes[i].value));
      RunAction(closeHandlers, xmlAttributeLookup);
    }

    context.isPrevType = false;
    context.isOperatorFunction = false;
  }

  void endRoot(const char* /*localname*/, const char* /*prefix*/, const char* /*URI*/) override {
    FlushCharacters();
    RunAction(closeHandlers, kUnitElement);
    if (is_archive && writerEnabled) context.write_end_element();
  }

  void endUnit(const char* localname, const char* prefix, const char* /*URI*/) override {
    FlushCharactersBeforeEnd(prefix, detail::View(localname));
    RunAction(closeHandlers, kUnitElement);
    if (writerEnabled) context.write_end_element();
  }

  void endElement(const char* localname, const char* prefix, const char* /*URI*/) override {
    const std::string_view local = detail::View(localname);  // measured once
    FlushCharactersBeforeEnd(prefix, local);
    detail::AssignQualifiedName(context.elementName, prefix, local);
    RunAction(closeHandlers, local);
    --context.depth;
    if (writerEnabled) context.write_end_element();
  }

  /// Gathers the text; its TokenString event follows with the next other
  /// callback (or FlushCharacters). A run that would outgrow
  /// kMaxTokenTextLength is reported in pieces of at most that length, so a
  /// huge text is never buffered whole.
  void charactersUnit(const char* ch, int len) override {
    const std::size_t length = len > 0 ? static_cast<std::size_t>(len) : 0;
    if (textPending && context.tokenText.size() + length > kMaxTokenTextLength) FlushCharacters();
    if (!textPending) {
      detail::AssignText(context.tokenText, std::string_view(ch, length));
      textPending = true;
    } else {
      context.tokenText.append(ch, length);
    }
  }
  /// @}

  /// Reports the text gathered since the last element, unit or document
  /// callback, if any: tokenText holds it during its TokenString event; the
  /// writer receives it afterwards. The reader callbacks call this
  /// themselves; call it directly only when feeding callbacks by hand.
  void FlushCharacters() {
    if (!textPending) return;
    textPending = false;
    RunAction(closeHandlers, tokenStringLookup);
    if (writerEnabled) context.write_content(context.tokenText);
  }

  /// The name the root and the units are looked up under.
  static constexpr std::string_view kUnitElement = ElementOf(ParserState::Unit);

  /// The longest text reported as one TokenString event.
  static constexpr std::size_t kMaxTokenTextLength = std::size_t(1) << 20;

  /// Offers the event to every listener in list order, then clears the flag
  /// of every listener still in the list. Must not be called from a handler:
  /// dispatches do not nest. An exception from a handler passes out after
  /// the flags have been cleared and the dispatch has ended.
  void DispatchEvent(ParserState state, ElementState elementState) override {
    dispatching = true;
    currentState = state;
    currentElementState = elementState;
    const EndOfDispatch end{*this};

    // walkPosition is the entry visited last (end() before the first one) and
    // the next entry is looked up only after the handler has returned: an
    // entry appended meanwhile is therefore visited in this same walk, and
    // RemoveListener, on erasing the visited entry, moves walkPosition back to
    // its predecessor, so the walk goes on with whatever followed the removed
    // entry. Erasing any other entry leaves the iterator valid (std::list).
    walkPosition = listeners.end();
    for (;;) {
      const auto next =
          walkPosition == listeners.end() ? listeners.begin() : std::next(walkPosition);
      if (next == listeners.end()) break;
      walkPosition = next;
      if (EventListener* listener = *walkPosition)
        listener->HandleEvent(state, elementState, context);
    }
  }

  /// @name User-defined elements
  /// @{
  /// Makes elements of local name `name` raise ParserState::UserDefined, with
  /// elementName set to `name` during both events. A table that already has
  /// an entry under `name`, built in or not, keeps it.
  virtual void AddEvent(const std::string& name) {
    const bool addOpen = openHandlers.find(name) == openHandlers.end();
    const bool addClose = closeHandlers.find(name) == closeHandlers.end();
    if (!addOpen && !addClose) return;
    const std::string_view key = *userEventNames.insert(name).first;
    if (addOpen) openHandlers.emplace(key, &VarselEventDispatcher::OpenUserDefined);
    if (addClose) closeHandlers.emplace(key, &VarselEventDispatcher::CloseUserDefined);
  }

  virtual void AddEvents(std::initializer_list<std::string> names) {
    for (const std::string& name : names) AddEvent(name);
  }

  /// Removes the entries under `name` from both tables, built-in ones
  /// included ("xmlattribute" and "tokenstring" too); absent names are fine.
  virtual void RemoveEvent(const std::string& name) {
    openHandlers.erase(name);
    closeHandlers.erase(name);
    userEventNames.erase(name);  // no key views it any more
  }

  virtual void RemoveEvents(std::initializer_list<std::string> names) {
    for (const std::string& name : names) RemoveEvent(name);
  }
  /// @}

  /// @name Listener operations
  /// @{
  void AddListener(EventListener* listener) override { listeners.push_back(listener); }

  void AddListenerDispatch(EventListener* listener) override {
    if (dispatching && listener != nullptr)
      listener->HandleEvent(currentState, currentElementState, context);
    AddListener(listener);
  }

  void AddListenerNoDispatch(EventListener* listener) override {
    if (dispatching && listener != nullptr) listener->SetDispatched(true);
    AddListener(listener);
  }

  void RemoveListener(EventListener* listener) override {
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found == listeners.end()) return;
    if (dispatching && found == walkPosition)
      walkPosition = found == listeners.begin() ? listeners.end() : std::prev(found);
    listeners.erase(found);
  }

  void RemoveListenerDispatch(EventListener* listener) override {
    if (dispatching && listener != nullptr)
      listener->HandleEvent(currentState, currentElementState, context);
    RemoveListener(listener);
  }

  void RemoveListenerNoDispatch(EventListener* listener) override {
    if (dispatching && listener != nullptr) listener->SetDispatched(true);
    RemoveListener(listener);
  }
  /// @}

  /// @name Inspection
  /// @{
  const HandlerTable& GetOpenHandlers() const { return openHandlers; }
  const HandlerTable& GetCloseHandlers() const { return closeHandlers; }
  bool IsDispatching() const { return dispatching; }
  bool IsWriterEnabled() const { return writerEnabled; }
  ParserState GetCurrentState() const { return currentState; }
  ElementState GetCurrentElementState() const { return currentElementState; }
  std::uint64_t GetOwnedListenerCount() const { return ownedListenerCount; }
  /// @}

 protected:
  /// Fills the open table with its 45 actions and the close table with its
  /// 47 (the same names plus "xmlattribute" and "tokenstring"), one catalogue
  /// row after another, replacing whatever the tables held.
  void InitializeHandlers() {
    static_assert(HandRowsMatchCatalogue(),
                  "OwnActions has actions for exactly the catalogue's Own rows, "
                  "a close action for each and no open action without one");
    static_assert(OpenRowCount() == 45 && kElementRowCount == 47,
                  "45 elements open, they and the 2 pseudo-elements close");
    static constexpr std::array<ElementActions, kParserStateCount> actions = CatalogueActions();
    HandlerTable open;
    HandlerTable close;
    open.reserve(64);
    close.reserve(64);
    for (std::size_t i = 0; i < kParserStateCount; ++i) {
      const std::string_view element = ElementOf(static_cast<ParserState>(i));
      if (actions[i].opens) open.emplace(element, actions[i].open);
      if (actions[i].closes) close.emplace(element, actions[i].close);
    }
    openHandlers = std::move(open);
    closeHandlers = std::move(close);
  }

  /// What one element's start and end run, and which tables get an entry.
  /// (The flags rather than null tests: comparing pointers to members is not
  /// a constant expression in every build, sanitizers on.)
  struct ElementActions {
    Action open = nullptr;
    Action close = nullptr;
    bool opens = false;
    bool closes = false;
  };

  static constexpr ElementActions OpenAndClose(Action open, Action close) {
    return {open, close, true, true};
  }
  static constexpr ElementActions CloseOnly(Action close) { return {nullptr, close, false, true}; }

  /// The actions of the element that raises `State`, as its catalogue row
  /// describes them.
  template <ParserState State>
  static constexpr ElementActions ActionsOf() {
    using D = VarselEventDispatcher;
    constexpr ElementRows rows = RowsOf(State);
    if constexpr (rows == ElementRows::Ordinary)
      return OpenAndClose(&D::OpenState<State>, &D::CloseState<State>);
    else if constexpr (rows == ElementRows::LowerFirst)
      return OpenAndClose(&D::OpenState<State>, &D::LowerThenEmitClose<State>);
    else if constexpr (rows == ElementRows::Own)
      return OwnActions(State);
    else
      return {};
  }

  /// The elements whose actions do more than count and announce themselves
  /// (the catalogue's Own rows), keyed by the state each raises under its own
  /// name. The pseudo-elements close only.
  static constexpr ElementActions OwnActions(ParserState state) {
    using D = VarselEventDispatcher;
    using S = ParserState;
    switch (state) {
      case S::If:
        return OpenAndClose(&D::OpenPending<&D::pendingIfBlock, S::If>,
                            &D::LowerThenClose<S::IfBlock, S::If>);
      case S::For:
        return OpenAndClose(&D::OpenPending<&D::pendingForBlock, S::For>,
                            &D::LowerThenClose<S::ForBlock, S::For>);
      case S::While:
        return OpenAndClose(&D::OpenPending<&D::pendingWhileBlock, S::While>,
                            &D::LowerThenClose<S::WhileBlock, S::While>);
      case S::ArgumentList:
        return OpenAndClose(&D::OpenArgumentList, &D::CloseArgumentList);
      case S::Function:
        return OpenAndClose(&D::OpenPending<&D::pendingFunctionBlock, S::Function>,
                            &D::CloseFunctionBlockThen<S::Function>);
      case S::Constructor:
        return OpenAndClose(&D::OpenPending<&D::pendingFunctionBlock, S::Constructor>,
                            &D::CloseFunctionBlockThen<S::Constructor>);
      case S::Destructor:
        return OpenAndClose(&D::OpenPending<&D::pendingFunctionBlock, S::Destructor>,
                            &D::CloseFunctionBlockThen<S::Destructor>);
      case S::Class:
        return OpenAndClose(&D::OpenPending<&D::pendingClassBlock, S::Class>,
                            &D::LowerThenClose<S::ClassBlock, S::Class>);
      case S::Struct:
        return OpenAndClose(&D::OpenStruct, &D::CloseStruct);
      case S::Block:
        return OpenAndClose(&D::OpenBlock, &D::CloseState<S::Block>);
      case S::Type:
        return OpenAndClose(&D::OpenType, &D::CloseType);
      case S::Unit:
        return OpenAndClose(&D::OpenUnit, &D::CloseUnit);
      case S::XmlAttribute:
        return CloseOnly(&D::ClosePseudo<S::XmlAttribute>);
      case S::TokenString:
        return CloseOnly(&D::ClosePseudo<S::TokenString>);
      default:
        return {};
    }
  }

  /// True when OwnActions answers for the Own rows of the catalogue and for
  /// no other state, always with a close action.
  static constexpr bool HandRowsMatchCatalogue() {
    for (std::size_t i = 0; i < kParserStateCount; ++i) {
      const ParserState state = static_cast<ParserState>(i);
      const ElementActions own = OwnActions(state);
      if (own.closes != (RowsOf(state) == ElementRows::Own) || (own.opens && !own.closes))
        return false;
    }
    return true;
  }

  /// The actions of every catalogue row, indexed by state number.
  static constexpr std::array<ElementActions, kParserStateCount> CatalogueActions() {
    return {{
#define VARSEL_PARSER_STATE(number, name, element, defaults, rows) ActionsOf<ParserState::name>(),
#include "dispatch/ParserStates.def"
    }};
  }

  /// Entries of the open table built from the catalogue.
  static constexpr std::size_t OpenRowCount() {
    std::size_t count = 0;
    for (const ElementActions& actions : CatalogueActions()) count += actions.opens ? 1 : 0;
    return count;
  }

  /// @name Primitives of the element table
  /// @{
  void Raise(ParserState state) { ++context.stateCounts[state]; }
  /// Unsigned 16-bit arithmetic: lowering a zero counter wraps around.
  void Lower(ParserState state) { --context.stateCounts[state]; }
  void Emit(ParserState state, ElementState elementState) { DispatchEvent(state, elementState); }
  /// Raise, then emit the open event: handlers see the element counted.
  void Open(ParserState state) {
    Raise(state);
    Emit(state, ElementState::Open);
  }
  /// Emit the close event, then lower: handlers still see the element counted.
  void Close(ParserState state) {
    Emit(state, ElementState::Close);
    Lower(state);
  }
  /// @}

  /// @name Actions
  /// @{
  template <ParserState State>
  void OpenState(std::string_view) {
    Open(State);
  }
  template <ParserState State>
  void CloseState(std::string_view) {
    Close(State);
  }

  /// Sets a pending-block flag, so the next "block" to open is counted as
  /// this construct's body, then opens the state.
  template <bool VarselEventDispatcher::*Pending, ParserState State>
  void OpenPending(std::string_view) {
    this->*Pending = true;
    Open(State);
  }

  /// Lowers the body's block counter (whether a block opened or not), then
  /// closes the state.
  template <ParserState BlockState, ParserState State>
  void LowerThenClose(std::string_view) {
    Lower(BlockState);
    Close(State);
  }

  template <ParserState State>
  void CloseFunctionBlockThen(std::string_view) {
    Close(ParserState::FunctionBlock);
    Close(State);
  }

  /// The part-of-speech states are lowered before their close is emitted.
  template <ParserState State>
  void LowerThenEmitClose(std::string_view) {
    Lower(State);
    Emit(State, ElementState::Close);
  }

  /// The pseudo-elements count 1 only while their close event is delivered.
  template <ParserState State>
  void ClosePseudo(std::string_view) {
    context.stateCounts[State] = 1;
    Emit(State, ElementState::Close);
    context.stateCounts[State] = 0;
  }

  bool AtGenericDepth() const {
    return !context.genericDepths.empty() &&
           static_cast<std::uint64_t>(context.genericDepths.back()) == context.depth;
  }

  /// ArgumentList open is emitted before its counter is raised, so a handler
  /// sees the argument lists open around this one.
  void OpenArgumentList(std::string_view) {
    if (AtGenericDepth()) Open(ParserState::GenericArgumentList);
    Emit(ParserState::ArgumentList, ElementState::Open);
    Raise(ParserState::ArgumentList);
  }

  void CloseArgumentList(std::string_view) {
    if (AtGenericDepth()) {
      Close(ParserState::GenericArgumentList);
      context.genericDepths.pop_back();
    }
    Close(ParserState::ArgumentList);
  }

  /// A struct is counted under Class; its events carry Struct.
  void OpenStruct(std::string_view) {
    pendingClassBlock = true;
    Raise(ParserState::Class);
    Emit(ParserState::Struct, ElementState::Open);
  }

  void CloseStruct(std::string_view) {
    Lower(ParserState::ClassBlock);
    Emit(ParserState::Struct, ElementState::Close);
    Lower(ParserState::Class);
  }

  /// One block consumes every pending flag. FunctionBlock is announced before
  /// the Block that carries it; the other block states are only counted.
  void OpenBlock(std::string_view) {
    Raise(ParserState::Block);
    if (TakePending(pendingFunctionBlock)) Open(ParserState::FunctionBlock);
    if (TakePending(pendingClassBlock)) Raise(ParserState::ClassBlock);
    if (TakePending(pendingWhileBlock)) Raise(ParserState::WhileBlock);
    if (TakePending(pendingIfBlock)) Raise(ParserState::IfBlock);
    if (TakePending(pendingForBlock)) Raise(ParserState::ForBlock);
    Emit(ParserState::Block, ElementState::Open);
  }

  /// Clears a pending-block flag; true when it was set, so that this block
  /// is the construct's body.
  static bool TakePending(bool& pending) {
    const bool wasSet = pending;
    pending = false;
    return wasSet;
  }

  /// A "type" that starts with isPrevType set raises TypePrev; its depth is
  /// remembered so that exactly that element's close lowers it again.
  void OpenType(std::string_view) {
    if (context.isPrevType) {
      typePrevDepths.push_back(context.depth);
      Open(ParserState::TypePrev);
    }
    Open(ParserState::Type);
  }

  void CloseType(std::string_view) {
    if (!typePrevDepths.empty() && typePrevDepths.back() == context.depth) {
      typePrevDepths.pop_back();
      Close(ParserState::TypePrev);
    }
    Close(ParserState::Type);
  }

  /// RootUnit opens before the first Unit open and closes after the last
  /// Unit close; Unit is raised before its open and lowered before its close.
  void OpenUnit(std::string_view) {
    if (context.stateCounts[ParserState::Unit] == 0) {
      context.stateCounts[ParserState::RootUnit] = 1;
      Emit(ParserState::RootUnit, ElementState::Open);
    }
    Open(ParserState::Unit);
  }

  void CloseUnit(std::string_view) {
    Lower(ParserState::Unit);
    Emit(ParserState::Unit, ElementState::Close);
    if (context.stateCounts[ParserState::Unit] == 0) {
      context.stateCounts[ParserState::RootUnit] = 0;
      Emit(ParserState::RootUnit, ElementState::Close);
    }
  }

  void OpenUserDefined(std::string_view name) {
    context.elementName.assign(name);
    Open(ParserState::UserDefined);
  }

  void CloseUserDefined(std::string_view name) {
    context.elementName.assign(name);
    Close(ParserState::UserDefined);
  }
  /// @}

  /// Runs the action stored under `name`, if any. The action is copied out
  /// first: a handler may remove the entry (RemoveEvent) while it runs.
  void RunAction(const HandlerTable& table, std::string_view name) {
    const Action* found = table.Lookup(name);
    if (found == nullptr) return;
    const Action action = *found;
    (this->*action)(name);
  }

  /// The lookup of one fixed name (a pseudo-element), remembered for as long
  /// as the table's version stays the same: those names are looked up for
  /// every attribute and every run of text.
  struct RememberedLookup {
    std::string_view name;
    std::uint64_t version = ~std::uint64_t(0);  // no table reaches this version
    const Action* action = nullptr;
  };

  /// RunAction for a remembered name; the same behaviour, without hashing
  /// while the table is unchanged.
  void RunAction(const HandlerTable& table, RememberedLookup& lookup) {
    if (lookup.version != table.Version()) {
      lookup.action = table.Lookup(lookup.name);
      lookup.version = table.Version();
    }
    if (lookup.action == nullptr) return;
    const Action action = *lookup.action;
    (this->*action)(lookup.name);
  }

  HandlerTable openHandlers;
  HandlerTable closeHandlers;
  bool pendingClassBlock = false;
  bool pendingFunctionBlock = false;
  bool pendingWhileBlock = false;
  bool pendingIfBlock = false;
  bool pendingForBlock = false;
  bool dispatching = false;
  bool writerEnabled;
  ParserState currentState = ParserState::Decl;
  ElementState currentElementState = ElementState::Open;
  std::uint64_t ownedListenerCount;

 private:
  /// Pending text is reported from inside the next element callback, but
  /// listeners must see the reader's element stack as it stood when the text
  /// arrived. On a start the reader has already pushed the new element: hide
  /// it meanwhile. The strings are moved, never copied, so nothing allocates.
  void FlushCharactersBeforeStart() {
    if (!textPending) return;
    if (stack.empty()) {
      FlushCharacters();
      return;
    }
    struct Restore {
      std::vector<std::string>& stack;
      std::string entry;
      ~Restore() { stack.push_back(std::move(entry)); }
    } restore{stack, std::move(stack.back())};
    stack.pop_back();
    FlushCharacters();
  }

  /// On an end the reader has already removed the ending element: show it
  /// again meanwhile, in storage kept for that purpose.
  void FlushCharactersBeforeEnd(const char* prefix, std::string_view local) {
    if (!textPending) return;
    detail::AssignQualifiedName(spareStackEntry, prefix, local);
    stack.push_back(std::move(spareStackEntry));
    struct Restore {
      std::vector<std::string>& stack;
      std::string& spare;
      ~Restore() {
        spare = std::move(stack.back());
        stack.pop_back();
      }
    } restore{stack, spareStackEntry};
    FlushCharacters();
  }

  /// Ends a dispatch, also when a handler throws: clears the flag of every
  /// listener still in the list, then `dispatching`.
  struct EndOfDispatch {
    VarselEventDispatcher& dispatcher;
    ~EndOfDispatch() {
      for (EventListener* listener : dispatcher.listeners)
        if (listener != nullptr) listener->SetDispatched(false);
      dispatcher.dispatching = false;
    }
  };

  /// The entry the walk of DispatchEvent visited last; end() before the first.
  ListenerList::iterator walkPosition = listeners.end();
  /// Depths of the open "type" elements that raised TypePrev, innermost last.
  std::vector<std::uint64_t> typePrevDepths;
  /// Text received but not yet reported (it is in context.tokenText).
  bool textPending = false;
  /// The pseudo-elements' entries in closeHandlers.
  RememberedLookup xmlAttributeLookup{ElementOf(ParserState::XmlAttribute)};
  RememberedLookup tokenStringLookup{ElementOf(ParserState::TokenString)};
  /// Storage for the stack entry shown while text is flushed at an end.
  std::string spareStackEntry;
  /// Owns the names registered by AddEvent, which key their table entries;
  /// a node-based set, so the strings never move.
  std::unordered_set<std::string> userEventNames;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_VARSELEVENTDISPATCHER_HPP

// StateHandlerMap.hpp - a listener's handlers by ParserState, one slot per state.
//
// StateHandlerMap is the map type of EventListener's open and close handler
// tables. It behaves as a hash map from ParserState to handler (operator[],
// find, count, erase, size, iteration over the entries present, each a pair
// of state and handler), but keeps one slot per state in a fixed array
// indexed by the state's number, so that the lookup made for every listener
// and every event is an index and a flag test instead of hashing and a
// bucket walk; the do-nothing defaults are marked, so that delivering an
// event to one costs no call. Entries are visited in state order. Dispatch
// layer; the map owns its handlers.
#ifndef VANTOR_DISPATCH_STATEHANDLERMAP_HPP
#define VANTOR_DISPATCH_STATEHANDLERMAP_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>

#include "dispatch/ParserState.hpp"

namespace VarselEventDispatch {

class VarselEventContext;

/// A handler runs with the context of the parse and returns nothing.
using EventHandler = std::function<void(VarselEventContext&)>;

/// Handlers by state, with the interface of a hash map keyed by ParserState.
/// Entries installed by InsertDoNothing are known to do nothing, so that the
/// dispatch path can skip calling them; any access that could replace such a
/// handler (operator[], mutable find or iteration) forgets that.
class StateHandlerMap {
 public:
  using key_type = ParserState;
  using mapped_type = EventHandler;
  using value_type = std::pair<const ParserState, EventHandler>;
  using size_type = std::size_t;
  using reference = value_type&;
  using const_reference = const value_type&;

 private:
  /// Forward iterator over the slots that hold an entry.
  template <typename Map, typename Value>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = StateHandlerMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Iterator() = default;
    Iterator(Map* map, std::size_t index) : map(map), index(index) {}
    /// A mutable iterator converts to a const one.
    template <typename OtherMap, typename OtherValue>
    Iterator(const Iterator<OtherMap, OtherValue>& other) : map(other.map), index(other.index) {}

    reference operator*() const { return map->slots[index]; }
    pointer operator->() const { return &map->slots[index]; }
    Iterator& operator++() {
      index = map->NextPresent(index + 1);
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index == b.index; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.index != b.index; }

   private:
    template <typename, typename>
    friend class Iterator;
    Map* map = nullptr;
    std::size_t index = kParserStateCount;  // kParserStateCount is end()
  };

 public:
  using iterator = Iterator<StateHandlerMap, value_type>;
  using const_iterator = Iterator<const StateHandlerMap, const value_type>;

  StateHandlerMap() : slots(MakeSlots(std::make_index_sequence<kParserStateCount>())) {}

  /// The handler under `state`, inserting an empty one when there is none.
  EventHandler& operator[](ParserState state) {
    const std::size_t i = Index(state);
    if (flags[i] == 0) ++count_;
    flags[i] = Present;  // the caller may assign through the reference
    return slots[i].second;
  }

  /// Installs, replacing any entry, a handler that does nothing, and
  /// remembers that it does nothing, so that Runnable can skip calling it.
  void InsertDoNothing(ParserState state) {
    (*this)[state] = DoNothing;
    flags[Index(state)] = Present | DoesNothing;
  }

  iterator find(ParserState state) {
    if (!Has(state)) return end();
    flags[Index(state)] = Present;  // the caller may assign through the iterator
    return iterator(this, Index(state));
  }
  const_iterator find(ParserState state) const {
    return Has(state) ? const_iterator(this, Index(state)) : end();
  }

  /// The handler under `state`, or null when there is none (do-nothing
  /// defaults included; the dispatch path asks Runnable instead).
  const EventHandler* Lookup(ParserState state) const {
    return Has(state) ? &slots[Index(state)].second : nullptr;
  }

  /// The handler under `state` when running it can have an effect: null
  /// when there is no entry or the entry was installed by InsertDoNothing
  /// (and not replaced since). The dispatch path's lookup.
  const EventHandler* Runnable(ParserState state) const {
    const std::size_t i = Index(state);
    return i < kParserStateCount && flags[i] == Present ? &slots[i].second : nullptr;
  }

  size_type count(ParserState state) const { return Has(state) ? 1 : 0; }

  /// Removes the entry under `state`; returns how many were removed (0 or 1).
  size_type erase(ParserState state) {
    if (!Has(state)) return 0;
    const std::size_t i = Index(state);
    flags[i] = 0;
    slots[i].second = nullptr;
    --count_;
    return 1;
  }

  void clear() {
    for (std::size_t i = 0; i < kParserStateCount; ++i) {
      flags[i] = 0;
      slots[i].second = nullptr;
    }
    count_ = 0;
  }

  size_type size() const { return count_; }
  bool empty() const { return count_ == 0; }

  /// Mutable iteration may assign any handler: no entry is known to do
  /// nothing afterwards.
  iterator begin() {
    for (std::uint8_t& slotFlags : flags) slotFlags &= Present;
    return iterator(this, NextPresent(0));
  }
  iterator end() { return iterator(this, kParserStateCount); }
  const_iterator begin() const { return const_iterator(this, NextPresent(0)); }
  const_iterator end() const { return const_iterator(this, kParserStateCount); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

 private:
  // A value outside the catalogue has no slot and so never an entry.
  bool Has(ParserState state) const {
    const std::size_t i = Index(state);
    return i < kParserStateCount && (flags[i] & Present) != 0;
  }

  std::size_t NextPresent(std::size_t i) const {
    while (i < kParserStateCount && (flags[i] & Present) == 0) ++i;
    return i;
  }

  // The keys are const, so each slot is built with its state in place.
  template <std::size_t... I>
  static std::array<value_type, kParserStateCount> MakeSlots(std::index_sequence<I...>) {
    return {{value_type(static_cast<ParserState>(I), EventHandler())...}};
  }

  std::array<value_type, kParserStateCount> slots;
  static void DoNothing(VarselEventContext&) {}

  /// Per slot: Present when it holds an entry, with DoesNothing while that
  /// entry is InsertDoNothing's, untouched since. One byte, so that Runnable
  /// tests both with one comparison.
  enum : std::uint8_t { Present = 1, DoesNothing = 2 };
  std::array<std::uint8_t, kParserStateCount> flags{};
  size_type count_ = 0;
};

}  // namespace VarselEventDispatch

#endif  // VANTOR_DISPATCH_STATEHANDLERMAP_HPP

// VantorAndersen.hpp - inclusion-based points-to analysis and its output.
//
// The points-to algorithm of the analysis layer in the manner of Andersen's
// analysis: the second pass feeds it "p points to x" and "p is assigned from
// q" facts one at a time; Finalize then propagates points-to sets along the
// assignments, recursively and at most 50 steps deep. Print and
// PrintGraphViz write the finalised result as a text report or a GraphViz
// digraph. The object owns its maps; it lives inside its VantorPolicy.
#ifndef VANTOR_ANALYSIS_VANTORANDERSEN_HPP
#define VANTOR_ANALYSIS_VANTORANDERSEN_HPP

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/Variable.hpp"

/// Andersen-style points-to sets keyed by variable name.
///
/// Maps and sets order variables by name alone (Variable::operator<): two
/// declarations with one name share one entry, and the object inserted first
/// is the one kept. Assignment lists instead avoid duplicates by full
/// equality, so same-named sources from different lines are both listed.
///
/// The duplicate test is a hash lookup rather than a scan of the list, so
/// that a receiver assigned from thousands of distinct sources stays cheap.
/// The index is a cache of the lists: a copy starts without one, and a
/// receiver's table is rebuilt from its list whenever the list is not the
/// one, or not as long as, the table last saw, so code that edits
/// `assignments` directly (erasing entries, clearing it, shortening or
/// growing a list) is followed. The one edit it cannot see is a list whose
/// entries were replaced while its length stayed the same: a variable put
/// there that way and then added again is listed twice. No edit can make
/// it read a destroyed list or an entry past the end.
class VantorAndersen {
 public:
  /// Recursion bound of FinalizeVar: a step entered at this depth does nothing.
  std::int32_t maxDepth = 50;
  /// What each variable may point to, recorded or propagated; sets may be empty.
  std::map<Variable, std::set<Variable>> pointsTo;
  /// For each receiver, the sources not yet propagated by Finalize.
  std::map<Variable, std::vector<Variable>> assignments;

  VantorAndersen() = default;
  /// Copies maxDepth and both maps; the duplicate index, which points into
  /// the source's lists, is not copied but rebuilt on demand.
  VantorAndersen(const VantorAndersen& other);
  VantorAndersen& operator=(const VantorAndersen& other);

  /// Records target in pointer's set (once per target name).
  void AddPointsToRelationship(Variable pointer, Variable target);
  /// Records that receiver is assigned from source, unless an equal source
  /// (all fields) is already listed.
  void AddAssignmentRelationship(Variable receiver, Variable source);
  /// A newly allocated copy, owned by the caller.
  VantorAndersen* Clone() const;

  /// Propagates the sets: one step per points-to key, then one per
  /// assignment key, each in name order. Completed lists are emptied, so a
  /// second call adds nothing.
  void Finalize();
  /// One propagation step for v: for each source w, settle w first when it
  /// still has sources of its own (one level deeper per such source), then
  /// merge w's set into v's. At depth >= maxDepth nothing happens and v's
  /// list is kept.
  void FinalizeVar(Variable v, int depth);

  /// Finalizes, then writes the text report: a separator line of 53
  /// underscores, and for every entry (empty ones included) its entry line,
  /// one line per target and a separator. Flushes after every line break.
  /// Each line is written in one piece.
  void Print(std::ostream& out = std::cout);
  /// Finalizes, then writes the DOT digraph: one edge line per target with a
  /// non-empty name, no line break after the closing brace, no flush.
  void PrintGraphViz(std::ostream& out = std::cout);

 private:
  /// Hashes every field that Variable::operator== compares.
  struct FullHash {
    std::size_t operator()(const Variable& v) const;
  };

  /// The sources one receiver's list holds, for the duplicate test: an
  /// open-addressing table of (hash, position in the list + 1) pairs, 0 for
  /// a free slot. Only a source whose full hash matches is compared with
  /// the list entry, so a test touches one slot and at most the entries
  /// that hash alike; the table itself holds no copies of the variables.
  struct SourceIndex {
    std::vector<Variable>* list = nullptr;  ///< the receiver's entry of `assignments`
    std::vector<std::pair<std::size_t, std::size_t>> slots;  ///< size a power of two, or 0
    std::size_t used = 0;

    /// Makes the table describe `entries`, the receiver's list as it is now.
    void Rebuild(std::vector<Variable>& entries);
    /// Appends `source` to the list unless an equal variable is listed.
    void Add(Variable&& source, std::size_t hash);
    /// Records list entry `position` under `hash`; the table has room.
    void Insert(std::size_t hash, std::size_t position);
    /// Doubles the table (or creates it) and re-inserts every entry.
    void Grow();
  };

  /// Receivers' duplicate tables, by receiver name (the key of the list).
  std::unordered_map<std::string, SourceIndex> assignmentIndex;

  /// Sources lists emptied during Finalize, kept whole until it ends so
  /// that the walks still reading them need no copy (see FinalizeStep).
  std::vector<std::vector<Variable>> retired;

  /// A name's entries in `assignments` and `pointsTo`, null until looked up.
  struct Entries {
    std::vector<Variable>* sources = nullptr;
    std::set<Variable>* set = nullptr;
  };
  /// During Finalize, the entries of every name met so far, keyed by the
  /// name held in a map key. Finalize erases no entry and map nodes never
  /// move, so each name costs one walk down each tree; emptied when
  /// Finalize (or FinalizeVar) ends.
  std::unordered_map<std::string_view, Entries> entries;
  /// The entry of `entries` used last: a step asks about each source twice
  /// in a row (its list, then its set), and same-named sources come in
  /// runs, so comparing with the last name spares most of the hashing.
  std::pair<const std::string_view, Entries>* lastEntries = nullptr;
  /// The entry of `entries` for v's name, or null when the name is new.
  Entries* FindEntries(const Variable& v);
  /// Records `name` (which must outlive Finalize) with its entries.
  Entries& AddEntries(const std::string& name);

  /// assignments[v], creating an empty list under v when the name has none.
  std::vector<Variable>& SourcesOf(const Variable& v);
  /// pointsTo[v], creating an empty set under v when the name has none.
  std::set<Variable>& SetOf(const Variable& v);

  /// Per step: the first few source sets merged into v's, each with its
  /// size at its latest merge (see MergeInto). A fixed handful, searched
  /// linearly: receivers draw their sources from few names, and a step
  /// whose sources have many names (dense cycles) is not slowed by
  /// bookkeeping for sets that never repeat; sets beyond the handful are
  /// simply merged every time.
  struct MergedSizes {
    static constexpr std::size_t kCapacity = 8;
    std::pair<const std::set<Variable>*, std::size_t> entries[kCapacity];
    std::size_t used = 0;

    /// The size recorded for `set`, a new zero entry when there is room,
    /// or null when the set is not recorded and the handful is full.
    std::size_t* Find(const std::set<Variable>* set) {
      for (std::size_t i = 0; i < used; ++i)
        if (entries[i].first == set) return &entries[i].second;
      if (used == kCapacity) return nullptr;
      entries[used] = {set, 0};
      return &entries[used++].second;
    }
  };

  /// A receiver's set and a source set merged into it during Finalize.
  struct MergePair {
    const std::set<Variable>* into;
    const std::set<Variable>* from;
    bool operator==(const MergePair& other) const {
      return into == other.into && from == other.from;
    }
  };
  struct MergePairHash {
    std::size_t operator()(const MergePair& pair) const {
      const auto a = reinterpret_cast<std::uintptr_t>(pair.into);
      const auto b = reinterpret_cast<std::uintptr_t>(pair.from);
      return std::size_t((a * 0x9E3779B97F4A7C15ull) ^ (b + (a >> 7)));
    }
  };
  /// Source sets at least this large are remembered in mergedPairs.
  static constexpr std::size_t kRememberedMergeSize = 16;
  /// During Finalize, beyond the handful each step remembers: for pairs of
  /// sets merged with a source set of kRememberedMergeSize or more
  /// elements, the source's size at the latest merge. Sets only grow during
  /// Finalize and map nodes never move, so an unchanged size means nothing
  /// new to merge. Emptied when Finalize (or FinalizeVar) ends: between
  /// calls the public maps may be edited.
  std::unordered_map<MergePair, std::size_t, MergePairHash> mergedPairs;

  /// The text report written insertion by insertion, for streams whose
  /// number formatting differs from plain decimal digits.
  void PrintThroughStream(std::ostream& out) const;
  /// FinalizeVar without the copy of v; v must stay valid and unchanged
  /// during the step (a map key or an element of a retired list is).
  void FinalizeStep(const Variable& v, int depth);
  /// Inserts w's set into v's; v's entry is created only when w's set has
  /// something to give, and `into` caches it (null until then). Looking w
  /// up creates an empty entry for it.
  void MergeInto(const Variable& v, std::set<Variable>*& into, const Variable& w,
                 MergedSizes& merged);
  /// Inserts every element of `from` missing by name from `into`.
  static void MergeSets(std::set<Variable>& into, const std::set<Variable>& from);
};

#endif  // VANTOR_ANALYSIS_VANTORANDERSEN_HPP

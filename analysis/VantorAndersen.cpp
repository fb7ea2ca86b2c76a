// VantorAndersen.cpp - inclusion-based points-to analysis and its output.
#include "analysis/VantorAndersen.hpp"

#include <charconv>
#include <functional>
#include <ios>
#include <iterator>
#include <locale>
#include <ostream>
#include <string>
#include <utility>

namespace {

const char kSeparator[] = "_____________________________________________________";

/// Size at which the digraph's gathered text is handed to the stream.
constexpr std::size_t kWriteChunk = 1 << 16;

/// True when `out` writes an int exactly as std::to_chars does: decimal,
/// without sign for positives, padding or digit grouping. Anything else
/// (flags, a field width, a locale of its own) goes through the stream.
bool FormatsLikeToChars(const std::ostream& out) {
  const std::ios::fmtflags base = out.flags() & std::ios::basefield;
  return (base == std::ios::dec || base == std::ios::fmtflags()) &&
         (out.flags() & std::ios::showpos) == std::ios::fmtflags() && out.width() == 0 &&
         out.getloc().name() == "C";
}

void AppendNumber(std::string& text, std::int32_t number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

}  // namespace

void VantorAndersen::AddPointsToRelationship(Variable pointer, Variable target) {
  pointsTo[std::move(pointer)].insert(std::move(target));
}

std::size_t VantorAndersen::FullHash::operator()(const Variable& v) const {
  std::hash<std::string> text;
  std::size_t h = text(v.name);
  auto mix = [&h](std::size_t value) { h ^= value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(text(v.typeName));
  for (const std::string& qualifier : v.typeQualifiers) mix(text(qualifier));
  mix(static_cast<std::size_t>(v.lineNumber));
  mix((v.isConst ? 1u : 0u) | (v.isReference ? 2u : 0u) | (v.isPointer ? 4u : 0u) |
      (v.isStatic ? 8u : 0u));
  return h;
}

VantorAndersen::VantorAndersen(const VantorAndersen& other)
    : maxDepth(other.maxDepth), pointsTo(other.pointsTo), assignments(other.assignments) {}

VantorAndersen& VantorAndersen::operator=(const VantorAndersen& other) {
  if (this == &other) return *this;
  maxDepth = other.maxDepth;
  pointsTo = other.pointsTo;
  assignments = other.assignments;
  assignmentIndex.clear();  // it pointed into the lists just replaced
  retired.clear();
  entries.clear();
  lastEntries = nullptr;
  mergedPairs.clear();
  return *this;
}

void VantorAndersen::AddAssignmentRelationship(Variable receiver, Variable source) {
  // The list is looked up every time, and the receiver's table is trusted
  // only while it still describes that very list at its present length:
  // `assignments` is public, and an entry erased, a map cleared or a list
  // shortened between two calls must cost a rebuild, never a read of freed
  // or missing entries.
  std::vector<Variable>& list = assignments[receiver];
  SourceIndex& index = assignmentIndex[receiver.name];
  if (index.list != &list || index.used != list.size()) index.Rebuild(list);
  const std::size_t hash = FullHash()(source);
  index.Add(std::move(source), hash);
}

void VantorAndersen::SourceIndex::Rebuild(std::vector<Variable>& entries) {
  list = &entries;
  slots.clear();
  used = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (2 * (used + 1) > slots.size()) Grow();
    Insert(FullHash()(entries[i]), i);
  }
}

void VantorAndersen::SourceIndex::Add(Variable&& source, std::size_t hash) {
  const std::size_t mask = slots.size() - 1;  // unused while the table is empty
  if (!slots.empty()) {
    for (std::size_t i = hash & mask; slots[i].second != 0; i = (i + 1) & mask)
      if (slots[i].first == hash && (*list)[slots[i].second - 1] == source) return;
  }
  if (2 * (used + 1) > slots.size()) Grow();
  Insert(hash, list->size());
  list->push_back(std::move(source));
}

void VantorAndersen::SourceIndex::Insert(std::size_t hash, std::size_t position) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i].second != 0) i = (i + 1) & mask;
  slots[i] = {hash, position + 1};
  ++used;
}

void VantorAndersen::SourceIndex::Grow() {
  std::vector<std::pair<std::size_t, std::size_t>> old(slots.empty() ? 8 : 2 * slots.size());
  old.swap(slots);
  used = 0;
  for (const auto& slot : old)
    if (slot.second != 0) Insert(slot.first, slot.second - 1);
}

VantorAndersen* VantorAndersen::Clone() const { return new VantorAndersen(*this); }

void VantorAndersen::Finalize() {
  // Both walks re-read end() at every step on purpose: the lookups inside
  // the steps create entries, and an entry created after the current key
  // is visited by the same walk. std::map insertion never invalidates the
  // walking iterator, nor moves a key, so each key is passed in place.
  for (auto it = pointsTo.begin(); it != pointsTo.end(); ++it) FinalizeStep(it->first, 0);
  for (auto it = assignments.begin(); it != assignments.end(); ++it) FinalizeStep(it->first, 0);
  retired.clear();
  entries.clear();
  lastEntries = nullptr;
  mergedPairs.clear();
}

void VantorAndersen::FinalizeVar(Variable v, int depth) {
  FinalizeStep(v, depth);
  retired.clear();
  entries.clear();
  lastEntries = nullptr;
  mergedPairs.clear();
}

VantorAndersen::Entries* VantorAndersen::FindEntries(const Variable& v) {
  const std::string_view name = v.name;
  if (lastEntries != nullptr && lastEntries->first == name) return &lastEntries->second;
  const auto found = entries.find(name);
  if (found == entries.end()) return nullptr;
  lastEntries = &*found;  // nodes of an unordered_map stay where they are
  return &found->second;
}

VantorAndersen::Entries& VantorAndersen::AddEntries(const std::string& name) {
  lastEntries = &*entries.emplace(std::string_view(name), Entries()).first;
  return lastEntries->second;
}

std::vector<Variable>& VantorAndersen::SourcesOf(const Variable& v) {
  Entries* found = FindEntries(v);
  if (found != nullptr && found->sources != nullptr) return *found->sources;
  // What operator[] does: an absent name is inserted under v itself. A new
  // name is recorded under the stored key's name, which outlives v.
  const auto entry = assignments.try_emplace(v).first;
  if (found == nullptr) found = &AddEntries(entry->first.name);
  found->sources = &entry->second;
  return entry->second;
}

std::set<Variable>& VantorAndersen::SetOf(const Variable& v) {
  Entries* found = FindEntries(v);
  if (found != nullptr && found->set != nullptr) return *found->set;
  const auto entry = pointsTo.try_emplace(v).first;
  if (found == nullptr) found = &AddEntries(entry->first.name);
  found->set = &entry->second;
  return entry->second;
}

void VantorAndersen::FinalizeStep(const Variable& v, int depth) {
  if (depth >= maxDepth) return;

  // Walk v's sources as they are now: through a cycle this step can be
  // re-entered for v, and the inner step empties the list the outer walk
  // is still reading. Emptying moves the list's buffer to `retired`
  // instead of destroying it, so the elements this walk reads (and the
  // references passed down) stay valid and unchanged until Finalize ends:
  // the walk sees exactly a copy taken when it began, without the copy.
  std::vector<Variable>& list = SourcesOf(v);
  const Variable* const sources = list.data();
  const std::size_t count = list.size();
  std::set<Variable>* into = nullptr;  // v's set, looked up when first needed
  MergedSizes merged;
  for (std::size_t i = 0; i < count; ++i) {
    const Variable& w = sources[i];
    if (!SourcesOf(w).empty()) {
      ++depth;
      FinalizeStep(w, depth);
    }
    MergeInto(v, into, w, merged);
  }
  // `list` is still v's entry: map nodes never move.
  // Its duplicate table described the list just emptied: freed with it (a
  // later assignment would rebuild it anyway). A list that was empty
  // already has nothing to free.
  if (!list.empty()) {
    retired.push_back(std::move(list));
    list.clear();  // a moved-from vector is empty already; this says so
    assignmentIndex.erase(v.name);
  }
}

void VantorAndersen::MergeInto(const Variable& v, std::set<Variable>*& into, const Variable& w,
                               MergedSizes& merged) {
  const std::set<Variable>& from = SetOf(w);
  if (from.empty()) return;
  // v's entry is created here, the first time a source has something to
  // give; the pointer stays valid because map nodes never move.
  if (into == nullptr) into = &SetOf(v);
  if (into == &from) return;  // same name: merging a set into itself
  // Sources that share a name share one set, and a list holds many of them
  // (one per declaration line). Sets never lose elements during Finalize,
  // so a set that has not grown since it was last merged into `into` is
  // contained in it already: merging again would insert nothing.
  std::size_t* mergedSize = merged.Find(&from);  // 0 when new; `from` is not empty
  if (mergedSize != nullptr && *mergedSize == from.size()) return;
  // The same holds across steps, for the whole of Finalize: a receiver is
  // settled once per step, and a cycle re-enters steps, so large sets meet
  // the same receiver again and again. Worth a lookup only for sets large
  // enough that merging them costs more than hashing two pointers.
  std::size_t* pairSize = nullptr;
  if (mergedSize == nullptr && from.size() >= kRememberedMergeSize) {
    pairSize = &mergedPairs[MergePair{into, &from}];
    if (*pairSize == from.size()) return;
  }
  MergeSets(*into, from);
  if (mergedSize != nullptr) *mergedSize = from.size();
  if (pairSize != nullptr) *pairSize = from.size();
}

void VantorAndersen::MergeSets(std::set<Variable>& into, const std::set<Variable>& from) {
  // Both sets are sorted by name. When they are of comparable size, walk
  // them side by side and insert each missing element right before the
  // first larger one (constant time with that hint); a small set merged
  // into a much larger one is inserted element by element instead.
  if (from.size() * 16 < into.size()) {
    for (const Variable& t : from) into.insert(t);
    return;
  }
  auto next = into.begin();
  for (const Variable& t : from) {
    while (next != into.end() && *next < t) ++next;
    if (next != into.end() && !(t < *next)) {
      ++next;  // already there: the element inserted first stays
      continue;
    }
    next = std::next(into.insert(next, t));
  }
}

void VantorAndersen::Print(std::ostream& out) {
  Finalize();
  if (!FormatsLikeToChars(out)) {
    PrintThroughStream(out);
    return;
  }
  // Each line is built in one buffer and written at once; every line break
  // is still followed by a flush, exactly where std::endl would flush.
  std::string line;
  auto writeLine = [&out, &line]() {
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
  };
  auto emptyLine = [&out]() {
    out.put('\n');
    out.flush();
  };
  line.assign(kSeparator);
  writeLine();
  emptyLine();
  for (const auto& entry : pointsTo) {
    const Variable& v = entry.first;
    line.clear();
    AppendNumber(line, v.lineNumber);
    line += " - ";
    line += v.typeName;
    line += v.isPointer ? " * " : " & ";
    line += v.name;  // what operator<< writes for a variable
    writeLine();
    emptyLine();
    for (const Variable& t : entry.second) {
      line.clear();
      AppendNumber(line, t.lineNumber);
      line += " - ";
      line += t.typeName;
      line += ' ';
      line += t.name;
      line += ' ';
      writeLine();
    }
    line.assign(kSeparator);
    writeLine();
    emptyLine();
  }
}

void VantorAndersen::PrintThroughStream(std::ostream& out) const {
  out << kSeparator << std::endl << std::endl;
  for (const auto& entry : pointsTo) {
    const Variable& v = entry.first;
    out << v.lineNumber << " - " << v.typeName << (v.isPointer ? " * " : " & ") << v << std::endl
        << std::endl;
    for (const Variable& t : entry.second)
      out << t.lineNumber << " - " << t.typeName << " " << t << " " << std::endl;
    out << kSeparator << std::endl << std::endl;
  }
}

void VantorAndersen::PrintGraphViz(std::ostream& out) {
  Finalize();
  if (out.width() != 0) {
    // A pending field width pads the first insertion only; keep that.
    out << "digraph pointers {\n";
  } else {
    out.write("digraph pointers {\n", 19);
  }
  // Nothing is flushed here, so the edge lines are gathered in a buffer and
  // written in large pieces.
  std::string text;
  for (const auto& entry : pointsTo)
    for (const Variable& t : entry.second) {
      if (t.name.empty()) continue;
      text += "   \"";
      text += entry.first.name;
      text += "\" -> \"";
      text += t.name;
      text += "\" \n";
      if (text.size() >= kWriteChunk) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      }
    }
  text += '}';
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

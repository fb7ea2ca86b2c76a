// ConstraintSolver.cpp - solves the inclusion constraints of a ConstraintGraph.
//
// The invariants the solver keeps between steps:
//   - delta_[n] ⊆ pointsTo_[n], and every representative with a non-empty
//     delta is on the worklist;
//   - every copy successor of n and every item on n has seen
//     pointsTo_[n] minus delta_[n];
//   - a merged node's entries are empty and its parent leads to the node that
//     now holds its edges, items and set.
// Nothing walks a hash container, and the worklist is ordered by (rank, id),
// so the order of work depends on the graph alone.
#include "solver/ConstraintSolver.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace VantorAnalysis {

static NodeId NodeOfEntry(std::uint64_t entry) { return static_cast<NodeId>(entry); }

void ConstraintSolver::Solve() {
  GrowToGraph();
  for (;;) {
    Ingest();
    if (CollapseDue()) CollapseCycles();
    if (worklist_.empty()) {
      // The handler may have added constraints while the last node was
      // processed; the loop ends only once they are in as well.
      if (constraintCursor_ < graph_.Constraints().size() ||
          callSiteCursor_ < graph_.CallSites().size()) {
        continue;
      }
      break;
    }
    std::pop_heap(worklist_.begin(), worklist_.end(), std::greater<>());
    const NodeId node = NodeOfEntry(worklist_.back());
    worklist_.pop_back();
    queued_[node] = 0;
    Process(node);
    const std::size_t size = pointsTo_[Find(node)].Size();
    if (size > stats_.largestSet) stats_.largestSet = size;
    if (progress_ && stats_.nodesProcessed % kProgressEvery == 0) progress_(stats_);
  }
  if (progress_) progress_(stats_);
}

const PointsToSet& ConstraintSolver::PointsTo(NodeId node) const {
  static const PointsToSet kEmpty;
  if (node >= parent_.size()) return kEmpty;
  return pointsTo_[Find(node)];
}

NodeId ConstraintSolver::Representative(NodeId node) const {
  return node >= parent_.size() ? node : Find(node);
}

bool ConstraintSolver::MayAlias(NodeId a, NodeId b) const {
  PointsToSet common = PointsTo(a);
  common.IntersectWith(PointsTo(b));
  return !common.Empty();
}

void ConstraintSolver::GrowToGraph() {
  const std::size_t count = graph_.NodeCount();
  const std::size_t old = parent_.size();
  if (old == count) return;
  pointsTo_.resize(count);
  delta_.resize(count);
  successors_.resize(count);
  items_.resize(count);
  queued_.resize(count, 0);
  compacted_.resize(count, 0);
  for (std::size_t i = old; i < count; ++i) {
    parent_.push_back(static_cast<NodeId>(i));
    rank_.push_back(nextRank_++);
  }
}

NodeId ConstraintSolver::Find(NodeId node) const {
  // Path halving: every other node on the way points to its grandparent.
  while (parent_[node] != node) {
    parent_[node] = parent_[parent_[node]];
    node = parent_[node];
  }
  return node;
}

NodeId ConstraintSolver::FieldOfObject(NodeId object, FieldId field) {
  const std::size_t before = graph_.NodeCount();
  const NodeId node = graph_.FieldNode(object, field);
  GrowToGraph();
  // A new field of an object some Widen took whole belongs to its targets
  // (AddObject leaves widenedBy_ alone).
  if (graph_.NodeCount() != before && !widenedBy_.empty()) {
    for (NodeId up = graph_.FieldBase(node); up != kNoNode; up = graph_.FieldBase(up)) {
      const auto found = widenedBy_.find(up);
      if (found == widenedBy_.end()) continue;
      for (const NodeId target : found->second) AddObject(Find(target), node);
    }
  }
  return node;
}

void ConstraintSolver::Push(NodeId node) {
  if (queued_[node] != 0) return;
  queued_[node] = 1;
  worklist_.push_back(std::uint64_t{rank_[node]} << 32 | node);
  std::push_heap(worklist_.begin(), worklist_.end(), std::greater<>());
}

void ConstraintSolver::Ingest() {
  GrowToGraph();
  // Sizes are read again on every round: an item applied here may run the
  // call-target handler, which appends to both lists.
  while (constraintCursor_ < graph_.Constraints().size()) {
    const Constraint c = graph_.Constraints()[constraintCursor_++];
    ++stats_.constraints;
    switch (c.kind) {
      case ConstraintKind::AddressOf:
        AddObject(Find(c.dst), c.src);
        break;
      case ConstraintKind::Copy:
        AddEdge(Find(c.src), Find(c.dst));
        break;
      case ConstraintKind::Load:
        Attach(Find(c.src), Item{ItemKind::Load, c.field, c.dst});
        break;
      case ConstraintKind::Store:
        Attach(Find(c.dst), Item{ItemKind::Store, c.field, c.src});
        break;
      case ConstraintKind::FieldAddress:
        Attach(Find(c.src), Item{ItemKind::FieldAddress, c.field, c.dst});
        break;
      case ConstraintKind::Widen:
        Attach(Find(c.src), Item{ItemKind::Widen, c.field, c.dst});
        break;
    }
  }
  while (callSiteCursor_ < graph_.CallSites().size()) {
    const CallSiteId site = static_cast<CallSiteId>(callSiteCursor_++);
    ++stats_.callSites;
    Attach(Find(graph_.CallSites()[site]), Item{ItemKind::Call, kNoField, site});
  }
}

void ConstraintSolver::Attach(NodeId node, Item item) {
  items_[node].push_back(item);
  // The item has seen nothing yet. The node's delta reaches it when the node
  // is processed; the rest it gets now.
  if (pointsTo_[node].Size() == delta_[node].Size()) return;
  PointsToSet objects = pointsTo_[node];
  objects.Subtract(delta_[node]);
  Apply(item, objects);
}

/// Successor lists up to this long are searched before an edge is added.
static constexpr std::uint32_t kShortList = 16;

void ConstraintSolver::AddEdge(NodeId from, NodeId to) {
  if (from == to) return;
  ++stats_.copyEdges;
  ++edgesSinceLastPass_;
  CompactList<NodeId>& list = successors_[from];
  // A short list is searched first: most duplicates are caught here, where
  // they cost nothing to find, and an edge already there has passed on
  // everything but the pending delta. A long list takes duplicates and drops
  // them when it is full, growing only when that leaves it mostly full, so
  // removing them costs a constant per edge.
  const std::uint32_t size = list.size();
  if (size <= kShortList) {
    for (std::uint32_t i = 0; i < size; ++i) {
      if (list[i] == to) return;
    }
  } else if (size == list.capacity()) {
    // A list compacted since its last change is compacted still (ids change
    // only in a cycle search, which compacts every list): it is sorted, and
    // compacting it again would find the same list at the cost of a sort.
    if (compacted_[from] == 0) CompactSuccessors(from);
    if (std::binary_search(list.begin(), list.end(), to)) return;
    if (list.size() * 4 > list.capacity() * 3) list.reserve(list.capacity() + list.capacity() / 2);
  }
  list.push_back(to);
  compacted_[from] = 0;
  // As for a new item: the delta of `from` follows when it is processed.
  // Constraints taken in before solving thus move nothing until the first
  // cycle search has merged what it can. Otherwise the whole set goes now,
  // the pending part with it: passing that again later adds nothing, and
  // taking it out first would copy the set for every new edge, which on
  // large sets costs more than the union itself.
  const PointsToSet& all = pointsTo_[from];
  if (all.Size() == delta_[from].Size()) return;
  workSinceLastPass_ += all.BlockCount();
  if (pointsTo_[to].UnionWith(all, delta_[to])) Push(to);
}

void ConstraintSolver::AddObject(NodeId node, NodeId object) {
  if (!pointsTo_[node].Insert(object)) return;
  delta_[node].Insert(object);
  Push(node);
}

void ConstraintSolver::Apply(const Item& item, const PointsToSet& objects) {
  // `objects` is never one of the solver's own sets: the calls below change
  // sets and may grow every per-node vector.
  switch (item.kind) {
    case ItemKind::Load:
      objects.ForEach([this, &item](NodeId object) {
        if (object == unknown_) return AddObject(Find(item.other), unknown_);
        if (graph_.HoldsNoPointers(object)) return;
        const NodeId source = item.field == kNoField ? object : FieldOfObject(object, item.field);
        AddEdge(Find(source), Find(item.other));
      });
      return;
    case ItemKind::Store:
      objects.ForEach([this, &item](NodeId object) {
        if (object == unknown_) return AddEdge(Find(item.other), Find(unknownEscapes_));
        if (graph_.HoldsNoPointers(object)) return;
        const NodeId target = item.field == kNoField ? object : FieldOfObject(object, item.field);
        AddEdge(Find(item.other), Find(target));
      });
      return;
    case ItemKind::FieldAddress:
      objects.ForEach([this, &item](NodeId object) {
        const NodeId field = FieldOfObject(object, item.field);
        AddObject(Find(item.other), field);
      });
      return;
    case ItemKind::Widen:
      objects.ForEach([this, &item](NodeId object) { Widen(item.other, object, item.field); });
      return;
    case ItemKind::Call:
      objects.ForEach([this, &item](NodeId object) {
        if (graph_.Kind(object) != ObjectKind::Function) return;
        if (!reported_.Insert(std::uint64_t{item.other} << 32 | object)) return;
        ++stats_.callTargets;
        if (!handler_) return;
        handler_(graph_, item.other, object);
        GrowToGraph();
      });
      return;
  }
}

void ConstraintSolver::Widen(NodeId target, NodeId object, FieldId mode) {
  NodeId whole = object;
  if (mode == kUnknownOffset) {
    whole = graph_.Root(object);
    if (!graph_.OffsetLeavesField(object)) {
      AddObject(Find(target), object);
      return;
    }
  }
  // The fields the type declares are made now, so that none is missed for
  // not having been asked for yet; fields of untyped objects are those made.
  // kMadeCells takes the fields made, and those made later join on their own.
  graph_.TakeWhole(whole);
  // A fieldless object is one cell: the field nodes a collapsed object had
  // are tied to it and hold what it holds.
  if (graph_.IsFieldless(whole)) {
    AddObject(Find(target), whole);
    return;
  }
  if (mode != kMadeCells) {
    graph_.MakeDeclaredFields(whole);
    GrowToGraph();
  }
  if (widened_.Insert(std::uint64_t{whole} << 32 | target)) widenedBy_[whole].push_back(target);
  std::vector<NodeId> cells{whole};
  graph_.FieldsBelow(whole, cells);
  // One union, not one insertion a cell: a target that gathers the cells of
  // many objects holds a large set, and each insertion would move its tail.
  std::sort(cells.begin(), cells.end());
  PointsToSet add;
  for (const NodeId cell : cells) add.Insert(cell);
  const NodeId into = Find(target);
  if (pointsTo_[into].UnionWith(add, delta_[into])) Push(into);
}

void ConstraintSolver::Process(NodeId node) {
  if (Find(node) != node) return;  // merged since it was queued; its representative is
  // The delta is taken out and freed afterwards: most nodes are processed a
  // few times, and a buffer kept at every node would cost more than the
  // allocations it saves.
  PointsToSet fresh = std::move(delta_[node]);
  if (fresh.Empty()) return;
  ++stats_.nodesProcessed;
  // Indexes, not references: applying an item may make field nodes, which
  // grows the per-node vectors, and may add edges and items to this node.
  for (std::size_t i = 0; i < items_[node].size(); ++i) {
    const Item item = items_[node][i];
    Apply(item, fresh);
  }
  for (std::size_t i = 0; i < successors_[node].size(); ++i) {
    const NodeId to = Find(successors_[node][i]);
    if (to == node) continue;
    workSinceLastPass_ += fresh.BlockCount();
    if (pointsTo_[to].UnionWith(fresh, delta_[to])) Push(to);
  }
}

bool ConstraintSolver::CollapseDue() const {
  if (edgesSinceLastPass_ == 0) return false;  // no edge, no new cycle
  if (stats_.cyclePasses == 0) return true;
  if (edgesSinceLastPass_ >= std::max(options_.minNewEdges, edgesAtLastPass_ / 2)) return true;
  // A search costs about the graph's size, so with this bound searches take
  // at most a fixed share of the propagation work.
  return workSinceLastPass_ >= options_.workPerPass * (parent_.size() + stats_.copyEdges);
}

void ConstraintSolver::CollapseCycles() {
  ++stats_.cyclePasses;
  const std::size_t count = parent_.size();
  // Tarjan's algorithm over the representatives' copy edges, with an explicit
  // stack so that a chain of any length fits. Components come out sinks
  // first and each is merged as soon as it is complete: its members' frames
  // are finished and every edge out of it leads to a finished component, so
  // the merge disturbs no part of the search still running. A finished node's
  // low is set to kDone, which also tells that it is no longer on the stack.
  constexpr std::uint32_t kDone = ~std::uint32_t{0};
  ChunkedArray<std::uint32_t> index;  // 0: not visited yet
  ChunkedArray<std::uint32_t> low;
  index.resize(count, 0);
  low.resize(count, 0);
  std::vector<NodeId> stack;
  std::vector<NodeId> group;
  struct Frame {
    NodeId node;
    std::uint32_t edge;
  };
  std::vector<Frame> frames;
  std::uint32_t counter = 0;
  std::uint32_t components = 0;

  auto visit = [&](NodeId node) {
    index[node] = low[node] = ++counter;
    stack.push_back(node);
    frames.push_back(Frame{node, 0});
  };
  for (NodeId root = 0; root < count; ++root) {
    if (parent_[root] != root || index[root] != 0) continue;
    visit(root);
    while (!frames.empty()) {
      const NodeId node = frames.back().node;
      if (frames.back().edge < successors_[node].size()) {
        const NodeId next = Find(successors_[node][frames.back().edge++]);
        if (next == node) continue;
        if (index[next] == 0) {
          visit(next);
        } else if (low[next] != kDone) {
          low[node] = std::min(low[node], index[next]);
        }
        continue;
      }
      frames.pop_back();
      const std::uint32_t nodeLow = low[node];
      if (nodeLow == index[node]) {
        // The component is the stack down to node. Its rank, counted from the
        // sinks, is turned around once every component is known.
        if (stack.back() == node) {
          stack.pop_back();
          low[node] = kDone;
          rank_[node] = components;
        } else {
          group.clear();
          NodeId member;
          do {
            member = stack.back();
            stack.pop_back();
            low[member] = kDone;
            group.push_back(member);
          } while (member != node);
          rank_[MergeGroup(group)] = components;
        }
        ++components;
      }
      if (!frames.empty()) {
        const NodeId parent = frames.back().node;
        if (nodeLow != kDone) low[parent] = std::min(low[parent], nodeLow);
      }
    }
  }
  std::vector<Frame>().swap(frames);
  std::vector<NodeId>().swap(stack);

  // Sources first, so a node is processed after what flows into it.
  for (NodeId node = 0; node < count; ++node) {
    if (parent_[node] != node) continue;
    rank_[node] = components - 1 - rank_[node];
    if (!successors_[node].empty()) CompactSuccessors(node);
  }
  nextRank_ = components;

  // Ranks changed: queue the representatives again under their new ranks.
  std::vector<std::uint64_t> queued;
  queued.swap(worklist_);
  for (std::uint64_t entry : queued) queued_[NodeOfEntry(entry)] = 0;
  for (std::uint64_t entry : queued) {
    const NodeId node = Find(NodeOfEntry(entry));
    if (!delta_[node].Empty()) Push(node);
  }

  edgesAtLastPass_ = stats_.copyEdges;
  edgesSinceLastPass_ = 0;
  workSinceLastPass_ = 0;
}

NodeId ConstraintSolver::MergeGroup(const std::vector<NodeId>& members) {
  // The largest set is kept in place; ties go to the lowest id.
  NodeId rep = members.front();
  for (NodeId m : members) {
    const std::size_t size = pointsTo_[m].Size();
    if (size > pointsTo_[rep].Size() || (size == pointsTo_[rep].Size() && m < rep)) rep = m;
  }
  // What every member has passed on already need not be passed on again:
  // the new delta is the union minus the intersection of the members' old
  // parts (their sets minus their deltas).
  PointsToSet passedOn = pointsTo_[rep];
  passedOn.Subtract(delta_[rep]);
  std::vector<const PointsToSet*> sets;
  sets.reserve(members.size());
  for (NodeId m : members) {
    sets.push_back(&pointsTo_[m]);
    if (m == rep || passedOn.Empty()) continue;
    passedOn.IntersectWith(pointsTo_[m]);
    passedOn.Subtract(delta_[m]);
  }
  PointsToSet merged;
  merged.AssignUnion(sets);
  PointsToSet fresh = merged;
  fresh.Subtract(passedOn);
  pointsTo_[rep] = std::move(merged);
  delta_[rep] = std::move(fresh);

  for (NodeId m : members) {
    if (m == rep) continue;
    parent_[m] = rep;
    successors_[rep].append(successors_[m].begin(), successors_[m].size());
    compacted_[rep] = 0;
    items_[rep].append(items_[m].begin(), items_[m].size());
    pointsTo_[m].Release();
    delta_[m].Release();
    successors_[m].release();
    items_[m].release();
  }
  stats_.mergedNodes += members.size() - 1;
  if (!delta_[rep].Empty()) Push(rep);
  return rep;
}

void ConstraintSolver::CompactSuccessors(NodeId node) {
  CompactList<NodeId>& list = successors_[node];
  NodeId* begin = list.begin();
  NodeId* end = list.end();
  bool sorted = true;
  for (NodeId* it = begin; it != end; ++it) {
    *it = Find(*it);
    if (it != begin && *it <= it[-1]) sorted = false;
  }
  if (!sorted) std::sort(begin, end);
  end = std::unique(begin, end);
  NodeId* self = std::lower_bound(begin, end, node);
  if (self != end && *self == node) end = std::copy(self + 1, end, self);
  list.truncate(static_cast<std::size_t>(end - begin));
  // Merged lists and dropped duplicates can leave most of a list unused.
  if (list.size() * 2 < list.capacity()) list.shrink_to_fit();
  compacted_[node] = 1;
}

SolverMemory ConstraintSolver::Memory() const {
  SolverMemory memory;
  memory.nodeArrays = parent_.HeapBytes() + pointsTo_.HeapBytes() + delta_.HeapBytes() +
                      successors_.HeapBytes() + items_.HeapBytes() + rank_.HeapBytes() +
                      queued_.HeapBytes() + compacted_.HeapBytes();
  for (std::size_t node = 0; node < parent_.size(); ++node) {
    memory.sets += pointsTo_[node].HeapBytes() + delta_[node].HeapBytes();
    memory.edges += successors_[node].HeapBytes();
    memory.items += items_[node].HeapBytes();
  }
  memory.other = worklist_.capacity() * sizeof(std::uint64_t) + reported_.HeapBytes();
  return memory;
}

}  // namespace VantorAnalysis

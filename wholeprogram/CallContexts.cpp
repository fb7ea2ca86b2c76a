// CallContexts.cpp - per-call-site copies of small functions and of allocation wrappers.
#include "wholeprogram/CallContexts.hpp"

#include <algorithm>
#include <limits>

namespace VantorAnalysis {
namespace {

// Marks nodes without an owner in `ownerBody_`, which stores 32-bit indices; BodyOf turns it into
// kOriginal for its callers.
constexpr std::uint32_t kNoBody = std::numeric_limits<std::uint32_t>::max();

// Re-adds `c` between other nodes through the graph's own Add functions, so kind and field carry
// over and just the ends change.
void Append(ConstraintGraph& graph, const Constraint& c, NodeId dst, NodeId src) {
  switch (c.kind) {
    case ConstraintKind::AddressOf:
      graph.AddAddressOf(dst, src);
      return;
    case ConstraintKind::Copy:
      graph.AddCopy(dst, src);
      return;
    case ConstraintKind::Load:
      graph.AddLoad(dst, src, c.field);
      return;
    case ConstraintKind::Store:
      graph.AddStore(dst, src, c.field);
      return;
    case ConstraintKind::FieldAddress:
      graph.AddFieldAddress(dst, src, c.field);
      return;
    case ConstraintKind::Widen:
      // A Widen constraint keeps its variety in `field`: two reserved values select the first two
      // calls, and whatever else arrives here becomes made cells.
      if (c.field == kUnknownOffset)
        graph.AddUnknownOffset(dst, src);
      else if (c.field == kWholeObject)
        graph.AddWholeObjects(dst, src);
      else
        graph.AddMadeCells(dst, src);
      return;
  }
}

bool HoldsPointer(const TypeInfo& type) { return type.MayHoldPointer() || type.array; }

}  // namespace

// Decides for bodies that are not wrappers. The limits are inclusive: with the defaults, 40 own
// constraints and 4 calls still pass, 41 or 5 do not. A function without a declaration is refused,
// as its types decide whether pointers pass through it.
bool CallContexts::Small(const OwnedBody& body,
                         const std::function<SiteCallee(std::size_t)>& callee) const {
  if (body.ownConstraints > limits_.smallConstraints) return false;
  const FunctionBody& range = facts_.bodies[body.body];
  if (range.callsEnd - range.callsBegin > limits_.smallCalls) return false;
  const FunctionNodes& function = facts_.functions[body.function];
  if (function.name == "main") return false;
  const FunctionDeclaration* declared = decls_.Function(function.key);
  if (declared == nullptr) return false;
  // Something to keep apart: a pointer comes in or goes out.
  bool pointers = HoldsPointer(declared->returnType) || !declared->className.empty();
  for (const TypeInfo& type : declared->parameterTypes) pointers = pointers || HoldsPointer(type);
  if (!pointers) return false;
  // Allocations are copied only through wrappers, which name them.
  for (NodeId node : body.own)
    if (graph_.Kind(node) == ObjectKind::Heap) return false;
  // Indirect sites are skipped because `callee` answers for direct ones. A call of a wrapper
  // passes this test, since such a target has a body and no summary.
  for (std::size_t s = range.callsBegin; s < range.callsEnd; ++s) {
    if (facts_.calls[s].kind != CallSite::Kind::Direct) continue;
    const SiteCallee target = callee(s);
    if (target.summary != nullptr && SummaryAllocates(*target.summary)) return false;
  }
  return true;
}

// An estimate taken before copying: 10 own constraints and 3 calls cost 10 + 6 + 2 = 18. Copy
// later charges `added_` with the constraints the graph really gained plus two per call.
std::size_t CallContexts::Cost(const OwnedBody& body) const {
  // The copied constraints, and about two for binding each copied call.
  const FunctionBody& range = facts_.bodies[body.body];
  return body.ownConstraints + 2 * (range.callsEnd - range.callsBegin) + 2;
}

// `wrappers` runs parallel to `bodies`. `callee` must also answer for call sites that Copy appends
// to the facts during the loop, not just for those present at the start. Call this once per
// object, as `contexts_` and `added_` accumulate.
void CallContexts::Build(std::vector<OwnedBody> bodies, const std::vector<bool>& wrappers,
                         const std::function<SiteCallee(std::size_t)>& callee) {
  bodies_ = std::move(bodies);
  wrappers_ = wrappers;
  bodyContexts_.assign(bodies_.size(), {});
  std::vector<bool> chosen(bodies_.size(), false);
  for (std::size_t b = 0; b < bodies_.size(); ++b) {
    const OwnedBody& body = bodies_[b];
    if (!body.copyable) continue;
    // A wrapper above its own limit is not tried as a small function; its calls stay on the shared
    // body.
    chosen[b] =
        wrappers_[b] ? body.ownConstraints <= limits_.wrapperConstraints : Small(body, callee);
  }
  // Fixed before the first copy, so copies cannot raise their own allowance. With the defaults,
  // 100000 constraints allow 50000 more, while 10000 allow the floor of 20000.
  const std::size_t budget = std::max(
      limits_.floor,
      static_cast<std::size_t>(limits_.growth * static_cast<double>(graph_.Constraints().size())));
  // Breadth first: every call of the walk before any call inside a copy,
  // and the calls in the shared bodies of copied functions (reached through
  // pointers only, or once the budget is spent) after all the others.
  std::vector<bool> inCopied(facts_.calls.size(), false);
  for (std::size_t b = 0; b < bodies_.size(); ++b)
    if (chosen[b])
      for (std::size_t s = facts_.bodies[bodies_[b].body].callsBegin;
           s < facts_.bodies[bodies_[b].body].callsEnd; ++s)
        inCopied[s] = true;
  // Pairs of a call site and the context whose body contains it, kOriginal for the walk's own
  // sites.
  std::deque<std::pair<std::size_t, std::size_t>> pending;
  for (std::size_t s = 0; s < facts_.calls.size(); ++s)
    if (!inCopied[s]) pending.emplace_back(s, kOriginal);
  for (std::size_t s = 0; s < facts_.calls.size(); ++s)
    if (inCopied[s]) pending.emplace_back(s, kOriginal);
  std::vector<std::size_t> made;
  while (!pending.empty()) {
    // Taken by value, because pop_front destroys the element.
    const auto [site, parent] = pending.front();
    pending.pop_front();
    if (facts_.calls[site].kind != CallSite::Kind::Direct) continue;
    const SiteCallee target = callee(site);
    if (target.body < 0 || !chosen[static_cast<std::size_t>(target.body)]) continue;
    const std::size_t b = static_cast<std::size_t>(target.body);
    // Recursion: to the copy that is already on the way here, or, from the
    // original body, to the original.
    const FunctionBody& range = facts_.bodies[bodies_[b].body];
    // Leaving the site out of `siteContext_` is what binds it to the original, as Callee falls
    // back to the shared nodes.
    if (parent == kOriginal && site >= range.callsBegin && site < range.callsEnd) continue;
    bool recursive = false;
    // Covers mutual recursion too. If f calls g and g calls f, the call in the original f makes a
    // copy of g, the call in that makes a copy of f, and its call of g finds the first copy among
    // its ancestors and binds there.
    for (std::size_t up = parent; up != kOriginal && !recursive; up = contexts_[up].parent)
      if (contexts_[up].body == b) {
        siteContext_[site] = up;
        recursive = true;
      }
    if (recursive) continue;
    const unsigned depth = parent == kOriginal ? 1 : contexts_[parent].depth + 1;
    // Moves on instead of ending the loop, since a cheaper body later in the queue may still fit
    // the budget.
    if (depth > limits_.depth || added_ + Cost(bodies_[b]) > budget) continue;
    made.clear();
    const std::size_t context = Copy(b, site, parent, made);
    siteContext_[site] = context;
    for (std::size_t s : made) pending.emplace_back(s, context);
  }
}

// Works in a fixed order: nodes first, then constraints, call sites and the function record,
// because Mapped needs `context.nodes` filled for everything after them.
std::size_t CallContexts::Copy(std::size_t b, std::size_t site, std::size_t parent,
                               std::vector<std::size_t>& madeSites) {
  const OwnedBody& body = bodies_[b];
  const FunctionBody range = facts_.bodies[body.body];
  const std::size_t index = contexts_.size();
  contexts_.emplace_back();
  // This reference and those Callee hands out stay valid as more contexts are appended, because a
  // deque does not move its elements when it grows at the end.
  Context& context = contexts_.back();
  context.body = b;
  context.parent = parent;
  context.depth = parent == kOriginal ? 1 : contexts_[parent].depth + 1;
  {
    // The block ends the use of this reference before new calls are appended to the same container
    // below.
    const CallSite& call = facts_.calls[site];
    const std::string here = call.file + ":" + std::to_string(call.line);
    if (parent != kOriginal && wrappers_[b] && wrappers_[contexts_[parent].body]) {
      // A wrapper's wrapper allocates for whoever called the outer one.
      context.place = contexts_[parent].place;
      context.file = contexts_[parent].file;
      context.line = contexts_[parent].line;
    } else {
      // A call at util.c:7 inside the copy placed at main.c:12 gives "util.c:7[main.c:12]". If
      // both bodies were wrappers, the branch above would keep plain "main.c:12".
      context.place = parent == kOriginal ? here : here + "[" + contexts_[parent].place + "]";
      context.file = call.file;
      context.line = call.line;
    }
  }
  bodyContexts_[b].push_back(index);

  // The nodes, in order: a field's base is copied before the field.
  const FunctionNodes original = facts_.functions[body.function];
  context.nodes.resize(body.own.size(), kNoNode);
  if (ownerBody_.size() < graph_.NodeCount()) ownerBody_.resize(graph_.NodeCount(), kNoBody);
  for (std::size_t i = 0; i < body.own.size(); ++i) {
    const NodeId node = body.own[i];
    // Records the original node, not its copy, so BodyOf answers kOriginal for nodes that belong
    // to a copy.
    ownerBody_[node] = static_cast<std::uint32_t>(b);
    const ObjectKind kind = graph_.Kind(node);
    NodeId copy = kNoNode;
    bool heap = kind == ObjectKind::Heap;
    switch (kind) {
      case ObjectKind::Field: {
        const NodeId base = graph_.FieldBase(node);
        const std::size_t at = body.IndexOf(base);
        // An index at or past the end means the base is not the body's own, and the field is then
        // taken on the shared base.
        const NodeId copiedBase = at < body.own.size() ? context.nodes[at] : base;
        copy = graph_.FieldNode(copiedBase, graph_.FieldOf(node));
        // Tests the root, so a field nested at any depth in a copied heap object counts as heap
        // and gets no entry in `originalOf_`.
        heap = graph_.Kind(graph_.Root(copiedBase)) == ObjectKind::Heap;
        break;
      }
      case ObjectKind::Temporary:
        copy = node == original.result ? objects_.AddObject(kind, objects_.Name(node))
                                       : graph_.AddNode(kind);
        break;
      case ObjectKind::Heap:
        copy = objects_.AddObject(kind, "heap@" + context.place, context.file, context.line);
        break;
      default:
        copy =
            objects_.AddObject(kind, objects_.Name(node), objects_.File(node), objects_.Line(node));
        break;
    }
    if (kind != ObjectKind::Field) graph_.SetType(copy, graph_.TypeOf(node));
    // Class and owner are looked up by node, so the copy needs entries of its own to be treated
    // like the original.
    if (const auto found = facts_.objectClass.find(node); found != facts_.objectClass.end())
      facts_.objectClass[copy] = found->second;
    if (const auto found = facts_.ownerFunction.find(node); found != facts_.ownerFunction.end())
      facts_.ownerFunction[copy] = found->second;
    context.nodes[i] = copy;
    if (originalOf_.size() <= copy) originalOf_.resize(graph_.NodeCount(), kNoNode);
    // The copies' heap objects are objects of their own in every report.
    if (!heap) originalOf_[copy] = node;
  }

  const std::size_t before = graph_.Constraints().size();
  for (std::size_t c = range.constraintsBegin; c < range.constraintsEnd; ++c) {
    // Copied out because Append grows the list being read. The range covers the walk's
    // constraints, so the loop does not reach the ones it adds.
    const Constraint constraint = graph_.Constraints()[c];
    const NodeId dst = Mapped(context, constraint.dst);
    const NodeId src = Mapped(context, constraint.src);
    if (dst == constraint.dst && src == constraint.src) continue;  // nothing of the body's own
    Append(graph_, constraint, dst, src);
  }
  added_ += graph_.Constraints().size() - before;

  for (std::size_t s = range.callsBegin; s < range.callsEnd; ++s) {
    CallSite call = facts_.calls[s];
    for (ArgumentValue& argument : call.arguments) {
      argument.value = Mapped(context, argument.value);
      argument.address = Mapped(context, argument.address);
    }
    call.pointer = Mapped(context, call.pointer);
    call.resultValue = Mapped(context, call.resultValue);
    call.resultAddress = Mapped(context, call.resultAddress);
    call.self = Mapped(context, call.self);
    // An allocation made directly by the copied call takes the copy's place as its name, as the
    // heap nodes above do.
    call.heapName = "heap@" + context.place;
    call.heapFile = context.file;
    call.heapLine = context.line;
    // The size before push_back is the new site's index, which Build queues with this context as
    // parent.
    madeSites.push_back(facts_.calls.size());
    facts_.calls.push_back(std::move(call));
    added_ += 2;
  }

  context.function = original;
  context.function.result = Mapped(context, original.result);
  context.function.varargs = Mapped(context, original.varargs);
  context.function.self = Mapped(context, original.self);
  for (NodeId& parameter : context.function.parameters) parameter = Mapped(context, parameter);
  return index;
}

// Gives back kNoNode and nodes the body does not own unchanged, so callers can pass globals or
// absent operands without checking first.
NodeId CallContexts::Mapped(const Context& context, NodeId node) const {
  if (node == kNoNode) return node;
  const OwnedBody& body = bodies_[context.body];
  const std::size_t at = body.IndexOf(node);
  return at < body.own.size() ? context.nodes[at] : node;
}

FunctionNodes& CallContexts::Callee(std::size_t site, FunctionNodes& shared) {
  const auto found = siteContext_.find(site);
  if (found == siteContext_.end()) return shared;
  FunctionNodes& copy = contexts_[found->second].function;
  // The copy is used just when it is of the function asked about; for another key the caller gets
  // its shared nodes back.
  return copy.key == shared.key ? copy : shared;
}

// Climbs from a field to its bases, because a field node created after the copying has no entry of
// its own. The guard ends the climb after 512 steps, with the answer false.
bool CallContexts::IsCopy(NodeId node) const {
  for (int guard = 0; guard < 512 && node != kNoNode; ++guard) {
    if (node < originalOf_.size() && originalOf_[node] != kNoNode) return true;
    node = graph_.FieldBase(node);
  }
  return false;
}

// A field without an entry is translated through its base: the base's original is found first,
// then the same field on it. The lookup creates nothing, so if the original has no such field
// node, `node` itself is returned.
NodeId CallContexts::ReportedAs(NodeId node) const {
  if (node < originalOf_.size() && originalOf_[node] != kNoNode) return originalOf_[node];
  const NodeId base = graph_.FieldBase(node);
  if (base == kNoNode) return node;
  const NodeId reportedBase = ReportedAs(base);
  // An unchanged base means an object that was not copied or a copy's heap object, and its fields
  // are reported as they are.
  if (reportedBase == base) return node;
  const NodeId field = graph_.FindFieldNode(reportedBase, graph_.FieldOf(node));
  return field != kNoNode ? field : node;
}

std::size_t CallContexts::BodyOf(NodeId node) const {
  return node < ownerBody_.size() && ownerBody_[node] != kNoBody ? ownerBody_[node] : kOriginal;
}

std::vector<NodeId> CallContexts::AllCopies(NodeId node) const {
  std::vector<NodeId> out{node};
  const std::size_t b = BodyOf(node);
  if (b == kOriginal) return out;
  for (std::size_t k : bodyContexts_[b]) out.push_back(Mapped(contexts_[k], node));
  return out;
}

std::vector<std::pair<NodeId, NodeId>> CallContexts::ContextPairs(NodeId a, NodeId b) const {
  std::vector<std::pair<NodeId, NodeId>> out{{a, b}};
  const std::size_t bodyA = BodyOf(a);
  const std::size_t bodyB = BodyOf(b);
  if (bodyA == kOriginal && bodyB == kOriginal) return out;
  if (bodyA == bodyB || bodyA == kOriginal || bodyB == kOriginal) {
    // One invocation: both values of the same copy.
    const std::size_t body = bodyA != kOriginal ? bodyA : bodyB;
    // If one node lies outside the body, Mapped leaves it alone, so a global is paired with each
    // copy of the local. A body with 3 copies yields 4 pairs, the original included.
    for (std::size_t k : bodyContexts_[body])
      out.emplace_back(Mapped(contexts_[k], a), Mapped(contexts_[k], b));
    return out;
  }
  // Two functions' values: any copy of one beside any copy of the other.
  const std::vector<NodeId> first = AllCopies(a);
  const std::vector<NodeId> second = AllCopies(b);
  // The limit itself is allowed: 256 by 256 gives 65536 pairs and passes, 257 by 256 gives the
  // empty answer.
  if (first.size() * second.size() > kMostPairs) return {};
  // Both lists start with the original node, so the product brings (a, b) back; keeping the first
  // entry would list it twice.
  out.clear();
  for (NodeId x : first)
    for (NodeId y : second) out.emplace_back(x, y);
  return out;
}

}  // namespace VantorAnalysis

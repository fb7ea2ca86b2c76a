// ConstraintGraph.cpp - the nodes and inclusion constraints of a points-to problem.
#include "solver/ConstraintGraph.hpp"

#include <cassert>

namespace VantorAnalysis {

// Stores a points-to problem as nodes, types and a growing constraint list, and resolves a field
// of an object to a node. FieldNode and FindFieldNode run the same steps in Reach: the first makes
// what it lacks through OwnFieldNode, the second only looks. When the types cannot explain an
// access, CollapseObject merges the object by appending copies, so asking for a field can add
// constraints as well as nodes. Ids are positions in nodes_, types_ and callSites_, so entries
// must not be removed or reordered.
NodeId ConstraintGraph::AddNode(ObjectKind kind) {
  assert(nodes_.size() < kNoNode && "node ids exhausted");
  nodes_.push_back(Node{kind, 0, 0, 0, kNoNode, kNoField, kNoNode, kNoNode, kNoType});
  return static_cast<NodeId>(nodes_.size() - 1);
}

TypeId ConstraintGraph::AddType() {
  types_.push_back(TypeEntry{true, {}});
  return static_cast<TypeId>(types_.size() - 1);
}

// Shares the id space of AddType. A scalar differs from a record without fields: asked for a field
// nothing around it declares, the scalar answers with itself, while the empty record gets its
// outermost object collapsed.
TypeId ConstraintGraph::AddScalarType() {
  types_.push_back(TypeEntry{false, {}});
  return static_cast<TypeId>(types_.size() - 1);
}

// Call order matters: the first field added is the one FirstMemberPath descends into. If a field
// is added twice, TypeField finds the earlier entry.
void ConstraintGraph::AddTypeField(TypeId type, FieldId field, TypeId fieldType) {
  assert(type < types_.size() && types_[type].record && "field of an unknown type");
  types_[type].fields.emplace_back(field, fieldType);
}

// Writes *fieldType only on success; Reach relies on this to keep kNoType after a miss.
bool ConstraintGraph::TypeField(TypeId type, FieldId field, TypeId* fieldType) const {
  if (type == kNoType || type >= types_.size()) return false;
  for (const auto& [declared, declaredType] : types_[type].fields)
    if (declared == field) {
      *fieldType = declaredType;
      return true;
    }
  return false;
}

bool ConstraintGraph::FirstMemberPath(TypeId type, FieldId field,
                                      std::vector<FieldId>* path) const {
  // Bounded by the depth limit: deeper first members are the limit's node.
  for (unsigned depth = 0; depth < maxFieldDepth_ && IsRecordType(type); ++depth) {
    if (types_[type].fields.empty()) return false;
    const auto& [first, firstType] = types_[type].fields.front();
    // Only the first member shares the record's address, so a scalar there ends the search.
    if (!IsRecordType(firstType)) return false;
    path->push_back(first);
    TypeId ignored = kNoType;
    if (TypeField(firstType, field, &ignored)) return true;
    type = firstType;
  }
  return false;
}

NodeId ConstraintGraph::FieldNode(NodeId base, FieldId field) { return Reach<true>(base, field); }

template <bool kMake>
NodeId ConstraintGraph::Reach(NodeId base, FieldId field) {
  assert(base < nodes_.size() && "field of an unknown node");
  assert(field != kNoField && "kNoField names no field");
  // The field node of (owner, field): made when kMake, else looked up
  // (kNoNode when it was not made). At the depth limit the owner stands for it.
  auto own = [this](NodeId owner, FieldId name, TypeId type) {
    if constexpr (kMake) {
      return OwnFieldNode(owner, name, type);
    } else {
      // Mirrors the limit check in OwnFieldNode, so that lookup and creation agree on which node
      // stands for a deep field.
      if (nodes_[owner].depth >= maxFieldDepth_) return owner;
      std::size_t walked = 0;
      return OwnField(owner, name, &walked);
    }
  };
  const Node& node = nodes_[base];
  if (node.kind == ObjectKind::String || node.kind == ObjectKind::Function) return base;
  if (node.type == kNoType) {
    if (node.depth >= untypedFieldDepth_) return base;
    if constexpr (kMake) {
      // With a limit of 2, a third name collapses the object, but the two names already made still
      // resolve to their nodes. Hence the lookup before collapsing.
      if (untypedFieldLimit_ != 0 && node.fields >= untypedFieldLimit_ &&
          FindFieldNode(base, field) == kNoNode) {
        CollapseObject(Root(base));
        return base;
      }
    }
    return own(base, field, kNoType);
  }
  TypeId type = kNoType;
  if (TypeField(node.type, field, &type)) return own(base, field, type);
  // The nearest container that declares the field wins. If s.f has a type without g but the type
  // of s declares g, asking s.f for g gives s.g.
  for (NodeId up = node.base; up != kNoNode; up = nodes_[up].base)
    if (TypeField(nodes_[up].type, field, &type)) return Reach<kMake>(up, field);
  if (!IsRecordType(node.type) || node.depth >= maxFieldDepth_) return base;
  std::vector<FieldId> path;
  // For types A{a: B}, B{b: C}, C{c: scalar}, asking an A object x for c yields the path a, b;
  // with c appended, the loop walks x.a, x.a.b, x.a.b.c.
  if (FirstMemberPath(node.type, field, &path)) {
    path.push_back(field);
    NodeId member = base;
    for (const FieldId step : path) {
      TypeId memberType = kNoType;
      TypeField(nodes_[member].type, step, &memberType);
      // Once member sits at the depth limit, own returns it unchanged for the remaining steps, so
      // a long path ends there.
      member = own(member, step, memberType);
      if (member == kNoNode) return kNoNode;
    }
    return member;
  }
  // A record used as a type it is not: without layouts the field cannot be
  // placed, so the whole object stands for it.
  if constexpr (kMake) CollapseObject(Root(base));
  return base;
}

NodeId ConstraintGraph::OwnFieldNode(NodeId base, FieldId field, TypeId type) {
  if (nodes_[base].depth >= maxFieldDepth_) return base;
  std::size_t walked = 0;
  // A miss leaves in walked the full list length before insertion; for an indexed owner it stays
  // 0.
  const NodeId found = OwnField(base, field, &walked);
  if (found != kNoNode) return found;
  const NodeId node = AddNode(ObjectKind::Field);
  Node& made = nodes_[node];
  made.depth = static_cast<std::uint8_t>(nodes_[base].depth + 1);
  made.base = base;
  made.field = field;
  made.type = type;
  made.nextField = nodes_[base].firstField;
  // The new node is linked at the head even when the owner is indexed, because FieldsBelow walks
  // the list and not the index.
  nodes_[base].firstField = node;
  // Stops at 255, since a wrap to 0 would make a crowded object look empty to the untyped field
  // limit.
  if (nodes_[base].fields < 255) ++nodes_[base].fields;
  if (nodes_[base].indexed != 0) {
    fieldIndex_.Insert(FieldKey(base, field), node);
  } else if (walked >= kListedFields) {
    // Runs once per owner, when the ninth field is made after walking eight. The list already
    // contains the new node, so all nine enter the index before the flag turns lookups to it.
    for (NodeId f = node; f != kNoNode; f = nodes_[f].nextField)
      fieldIndex_.Insert(FieldKey(base, nodes_[f].field), f);
    nodes_[base].indexed = 1;
  }
  return node;
}

void ConstraintGraph::CollapseObject(NodeId object) {
  // An object already fieldless is neither counted nor tied again, so repeated calls add no
  // duplicate copies.
  if (nodes_[object].depth == kFieldless) return;
  ++collapsed_;
  if (IsRecordType(nodes_[object].type)) ++collapsedRecords_;
  std::vector<NodeId> cells;
  FieldsBelow(object, cells);
  MakeFieldless(object);
  for (const NodeId cell : cells) {
    MakeFieldless(cell);
    // The cells keep their ids and their own sets, so constraints that name them still hold. An
    // object with three field nodes gains six copies.
    AddCopy(object, cell);
    AddCopy(cell, object);
  }
}

NodeId ConstraintGraph::OwnField(NodeId owner, FieldId field, std::size_t* walked) const {
  if (nodes_[owner].indexed != 0) {
    const std::uint32_t found = fieldIndex_.Find(FieldKey(owner, field));
    return found == PairMap::kAbsent ? kNoNode : found;
  }
  std::size_t steps = 0;
  for (NodeId node = nodes_[owner].firstField; node != kNoNode; node = nodes_[node].nextField) {
    ++steps;
    if (nodes_[node].field == field) return node;
  }
  *walked = steps;
  return kNoNode;
}

// A result other than kNoNode need not be a separate field: strings, functions, scalars and nodes
// at the depth limit can answer with base itself.
NodeId ConstraintGraph::FindFieldNode(NodeId base, FieldId field) const {
  // The same steps as FieldNode, making nothing (Reach<false> changes nothing).
  return const_cast<ConstraintGraph*>(this)->Reach<false>(base, field);
}

FieldId ConstraintGraph::FirstField(TypeId type) const {
  if (type == kNoType || type >= types_.size() || types_[type].fields.empty()) return kNoField;
  return types_[type].fields.front().first;
}

NodeId ConstraintGraph::Root(NodeId node) const {
  while (nodes_[node].base != kNoNode) node = nodes_[node].base;
  return node;
}

void ConstraintGraph::MakeDeclaredFields(NodeId node) {
  const TypeId type = nodes_[node].type;
  if (type == kNoType || type >= types_.size() || nodes_[node].depth >= maxFieldDepth_) return;
  // By index: FieldNode may add types' nodes but never types.
  for (std::size_t i = 0; i < types_[type].fields.size(); ++i) {
    const NodeId field = FieldNode(node, types_[type].fields[i].first);
    // FieldNode returns node itself when it has no separate fields, and recursing on that would
    // not end. Real children are one level deeper, so even a type that contains itself stops at
    // the depth limit.
    if (field != node && nodes_[field].base == node) MakeDeclaredFields(field);
  }
}

// Appends to out without clearing it and leaves out node itself. Fields of collapsed objects are
// still listed, as collapsing does not unlink them.
void ConstraintGraph::FieldsBelow(NodeId node, std::vector<NodeId>& out) const {
  // Iterative: field chains are at most the depth limit deep, but a node
  // may have many fields.
  std::vector<NodeId> pending{node};
  while (!pending.empty()) {
    const NodeId current = pending.back();
    pending.pop_back();
    for (NodeId field = nodes_[current].firstField; field != kNoNode;
         field = nodes_[field].nextField) {
      out.push_back(field);
      pending.push_back(field);
    }
  }
}

void ConstraintGraph::Append(ConstraintKind kind, NodeId dst, NodeId src, FieldId field) {
  // kNoNode is a value that holds nothing: a constraint on it says nothing.
  if (dst == kNoNode || src == kNoNode) return;
  assert(dst < nodes_.size() && src < nodes_.size() && "constraint on an unknown node");
  // Grown by half rather than doubled: at ten million constraints doubling
  // leaves up to half the array unused for the rest of the run.
  if (constraints_.size() == constraints_.capacity()) {
    // The constant 64 gets an empty array going, as half of zero is zero: requested capacities run
    // 64, 160, 304 if the library grants exactly what is asked.
    constraints_.reserve(constraints_.capacity() + constraints_.capacity() / 2 + 64);
  }
  constraints_.push_back(Constraint{kind, dst, src, field});
}

void ConstraintGraph::AddAddressOf(NodeId pointer, NodeId object) {
  Append(ConstraintKind::AddressOf, pointer, object, kNoField);
}

void ConstraintGraph::AddCopy(NodeId dst, NodeId src) {
  Append(ConstraintKind::Copy, dst, src, kNoField);
}

void ConstraintGraph::AddLoad(NodeId dst, NodeId src, FieldId field) {
  Append(ConstraintKind::Load, dst, src, field);
}

void ConstraintGraph::AddStore(NodeId dst, NodeId src, FieldId field) {
  Append(ConstraintKind::Store, dst, src, field);
}

void ConstraintGraph::AddFieldAddress(NodeId dst, NodeId src, FieldId field) {
  assert(field != kNoField && "a field address needs a field");
  Append(ConstraintKind::FieldAddress, dst, src, field);
}

void ConstraintGraph::AddUnknownOffset(NodeId dst, NodeId src) {
  // The field slot carries the Widen variant here, not a field name, so code reading constraints
  // must check the kind first.
  Append(ConstraintKind::Widen, dst, src, kUnknownOffset);
}

void ConstraintGraph::AddWholeObjects(NodeId dst, NodeId src) {
  Append(ConstraintKind::Widen, dst, src, kWholeObject);
}

void ConstraintGraph::AddMadeCells(NodeId dst, NodeId src) {
  Append(ConstraintKind::Widen, dst, src, kMadeCells);
}

CallSiteId ConstraintGraph::AddIndirectCall(NodeId callee) {
  // Unlike in Append, kNoNode is not dropped quietly here but fails the assert. Adding the same
  // callee twice gives two separate sites.
  assert(callee < nodes_.size() && "call through an unknown node");
  callSites_.push_back(callee);
  return static_cast<CallSiteId>(callSites_.size() - 1);
}

}  // namespace VantorAnalysis

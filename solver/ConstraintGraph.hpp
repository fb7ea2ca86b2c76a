// ConstraintGraph.hpp - the nodes and inclusion constraints of a points-to problem.
//
// What a constraint collector builds and the solver reads: nodes with dense
// integer ids (every abstract object is a node, and so is every temporary the
// collector needs), field nodes made on demand per (base node, field), and an
// append-only list of inclusion constraints and indirect call sites. There are
// no names here; ObjectTable keeps those. A solver borrows the graph and may
// grow it while solving: it creates field nodes, and the handler of indirect
// call targets adds constraints, which the solver then picks up. Part of the
// analysis layer's solver library, which uses nothing but the standard
// library; the graph owns everything it holds and is an ordinary value type.
#ifndef VANTOR_SOLVER_CONSTRAINTGRAPH_HPP
#define VANTOR_SOLVER_CONSTRAINTGRAPH_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "solver/SolverStorage.hpp"

namespace VantorAnalysis {

using NodeId = std::uint32_t;
using FieldId = std::uint32_t;
using CallSiteId = std::uint32_t;
/// A record type, for field nodes that follow declared fields; see FieldNode.
using TypeId = std::uint32_t;

inline constexpr NodeId kNoNode = std::numeric_limits<NodeId>::max();
/// The field of a load or store that goes through the pointer itself.
inline constexpr FieldId kNoField = std::numeric_limits<FieldId>::max();
/// The type of a node nothing is known about: any field may be asked of it.
inline constexpr TypeId kNoType = std::numeric_limits<TypeId>::max();

/// What a node stands for. Only Function nodes are offered to the handler of
/// indirect calls; the solver treats every kind alike otherwise.
enum class ObjectKind : std::uint8_t {
  Variable,   ///< a global, a local or a parameter
  Heap,       ///< one allocation site
  Function,   ///< a function, as the target of its address
  String,     ///< string literals (one object per unit)
  Field,      ///< a field of another node, made by FieldNode
  Varargs,    ///< the variadic arguments of one function
  Temporary,  ///< a value with no object of its own (a call's result, a subexpression)
};

enum class ConstraintKind : std::uint8_t {
  AddressOf,     ///< dst ⊇ {src}
  Copy,          ///< dst ⊇ src
  Load,          ///< dst ⊇ *src, or dst ⊇ src->field
  Store,         ///< *dst ⊇ src, or dst->field ⊇ src
  FieldAddress,  ///< dst ⊇ &src->field: the field node of every object src points to
  /// dst ⊇ the cells around every object src points to: with field
  /// kUnknownOffset, a field's outermost object and all its fields (a field
  /// object itself stands alone otherwise); with kWholeObject, every object
  /// and all its fields; with kMadeCells, every object and the fields of it
  /// that are made, now or later.
  Widen,
};

/// The `field` of a Widen constraint: pointer arithmetic by an unknown
/// amount, or the whole of each object.
inline constexpr FieldId kUnknownOffset = 0;
inline constexpr FieldId kWholeObject = 1;
inline constexpr FieldId kMadeCells = 2;

/// One inclusion constraint. `field` is kNoField except for the field forms of
/// Load and Store and for FieldAddress.
struct Constraint {
  ConstraintKind kind;
  NodeId dst;
  NodeId src;
  FieldId field;
};

/// The nodes, field nodes and constraints of one points-to problem.
///
/// Ids are handed out in order from 0 and never reused. Passing an id that was
/// not handed out is a broken precondition (checked by assert).
class ConstraintGraph {
 public:
  /// Field nodes nest at most this deep by default; see FieldNode. When the
  /// sets mix objects of different types (casts, void pointers), every field
  /// name can meet every field node, so the number of field nodes per object
  /// grows like (field names)^depth: the limit is kept small.
  static constexpr unsigned kDefaultMaxFieldDepth = 4;

  /// @name Nodes
  /// @{
  NodeId AddNode(ObjectKind kind);
  /// The node of `field` in `base` (base.field), made the first time it is
  /// asked for; asking again gives the same node. A field of a field node
  /// nests (a.b.c). Below the depth limit a field node stands for its whole
  /// subtree: asking a node at the limit for a field returns that node
  /// itself, which keeps chains such as p = &p->next finite at the cost of
  /// merging deep fields into one object.
  NodeId FieldNode(NodeId base, FieldId field);
  /// Field nodes of untyped nodes nest at most this deep (at most
  /// MaxFieldDepth). Lower it when untyped objects meet many field names:
  /// with 1, an untyped object has fields and those stand for their own.
  void SetUntypedFieldDepth(unsigned depth) { untypedFieldDepth_ = depth < 1 ? 1 : depth; }
  /// An untyped object asked for more than this many field names (at most
  /// 254) is used as many types at once: it is collapsed (CollapseObject)
  /// instead of growing a field per name. 0, the default, sets no limit.
  void SetUntypedFieldLimit(unsigned limit) { untypedFieldLimit_ = limit > 254 ? 254 : limit; }

  /// @name Types
  /// A node may be given a type: a record type (AddType), whose fields
  /// follow with AddTypeField, or a scalar type (AddScalarType: pointers,
  /// numbers, arrays of those), which has no fields. How a field of a node is
  /// found (FieldNode):
  ///   - string literals and functions have no fields: the node itself;
  ///   - an untyped node makes any field by name, typeless, to the untyped
  ///     depth (see SetUntypedFieldDepth) and up to the untyped field limit
  ///     (SetUntypedFieldLimit), past which it is collapsed;
  ///   - a typed node has the fields its type declares, each typed as
  ///     declared; a field its type lacks is looked for in the objects around
  ///     it (code that steps back from a member to its container reaches it);
  ///   - failing that, a scalar node is reached whole (the node itself), and
  ///     a record looks into its first member, recursively (a record and its
  ///     first member share an address);
  ///   - failing that, the record is used as a type it is not: its outermost
  ///     object is collapsed (CollapseObject) and the access reaches it whole.
  /// @{
  TypeId AddType();
  TypeId AddScalarType();
  void AddTypeField(TypeId type, FieldId field, TypeId fieldType);
  void SetType(NodeId node, TypeId type) { nodes_[node].type = type; }
  TypeId TypeOf(NodeId node) const { return nodes_[node].type; }
  /// True for a type made by AddType.
  bool IsRecordType(TypeId type) const { return type < types_.size() && types_[type].record; }
  /// Makes `object` and every field node made below it fieldless, each
  /// field node tied to the object by copies both ways (so that their sets
  /// come out equal): what is written through any view of the object is
  /// read through every other. Further fields of any of them are the node
  /// itself, and the cells of the object (Widen) are the object alone. Done
  /// once per object; the copies are appended to the graph.
  void CollapseObject(NodeId object);
  /// With `on`, an untyped object whose cells are taken whole (a Widen
  /// reaches it) is collapsed: memory of no known layout that code walks by
  /// unknown offsets or copies whole is one cell, rather than one cell per
  /// field name it meets. Off by default.
  void SetCollapseUntypedWhole(bool on) { collapseUntypedWhole_ = on; }
  /// What a solver calls before it takes the cells of `object` whole.
  void TakeWhole(NodeId object) {
    const Node& node = nodes_[object];
    // Only what could still grow fields: strings and functions have none,
    // and untyped fields at the untyped depth stand for their own.
    if (collapseUntypedWhole_ && node.type == kNoType && node.depth < untypedFieldDepth_ &&
        node.kind != ObjectKind::String && node.kind != ObjectKind::Function)
      CollapseObject(object);
  }
  /// How many objects CollapseObject collapsed, and how many of those were
  /// records (the rest are untyped memory).
  std::size_t CollapsedObjects() const { return collapsed_; }
  std::size_t CollapsedRecords() const { return collapsedRecords_; }
  /// @}

  /// The first field `type` declares; kNoField for none or an unknown type.
  FieldId FirstField(TypeId type) const;
  /// The outermost object around `node` (node itself when it is no field).
  NodeId Root(NodeId node) const;
  /// Whether a pointer to `node` moved by an unknown offset may leave it for
  /// the other cells of its outermost object (Widen, kUnknownOffset): only
  /// from a field of a typed object. Untyped memory has fields by name, not
  /// by place, and arithmetic on a pointer to one of them (a `struct page
  /// **` walking an array member) stays in that field.
  bool OffsetLeavesField(NodeId node) const {
    const NodeId root = Root(node);
    return root != node && nodes_[root].type != kNoType;
  }
  /// Makes the field nodes `node`'s type declares, nested to the depth limit.
  void MakeDeclaredFields(NodeId node);
  /// Appends every field node made below `node`, nested ones included.
  void FieldsBelow(NodeId node, std::vector<NodeId>& out) const;

  /// Functions and string literals: memory no pointer is read from or
  /// written to (code, and literals a program may not change). Loads from
  /// them give nothing and stores into them are dropped, so that a pointer
  /// whose set mixes them with data (a slot that holds handlers and nodes
  /// alike) does not pass what it stores to what it loads through them.
  bool HoldsNoPointers(NodeId node) const {
    const ObjectKind kind = nodes_[node].kind;
    return kind == ObjectKind::Function || kind == ObjectKind::String;
  }
  /// The field node of (base, field) if it was made, kNoNode otherwise.
  NodeId FindFieldNode(NodeId base, FieldId field) const;
  std::size_t NodeCount() const { return nodes_.size(); }
  ObjectKind Kind(NodeId node) const { return nodes_[node].kind; }
  /// The base of a field node; kNoNode for any other node.
  NodeId FieldBase(NodeId node) const { return nodes_[node].base; }
  /// The field of a field node; kNoField for any other node.
  FieldId FieldOf(NodeId node) const { return nodes_[node].field; }
  /// 0 for a node that is not a field, 1 for s.f, 2 for s.f.g and so on.
  unsigned FieldDepth(NodeId node) const { return nodes_[node].depth; }
  unsigned MaxFieldDepth() const { return maxFieldDepth_; }
  /// Makes every field of the object `node` the object itself: for an object
  /// that stands for many, whose cells are not told apart. Its field depth
  /// reads as the limit from then on.
  void MakeFieldless(NodeId node) { nodes_[node].depth = kFieldless; }
  /// True after MakeFieldless or CollapseObject.
  bool IsFieldless(NodeId node) const { return nodes_[node].depth == kFieldless; }
  /// Changes the nesting limit of fields made from now on (1 to 255).
  void SetMaxFieldDepth(unsigned depth) {
    maxFieldDepth_ = depth < 1 ? 1 : depth > 255 ? 255 : depth;
  }
  /// @}

  /// @name Constraints
  /// Each appends one constraint; repeating a constraint is allowed and
  /// changes nothing in the solution. A constraint naming kNoNode (a value
  /// that holds nothing) is left out.
  /// @{
  /// pointer ⊇ {object}
  void AddAddressOf(NodeId pointer, NodeId object);
  /// dst ⊇ src
  void AddCopy(NodeId dst, NodeId src);
  /// dst ⊇ *src, or with a field dst ⊇ src->field
  void AddLoad(NodeId dst, NodeId src, FieldId field = kNoField);
  /// *dst ⊇ src, or with a field dst->field ⊇ src
  void AddStore(NodeId dst, NodeId src, FieldId field = kNoField);
  /// dst ⊇ &src->field
  void AddFieldAddress(NodeId dst, NodeId src, FieldId field);
  /// dst ⊇ src moved by an unknown offset: what points into a field may
  /// point anywhere in that field's outermost object (Widen, kUnknownOffset).
  void AddUnknownOffset(NodeId dst, NodeId src);
  /// dst ⊇ every object src points to with all its fields (Widen, kWholeObject).
  void AddWholeObjects(NodeId dst, NodeId src);
  /// dst ⊇ every object src points to with each field of it that is made,
  /// now or later (Widen, kMadeCells): the declared fields are not made for it.
  void AddMadeCells(NodeId dst, NodeId src);
  /// A call through the function pointer node `callee`. Every function node
  /// that enters callee's set is reported once for the site to the solver's
  /// call-target handler, which adds the parameter and result constraints.
  CallSiteId AddIndirectCall(NodeId callee);
  const std::vector<Constraint>& Constraints() const { return constraints_; }
  /// The function pointer node of each call site, indexed by CallSiteId.
  const std::vector<NodeId>& CallSites() const { return callSites_; }
  /// @}

  /// Bytes the graph holds on the heap (nodes, constraints, call sites).
  std::size_t HeapBytes() const {
    return nodes_.HeapBytes() + fieldIndex_.HeapBytes() +
           constraints_.capacity() * sizeof(Constraint) + callSites_.capacity() * sizeof(NodeId);
  }

 private:
  /// A node's field nodes form a list through firstField and nextField, newest
  /// first: most objects have a handful of fields, and the list sits beside
  /// the node, where a hash table would miss the cache on every lookup. Once
  /// a list grows past kListedFields (an object that sets of mixed types
  /// reach meets every field name) its fields are also entered in
  /// fieldIndex_, and `indexed` says to look there instead.
  static constexpr std::size_t kListedFields = 8;
  /// The depth of a fieldless node: past every limit.
  static constexpr std::uint8_t kFieldless = 255;
  struct Node {
    ObjectKind kind;
    std::uint8_t depth;
    std::uint8_t indexed;
    std::uint8_t fields;  ///< how many field nodes it has, up to 255
    NodeId base;
    FieldId field;
    NodeId firstField;
    NodeId nextField;
    TypeId type;
  };

  struct TypeEntry {
    bool record;
    std::vector<std::pair<FieldId, TypeId>> fields;
  };

  bool TypeField(TypeId type, FieldId field, TypeId* fieldType) const;
  /// The first members, outermost first, through which a record of `type`
  /// reaches a record that declares `field`; false if none does.
  bool FirstMemberPath(TypeId type, FieldId field, std::vector<FieldId>* path) const;
  /// The field node of (base, field) among base's own fields, made with
  /// `type` if it is not there; base itself at the depth limit.
  NodeId OwnFieldNode(NodeId base, FieldId field, TypeId type);
  /// The steps of FieldNode (kMake) and FindFieldNode (not kMake, which
  /// makes and changes nothing).
  template <bool kMake>
  NodeId Reach(NodeId base, FieldId field);
  /// The field node of (owner, field) among owner's fields, or kNoNode; sets
  /// `walked` to the length of the list it walked.
  NodeId OwnField(NodeId owner, FieldId field, std::size_t* walked) const;
  static std::uint64_t FieldKey(NodeId owner, FieldId field) {
    return std::uint64_t{owner} << 32 | field;
  }

  void Append(ConstraintKind kind, NodeId dst, NodeId src, FieldId field);

  /// In chunks: field nodes are made while solving, when a doubling copy of
  /// tens of millions of nodes would briefly need three times their memory.
  ChunkedArray<Node> nodes_;
  /// (owner, field) to field node, for the owners whose lists grew long.
  PairMap fieldIndex_;
  /// Per type, its fields and their types.
  std::vector<TypeEntry> types_;
  std::vector<Constraint> constraints_;
  std::vector<NodeId> callSites_;
  unsigned maxFieldDepth_ = kDefaultMaxFieldDepth;
  unsigned untypedFieldDepth_ = kDefaultMaxFieldDepth;
  unsigned untypedFieldLimit_ = 0;
  bool collapseUntypedWhole_ = false;
  std::size_t collapsed_ = 0;
  std::size_t collapsedRecords_ = 0;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_SOLVER_CONSTRAINTGRAPH_HPP

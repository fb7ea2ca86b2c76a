// MemoryModel.hpp - the nodes of the whole-program analysis: objects and records.
//
// Makes every node the analysis needs outside the constraints themselves:
// variables, temporaries, globals (one per key), the nodes of each function
// (its object, result, parameters, `this` and variadic arguments), the node
// holding each object's address, field nodes, and the graph's types of
// records, with the field-by-field copies of records held by value. It also
// owns how deep fields nest: the constructor sets both limits on the graph,
// and record copies stop at the same depth. The constraint walk and the call
// binder share one model. Analysis layer; the model borrows the
// declarations, the graph, the object table and the facts it fills.
#ifndef VANTOR_WHOLEPROGRAM_MEMORYMODEL_HPP
#define VANTOR_WHOLEPROGRAM_MEMORYMODEL_HPP

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>

#include "solver/ConstraintGraph.hpp"
#include "solver/ObjectTable.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"
#include "wholeprogram/ProgramFacts.hpp"

namespace VantorAnalysis {

class MemoryModel {
 public:
  /// Fields of typed objects nest this deep (a.b.c.d), and record copies go
  /// as deep into nested records.
  static constexpr unsigned kFieldDepth = 4;
  /// Objects whose type is unknown (heap blocks, void pointers' targets)
  /// meet the field names of every type they are used as: one level each.
  static constexpr unsigned kUntypedFieldDepth = 1;
  /// An untyped object asked for more field names than this is taken for
  /// memory used as many types and collapsed (the sets that mix objects of
  /// every type would otherwise give each object every field name seen).
  static constexpr unsigned kUntypedFieldLimit = 32;

  /// Sets the field depths on `graph`.
  MemoryModel(const ProgramDeclarations& declarations, ConstraintGraph& graph, ObjectTable& objects,
              ProgramFacts& facts);
  MemoryModel(const MemoryModel&) = delete;
  MemoryModel& operator=(const MemoryModel&) = delete;

  /// @name Objects and nodes
  /// @{
  NodeId Temporary();
  /// An object of the table (heap blocks, string literals, external results).
  NodeId AddObject(ObjectKind kind, const std::string& name, const std::string& file, int line);
  /// A variable object of the given declared type.
  NodeId AddVariable(const std::string& name, const TypeInfo& type, const std::string& file,
                     int line);
  /// The object of the global under `key`, made once per key.
  NodeId Global(const std::string& key, const std::string& name, const TypeInfo& type);
  /// The node holding the address of `object`, made once per object.
  NodeId AddressOfObject(NodeId object);
  /// The node of field `name` of `object`, and the id of a field name.
  NodeId Field(NodeId object, const std::string& name);
  FieldId FieldName(const std::string& name);
  /// The object of every global made so far, by key.
  const std::unordered_map<std::string, NodeId>& Globals() const { return globals_; }
  /// @}

  /// @name The world outside the program
  /// Code the analysis does not see (unknown external functions) may keep
  /// every object handed to it, store any such object into any other, give
  /// them back and call the functions among them. One object stands for all
  /// of that, `external@world`: a pointer that may hold any escaped object
  /// holds the world, every cell of an escaped object holds it, and it holds
  /// itself. The escaped objects themselves gather in one node (Escaped), for
  /// the alias queries and for the calls the world makes. The world is a
  /// function object, as code outside may be called through it.
  /// @{
  /// Whether the world exists at all (on unless turned off before the walks).
  bool EscapeModel() const { return escape_; }
  void SetEscapeModel(bool on) { escape_ = on; }
  /// The world's object, made with its constraints on first use; kNoNode
  /// when the escape model is off.
  NodeId World();
  /// The objects `value` points to escape into the world.
  void Escape(NodeId value);
  /// The world's object if something made it, kNoNode otherwise.
  NodeId WorldIfMade() const { return world_; }
  /// The node that points to every escaped object; kNoNode without a world.
  NodeId EscapedIfMade() const { return escaped_; }
  /// @}

  /// @name The nodes of functions
  /// @{
  /// The nodes of the function under `key`, made on first use.
  FunctionNodes& Function(const std::string& key);
  /// Parameter `index` of the function, made on first use.
  NodeId Parameter(FunctionNodes& function, std::size_t index);
  /// The variadic-argument object of the function, made on first use.
  NodeId Varargs(FunctionNodes& function);
  NodeId Self(FunctionNodes& function);
  /// @}

  /// @name Records
  /// @{
  /// True when `type` is a record held by value.
  bool IsRecordValue(const TypeInfo& type) const;
  const RecordDeclaration* RecordOf(const TypeInfo& type) const;
  /// The field's declared type in the record named by `base`, or its bases.
  TypeInfo FieldType(const std::string& base, const std::string& field) const;
  /// The graph's type for an object declared with `type`: its record's,
  /// a scalar type for pointers and the like, kNoType when unknown.
  TypeId GraphType(const TypeInfo& type);
  /// The graph's type of the record `name`; kNoType for a union or a record
  /// whose body was not seen.
  TypeId RecordType(const std::string& name);
  /// The one scalar type (pointers, numbers and arrays of them).
  TypeId ScalarType();
  /// Types the object an unknown external function returns by the type its
  /// declared result points to; without one (no declaration, `void *`),
  /// makes it fieldless under the escape model and leaves it untyped
  /// otherwise.
  void TypeExternalObject(NodeId object, const TypeInfo* returnType);
  /// Copies the fields of the record (named `record`) that `source` points
  /// to into those of the record `target` points to, nested records included.
  void CopyRecord(NodeId target, NodeId source, const std::string& record);
  /// @}

 private:
  void CopyRecord(NodeId target, NodeId source, const std::string& record, unsigned depth);

  const ProgramDeclarations& decls_;
  ConstraintGraph& graph_;
  ObjectTable& objects_;
  ProgramFacts& facts_;

  std::unordered_map<std::string, NodeId> globals_;
  std::unordered_map<NodeId, NodeId> addressOf_;
  std::map<std::string, TypeId> recordTypes_;
  TypeId scalarType_ = kNoType;
  bool escape_ = true;
  NodeId world_ = kNoNode;
  NodeId escaped_ = kNoNode;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_MEMORYMODEL_HPP

// ConstraintCollector.hpp - the second walk: markup to inclusion constraints.
//
// Translates every statement of every unit into the constraints of a
// ConstraintGraph, using what the first walk declared (ProgramDeclarations)
// to tell functions from variables, arrays from pointers, references from
// values and to find the fields of records. Expressions are flat in the
// markup; ExpressionReader parses each one by precedence and calls back here
// for the meaning of each operation, which is where the abstract values live:
// a Value is what an expression designates (a location: an object, or the
// objects some node points to, optionally one field of them) and what it
// yields (a node whose set is its value), each made only when needed. Calls
// are recorded as CallSites, bound later by WholeProgramAnalysis, when every
// function is known. Analysis layer; the collector borrows the declarations,
// the graph, the object table and the facts it fills.
#ifndef VANTOR_WHOLEPROGRAM_CONSTRAINTCOLLECTOR_HPP
#define VANTOR_WHOLEPROGRAM_CONSTRAINTCOLLECTOR_HPP

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/MarkupDeclarators.hpp"
#include "wholeprogram/NamespacePath.hpp"
#include "solver/ObjectTable.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"
#include "wholeprogram/ProgramFacts.hpp"
#include "policies/MarkupTreePolicy.hpp"

namespace VantorAnalysis {

/// What an expression designates and yields.
struct Value {
  enum class Place { None, Object, Deref };
  /// Object: the cells of object `node`. Deref: the cells of every object
  /// `node` points to (their field `field` when it is not kNoField).
  Place place = Place::None;
  NodeId node = kNoNode;
  FieldId field = kNoField;
  /// The node whose set is the value, once known.
  NodeId value = kNoNode;
  TypeInfo type;
  bool isFunction = false;  ///< a function designator: its value is its address
  std::string functionKey;
  /// For `*e`: the value of e (a call through `(*fp)(..)` calls what fp holds).
  NodeId derefOperand = kNoNode;
  /// The call site whose result this is, for typing what an allocator makes.
  std::size_t callSite = static_cast<std::size_t>(-1);
};

class ConstraintCollector : public VantorPolicies::MarkupTreeConsumer {
 public:
  ConstraintCollector(const ProgramDeclarations& declarations, ConstraintGraph& graph,
                      ObjectTable& objects, ProgramFacts& facts);

  void UnitBegins(const std::string& filename, const std::string& language) override;
  void Construct(const MarkupTree& tree) override;
  void UnitEnds() override;

  /// The nodes of the function under `key`, made on first use.
  FunctionNodes& Function(const std::string& key);
  /// Parameter `index` of the function, made on first use.
  NodeId Parameter(FunctionNodes& function, std::size_t index);
  /// The variadic-argument object of the function, made on first use.
  NodeId Varargs(FunctionNodes& function);
  NodeId Self(FunctionNodes& function);
  /// The node holding the address of `object`, made once per object.
  NodeId AddressOfObject(NodeId object);
  /// Copies the fields of the record (named `record`) that `source` points
  /// to into those of the record `target` points to, nested records included.
  void CopyRecord(NodeId target, NodeId source, const std::string& record, int depth = 0);
  /// True when `type` is a record held by value.
  bool IsRecordValue(const TypeInfo& type) const;
  /// The graph's type for an object declared with `type`: its record's,
  /// a scalar type for pointers and the like, kNoType when unknown.
  TypeId GraphType(const TypeInfo& type);
  TypeId RecordType(const std::string& name);

  /// @name The operations of expressions (used by ExpressionReader)
  /// @{
  /// The node holding the expression's value; kNoNode for no pointer value.
  NodeId RValue(Value& value);
  /// The node holding the expression's address; kNoNode without a location.
  NodeId Address(Value& value);
  void Store(const Value& target, NodeId value);
  /// Assignment, with field-by-field copies when a record is assigned.
  void Assign(Value& target, Value& source);
  Value Deref(Value& pointer);
  Value Member(Value& base, const std::string& field, bool arrow);
  Value Index(Value& base);
  Value AddressOf(Value& operand);
  /// A value that unites the values of a and b (`?:`, `+`, `|`).
  Value Union(Value& a, Value& b);
  Value Resolve(const std::string& name);
  Value FromNode(NodeId node);
  /// @}

  /// @name The parts of expressions that ExpressionReader hands over whole
  /// @{
  Value Expression(const MarkupTree& tree, NodeIndex expr);
  Value Operand(const MarkupTree& tree, NodeIndex node);
  Value NewExpression(const MarkupTree& tree, NodeIndex type, NodeIndex arguments, int line);
  /// @}

 private:
  struct Symbol {
    NodeId node = kNoNode;
    TypeInfo type;
  };
  struct FunctionContext {
    FunctionNodes* nodes = nullptr;
    const FunctionDeclaration* declaration = nullptr;
    std::string reportName;
    std::string className;
  };

  void VisitTopLevel(const MarkupTree& tree, NodeIndex node, const std::string& className);
  void VisitFunction(const MarkupTree& tree, NodeIndex node, const std::string& className);
  void VisitStatements(const MarkupTree& tree, NodeIndex node);
  void DeclareLocals(const MarkupTree& tree, NodeIndex statement);
  void DeclareGlobals(const MarkupTree& tree, NodeIndex statement);
  void Initialize(const MarkupTree& tree, const Declarator& declarator, Value& target);
  void InitializeAggregate(const MarkupTree& tree, NodeIndex block, Value& target,
                           const TypeInfo& type);
  void Return(const MarkupTree& tree, NodeIndex node);
  void RangeFor(const MarkupTree& tree, NodeIndex control);
  void MemberInitializers(const MarkupTree& tree, NodeIndex list);

  Value Call(const MarkupTree& tree, NodeIndex call);
  Value Cast(const MarkupTree& tree, NodeIndex cast);
  Value Name(const MarkupTree& tree, NodeIndex name);
  /// A name with members and indexes, read from its first child up to `end`
  /// (kNoIndex: all of it).
  Value CompoundName(const MarkupTree& tree, NodeIndex name, NodeIndex end);
  Value Lambda(const MarkupTree& tree, NodeIndex lambda);
  std::vector<ArgumentValue> Arguments(const MarkupTree& tree, NodeIndex list);
  bool Assertion(const MarkupTree& tree, const std::string& callee, NodeIndex list, int line);
  Value RecordCall(CallSite site, const TypeInfo& resultType, bool returnsReference);

  NodeId Global(const std::string& key, const std::string& name, const TypeInfo& type);
  NodeId Temporary();
  /// A variable object of the given declared type.
  NodeId AddVariable(const std::string& name, const TypeInfo& type, int line);
  /// Notes the record an allocation's result is used as.
  void TypeAllocation(const Value& source, const TypeInfo& target);
  NodeId StringObject();
  void AddPointer(NodeId node, const std::string& name, const TypeInfo& type, int line);
  /// The reported name of a local of the current function.
  std::string LocalName(const std::string& name) const;
  const RecordDeclaration* RecordOf(const TypeInfo& type) const;
  /// The field's declared type in the record named by `base`, or its bases.
  TypeInfo FieldType(const std::string& base, const std::string& field) const;
  bool IsMethodName(const std::string& name) const;
  /// The declarations' key of a file-scope name as written here: in the
  /// namespaces around first, innermost first, then as written.
  std::string LookupKey(const std::string& name) const;

  const ProgramDeclarations& decls_;
  ConstraintGraph& graph_;
  ObjectTable& objects_;
  ProgramFacts& facts_;

  std::size_t unit_ = 0;
  bool started_ = false;
  std::string unitFile_;
  std::string file_;  ///< of the construct under way: a header's for code from a header
  bool cplusplus_ = false;
  int line_ = 0;  ///< of the statement under way
  NodeId unitString_ = kNoNode;

  std::vector<std::map<std::string, Symbol>> scopes_;
  FunctionContext function_;
  std::unordered_map<std::string, NodeId> globals_;
  std::unordered_map<NodeId, NodeId> addressOf_;
  std::map<std::string, const FunctionDeclaration*> methodNames_;
  std::map<std::string, TypeId> recordTypes_;
  TypeId scalarType_ = kNoType;
  /// The namespaces under way, as in the declarations.
  NamespacePath namespaces_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_CONSTRAINTCOLLECTOR_HPP

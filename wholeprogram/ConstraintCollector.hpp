// ConstraintCollector.hpp - the second walk: markup to inclusion constraints.
//
// Translates every statement of every unit into the constraints of a
// ConstraintGraph, using what the first walk declared (ProgramDeclarations)
// to tell functions from variables, arrays from pointers, references from
// values and to find the fields of records. Expressions are flat in the
// markup; ExpressionReader parses each one by precedence and calls back here,
// through ExpressionOperations, for the meaning of each operation, which is
// where the abstract values live:
// a Value is what an expression designates (a location: an object, or the
// objects some node points to, optionally one field of them) and what it
// yields (a node whose set is its value), each made only when needed. Calls
// are recorded as CallSites, bound later by WholeProgramAnalysis, when every
// function is known. The nodes it needs come from the MemoryModel.
// Analysis layer; the collector borrows the declarations, the memory model,
// the graph and the facts it fills.
#ifndef VANTOR_WHOLEPROGRAM_CONSTRAINTCOLLECTOR_HPP
#define VANTOR_WHOLEPROGRAM_CONSTRAINTCOLLECTOR_HPP

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "policies/MarkupTreePolicy.hpp"
#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/ExpressionOperations.hpp"
#include "wholeprogram/ExpressionValue.hpp"
#include "wholeprogram/MarkupDeclarators.hpp"
#include "wholeprogram/MemoryModel.hpp"
#include "wholeprogram/NamespacePath.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"
#include "wholeprogram/ProgramFacts.hpp"

namespace VantorAnalysis {

class ConstraintCollector final : public VantorPolicies::MarkupTreeConsumer,
                                  private ExpressionOperations {
 public:
  /// Makes its nodes through `memory` and adds its constraints to `graph`.
  ConstraintCollector(const ProgramDeclarations& declarations, MemoryModel& memory,
                      ConstraintGraph& graph, ProgramFacts& facts);

  void UnitBegins(const std::string& filename, const std::string& language) override;
  void Construct(const MarkupTree& tree) override;
  void UnitEnds() override;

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

  /// @name The operations of expressions (for ExpressionReader)
  /// @{
  NodeId RValue(Value& value) override;
  void Store(const Value& target, NodeId value) override;
  void Assign(Value& target, Value& source) override;
  Value Deref(Value& pointer) override;
  Value Member(Value& base, const std::string& field, bool arrow) override;
  Value Index(Value& base, Value& index, bool first) override;
  Value AddressOf(Value& operand) override;
  Value Union(Value& a, Value& b) override;
  Value UnknownOffset(Value& pointer) override;
  void CannotFollow(const std::string& what) override;
  Value Expression(const MarkupTree& tree, NodeIndex expr) override;
  Value Operand(const MarkupTree& tree, NodeIndex node) override;
  Value CompoundLiteral(const MarkupTree& tree, NodeIndex type, NodeIndex list) override;
  Value NewExpression(const MarkupTree& tree, NodeIndex type, NodeIndex arguments,
                      int line) override;
  /// `({ ...; e; })`: the statements, and the value of the last one.
  Value StatementExpression(const MarkupTree& tree, NodeIndex block);
  /// @}

  /// The node holding the expression's address; kNoNode without a location.
  NodeId Address(Value& value);
  Value Resolve(const std::string& name);
  Value FromNode(NodeId node);

  void VisitTopLevel(const MarkupTree& tree, NodeIndex node, const std::string& className);
  void VisitFunction(const MarkupTree& tree, NodeIndex node, const std::string& className);
  void VisitStatements(const MarkupTree& tree, NodeIndex node);
  void DeclareLocals(const MarkupTree& tree, NodeIndex statement);
  /// `MA_STATE(mas, tree, 0, 0);`, `LIST_HEAD(list);`: a macro used as a
  /// statement whose first argument is a name nothing declares declares it,
  /// as a local of the function (its definition is in a header the literal
  /// form lacks). Otherwise every function's `list` would be one object.
  void DeclareMacroLocal(const MarkupTree& tree, NodeIndex macro);
  void DeclareGlobals(const MarkupTree& tree, NodeIndex statement);
  void Initialize(const MarkupTree& tree, const Declarator& declarator, Value& target);
  void InitializeAggregate(const MarkupTree& tree, NodeIndex block, Value& target,
                           const TypeInfo& type);
  void Return(const MarkupTree& tree, NodeIndex node);
  void RangeFor(const MarkupTree& tree, NodeIndex control);
  void MemberInitializers(const MarkupTree& tree, NodeIndex list);

  /// What the callee of a call turned out to be.
  struct Callee {
    enum class Kind {
      Site,        ///< `site` holds the kind and target of a call to record
      Unresolved,  ///< no target known: only the arguments are read
      NoReceiver,  ///< a method call whose receiver has no location
      Done,        ///< read whole (an alias assertion, va_arg): `value` is its value
    };
    Kind kind = Kind::Unresolved;
    CallSite site;
    Value value;
  };

  /// A call: its callee classified, then its site built and recorded.
  Value Call(const MarkupTree& tree, NodeIndex call);
  /// @name The callee classifier
  /// @{
  /// The callee of `call`, whose argument list is `list` (kNoIndex: none).
  Callee ClassifyCallee(const MarkupTree& tree, NodeIndex call, NodeIndex list, int line);
  /// A callee spelled as a name: f(..), ns::f(..), obj.m(..), p->cb(..), tbl[i](..).
  Callee NamedCallee(const MarkupTree& tree, NodeIndex name, NodeIndex list, int line);
  /// A callee without members: a function, an assertion, va_arg, an
  /// external function; leaves what the name resolved to in `callee`.
  Callee PlainCallee(const MarkupTree& tree, NodeIndex name, NodeIndex list, int line,
                     Value& callee);
  /// obj.m(..) and p->m(..) where m is the name of some class's method.
  Callee MethodCallee(const MarkupTree& tree, NodeIndex name, NodeIndex lastOperator);
  /// A call through what `callee` holds.
  Callee PointerCallee(Value& callee);
  /// @}
  /// The site builder: reads the arguments, types the result and records the site.
  Value BuildCallSite(const MarkupTree& tree, CallSite site, NodeIndex list);
  Value Cast(const MarkupTree& tree, NodeIndex cast);
  /// va_start, va_arg and va_copy written as macros.
  Value VariadicMacro(const MarkupTree& tree, NodeIndex macro);
  /// va_arg, va_start and va_copy, spelled as macros or as the compiler's
  /// built-ins (`__builtin_va_start`), on the values of their list arguments.
  static bool IsVariadicOperation(const std::string& spelled);
  Value VariadicOperation(const std::string& spelled, std::vector<Value>& lists);
  /// What va_arg reads from the list whose value is `list` (kNoNode: unknown).
  NodeId VaArg(NodeId list);
  Value Name(const MarkupTree& tree, NodeIndex name);
  /// A name with members and indexes, read from its first child up to `end`
  /// (kNoIndex: all of it).
  Value CompoundName(const MarkupTree& tree, NodeIndex name, NodeIndex end);
  Value Lambda(const MarkupTree& tree, NodeIndex lambda);
  std::vector<ArgumentValue> Arguments(const MarkupTree& tree, NodeIndex list);
  /// Whether `argument` is string literals only; appends their characters to `text`.
  static bool StringLiterals(const MarkupTree& tree, NodeIndex argument, std::string& text);
  bool Assertion(const MarkupTree& tree, const std::string& callee, NodeIndex list, int line);
  Value RecordCall(CallSite site, const TypeInfo& resultType, bool returnsReference);

  /// A variable object of the given declared type, in the unit under way.
  NodeId AddVariable(const std::string& name, const TypeInfo& type, int line);
  /// Notes the record an allocation's result is used as.
  void TypeAllocation(const Value& source, const TypeInfo& target);
  NodeId StringObject();
  /// A node pointing wherever `pointer` may point after an unknown step
  /// (Widen, kUnknownOffset), made once per pointer.
  NodeId MovedPointer(NodeId pointer);
  /// A node holding every cell of the objects around what `pointer` points
  /// to: bytes read through a `char *` or `void *` stepped by an unknown amount.
  NodeId BytesAround(NodeId pointer);
  void AddPointer(NodeId node, const std::string& name, const TypeInfo& type, int line);
  /// The reported name of a local of the current function.
  std::string LocalName(const std::string& name) const;
  bool IsMethodName(const std::string& name) const;
  /// The declarations' key of a file-scope name as written here: in the
  /// namespaces around first, innermost first, then as written.
  std::string LookupKey(const std::string& name) const;

  const ProgramDeclarations& decls_;
  MemoryModel& memory_;
  ConstraintGraph& graph_;
  ProgramFacts& facts_;

  std::size_t unit_ = 0;
  bool started_ = false;
  std::string unitFile_;
  std::string file_;  ///< of the construct under way: a header's for code from a header
  bool cplusplus_ = false;
  int line_ = 0;  ///< of the statement under way
  /// The value of the last expression statement visited, for `({ ... })`.
  Value statementValue_;
  NodeId unitString_ = kNoNode;
  std::unordered_map<NodeId, NodeId> movedPointers_;

  std::vector<std::map<std::string, Symbol>> scopes_;
  FunctionContext function_;
  std::map<std::string, const FunctionDeclaration*> methodNames_;
  /// The namespaces under way, as in the declarations.
  NamespacePath namespaces_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_CONSTRAINTCOLLECTOR_HPP

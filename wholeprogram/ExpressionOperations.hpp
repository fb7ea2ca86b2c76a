// ExpressionOperations.hpp - the operations ExpressionReader calls back for.
//
// ExpressionReader parses an expression and leaves its meaning to whoever
// implements this interface: the constraint walk (ConstraintCollector), which
// turns each operation into nodes and constraints. Each operation takes and
// gives Values; operands the reader does not parse itself (names, calls,
// casts, nested expressions, `new`) are handed over whole as markup nodes.
// Analysis layer; an abstract class, owning nothing.
#ifndef VANTOR_WHOLEPROGRAM_EXPRESSIONOPERATIONS_HPP
#define VANTOR_WHOLEPROGRAM_EXPRESSIONOPERATIONS_HPP

#include <string>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/ExpressionValue.hpp"
#include "wholeprogram/MarkupDeclarators.hpp"

namespace VantorAnalysis {

class ExpressionOperations {
 public:
  virtual ~ExpressionOperations() = default;

  /// @name Operations on values
  /// @{
  /// The node holding the expression's value; kNoNode for no pointer value.
  virtual NodeId RValue(Value& value) = 0;
  virtual void Store(const Value& target, NodeId value) = 0;
  /// Assignment, with field-by-field copies when a record is assigned.
  virtual void Assign(Value& target, Value& source) = 0;
  virtual Value Deref(Value& pointer) = 0;
  virtual Value Member(Value& base, const std::string& field, bool arrow) = 0;
  /// `base[index]`; either operand may be the pointer (`i[p]` is `p[i]`).
  /// `first`: the index is the literal 0, the very element base points at.
  virtual Value Index(Value& base, Value& index, bool first) = 0;
  virtual Value AddressOf(Value& operand) = 0;
  /// A value that unites the values of a and b (`?:`, `+`, `|`).
  virtual Value Union(Value& a, Value& b) = 0;
  /// The value moved by an offset that is not a constant (`q + i`): a
  /// pointer into a field may then point anywhere in its object.
  virtual Value UnknownOffset(Value& pointer) = 0;
  /// @}

  /// The expression could not be followed (`what` says why): its flows are
  /// lost, and the user is told.
  virtual void CannotFollow(const std::string& what) = 0;

  /// @name The parts of expressions handed over whole
  /// @{
  virtual Value Expression(const MarkupTree& tree, NodeIndex expr) = 0;
  /// A name, literal, call, cast, lambda or parenthesised expression.
  virtual Value Operand(const MarkupTree& tree, NodeIndex node) = 0;
  /// `(T){...}`: an object of its own, initialised from the list.
  virtual Value CompoundLiteral(const MarkupTree& tree, NodeIndex type, NodeIndex list) = 0;
  /// `new T`, `new T(args)`, `new T{...}`; `type` or `arguments` may be kNoIndex.
  virtual Value NewExpression(const MarkupTree& tree, NodeIndex type, NodeIndex arguments,
                              int line) = 0;
  /// @}

 protected:
  ExpressionOperations() = default;
  ExpressionOperations(const ExpressionOperations&) = default;
  ExpressionOperations& operator=(const ExpressionOperations&) = default;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_EXPRESSIONOPERATIONS_HPP

// ExpressionValue.hpp - what an expression of the analysed program stands for.
//
// A Value is what an expression designates (a location: an object, or the
// objects some node points to, optionally one field of them) and what it
// yields (a node whose set is its value), each made only when needed. The
// constraint walk makes them and ExpressionReader passes them between the
// operations of one expression. Analysis layer; a plain record.
#ifndef VANTOR_WHOLEPROGRAM_EXPRESSIONVALUE_HPP
#define VANTOR_WHOLEPROGRAM_EXPRESSIONVALUE_HPP

#include <cstddef>
#include <string>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"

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
  /// A member of a union (or a field inside one): the node holding the
  /// union's address. The members overlay one another, so a read sees every
  /// cell of the union, whichever member wrote it.
  NodeId overlay = kNoNode;
  /// The call site whose result this is, for typing what an allocator makes.
  std::size_t callSite = static_cast<std::size_t>(-1);
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_EXPRESSIONVALUE_HPP

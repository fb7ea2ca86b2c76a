// ProgramFacts.hpp - what the constraint walk records beside the constraints.
//
// The second walk of the whole-program analysis writes inclusion constraints
// into a ConstraintGraph and, here, everything the solver and the reports
// need besides: the nodes of each function (its address, parameters, result,
// variadic arguments, `this`), every call site with the values of its
// arguments, the declared pointers for the report, and the alias assertions
// of the analysed program for `--check`, and what the walk could not follow. Analysis layer, plain
// data.
#ifndef VANTOR_WHOLEPROGRAM_PROGRAMFACTS_HPP
#define VANTOR_WHOLEPROGRAM_PROGRAMFACTS_HPP

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/ProgramDeclarations.hpp"

namespace VantorAnalysis {

/// The nodes of one function. Parameters are made on first use, by a call or
/// by the definition, whichever comes first.
struct FunctionNodes {
  std::string key;   ///< the declarations' key (a static's carries its unit)
  std::string name;  ///< as reported: "f", "List::push"
  NodeId object = kNoNode;
  NodeId result = kNoNode;
  NodeId varargs = kNoNode;
  NodeId self = kNoNode;  ///< `this`, for methods
  std::vector<NodeId> parameters;
};

/// A value passed to a call: the set of the value, and (C++ only, for
/// reference parameters) the address of the argument when it has one.
struct ArgumentValue {
  NodeId value = kNoNode;
  NodeId address = kNoNode;
  /// The record the argument is (a struct passed by value) or points to
  /// (memcpy's arguments): its fields are copied one by one.
  std::string record;
  /// The argument is a record passed by value (`address` is its object's).
  bool recordValue = false;
  /// The argument expression's type as far as the walk knows it.
  TypeInfo type;
};

struct CallSite {
  enum class Kind { Direct, Indirect, Method };
  Kind kind = Kind::Direct;
  std::string callee;        ///< Direct: function key; Method: the method's name
  NodeId pointer = kNoNode;  ///< Indirect: the function pointer; Method: the receiver's address
  std::string receiverType;  ///< Method: the receiver's declared class, when known
  std::vector<ArgumentValue> arguments;
  /// The arguments that are string literals only (a format), by position:
  /// their characters between the quotes, joined, escapes as written.
  std::map<std::size_t, std::string> literals;
  NodeId resultValue = kNoNode;
  NodeId resultAddress = kNoNode;  ///< C++: where a returned reference points
  NodeId self = kNoNode;           ///< Direct calls of methods: the `this` passed along
  std::string caller;              ///< reported name of the calling function, "" at file scope
  /// The record an allocator's result is assigned to or cast to, if any:
  /// the type of the heap object the call makes.
  std::string allocatedType;
  /// The type of what the call's result is assigned to, once it is: a call
  /// through a pointer whose result is assigned calls no function that
  /// returns nothing, and one whose result a `struct A *` takes none that
  /// returns another record's pointer or a number.
  TypeInfo resultType;
  bool resultTyped = false;
  /// The name and place of the heap object the call makes if it allocates;
  /// empty for "heap@FILE:LINE" at the call. Sites of a function's
  /// per-call-site copy name theirs after the call the copy stands for.
  std::string heapName;
  std::string heapFile;
  int heapLine = 0;
  std::string file;
  int line = 0;
};

struct AliasAssertion {
  enum class Kind { May, No, Must };
  Kind kind = Kind::May;
  /// EXPECTEDFAIL_: true at run time, but known to be beyond the analysis.
  bool expectedFailure = false;
  std::string text;  ///< "MAYALIAS(p, q)", the arguments as written
  std::string file;
  int line = 0;
  NodeId first = kNoNode;
  NodeId second = kNoNode;
};

/// A declared variable, parameter or field that may hold a pointer.
struct PointerEntry {
  NodeId node = kNoNode;
  std::string name;      ///< "f:p" for locals, "p" for globals
  std::string function;  ///< "" for globals
  std::string file;
  int line = 0;
};

/// Something of the program the walks could not follow: its flows are lost.
struct WalkWarning {
  std::string file;
  int line = 0;
  std::string message;
};

/// What the walk of one function's body made, as ranges in the order the
/// walk made them: its nodes, constraints, call sites and assertions. Nodes
/// of the range may belong to others (a global first used there, another
/// function's result); FunctionBodies tells them apart.
struct FunctionBody {
  std::string key;  ///< the function's, as in functionIndex
  NodeId nodesBegin = 0;
  NodeId nodesEnd = 0;
  std::size_t constraintsBegin = 0;
  std::size_t constraintsEnd = 0;
  std::size_t callsBegin = 0;
  std::size_t callsEnd = 0;
};

struct ProgramFacts {
  /// A deque: the walk holds a reference to the function it is in while
  /// taking an address may add another.
  std::deque<FunctionNodes> functions;
  std::map<std::string, std::size_t> functionIndex;  ///< by key
  std::map<NodeId, std::size_t> functionOfObject;    ///< function node -> index
  std::vector<CallSite> calls;
  std::vector<AliasAssertion> assertions;
  std::vector<PointerEntry> pointers;
  /// The class of objects whose type is a class: variables, `new` sites.
  std::map<NodeId, std::string> objectClass;
  /// The function each local and parameter belongs to (reported name).
  std::map<NodeId, std::string> ownerFunction;
  std::size_t units = 0;
  std::vector<WalkWarning> warnings;
  /// Every function body the walk translated, in the order walked.
  std::vector<FunctionBody> bodies;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_PROGRAMFACTS_HPP

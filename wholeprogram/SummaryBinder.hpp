// SummaryBinder.hpp - turns the summary of a function without a body into constraints.
//
// For one call site of a function that has a summary (the built-in table of
// the C library and POSIX, or the user's own), adds the constraints of each
// effect: values of arguments, of what they point to, of the cells of their
// objects, of heap objects of the site, of the library's own static objects
// (`static@NAME`, one per name for the whole program) and of the external
// world, assigned to the result, through arguments or into static objects;
// copies of memory (field by field when the record is known, every cell
// into every cell when it is not); and the calls the library makes back into
// the program, handed to the caller to bind as calls through pointers; and
// pointers written or read as text with %p, which escape or come from the
// world.
// Analysis layer; the binder borrows the memory model and the graph.
#ifndef VANTOR_WHOLEPROGRAM_SUMMARYBINDER_HPP
#define VANTOR_WHOLEPROGRAM_SUMMARYBINDER_HPP

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "solver/ConstraintGraph.hpp"
#include "wholeprogram/LibrarySummaries.hpp"
#include "wholeprogram/MemoryModel.hpp"
#include "wholeprogram/ProgramFacts.hpp"

namespace VantorAnalysis {

/// A call a summary makes: every function `callee`'s set holds is called
/// with these argument values (kNoNode for an argument without pointers).
struct SummaryCall {
  NodeId callee = kNoNode;
  std::vector<NodeId> arguments;
  NodeId result = kNoNode;  ///< where the result goes
};

class SummaryBinder {
 public:
  SummaryBinder(MemoryModel& memory, ConstraintGraph& graph) : memory_(memory), graph_(graph) {}

  /// Adds the constraints of `summary` for the call `site`. `heap` gives the
  /// site's heap object; the calls the summary makes are appended to `calls`.
  void Apply(const LibrarySummary& summary, const CallSite& site,
             const std::function<NodeId()>& heap, std::vector<SummaryCall>& calls);

  /// The library's own object `name`, made on first use.
  NodeId StaticObject(const std::string& name);

 private:
  /// The node whose set is the value; kNoNode for none.
  NodeId Read(const SummaryValue& value, const CallSite& site, const std::function<NodeId()>& heap);
  void Write(const SummaryValue& target, NodeId value, const CallSite& site);
  void Copy(const CallSite& site, std::size_t to, std::size_t from);
  /// `print` and `scan`: the arguments a format converts with %p escape, or
  /// are made to point to the world.
  void Formatted(const SummaryEffect& effect, const CallSite& site,
                 const std::function<NodeId()>& heap);
  static NodeId Argument(const CallSite& site, std::size_t index);

  MemoryModel& memory_;
  ConstraintGraph& graph_;
  std::map<std::string, NodeId> statics_;
};

}  // namespace VantorAnalysis

#endif  // VANTOR_WHOLEPROGRAM_SUMMARYBINDER_HPP

// StateQueries.hpp - allocation-free depth tests for the structure policies.
//
// The event context answers "are all / none of these states open" through
// And and Nor, which take a vector by value and so allocate on every call.
// The structure policies ask such questions for every run of text, so they
// use these two helpers over a brace list instead, with the same answers.
// Internal to the policies layer; borrows the context it is given.
#ifndef VANTOR_POLICIES_STATEQUERIES_HPP
#define VANTOR_POLICIES_STATEQUERIES_HPP

#include <initializer_list>

#include "dispatch/ParserState.hpp"
#include "dispatch/VarselEventContext.hpp"

namespace VantorPolicies {

/// Same answer as ctx.And(states): every state is open; true for no states.
inline bool AllOpen(const VarselEventDispatch::VarselEventContext& ctx,
                    std::initializer_list<VarselEventDispatch::ParserState> states) {
  for (VarselEventDispatch::ParserState state : states)
    if (ctx.IsClosed(state)) return false;
  return true;
}

/// Same answer as ctx.Nor(states): no state is open; true for no states.
inline bool NoneOpen(const VarselEventDispatch::VarselEventContext& ctx,
                     std::initializer_list<VarselEventDispatch::ParserState> states) {
  for (VarselEventDispatch::ParserState state : states)
    if (ctx.IsOpen(state)) return false;
  return true;
}

/// True for a run of text that the declaration policies take as a token:
/// non-empty and not starting with a space (tabs and line breaks pass).
template <typename Text>
inline bool IsDeclToken(const Text& text) {
  return !text.empty() && text[0] != ' ';
}

}  // namespace VantorPolicies

#endif  // VANTOR_POLICIES_STATEQUERIES_HPP

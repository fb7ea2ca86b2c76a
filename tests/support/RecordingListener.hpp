// RecordingListener.hpp - an event listener that writes what it sees as one trace string.
//
// A RecordingListener turns the events the dispatcher offers it into one
// compact trace ("+Function +Name -Name ..."), optionally with the counters
// that matter printed after each event, so a test states a whole expected
// sequence in one line. Shared test support of the dispatch layer and the
// layers above it; the listener owns only its trace. Documents come from
// TesselMarkup.hpp and reach a dispatcher through Parse (ParseDocument.hpp).
#ifndef VANTOR_TESTS_SUPPORT_RECORDINGLISTENER_HPP
#define VANTOR_TESTS_SUPPORT_RECORDINGLISTENER_HPP

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/ParserState.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "tests/support/ParseDocument.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace VarselEventDispatch::test {

using test_support::Parse;

/// What a RecordingListener writes down.
struct TraceOptions {
  TraceOptions(std::vector<ParserState> record = {}, std::vector<ParserState> counters = {},
               bool elementNames = false, bool depth = false)
      : record(std::move(record)),
        counters(std::move(counters)),
        elementNames(elementNames),
        depth(depth) {}

  /// States recorded; empty means every state except Unit, RootUnit,
  /// XmlAttribute and TokenString.
  std::vector<ParserState> record;
  /// Counters printed after each event, as [a,b,...].
  std::vector<ParserState> counters;
  /// Append (elementName) to every recorded element event.
  bool elementNames = false;
  /// Append {depth} to every recorded event.
  bool depth = false;
};

/// Records every event offered to it as "+State" (open) or "-State"
/// (close), space separated. XmlAttribute events carry (name=value),
/// TokenString events "text", UserDefined events <elementName>.
class RecordingListener : public EventListener {
 public:
  explicit RecordingListener(TraceOptions options = {}) : options(std::move(options)) {
    for (std::size_t i = 0; i < kParserStateCount; ++i) {
      const ParserState state = static_cast<ParserState>(i);
      openEventMap[state] = [this, state](VarselEventContext& ctx) { Record('+', state, ctx); };
      closeEventMap[state] = [this, state](VarselEventContext& ctx) { Record('-', state, ctx); };
    }
  }

  /// Called after an event has been recorded (the listener-operation tests
  /// hook their actions in here).
  std::function<void(ParserState, ElementState, VarselEventContext&)> after;

  std::string trace;

 private:
  bool Recorded(ParserState state) const {
    if (options.record.empty())
      return state != ParserState::Unit && state != ParserState::RootUnit &&
             state != ParserState::XmlAttribute && state != ParserState::TokenString;
    for (ParserState s : options.record)
      if (s == state) return true;
    return false;
  }

  void Record(char sign, ParserState state, VarselEventContext& ctx) {
    if (Recorded(state)) {
      if (!trace.empty()) trace += ' ';
      trace += sign;
      trace += ParserStateName(state);
      if (state == ParserState::XmlAttribute)
        trace += "(" + ctx.attributeName + "=" + ctx.attributeValue + ")";
      else if (state == ParserState::TokenString)
        trace += "\"" + ctx.tokenText + "\"";
      else if (state == ParserState::UserDefined)
        trace += "<" + ctx.elementName + ">";
      else if (options.elementNames)
        trace += "(" + ctx.elementName + ")";
      if (options.depth) trace += "{" + std::to_string(ctx.depth) + "}";
      if (!options.counters.empty()) {
        trace += '[';
        for (std::size_t i = 0; i < options.counters.size(); ++i) {
          if (i != 0) trace += ',';
          trace += std::to_string(ctx.stateCounts[options.counters[i]]);
        }
        trace += ']';
      }
    }
    if (after) after(state, sign == '+' ? ElementState::Open : ElementState::Close, ctx);
  }

  TraceOptions options;
};

}  // namespace VarselEventDispatch::test

#endif  // VANTOR_TESTS_SUPPORT_RECORDINGLISTENER_HPP

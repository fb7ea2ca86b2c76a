// RecordCollector.hpp - keeps every record the policies it listens to hand over.
//
// A RecordCollector<Record> is a PolicyListener: each notification takes a
// copy with Data<Record>() and keeps it, in order. CollectRecords<Policy,
// Record>(document) parses a document through a dispatcher whose only
// listener is a new Policy reporting to a collector, and returns the
// records; the policy and the dispatcher are gone by then, so a test also
// shows that a record stands on its own. Shared test support of the policy
// and analysis tests; it needs the reader and the dispatch framework only.
// The collector owns the copies it keeps.
#ifndef VANTOR_TESTS_SUPPORT_RECORDCOLLECTOR_HPP
#define VANTOR_TESTS_SUPPORT_RECORDCOLLECTOR_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/EventListener.hpp"
#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "tests/support/ParseDocument.hpp"

namespace test_support {

template <typename Record>
class RecordCollector : public VarselEventDispatch::PolicyListener {
 public:
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext&) override {
    records.emplace_back(policy->template Data<Record>());
  }

  std::vector<std::unique_ptr<Record>> records;
};

/// Parses `document` through a dispatcher whose only constructor listener
/// is `listener`; the dispatcher owns it and destroys it on the way out.
inline void ParseWithListener(const std::string& document,
                              VarselEventDispatch::EventListener* listener) {
  VarselEventDispatch::VarselEventDispatcher<> dispatcher({listener}, false);
  Parse(dispatcher, document);
}

/// The records a new Policy reports for `document`, in order.
template <typename Policy, typename Record>
std::vector<std::unique_ptr<Record>> CollectRecords(const std::string& document) {
  RecordCollector<Record> collector;
  ParseWithListener(document, new Policy({&collector}));
  return std::move(collector.records);
}

}  // namespace test_support

#endif  // VANTOR_TESTS_SUPPORT_RECORDCOLLECTOR_HPP

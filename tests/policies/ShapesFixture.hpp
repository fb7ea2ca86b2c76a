// ShapesFixture.hpp - runs a Tessel snippet past one name, type or
// template-argument policy and keeps what it reports.
//
// Test support for the angleset and shapeset modules. Collect<Policy,
// Record>(body) wraps `body` in a single-unit document, parses it with the
// real reader and a VarselEventDispatcher whose only listener is a new
// Policy, and returns every record the policy handed over, in order. The
// records are taken with Data<Record>() and owned by the caller; the policy
// and the dispatcher are gone by the time they are returned, so every test
// also checks that a record stands on its own.
#ifndef VANTOR_TESTS_POLICIES_SHAPESFIXTURE_HPP
#define VANTOR_TESTS_POLICIES_SHAPESFIXTURE_HPP

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/PolicyDispatcher.hpp"
#include "dispatch/PolicyListener.hpp"
#include "dispatch/VarselEventContext.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "reader/VarselController.hpp"
#include "tests/tools/TesselMarkup.hpp"

namespace shapes_test {

/// A single-unit C++ document around the given markup.
using tessel::Unit;

/// Keeps a copy of every record the policies it listens to report.
template <typename Record>
class RecordCollector : public VarselEventDispatch::PolicyListener {
 public:
  void Notify(const VarselEventDispatch::PolicyDispatcher* policy,
              const VarselEventDispatch::VarselEventContext&) override {
    records.emplace_back(policy->Data<Record>());
  }

  std::vector<std::unique_ptr<Record>> records;
};

/// Parses Unit(body) with a new Policy as the only listener and returns the
/// records it reported, in order.
template <typename Policy, typename Record>
std::vector<std::unique_ptr<Record>> Collect(const std::string& body) {
  RecordCollector<Record> collector;
  {
    // The dispatcher owns the policy and destroys it on the way out.
    VarselEventDispatch::VarselEventDispatcher<> dispatcher({new Policy({&collector})}, false);
    VarselController controller(Unit(body));
    controller.parse(&dispatcher);
  }
  return std::move(collector.records);
}

/// The text operator<< writes for `value`.
template <typename T>
std::string Printed(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace shapes_test

#endif  // VANTOR_TESTS_POLICIES_SHAPESFIXTURE_HPP

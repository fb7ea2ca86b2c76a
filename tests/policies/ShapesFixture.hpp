// ShapesFixture.hpp - runs a Tessel snippet past one name, type or
// template-argument policy and keeps what it reports.
//
// Test support for the angleset and shapeset modules. Collect<Policy,
// Record>(body) wraps `body` in a single-unit document and returns every
// record a new Policy hands over for it, in order (CollectRecords in
// tests/support/RecordCollector.hpp). The records are owned by the caller;
// the policy and the dispatcher are gone by the time they are returned, so
// every test also checks that a record stands on its own.
#ifndef VANTOR_TESTS_POLICIES_SHAPESFIXTURE_HPP
#define VANTOR_TESTS_POLICIES_SHAPESFIXTURE_HPP

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RecordCollector.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace shapes_test {

/// A single-unit C++ document around the given markup.
using tessel::Unit;

/// Parses Unit(body) with a new Policy as the only listener and returns the
/// records it reported, in order.
template <typename Policy, typename Record>
std::vector<std::unique_ptr<Record>> Collect(const std::string& body) {
  return test_support::CollectRecords<Policy, Record>(Unit(body));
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

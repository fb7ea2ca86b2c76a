// StructureFixture.hpp - runs a Tessel fragment through the reader and the
// event dispatcher with one structure policy attached, and collects what the
// policy reports as compact strings.
//
// Shared by the structure policy tests. The policy under test is the
// dispatcher's only constructor listener (the dispatcher owns it), so it
// listens for the whole document; a RecordCollector
// (tests/support/RecordCollector.hpp) keeps every record copy it receives,
// and Described() turns them into strings.
#ifndef VANTOR_TESTS_POLICIES_STRUCTUREFIXTURE_HPP
#define VANTOR_TESTS_POLICIES_STRUCTUREFIXTURE_HPP

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/Class.hpp"
#include "model/DeclData.hpp"
#include "model/SignatureData.hpp"
#include "policies/CallPolicy.hpp"
#include "tests/support/RecordCollector.hpp"
#include "tests/support/TesselMarkup.hpp"

namespace structure_test {

/// A single-unit C++ document around the given markup.
using tessel::Unit;
/// A position mark for a source line.
using tessel::Line;
using test_support::ParseWithListener;
using test_support::RecordCollector;

template <typename T>
std::string Join(const std::vector<T>& items, const char* separator) {
  std::ostringstream out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out << separator;
    out << items[i];
  }
  return out.str();
}

/// "name:type[qualifiers]@line flags", flags among const, &, *, static;
/// for DeclData and Variable alike.
template <typename Decl>
std::string DescribeDecl(const Decl& d) {
  std::string s = d.name + ":" + d.typeName;
  if (!d.typeQualifiers.empty()) s += "[" + Join(d.typeQualifiers, ",") + "]";
  s += "@" + std::to_string(d.lineNumber);
  if (d.isConst) s += " const";
  if (d.isReference) s += " &";
  if (d.isPointer) s += " *";
  if (d.isStatic) s += " static";
  return s;
}

inline std::string Describe(const DeclData& d) { return DescribeDecl(d); }

/// "name[qualifiers] -> returnType[qualifiers] mod=M @line (p1; p2) flags".
inline std::string Describe(const FunctionSignatureData& f) {
  std::string s = f.name;
  if (!f.nameQualifiers.empty()) s += "[" + Join(f.nameQualifiers, ",") + "]";
  s += " -> " + f.returnType;
  if (!f.returnTypeQualifiers.empty()) s += "[" + Join(f.returnTypeQualifiers, ",") + "]";
  if (!f.returnTypeModifier.empty()) s += " mod=" + f.returnTypeModifier;
  s += " @" + std::to_string(f.lineNumber) + " (";
  for (std::size_t i = 0; i < f.parameters.size(); ++i) {
    if (i) s += "; ";
    s += Describe(f.parameters[i]);
  }
  s += ")";
  if (f.isMethod) s += " method";
  if (f.isConst) s += " const";
  if (f.isStatic) s += " static";
  if (f.returnsConst) s += " returnsConst";
  if (f.returnsPointer) s += " returnsPointer";
  if (f.returnsConstPointer) s += " returnsConstPointer";
  return s;
}

/// Entries joined by "|" (an empty entry shows as "||"), then the callee.
inline std::string Describe(const CallPolicy::CallData& c) {
  return Join(c.calls, "|") + "  fn=" + c.functionName;
}

/// "struct S{members x:int@0, ...; methods f/1, g/0}" for every class of a
/// batch, separated by " / "; a method is shown by name and parameter count.
inline std::string Describe(const std::vector<Class>& batch) {
  std::string s;
  for (const Class& c : batch) {
    if (!s.empty()) s += " / ";
    s += (c.isStruct ? "struct " : "class ") + c.name + "{members ";
    for (std::size_t i = 0; i < c.members.size(); ++i)
      s += (i ? ", " : "") + DescribeDecl(c.members[i]);
    s += "; methods ";
    for (std::size_t i = 0; i < c.methods.size(); ++i) {
      const Function& f = c.methods[i];
      s += (i ? ", " : "") + f.name + "/" + std::to_string(f.parameters.size());
      if (!f.isMethod) s += "(not a method)";
    }
    s += "}";
  }
  return s;
}

/// The records a collector kept, described compactly.
template <typename Record>
std::vector<std::string> Described(const std::vector<std::unique_ptr<Record>>& records) {
  std::vector<std::string> described;
  for (const std::unique_ptr<Record>& record : records) described.push_back(Describe(*record));
  return described;
}

/// The records a new Policy reports for a fragment, described compactly.
template <typename Policy, typename Record>
std::vector<std::string> Collect(const std::string& fragment) {
  return Described(test_support::CollectRecords<Policy, Record>(Unit(fragment)));
}

/// One row of a policy table: markup fragment and expected records.
struct Case {
  const char* what;
  std::string fragment;
  std::vector<std::string> expected;
};

}  // namespace structure_test

#endif  // VANTOR_TESTS_POLICIES_STRUCTUREFIXTURE_HPP

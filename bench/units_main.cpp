// units_main.cpp - vantor_bench_units: does the first walk of `-a` carry state from unit to unit?
//
// Reads one Tessel document through the first walk twice: once as vantor does
// (one dispatcher and one VantorDeclPolicy over the whole archive), once with a
// fresh dispatcher and a fresh policy for every unit, whose trackers are merged
// in document order (a later entry of a key replaces an earlier one, as in the
// trackers themselves). Then the second walk runs over each result and the two
// reports are compared. A difference means that something a policy kept from an
// earlier unit changed what it filed for a later one, so the walk cannot be
// split at units as it stands. Prints one line of counts; exit status 0 when
// both ways agree, 1 when they differ, 2 on a usage or read error. Single
// thread: this measures the semantics, not the speed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/VantorAndersen.hpp"
#include "analysis/VantorDeclPolicy.hpp"
#include "analysis/VantorPolicy.hpp"
#include "dispatch/VarselEventDispatcher.hpp"
#include "reader/VarselController.hpp"

namespace {

using Dispatcher = VarselEventDispatch::VarselEventDispatcher<>;
using FirstWalkData = VantorDeclPolicy::VantorDeclData;

/// The relations one second walk produced, in order, as text.
std::vector<std::string>* relationSink = nullptr;

/// The points-to algorithm's contract, writing each relation to relationSink.
class RelationLog {
 public:
  void AddPointsToRelationship(const Variable& pointer, const Variable& target) {
    Log("&", pointer, target);
  }
  void AddAssignmentRelationship(const Variable& receiver, const Variable& source) {
    Log("=", receiver, source);
  }
  RelationLog* Clone() const { return new RelationLog(*this); }

 private:
  static void Log(const char* kind, const Variable& a, const Variable& b) {
    std::ostringstream text;
    text << a << ' ' << a.lineNumber << ' ' << kind << ' ' << b << ' ' << b.lineNumber;
    relationSink->push_back(text.str());
  }
};

/// A start tag kept past its callback: the root, replayed into every unit's dispatcher.
struct KeptTag {
  std::string localname, prefix, URI;
  std::vector<std::string> texts;  // namespaces then attributes, flattened
  std::vector<varsel_namespace> namespaces;
  std::vector<varsel_attribute> attributes;
  bool hasPrefix = false, hasURI = false;

  void Keep(const char* l, const char* p, const char* u, int nn, const varsel_namespace* ns, int na,
            const varsel_attribute* at) {
    localname = l;
    hasPrefix = p != nullptr;
    hasURI = u != nullptr;
    prefix = p ? p : "";
    URI = u ? u : "";
    texts.clear();
    auto keep = [&](const char* s) { texts.emplace_back(s ? s : ""); };
    for (int i = 0; i < nn; ++i) keep(ns[i].prefix), keep(ns[i].uri);
    for (int i = 0; i < na; ++i)
      keep(at[i].localname), keep(at[i].prefix), keep(at[i].uri), keep(at[i].value);
    namespaces.assign(std::size_t(nn), varsel_namespace{});
    attributes.assign(std::size_t(na), varsel_attribute{});
    std::size_t t = 0;
    for (auto& n : namespaces) n.prefix = texts[t++].c_str(), n.uri = texts[t++].c_str();
    for (auto& a : attributes) {
      a.localname = texts[t++].c_str();
      a.prefix = texts[t++].c_str();
      a.uri = texts[t++].c_str();
      a.value = texts[t++].c_str();
    }
  }
  void StartRootOf(Dispatcher& d) const {
    d.startRoot(localname.c_str(), hasPrefix ? prefix.c_str() : nullptr,
                hasURI ? URI.c_str() : nullptr, int(namespaces.size()),
                namespaces.empty() ? nullptr : namespaces.data(), int(attributes.size()),
                attributes.empty() ? nullptr : attributes.data());
  }
};

/// Feeds every unit of an archive to a dispatcher of its own, as if the unit
/// were the archive's only one. For the first walk (no trackers given) it
/// merges the units' trackers in document order; for the second every unit's
/// policy starts from the given trackers and logs its relations.
class UnitIsolator : public VarselHandler {
 public:
  FirstWalkData merged;
  std::size_t units = 0;
  const FirstWalkData* secondWalkFrom = nullptr;

  void startRoot(const char* l, const char* p, const char* u, int nn, const varsel_namespace* ns,
                 int na, const varsel_attribute* at) override {
    root.Keep(l, p, u, nn, ns, na, at);
  }
  void startUnit(const char* l, const char* p, const char* u, int nn, const varsel_namespace* ns,
                 int na, const varsel_attribute* at) override {
    if (secondWalkFrom != nullptr) {
      policy = nullptr;
      inner.reset(new Dispatcher({new VantorPolicy<RelationLog>(*secondWalkFrom, {})}, false));
    } else {
      policy = new VantorDeclPolicy({});
      inner.reset(new Dispatcher({policy}, false));
    }
    inner->set_is_archive(is_archive);
    inner->startDocument();
    if (is_archive) {
      inner->get_stack().assign(stack.begin(), stack.end() - 1);
      root.StartRootOf(*inner);
    }
    Sync();
    inner->startUnit(l, p, u, nn, ns, na, at);
  }
  void endUnit(const char* l, const char* p, const char* u) override {
    Sync();
    inner->endUnit(l, p, u);
    if (is_archive) {
      inner->get_stack().pop_back();
      inner->endRoot(root.localname.c_str(), nullptr, nullptr);
    }
    inner->endDocument();
    ++units;
    if (policy == nullptr) {
      inner.reset();
      return;
    }
    FirstWalkData unit = policy->GetData();
    for (auto& f : unit.functionTracker.functions)
      merged.functionTracker.functions.insert_or_assign(f.first, std::move(f.second));
    for (auto& c : unit.classTracker.classes)
      merged.classTracker.classes.insert_or_assign(c.first, std::move(c.second));
    inner.reset();
  }
  void startElement(const char* l, const char* p, const char* u, int nn, const varsel_namespace* ns,
                    int na, const varsel_attribute* at) override {
    Sync();
    inner->startElement(l, p, u, nn, ns, na, at);
  }
  void endElement(const char* l, const char* p, const char* u) override {
    Sync();
    inner->endElement(l, p, u);
  }
  void charactersUnit(const char* ch, int len) override {
    Sync();
    inner->charactersUnit(ch, len);
  }
  void comment(const char* value) override {
    if (inner) Sync(), inner->comment(value);
  }
  void cdataBlock(const char* value, int len) override {
    if (inner) Sync(), inner->cdataBlock(value, len);
  }

 private:
  void Sync() { inner->get_stack() = stack; }

  KeptTag root;
  std::unique_ptr<Dispatcher> inner;
  VantorDeclPolicy* policy = nullptr;
};

FirstWalkData SequentialFirstWalk(const char* file) {
  auto* policy = new VantorDeclPolicy({});
  Dispatcher dispatcher({policy}, false);
  VarselController controller(file);
  controller.parse(&dispatcher);
  return policy->GetData();
}

std::string SecondWalk(const char* file, FirstWalkData decls) {
  auto* policy = new VantorPolicy<VantorAndersen>(std::move(decls), {});
  Dispatcher dispatcher({policy}, false);
  VarselController controller(file);
  controller.parse(&dispatcher);
  std::ostringstream out;
  policy->GetData()->Print(out);
  return out.str();
}

/// The relations of the second walk over the whole archive, in order.
std::vector<std::string> SecondWalkRelations(const char* file, const FirstWalkData& decls) {
  std::vector<std::string> relations;
  relationSink = &relations;
  Dispatcher dispatcher({new VantorPolicy<RelationLog>(decls, {})}, false);
  VarselController controller(file);
  controller.parse(&dispatcher);
  return relations;
}

/// The same with a fresh second-walk policy for every unit.
std::vector<std::string> SecondWalkRelationsPerUnit(const char* file, const FirstWalkData& decls) {
  std::vector<std::string> relations;
  relationSink = &relations;
  UnitIsolator isolator;
  isolator.secondWalkFrom = &decls;
  VarselController controller(file);
  controller.parse(&isolator);
  return relations;
}

/// Relations of `a` that `b` lacks, counted as multisets.
std::size_t Missing(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<std::string> only;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
  return only.size();
}

bool SameVariables(const std::vector<Variable>& a, const std::vector<Variable>& b) {
  return a == b;
}

/// Which field of two records of one key first differs ("" when none).
const char* FirstDifference(const Function& a, const Function& b) {
  if (a.name != b.name) return "name";
  if (a.lineNumber != b.lineNumber) return "line";
  if (a.returnType != b.returnType) return "return type";
  if (a.nameQualifiers != b.nameQualifiers) return "qualifiers";
  if (a.isStatic != b.isStatic || a.isConst != b.isConst || a.isMethod != b.isMethod)
    return "flags";
  if (a.parameters.size() != b.parameters.size()) return "parameter count";
  for (std::size_t i = 0; i < a.parameters.size(); ++i) {
    const Variable& p = a.parameters[i];
    const Variable& q = b.parameters[i];
    if (p.name != q.name) {
      if (std::getenv("VANTOR_UNITS_EXPLAIN") != nullptr)
        std::fprintf(stderr, "  parameter %zu: '%s' in one walk, '%s' per unit\n", i,
                     p.name.c_str(), q.name.c_str());
      return "parameter name";
    }
    if (p.typeName != q.typeName) return "parameter type";
    if (p.isPointer != q.isPointer || p.isReference != q.isReference) return "parameter kind";
    if (p.lineNumber != q.lineNumber) return "parameter line";
    if (!(p == q)) return "parameter other";
  }
  return "";
}

bool SameFunction(const Function& a, const Function& b) {
  if (std::getenv("VANTOR_UNITS_EXPLAIN") != nullptr && *FirstDifference(a, b) != 0)
    std::fprintf(stderr, "%s: %s\n", a.name.c_str(), FirstDifference(a, b));
  return a.name == b.name && a.lineNumber == b.lineNumber && a.returnType == b.returnType &&
         a.nameQualifiers == b.nameQualifiers && a.isStatic == b.isStatic &&
         a.isConst == b.isConst && a.isMethod == b.isMethod &&
         SameVariables(a.parameters, b.parameters);
}

/// Entries of `a` missing from `b` or different there.
std::size_t FunctionsDiffering(const FirstWalkData& a, const FirstWalkData& b) {
  std::size_t n = 0;
  for (const auto& f : a.functionTracker.functions) {
    auto it = b.functionTracker.functions.find(f.first);
    if (it == b.functionTracker.functions.end() || !SameFunction(f.second, it->second)) ++n;
  }
  return n + (b.functionTracker.functions.size() > a.functionTracker.functions.size()
                  ? b.functionTracker.functions.size() - a.functionTracker.functions.size()
                  : 0);
}

std::size_t ClassesDiffering(const FirstWalkData& a, const FirstWalkData& b) {
  std::size_t n = 0;
  for (const auto& c : a.classTracker.classes) {
    auto it = b.classTracker.classes.find(c.first);
    bool same = it != b.classTracker.classes.end() &&
                SameVariables(c.second.members, it->second.members) &&
                c.second.methods.size() == it->second.methods.size();
    for (std::size_t i = 0; same && i < c.second.methods.size(); ++i)
      same = SameFunction(c.second.methods[i], it->second.methods[i]);
    if (!same) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantor_bench_units FILE\n";
    return 2;
  }
  try {
    FirstWalkData sequential = SequentialFirstWalk(argv[1]);
    UnitIsolator isolator;
    VarselController controller(argv[1]);
    controller.parse(&isolator);
    const std::size_t functions = FunctionsDiffering(sequential, isolator.merged);
    const std::size_t classes = ClassesDiffering(sequential, isolator.merged);
    const bool sameReport =
        SecondWalk(argv[1], sequential) == SecondWalk(argv[1], std::move(isolator.merged));
    // The second walk from the sequential trackers, once over the archive and
    // once per unit: relations lost or gained depend on an earlier unit.
    const std::vector<std::string> whole = SecondWalkRelations(argv[1], sequential);
    const std::vector<std::string> perUnit = SecondWalkRelationsPerUnit(argv[1], sequential);
    const std::size_t lost = Missing(whole, perUnit);
    const std::size_t gained = Missing(perUnit, whole);
    std::printf(
        "units=%zu functions=%zu functions-differing=%zu classes=%zu "
        "classes-differing=%zu report=%s relations=%zu relations-lost-per-unit=%zu "
        "relations-gained-per-unit=%zu\n",
        isolator.units, sequential.functionTracker.functions.size(), functions,
        sequential.classTracker.classes.size(), classes, sameReport ? "same" : "different",
        whole.size(), lost, gained);
    return functions == 0 && classes == 0 && sameReport && lost == 0 && gained == 0 ? 0 : 1;
  } catch (const SAXError& error) {
    std::cerr << "vantor_bench_units: " << error.what() << "\n";
  } catch (const std::string& error) {
    std::cerr << "vantor_bench_units: " << error << "\n";
  } catch (const std::exception& error) {
    std::cerr << "vantor_bench_units: " << error.what() << "\n";
  }
  return 2;
}

// DeclFrame.cpp - one scope of the second pass: its variables and functions.
#include "analysis/DeclFrame.hpp"

#include <utility>

#include "analysis/FunctionKey.hpp"

using VantorAnalysis::FunctionKey;

bool DeclFrame::ContainsVariableName(const std::string& name) const {
  return variables.count(name) != 0;
}

Variable DeclFrame::GetVar(const std::string& name) {
  // operator[] records a default entry for a missing name; later lookups see
  // it, but it is still empty(), so callers keep treating the name as absent.
  return variables[name];
}

void DeclFrame::AddVar(Variable v) {
  // try_emplace builds nothing when the name is taken; when it is not, the
  // key is copied from v.name before v is moved into the entry.
  variables.try_emplace(v.name, std::move(v));
}

bool DeclFrame::ContainsFunctionName(const std::string& name, int parameterCount) const {
  return functions.count(FunctionKey(name, parameterCount)) != 0;
}

Function DeclFrame::GetFunc(const std::string& name, int parameterCount) {
  return functions[FunctionKey(name, parameterCount)];
}

void DeclFrame::AddFunc(Function f) {
  std::string key = FunctionKey(f.name, f.parameters.size());
  functions.try_emplace(std::move(key), std::move(f));
}

void DeclFrame::AddFunc(std::string name, Function f) {
  // The composed name becomes the key itself: only the digits are appended.
  VantorAnalysis::AppendParameterCount(name, f.parameters.size());
  functions.try_emplace(std::move(name), std::move(f));
}

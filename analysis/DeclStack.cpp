// DeclStack.cpp - the stack of open scopes of the second pass.
#include "analysis/DeclStack.hpp"

#include <utility>

#include "analysis/FunctionKey.hpp"

void DeclStack::CreateFrame() { frames.emplace_front(); }

void DeclStack::PopFrame() { frames.pop_front(); }

void DeclStack::AddVarToFrame(Variable v) { frames.front().AddVar(std::move(v)); }

void DeclStack::AddFuncToFrame(Function f) { frames.front().AddFunc(std::move(f)); }

void DeclStack::AddFuncToFrame(std::string name, Function f) {
  frames.front().AddFunc(std::move(name), std::move(f));
}

// Both walks look each frame up once: a frame that holds the key answers
// (exactly what ContainsVariableName followed by GetVar gives), and frames
// without it are left untouched, so a miss records nothing anywhere.
Variable DeclStack::GetPreviousVarOccurence(const std::string& name) {
  const Variable* found = FindPreviousVar(name);
  return found != nullptr ? *found : Variable();
}

const Variable* DeclStack::FindPreviousVar(const std::string& name) const {
  for (const DeclFrame& frame : frames) {
    auto found = frame.variables.find(name);
    if (found != frame.variables.end()) return &found->second;
  }
  return nullptr;
}

Function DeclStack::GetPreviousFuncOccurence(const std::string& name, int parameterCount) {
  const Function* found = FindPreviousFunc(name, parameterCount);
  return found != nullptr ? *found : Function();
}

const Function* DeclStack::FindPreviousFunc(const std::string& name, int parameterCount) const {
  return FindPreviousFuncByKey(VantorAnalysis::FunctionKey(name, parameterCount));
}

const Function* DeclStack::FindPreviousFuncByKey(const std::string& key) const {
  for (const DeclFrame& frame : frames) {
    auto found = frame.functions.find(key);
    if (found != frame.functions.end()) return &found->second;
  }
  return nullptr;
}

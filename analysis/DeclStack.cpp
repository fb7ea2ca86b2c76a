// DeclStack.cpp - the stack of open scopes of the second pass.
#include "analysis/DeclStack.hpp"

#include <utility>

void DeclStack::CreateFrame() { frames.emplace_front(); }

void DeclStack::PopFrame() { frames.pop_front(); }

void DeclStack::AddVarToFrame(Variable v) { frames.front().AddVar(std::move(v)); }

void DeclStack::AddFuncToFrame(Function f) { frames.front().AddFunc(std::move(f)); }

void DeclStack::AddFuncToFrame(std::string name, Function f) {
  frames.front().AddFunc(std::move(name), std::move(f));
}

Variable DeclStack::GetPreviousVarOccurence(std::string name) {
  for (DeclFrame& frame : frames)
    if (frame.ContainsVariableName(name)) return frame.GetVar(name);
  return Variable();
}

Function DeclStack::GetPreviousFuncOccurence(std::string name, int parameterCount) {
  for (DeclFrame& frame : frames)
    if (frame.ContainsFunctionName(name, parameterCount))
      return frame.GetFunc(name, parameterCount);
  return Function();
}

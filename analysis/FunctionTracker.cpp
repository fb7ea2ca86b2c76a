// FunctionTracker.cpp - every function definition of the document.
#include "analysis/FunctionTracker.hpp"

#include <utility>

#include "analysis/FunctionKey.hpp"

using VantorAnalysis::FunctionKey;

// Stores and looks up functions through one key builder, so both sides agree.
void FunctionTracker::AddFunction(Function f) {
  // Built first, because the next line gives f away.
  std::string key = FunctionKey(f.name, f.parameters.size());
  functions.insert_or_assign(std::move(key), std::move(f));
}

Function FunctionTracker::GetFunction(const std::string& name, int parameterCount) {
  return functions[FunctionKey(name, parameterCount)];
}

// EventDispatcher.cpp - construction of the dispatcher interface.
//
// Dispatch layer; the context is owned by value.
#include "dispatch/EventDispatcher.hpp"

namespace VarselEventDispatch {

EventDispatcher::EventDispatcher(const std::vector<std::string>& elementStack)
    : context(this, elementStack) {}

EventDispatcher::~EventDispatcher() = default;

}  // namespace VarselEventDispatch

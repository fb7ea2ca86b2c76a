// ClassTracker.cpp - every class and struct of the document.
#include "analysis/ClassTracker.hpp"

#include <utility>

void ClassTracker::AddClass(Class c) {
  std::string key = c.name;
  classes.insert_or_assign(std::move(key), std::move(c));
}

Class ClassTracker::GetClass(const std::string& name) { return classes[name]; }

bool ClassTracker::ContainsKey(const std::string& name) const { return classes.count(name) != 0; }

// LibrarySummaries.cpp - what C library functions do to pointers.
#include "wholeprogram/LibrarySummaries.hpp"

#include <unordered_map>

namespace VantorAnalysis {

LibraryEffect LibraryEffectOf(std::string_view name) {
  using E = LibraryEffect;
  static const std::unordered_map<std::string_view, LibraryEffect> kTable = {
      {"malloc", E::Allocates},         {"calloc", E::Allocates},
      {"aligned_alloc", E::Allocates},  {"valloc", E::Allocates},
      {"memalign", E::Allocates},       {"pvalloc", E::Allocates},
      {"strdup", E::Allocates},         {"strndup", E::Allocates},
      {"realloc", E::Reallocates},      {"reallocarray", E::Reallocates},
      {"memcpy", E::CopiesMemory},      {"memmove", E::CopiesMemory},
      {"mempcpy", E::CopiesMemory},     {"strcpy", E::ReturnsFirst},
      {"strncpy", E::ReturnsFirst},     {"strcat", E::ReturnsFirst},
      {"strncat", E::ReturnsFirst},     {"stpcpy", E::ReturnsFirst},
      {"stpncpy", E::ReturnsFirst},     {"memset", E::ReturnsFirst},
      {"strchr", E::ReturnsFirst},      {"strrchr", E::ReturnsFirst},
      {"strstr", E::ReturnsFirst},      {"strpbrk", E::ReturnsFirst},
      {"memchr", E::ReturnsFirst},      {"fgets", E::ReturnsFirst},
      {"strtok", E::ReturnsFirst},      {"strtok_r", E::ReturnsFirst},
      {"free", E::NoPointerEffect},     {"printf", E::NoPointerEffect},
      {"fprintf", E::NoPointerEffect},  {"sprintf", E::NoPointerEffect},
      {"snprintf", E::NoPointerEffect}, {"puts", E::NoPointerEffect},
      {"fputs", E::NoPointerEffect},    {"strlen", E::NoPointerEffect},
      {"strcmp", E::NoPointerEffect},   {"strncmp", E::NoPointerEffect},
      {"memcmp", E::NoPointerEffect},   {"abort", E::NoPointerEffect},
      {"exit", E::NoPointerEffect},     {"assert", E::NoPointerEffect},
      {"va_start", E::NoPointerEffect}, {"va_end", E::NoPointerEffect},
      {"va_copy", E::NoPointerEffect},  {"fclose", E::NoPointerEffect},
      {"putchar", E::NoPointerEffect},  {"atoi", E::NoPointerEffect},
      {"fflush", E::NoPointerEffect},
  };
  const auto found = kTable.find(name);
  return found != kTable.end() ? found->second : E::Unknown;
}

LibraryEffect LibraryEffectNamed(std::string_view name) {
  if (name == "alloc") return LibraryEffect::Allocates;
  if (name == "realloc") return LibraryEffect::Reallocates;
  if (name == "copy") return LibraryEffect::CopiesMemory;
  if (name == "first") return LibraryEffect::ReturnsFirst;
  if (name == "none") return LibraryEffect::NoPointerEffect;
  return LibraryEffect::Unknown;
}

}  // namespace VantorAnalysis

// ThrownText.hpp - runs a callable and returns the text of the exception it throws.
//
// The libraries fail with fixed messages: the reader's constructors throw a
// std::string, parse and the framework throw exceptions derived from
// std::exception. ThrownText<E>(body) catches an E and returns its text
// (the string itself, or what()), so a test checks type and message in one
// line; an exception of another type passes through. Shared test support of
// every layer; it depends on no library.
#ifndef VANTOR_TESTS_SUPPORT_THROWNTEXT_HPP
#define VANTOR_TESTS_SUPPORT_THROWNTEXT_HPP

#include <string>
#include <type_traits>
#include <utility>

namespace test_support {

/// What ThrownText returns when the callable returns normally.
inline const char* NothingThrown() { return "(nothing thrown)"; }

template <typename Exception, typename Body>
std::string ThrownText(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const Exception& e) {
    if constexpr (std::is_same_v<Exception, std::string>)
      return e;
    else
      return e.what();
  }
  return NothingThrown();
}

}  // namespace test_support

#endif  // VANTOR_TESTS_SUPPORT_THROWNTEXT_HPP

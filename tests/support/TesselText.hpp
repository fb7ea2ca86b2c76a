// TesselText.hpp - test helpers that read back what the front end wrote.
//
// Unmark undoes the markup (tags removed, entities and escape elements turned
// back into bytes) so a test can compare it with the source; IsWellFormed asks
// libxml2 whether a whole document parses. Test support for tests/frontend.
#ifndef VANTOR_TESTS_FRONTEND_TESSELTEXT_HPP
#define VANTOR_TESTS_FRONTEND_TESSELTEXT_HPP

#include <string>
#include <string_view>

namespace vantor_test {

/// The bytes a piece of markup stands for.
std::string Unmark(std::string_view markup);

/// True when libxml2 parses the document without error.
bool IsWellFormed(const std::string& document);

/// The bytes of a file, or an empty string when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace vantor_test

#endif  // VANTOR_TESTS_FRONTEND_TESSELTEXT_HPP

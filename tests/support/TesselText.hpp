// TesselText.hpp - test helpers that read back what the front end wrote.
//
// Unmark undoes the markup (tags removed, entities and escape elements turned
// back into bytes) so a test can compare it with the source; IsWellFormed asks
// libxml2 whether a whole document parses. Shared test support of the front
// end and program tests (tessel_text_support, which links libxml2).
#ifndef VANTOR_TESTS_SUPPORT_TESSELTEXT_HPP
#define VANTOR_TESTS_SUPPORT_TESSELTEXT_HPP

#include <string>
#include <string_view>

namespace test_support {

/// The bytes a piece of markup stands for.
std::string Unmark(std::string_view markup);

/// True when libxml2 parses the document without error.
bool IsWellFormed(const std::string& document);

}  // namespace test_support

#endif  // VANTOR_TESTS_SUPPORT_TESSELTEXT_HPP

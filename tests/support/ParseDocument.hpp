// ParseDocument.hpp - parses a literal document into a handler through the reader's facade.
//
// Parse(handler, xml) runs one VarselController over the text and hands
// every event to `handler` (a recorder, a dispatcher, ...). Failures reach
// the caller: SAXError from the parse, the string "File does not exist" for
// an empty text. Shared test support of the reader layer and everything
// above it; the handler is borrowed.
#ifndef VANTOR_TESTS_SUPPORT_PARSEDOCUMENT_HPP
#define VANTOR_TESTS_SUPPORT_PARSEDOCUMENT_HPP

#include <string>

#include "reader/VarselController.hpp"
#include "reader/VarselHandler.hpp"

namespace test_support {

inline void Parse(VarselHandler& handler, const std::string& xml) {
  VarselController controller(xml);
  controller.parse(&handler);
}

}  // namespace test_support

#endif  // VANTOR_TESTS_SUPPORT_PARSEDOCUMENT_HPP

// TokenTextPrivate.hpp - the test that tells a token from a separator in a run of text.
//
// A private helper of the policies layer, shared by the declaration and
// parameter policies, whose TokenString handlers skip the same runs. Header
// only; it borrows the text it looks at.
#ifndef VANTOR_POLICIES_TOKENTEXTPRIVATE_HPP
#define VANTOR_POLICIES_TOKENTEXTPRIVATE_HPP

#include <string>

/// True for runs of text that count as tokens: non-empty and not starting
/// with a space. Tabs and line breaks are not filtered.
inline bool IsToken(const std::string& text) { return !text.empty() && text[0] != ' '; }

#endif  // VANTOR_POLICIES_TOKENTEXTPRIVATE_HPP

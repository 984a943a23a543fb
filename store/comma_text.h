// Comma text: the one-string form of an ordered list of texts that the registry
// values share with the service (list names, banned addresses, memo lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarq::store {

// Items joined by commas; an item holding a byte 1-32, a double quote or a comma
// is quoted with its quotes doubled. One empty item alone becomes "".
std::string EncodeCommaText(const std::vector<std::string>& items);

// Splits at commas and at blanks outside quotes. The text ends at its first zero
// byte. A quoted item without its closing quote runs to the end of the text.
std::vector<std::string> DecodeCommaText(std::string_view text);

}  // namespace tarq::store

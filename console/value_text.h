// How the console tool writes a stored value as text and reads it back: the
// "name = value" lines of show, the yes/no form of flags, hidden passwords, and
// value names compared as the registry compares them. No Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/TarqCommon.h"
#include "store/value_rules.h"

namespace tarq::console {

// What show prints for a password that is not revealed, and, revealed, for one that
// does not decipher under this program's key.
inline constexpr char kHiddenPassword[] = "********";
inline const std::string kUnreadablePassword = "(" + std::string(kUnreadablePasswordText) + ")";

// "name = value": the value is everything after the first " = ".
std::string ValueLine(std::string_view name, std::string_view value);

// "yes" or "no".
std::string_view YesNoText(bool value);

// yes/no, true/false and on/off in any letter case; 1/0 too when digits are
// allowed (not for flags stored inverted, where 0 would read both ways). Nothing
// for any other text.
std::optional<bool> ParseYesNo(std::string_view text, bool digitsAllowed);

// A password as show prints it, from what deciphering it gave: hidden unless
// revealed; an empty one stays empty, so that a missing password can be seen; one
// that does not decipher is never shown as the cipher's error text.
std::string ShownPassword(std::string_view deciphered, bool reveal);

// What the range holds and the values of the settings and of a list that keep to it,
// in the rows' order, as the help texts name them: "a port ("SMTP Port", "POP Port")".
std::string ValuesWithin(const store::NumberRange& range);

}  // namespace tarq::console

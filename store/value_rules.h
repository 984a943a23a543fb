// What a stored number must be, in one place for the configuration check, the
// console tool's set and the window's OK and Save: the range some values keep to (a
// port from 1 to 65535), and the rule for a number typed into a field. Each gives
// the message that refuses a value, after a subject that names it as its caller
// does: "settings: \"SMTP Port\"", "\"SMTP Port\"" or "The field \"Port\"".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarq::store {

// The numbers a value may hold, and what such a number is called.
struct NumberRange {
  std::int32_t lowest;
  std::int32_t highest;
  const char* what;  // "a port"
};

inline constexpr NumberRange kPortRange{1, 65535, "a port"};

// "from 1 to 65535".
std::string FromLowestToHighest(const NumberRange& range);

// "<subject> is 99999, not a port from 1 to 65535" for a number outside the range
// (the number in decimal, however it was written), or nothing. A text that is no
// number at all is outside every range and shown as it stands.
std::optional<std::string> RangeProblem(std::string_view subject, std::string_view number, const NumberRange& range);

// Why a number typed into a field is not stored, or nothing when it is stored as
// meant. A text that is a number (ParseInteger: blanks before it are allowed) is
// stored as it reads, when it keeps to the range. A text without a single digit
// ("", "abc", "-") is no number at all and stores the field's default, as it always
// has. But digits with anything else around them ("25abc", "30 ", "1 000"), or too
// many of them for a 32-bit number, were meant as a number that cannot be stored: the
// default in its place would change it without a word.
std::optional<std::string> TypedNumberProblem(std::string_view subject, std::string_view typed,
                                              std::int32_t defaultValue, const NumberRange* range);

}  // namespace tarq::store

/*
 * Builds the messages that refuse a number, and returns nothing for one that may be stored. The
 * check of typed text parses first and hands what parses to the range check, so both refuse in the
 * same words; text that does not parse is split by whether it holds a digit.
 */
#include "store/value_rules.h"

#include <limits>

#include "common/unit_Common_Custom.h"

namespace tarq::store {
namespace {

// Every number a value of 32 bits holds: the numbers of a value without a range.
constexpr NumberRange kAnyNumber{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                 "a number"};

// "a port from 1 to 65535"
std::string WhatFromLowestToHighest(const NumberRange& range) {
  return std::string(range.what) + " " + FromLowestToHighest(range);
}

}  // namespace

std::string FromLowestToHighest(const NumberRange& range) {
  return "from " + std::to_string(range.lowest) + " to " + std::to_string(range.highest);
}

std::optional<std::string> RangeProblem(std::string_view subject, std::string_view number, const NumberRange& range) {
  const std::optional<std::int32_t> value = ParseInteger(number);
  // Both ends belong to the range: 65535 passes as a port, 65536 does not.
  if (value && *value >= range.lowest && *value <= range.highest) return std::nullopt;
  return std::string(subject) + " is " + (value ? std::to_string(*value) : std::string(number)) + ", not " +
         WhatFromLowestToHighest(range);
}

std::optional<std::string> TypedNumberProblem(std::string_view subject, std::string_view typed,
                                              std::int32_t defaultValue, const NumberRange* range) {
  if (const std::optional<std::int32_t> number = ParseInteger(typed)) {
    if (!range) return std::nullopt;
    return RangeProblem(subject, std::to_string(*number), *range);
  }
  if (typed.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  // Without a range the message still names the 32-bit limits, -2147483648 to 2147483647, since
  // digits alone, such as 3000000000, can fail to parse by their size.
  const std::string numbers = range ? WhatFromLowestToHighest(*range) : FromLowestToHighest(kAnyNumber);
  return std::string(subject) + " (\"" + std::string(typed) + "\") is not a whole number: type its digits alone (" +
         numbers + "), or empty the field to store its default, " + std::to_string(defaultValue);
}

}  // namespace tarq::store

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/value_rules.h"

namespace {

using tarq::store::kPortRange;
using tarq::store::RangeProblem;
using tarq::store::TypedNumberProblem;

TEST(ValueRules, APortIsANumberFrom1To65535) {
  const struct {
    const char* number;
    std::optional<std::string> problem;
  } cases[] = {
      {"1", std::nullopt},
      {"25", std::nullopt},
      {"65535", std::nullopt},
      {"0", "\"SMTP Port\" is 0, not a port from 1 to 65535"},
      {"-1", "\"SMTP Port\" is -1, not a port from 1 to 65535"},
      {"65536", "\"SMTP Port\" is 65536, not a port from 1 to 65535"},
      // Shown in decimal, however it was written.
      {"$FFFFFFFF", "\"SMTP Port\" is -1, not a port from 1 to 65535"},
      {" 99999", "\"SMTP Port\" is 99999, not a port from 1 to 65535"},
      {"port", "\"SMTP Port\" is port, not a port from 1 to 65535"},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeProblem("\"SMTP Port\"", c.number, kPortRange), c.problem) << c.number;
}

// What a field holds at OK or Save: a number is stored as it reads, a text without
// a digit stores the default, and digits with anything else around them are refused.
TEST(ValueRules, ATypedNumberIsStoredAsMeantOrRefused) {
  const std::string notANumber =
      "\") is not a whole number: type its digits alone (from -2147483648 to 2147483647), or empty the field to store "
      "its default, 25";
  const std::string notAPort =
      "\") is not a whole number: type its digits alone (a port from 1 to 65535), or empty the field to store its "
      "default, 25";
  const struct {
    const char* typed;
    bool port;
    std::optional<std::string> problem;
  } cases[] = {
      {"25", true, std::nullopt},
      {" 30", true, std::nullopt},  // blanks before a number are part of its form
      {"0x1F", true, std::nullopt},
      {"-7", false, std::nullopt},  // without a range any number is stored
      {"2147483647", false, std::nullopt},
      // No digit at all: the default is stored, as it always was.
      {"", true, std::nullopt},
      {"abc", true, std::nullopt},
      {"-", true, std::nullopt},
      {"$G", true, std::nullopt},
      // Digits that were meant as a number.
      {"25abc", true, "The field \"Port\" (\"25abc" + notAPort},
      {"30 ", true, "The field \"Port\" (\"30 " + notAPort},
      {"1 000", false, "The field \"Port\" (\"1 000" + notANumber},
      {"\t5", false, "The field \"Port\" (\"\t5" + notANumber},
      {"0x", false, "The field \"Port\" (\"0x" + notANumber},
      {"2147483648", false, "The field \"Port\" (\"2147483648" + notANumber},
      // Numbers outside the range.
      {"99999", true, "The field \"Port\" is 99999, not a port from 1 to 65535"},
      {"0", true, "The field \"Port\" is 0, not a port from 1 to 65535"},
      {" -1", true, "The field \"Port\" is -1, not a port from 1 to 65535"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypedNumberProblem("The field \"Port\"", c.typed, 25, c.port ? &kPortRange : nullptr), c.problem)
        << c.typed;
}

}  // namespace

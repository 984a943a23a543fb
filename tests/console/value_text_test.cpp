// The text forms of stored values that the console tool prints and reads back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/TarqCommon.h"
#include "common/case_folding.h"
#include "console/value_text.h"

namespace {

using tarq::EqualAsciiFolded;
using tarq::console::ParseYesNo;
using tarq::console::ShownPassword;
using tarq::console::ValueLine;
using tarq::console::ValuesWithin;
using tarq::console::YesNoText;

// Each text is read twice, once with digits allowed and once without, and an empty optional means
// the text is refused rather than read as false. "1" is true in the first reading and refused in
// the second; "2" is refused in both.
struct YesNoCase {
  const char* text;
  std::optional<bool> withDigits;
  std::optional<bool> withoutDigits;
};

TEST(ValueText, YesNoFormsAreReadInAnyCaseAndDigitsOnlyWhenAllowed) {
  const YesNoCase cases[] = {
      {"yes", true, true},         {"NO", false, false},       {"True", true, true},
      {"false", false, false},     {"on", true, true},         {"OFF", false, false},
      {"1", true, std::nullopt},   {"0", false, std::nullopt}, {"2", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt}, {" yes", std::nullopt, std::nullopt}, {"y", std::nullopt, std::nullopt},
      {"yess", std::nullopt, std::nullopt}, {"-1", std::nullopt, std::nullopt},
  };
  for (const YesNoCase& c : cases) {
    EXPECT_EQ(ParseYesNo(c.text, true), c.withDigits) << '"' << c.text << '"';
    EXPECT_EQ(ParseYesNo(c.text, false), c.withoutDigits) << '"' << c.text << '"';
  }
}

TEST(ValueText, WhatIsPrintedForASwitchReadsBackAsTheSameSwitch) {
  for (const bool value : {true, false}) {
    // Digits are refused here, so the printed form has to be one of the words; a switch printed as
    // "1" would fail this line.
    EXPECT_EQ(ParseYesNo(YesNoText(value), false), value);
    EXPECT_EQ(ParseYesNo(YesNoText(value), true), value);
  }
}

TEST(ValueText, ValueLinesKeepTheValueAsItIsAfterTheFirstSeparator) {
  EXPECT_EQ(ValueLine("SMTP Port", "25"), "SMTP Port = 25");
  EXPECT_EQ(ValueLine("SMTP ID", ""), "SMTP ID = ");
  // The value is neither trimmed nor quoted, so its leading blank follows the separator's own.
  // Since it may hold " = " itself, only the first separator divides name from value.
  EXPECT_EQ(ValueLine("From", " a = b "), "From =  a = b ");
}

TEST(ValueText, PasswordsAreHiddenUnlessRevealedAndAnEmptyOneStaysEmpty) {
  // Eight stars stand for six letters, so the mask doesn't give away the password's length.
  EXPECT_EQ(ShownPassword("secret", false), "********");
  EXPECT_EQ(ShownPassword("secret", true), "secret");
  EXPECT_EQ(ShownPassword("", false), "");
  EXPECT_EQ(ShownPassword("", true), "");
  // A stored password that does not decipher is there, but cannot be shown.
  for (const std::string_view error : {tarq::kDecryptWrongKeyError, tarq::kDecryptCorruptedError}) {
    // The error text arrives in place of the password and must not be printed as one. Hidden, it
    // looks like any other stored password.
    EXPECT_EQ(ShownPassword(error, false), "********");
    EXPECT_EQ(ShownPassword(error, true), "(cannot be read with this program's key)");
  }
}

TEST(ValueText, ValueNamesCompareIgnoringOnlyTheCaseOfAsciiLetters) {
  EXPECT_TRUE(EqualAsciiFolded("SMTP Port", "smtp port"));
  EXPECT_TRUE(EqualAsciiFolded("", ""));
  EXPECT_FALSE(EqualAsciiFolded("SMTP Port", "SMTP Port "));
  EXPECT_FALSE(EqualAsciiFolded("SMTP Port", "SMTP_Port"));
  // Bytes outside A-Z and a-z must match exactly: '@' and '`' sit next to the letters.
  EXPECT_FALSE(EqualAsciiFolded("@", "`"));
  // These bytes differ by 0x20, just as 'A' and 'a' do, so folding by that bit alone would wrongly
  // make them equal.
  EXPECT_FALSE(EqualAsciiFolded("\xC4", "\xE4"));
}

// The help texts name the values that keep to a range from the rows, the settings'
// before the list's.
TEST(ValueText, TheValuesWithinARangeAreThoseOfTheRowsInTheirOrder) {
  EXPECT_EQ(ValuesWithin(tarq::store::kPortRange), "a port (\"SMTP Port\", \"POP Port\")");
}

}  // namespace

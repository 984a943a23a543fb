#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"


namespace {

constexpr std::int32_t kDefault = -777;

struct IntegerCase {
  std::string text;
  std::int32_t expected;
};

TEST(StrToIntDefault, Grammar) {
  const IntegerCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"   12", 12},
      {"+5", 5},
      {"-5", -5},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"$1F", 31},
      {"$ff", 255},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X7fffffff", INT_MAX},
      {"$FFFFFFFF", -1},
      {"$80000000", INT_MIN},
      {"-$10", -16},
      {"  -0x1", -1},
      // Not numbers: the default comes back.
      {"", kDefault},
      {"   ", kDefault},
      {"12 ", kDefault},
      {"12a", kDefault},
      {"1 2", kDefault},
      {"\t5", kDefault},
      {"+", kDefault},
      {"-", kDefault},
      {"$", kDefault},
      {"0x", kDefault},
      {"0x-1", kDefault},
      {"$G", kDefault},
      {"--5", kDefault},
      {"2147483648", kDefault},
      {"-2147483649", kDefault},
      {"99999999999999999999", kDefault},
      {"$100000000", kDefault},
      {std::string("5\0", 2), kDefault},
  };
  for (const auto& c : cases) EXPECT_EQ(tarq::StrToIntDefault(c.text, kDefault), c.expected) << '"' << c.text << '"';
}

// Every byte: the 22 digits of either case have their values, the bytes beside them
// in the code table ('/', ':', '@', 'G', '`', 'g') and all others none.
TEST(HexDigitValue, OnlyTheDigitsOfEitherCaseHaveAValue) {
  const std::string digits = "0123456789abcdef";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const std::size_t lower = digits.find(static_cast<char>(byte >= 'A' && byte <= 'F' ? byte - 'A' + 'a' : byte));
    const int expected = lower != std::string::npos ? static_cast<int>(lower) : -1;
    EXPECT_EQ(tarq::HexDigitValue(c), expected) << "byte " << byte;
  }
}

bool NoLeadBytes(unsigned char) { return false; }

// The lead bytes of code page 932 (Shift JIS).
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

TEST(AddTrailingBackslash, AppendsOnlyWhenMissing) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"C:\\dir", "C:\\dir\\"}, {"dir\\", "dir\\"}, {"\\", "\\"}};
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(tarq::AddTrailingBackslash(path, NoLeadBytes), expected) << path;
    EXPECT_EQ(tarq::AddTrailingBackslash(path, ShiftJisLeadByte), expected) << path;
  }
}

TEST(AddTrailingBackslash, ReadsDoubleByteCharactersWhole) {
  // In code page 932, 0x95 0x5C is one character and 0x83 0x5C another: their
  // second byte is the backslash's, yet neither is a backslash.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\\x95\x5C", "C:\\\x95\x5C\\"},
      {"C:\\\x83\x5C\x83\x5C", "C:\\\x83\x5C\x83\x5C\\"},
      {"C:\\\x95\x5C\\", "C:\\\x95\x5C\\"},
      {"C:\\a\x95", "C:\\a\x95\\"},  // a lead byte cut off at the end stands alone
      {"\x5C\x5C", "\x5C\x5C"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(tarq::AddTrailingBackslash(path, ShiftJisLeadByte), expected);
  EXPECT_EQ(tarq::LastSeparator("C:\\\x95\x5C.exe", "\\:", ShiftJisLeadByte), 2u);
  EXPECT_EQ(tarq::LastSeparator("C:\\\x95\x5C.exe", "\\:", NoLeadBytes), 4u);
}

TEST(TrimBlanks, DropsBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(tarq::TrimBlanks(" \t a b \r\n"), "a b");
  EXPECT_EQ(tarq::TrimBlanks(" \x01\x1f "), "");
  EXPECT_EQ(tarq::TrimBlanks("x"), "x");
  EXPECT_EQ(tarq::TrimBlanks("\xa0x\xa0"), "\xa0x\xa0");
}

}  // namespace

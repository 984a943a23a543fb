#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/comma_text.h"

namespace {

using tarq::store::DecodeCommaText;
using tarq::store::EncodeCommaText;
using Items = std::vector<std::string>;

struct RoundTripCase {
  Items items;
  std::string text;
};

TEST(CommaText, EncodesAndDecodesBack) {
  const RoundTripCase cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"", "", ""}, ",,"},
      {{"a"}, "a"},
      {{"a", "b c"}, "a,\"b c\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a,b"}, "\"a,b\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"", "a"}, ",a"},
      {{"a", ""}, "a,"},
      {{"a", "", "b"}, "a,,b"},
      {{" lead", "trail "}, "\" lead\",\"trail \""},
      {{"caf\xe9", "\x7f"}, "caf\xe9,\x7f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCommaText(c.items), c.text);
    EXPECT_EQ(DecodeCommaText(c.text), c.items) << c.text;
  }
}

struct DecodeCase {
  std::string text;
  Items items;
};

TEST(CommaText, DecodesBlanksAndOddForms) {
  const DecodeCase cases[] = {
      {"   ", {}},
      {"a b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"a, ", {"a"}},            // a trailing comma followed by blanks adds no item
      {"a,", {"a", ""}},         // a trailing comma adds an empty item
      {"\"a\"b", {"a", "b"}},    // text right after a closing quote starts a new item
      {"\"open", {"open"}},      // an unclosed quote runs to the end
      {"\"a\"\"", {"a\""}},      // ...also after a doubled quote
      {"x,\"y", {"x", "y"}},
      {std::string("a,b\0,c", 6), {"a", "b"}},  // the text ends at its first zero byte
      {"\x01" "a\x1f", {"a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCommaText(c.text), c.items) << c.text;
}

TEST(CommaText, RandomItemListsSurviveTheRoundTrip) {
  std::mt19937 random(1215);
  const std::string alphabet = " ,\"\t\r\nab";
  for (int round = 0; round < 3000; ++round) {
    Items items(random() % 6);
    for (auto& item : items) {
      const std::size_t length = random() % 8;
      for (std::size_t i = 0; i < length; ++i) {
        // Half the bytes from the awkward ones, half from anything but zero.
        item += random() % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(1 + random() % 255);
      }
    }
    const std::string text = EncodeCommaText(items);
    ASSERT_EQ(DecodeCommaText(text), items) << "round " << round << ": " << text;
  }
}

}  // namespace

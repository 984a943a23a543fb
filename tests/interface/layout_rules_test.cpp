/*
 * Checks the pure text and position rules the window layer builds on, without opening a window.
 * Most tests run a table of inputs against one rule and print the caption or fail with the values
 * that differ. The caption rules are tested as a pair: one picks the letter an ampersand marks,
 * the other gives the text as it is read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "interface/winlayer/layout_rules.h"

namespace {

using namespace tarq::ui;

TEST(LayoutRules, LabelSitsThreePixelsAboveItsEdit) {
  // The top is the edit's top less the label's height and the gap: 38 - 16 - 3 = 19.
  EXPECT_EQ(LabelTop(38, 16), 19);
  EXPECT_EQ(LabelTop(38, 16) + 16 + 3, 38);
}

TEST(LayoutRules, MnemonicIsTheLetterAfterASingleAmpersand) {
  // Pairs of ampersands are consumed from the left, so in "&&&x" the first two are a literal one
  // and the third marks x. The letter comes back in upper case.
  const struct {
    const char* caption;
    std::optional<char> letter;
  } cases[] = {
      {"&Save", 'S'},   {"M&embers", 'E'}, {"&discard", 'D'}, {"&&Cancel", std::nullopt},
      {"a && &b", 'B'}, {"&&&x", 'X'},     {"&", std::nullopt}, {"Trailing&", std::nullopt},
      {"&1st", '1'},    {"", std::nullopt}, {"No mnemonic", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Mnemonic(c.caption), c.letter) << c.caption;
}

TEST(LayoutRules, ACaptionReadsWithoutItsMnemonicMark) {
  const struct {
    const char* caption;
    const char* reads;
  } cases[] = {
      {"&Banned addresses", "Banned addresses"}, {"M&embers", "Members"}, {"Mailer agent", "Mailer agent"},
      {"Tom && Jerry", "Tom & Jerry"},           {"&&&x", "&x"},          {"Trailing&", "Trailing&"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutMnemonic(c.caption), c.reads) << c.caption;
}

TEST(LayoutRules, AnEmptyLastDisplayedLineIsNotALine) {
  using Lines = std::vector<std::string>;
  const struct {
    Lines displayed;
    Lines read;
  } cases[] = {
      {{}, {}},
      {{""}, {}},                       // an empty memo
      {{"a", ""}, {"a"}},               // text ending in a line break
      {{"a", "", ""}, {"a", ""}},       // only the last empty line goes
      {{"", "a"}, {"", "a"}},
      {{"a", "b"}, {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutEmptyLastLine(c.displayed), c.read);
}

TEST(LayoutRules, LinesBecomeTextWithCrLfAfterEach) {
  // No lines and one empty line stay distinct: "" against a lone line break.
  EXPECT_EQ(LinesToText({}), "");
  EXPECT_EQ(LinesToText({""}), "\r\n");
  EXPECT_EQ(LinesToText({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

}  // namespace

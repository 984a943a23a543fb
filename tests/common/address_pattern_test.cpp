// Address patterns: "*" and "?" over characters of the code page, letter case folded
// and entries trimmed as the member commands compare addresses.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/address_pattern.h"
#include "common/text_rules.h"
#include "tests/support/example_foldings.h"

namespace {

using tarq::test::DoubleByteFolding;
using tarq::test::WesternFolding;

using tarq::AddressPattern;
using tarq::CaseFolding;

TEST(AddressPatternTest, MatchesWholeEntriesByCharacters) {
  const CaseFolding western = WesternFolding();
  const CaseFolding doubleByte = DoubleByteFolding(0x82);
  const std::string manyA(10000, 'a');
  struct Case {
    const CaseFolding& folding;
    std::string pattern;
    std::string entry;
    bool matches;
  };
  const Case cases[] = {
      {western, "ann@x.org", "ann@x.org", true},
      {western, "ANN@X.org", "ann@x.ORG", true},
      {western, "\xC9mile@x.org", "\xE9MILE@x.org", true},
      {western, " ann@x.org\t", "\t ann@x.org  ", true},
      {western, "ann", "ann@x.org", false},
      {western, "x.org", "ann@x.org", false},
      {western, "*@x.org", "ann@X.org", true},
      {western, "*@x.org", "ann@x.org.uk", false},
      {western, "*ANN*", "joann@x.org", true},
      {western, "a*n*n@x.org", "ann@x.org", true},
      {western, "a?n@x.org", "ann@x.org", true},
      {western, "a?n@x.org", "an@x.org", false},
      {western, "?\xE9*", "\xC9\xC9t\xE9", true},
      {western, "*", "ann@x.org", true},
      {western, "*", "  \t", true},
      {western, "?", "", false},
      {western, "**?**", "a", true},
      {western, "*x*", "ann@y.org", false},
      // The beginning and the end of a pattern never share a character of the entry.
      {western, "a*a", "a", false},
      {western, "ab*ba", "aba", false},
      {western, "ab*ba", "abba", true},
      // A part between stars is found at its first place, leaving room for the next.
      {western, "*b?d*b?d", "abcdxbzd", true},
      {western, "*bcd*cde", "abcde", false},
      {western, "*an*na*", "ana", false},
      {western, "*an*na*", "annna", true},
      // A part between stars is looked for by moving on past places it cannot fit at:
      // no place it fits at is passed over.
      {western, "*aab*", "aaab", true},
      {western, "*cab*x", "abcabx", true},
      {western, "*ab?d*", "xxabzdx", true},
      {western, "*AB?D*", "xxabzex", false},
      {western, "*" + std::string(300, 'a') + "b*", std::string(400, 'a') + "b", true},
      {western, "*" + std::string(300, 'a') + "b*", std::string(400, 'a'), false},
      // A mismatch late in the entry after many stars: stars never backtrack into
      // each other, so this ends at once instead of trying every split.
      {western, "*a*a*a*a*a*a*a*a*a*a*b", manyA, false},
      {western, "*a*a*a*a*a*a*a*a*a*a*b", manyA + "b", true},
      // One "?" takes both bytes of a double-byte character.
      {doubleByte, "?@x.jp", "\x82\xA0@x.jp", true},
      {doubleByte, "??@x.jp", "\x82\xA0@x.jp", false},
      {doubleByte, "?", "\x82", true},
      // A second byte that is an ASCII letter is no letter: it neither folds nor
      // starts a character of its own.
      {doubleByte, "\x82\x61", "\x82\x41", false},
      {doubleByte, "\x82\x41@X.JP", "\x82\x41@x.jp", true},
      {doubleByte, "?a", "\x82\x41", false},
      {doubleByte, "*A", "\x82\x41", false},
      {doubleByte, "*\x82\x41", "a\x82\x41", true},
      {doubleByte, "ab*ba", "aba", false},
      {doubleByte, "*an*na*", "annna", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern \"" + c.pattern + "\", entry \"" + c.entry.substr(0, 40) + "\"");
    EXPECT_EQ(AddressPattern(c.pattern, c.folding).Matches(c.entry), c.matches);
  }
}

// Without "*" and "?", a pattern finds exactly the entries the member commands take
// for the same address.
TEST(AddressPatternTest, PlainAddressMatchesAsMemberCommandsCompare) {
  const CaseFolding doubleByte = DoubleByteFolding(0x82);
  const std::vector<std::string> texts{"a@x.jp",         "A@X.JP",     " a@x.jp\t", "\x82\x41@x.jp", "\x82\x61@x.jp",
                                       "\x82\x41@X.jp ", "ab@x.jp",    "a@x.j",     "\x82",          "\x82\x82\x41"};
  for (const CaseFolding& folding : {doubleByte, WesternFolding()}) {
    for (const std::string& pattern : texts) {
      for (const std::string& entry : texts) {
        SCOPED_TRACE("\"" + pattern + "\" against \"" + entry + "\"");
        const bool equal =
            tarq::EqualFolded(tarq::TrimSpacesAndTabs(pattern), tarq::TrimSpacesAndTabs(entry), folding);
        EXPECT_EQ(AddressPattern(pattern, folding).Matches(entry), equal);
      }
    }
  }
}

// The window's find box: a plain text is found anywhere in the address, a text with
// "*" or "?" is a pattern of the whole address, as find's.
TEST(AddressPatternTest, APlainTextLookedForAnywhereIsFoundInsideTheAddress) {
  const CaseFolding western = WesternFolding();
  const CaseFolding doubleByte = DoubleByteFolding(0x82);
  struct Case {
    const CaseFolding& folding;
    std::string text;
    std::string entry;
    bool matches;
  };
  const Case cases[] = {
      {western, "smith", "john.SMITH@example.org", true},
      {western, " Smith ", "smith@example.org", true},
      {western, "@EXAMPLE.ORG", "ann@example.org", true},
      {western, "smith", "smyth@example.org", false},
      {western, "smith@*", "john.smith@example.org", false},
      {western, "*smith@*", "john.smith@example.org", true},
      {western, "j?hn*", "john.smith@example.org", true},
      // Inside an address means from a character's first byte on.
      {doubleByte, "\x41", "\x82\x41@x.jp", false},
      {doubleByte, "\x82\x41", "a\x82\x41@x.jp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\", entry \"" + c.entry + "\"");
    EXPECT_EQ(AddressPattern(c.text, c.folding, AddressPattern::PlainText::AnywhereInAddress).Matches(c.entry),
              c.matches);
  }
}

TEST(AddressPatternTest, APatternOfOnlySpacesAndTabsIsRefused) {
  const CaseFolding western = WesternFolding();
  for (const char* pattern : {"", " ", " \t "}) {
    SCOPED_TRACE(std::string("\"") + pattern + "\"");
    EXPECT_THROW(AddressPattern(pattern, western), std::invalid_argument);
  }
}

}  // namespace

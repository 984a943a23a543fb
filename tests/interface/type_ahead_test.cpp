#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/case_folding.h"
#include "interface/winlayer/list_items.h"
#include "interface/winlayer/type_ahead.h"
#include "tests/support/example_foldings.h"

namespace {

using tarq::test::DoubleByteFolding;
using tarq::test::WesternFolding;

using tarq::CaseFolding;
using tarq::ui::FindTypeAheadMatch;
using tarq::ui::TypeAhead;
using tarq::ui::VectorItems;

// An ordinary prefix is tried on the caret entry first, a repeated letter on the entry after it,
// and both wrap until the whole list has been tried. With "aa" repeated and the caret on 0, the
// search is for "a" from entry 1, passes "bob", "Bert" and "carl" and gives 4; a search for "aa"
// itself would find nothing.
TEST(TypeAheadSearch, FindsTheFirstEntryAtOrAfterTheCaretWrappingRound) {
  const std::vector<std::string> names{"anna", "bob", "Bert", "carl", "Ann"};
  // A hex escape takes in every hex digit that follows it, so these literals need a next letter
  // outside a to f, such as the m after \xE9.
  const std::vector<std::string> latin{"emil", "\xE9mile", "\xC9va"};
  // The second bytes 0x41 and 0x61 are ASCII "A" and "a". Folding byte by byte would make the
  // first two entries match each other, while folding by character keeps them apart.
  const std::vector<std::string> doubleByte{"\x81\x41x", "\x81\x61y", "a", "\x81\x41z"};
  const struct {
    const char* what;
    // A reference, so the vectors above must outlive the table.
    const std::vector<std::string>& entries;
    // May be nullopt or lie past the end, as 9 does for five names; both start the search at entry
    // 0.
    std::optional<std::size_t> caret;
    std::string prefix;
    bool repeated;
    CaseFolding folding;
    std::optional<std::size_t> found;
  } cases[] = {
      {"after the caret", names, 0, "b", false, CaseFolding::AsciiOnly(), 1},
      {"the caret entry itself", names, 2, "b", false, CaseFolding::AsciiOnly(), 2},
      {"a longer prefix passes entries of its first letter", names, 0, "be", false, CaseFolding::AsciiOnly(), 2},
      {"wraps round", names, 3, "bo", false, CaseFolding::AsciiOnly(), 1},
      {"wraps round to the last entry", names, 4, "ann", false, CaseFolding::AsciiOnly(), 4},
      {"just before the caret: the whole list", names, 2, "bo", false, CaseFolding::AsciiOnly(), 1},
      {"mixed case", names, 0, "BE", false, CaseFolding::AsciiOnly(), 2},
      {"mixed case, wrapping", names, 1, "ANN", false, CaseFolding::AsciiOnly(), 4},
      {"the prefix longer than every entry", names, 0, "annabel", false, CaseFolding::AsciiOnly(), std::nullopt},
      {"no match", names, 0, "x", false, CaseFolding::AsciiOnly(), std::nullopt},
      {"no caret: from the first entry", names, std::nullopt, "b", false, CaseFolding::AsciiOnly(), 1},
      {"a caret past the end: from the first entry", names, 9, "a", false, CaseFolding::AsciiOnly(), 0},
      {"a repeated letter steps past the caret", names, 1, "bb", true, CaseFolding::AsciiOnly(), 2},
      {"a repeated letter wraps round", names, 2, "bbb", true, CaseFolding::AsciiOnly(), 1},
      {"a repeated letter of one entry stays on it", names, 3, "cc", true, CaseFolding::AsciiOnly(), 3},
      {"a repeated letter searches that letter, not the prefix", names, 0, "aa", true, CaseFolding::AsciiOnly(), 4},
      {"a repeated letter without a caret: the first", names, std::nullopt, "bb", true, CaseFolding::AsciiOnly(), 1},
      {"a repeated letter without a match", names, 0, "xx", true, CaseFolding::AsciiOnly(), std::nullopt},
      {"code page letters fold by the table", latin, 0, "\xC9", false, WesternFolding(), 1},
      {"code page letters fold both ways", latin, 0, "\xE9v", false, WesternFolding(), 2},
      {"ASCII folding leaves them apart", latin, 0, "\xC9", false, CaseFolding::AsciiOnly(), 2},
      {"a double-byte character's second byte is no letter", doubleByte, 0, "\x81\x61", false, DoubleByteFolding(0x81), 1},
      {"a double-byte character matches as it is", doubleByte, 1, "\x81\x41", false, DoubleByteFolding(0x81), 3},
      {"a lead byte alone matches the characters it leads", doubleByte, 2, "\x81", false, DoubleByteFolding(0x81), 3},
      {"a repeated double-byte character", doubleByte, 0, "\x81\x41\x81\x41", true, DoubleByteFolding(0x81), 3},
  };
  for (const auto& c : cases) {
    const VectorItems items(c.entries);
    EXPECT_EQ(FindTypeAheadMatch(items, c.caret, c.prefix, c.repeated, c.folding), c.found) << c.what;
  }
  // An empty list has no entry to start from or wrap to, so both kinds of search must give
  // nullopt, with a caret or without.
  for (const bool repeated : {false, true}) {
    const VectorItems none;
    EXPECT_EQ(FindTypeAheadMatch(none, 0, "aa", repeated, CaseFolding::AsciiOnly()), std::nullopt) << "empty list";
    EXPECT_EQ(FindTypeAheadMatch(none, std::nullopt, "a", repeated, CaseFolding::AsciiOnly()), std::nullopt);
  }
}

// Keys typed at message times; a key of nullptr forgets the prefix, as a new set of
// entries does.
struct Key {
  const char* character;
  // Milliseconds in 32 bits that wrap to zero, so a gap is an unsigned difference: from 0xFFFFFF00
  // to 0x10 is 0x110, or 272 ms, and to 0x300 is 0x400, or 1024 ms, which is a pause.
  std::uint32_t time;
};

// The gap is measured from the previous key and 1000 ms already counts as a pause: 5000 to 5999
// extends the prefix, 5000 to 6000 replaces it. Keys at 5000, 5900 and 6800 still build "abc",
// since each gap is 900 ms.
TEST(TypeAheadPrefix, QuickKeysBuildOnePrefixAndAPauseOfASecondStartsANewOne) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::string prefix;
    // Needs at least two characters, all equal after folding; the prefix itself keeps the case
    // typed, as in "bB".
    bool repeated;
  } cases[] = {
      {"one key", {{"b", 5000}}, "b", false},
      {"quick keys", {{"b", 5000}, {"e", 5300}, {"r", 5600}}, "ber", false},
      {"just under the pause", {{"b", 5000}, {"e", 5999}}, "be", false},
      {"a pause of 1000 ms", {{"b", 5000}, {"e", 6000}}, "e", false},
      {"the pause counts from the last key", {{"a", 5000}, {"b", 5900}, {"c", 6800}}, "abc", false},
      {"across the wrap of the message time", {{"a", 0xFFFFFF00u}, {"b", 0x10}}, "ab", false},
      {"a pause across the wrap", {{"a", 0xFFFFFF00u}, {"b", 0x300}}, "b", false},
      {"forgotten", {{"b", 5000}, {nullptr, 0}, {"e", 5100}}, "e", false},
      {"the same letter", {{"b", 5000}, {"b", 5100}, {"b", 5200}}, "bbb", true},
      {"the same letter in either case", {{"b", 5000}, {"B", 5100}}, "bB", true},
      {"another letter ends the repetition", {{"b", 5000}, {"b", 5100}, {"e", 5200}}, "bbe", false},
      {"and it stays ended", {{"b", 5000}, {"b", 5100}, {"e", 5200}, {"b", 5300}}, "bbeb", false},
      {"a repetition after a pause", {{"a", 5000}, {"b", 7000}, {"b", 7100}}, "bb", true},
      {"a double-byte character twice", {{"\x81\x41", 5000}, {"\x81\x41", 5100}}, "\x81\x41\x81\x41", true},
      {"its lead byte with a letter", {{"\x81\x41", 5000}, {"\x81", 5100}}, "\x81\x41\x81", false},
  };
  for (const auto& c : cases) {
    // A new object for each case, so that no prefix or key time carries over from the one before.
    TypeAhead typeAhead;
    for (const Key& key : c.keys) {
      if (key.character)
        typeAhead.Type(key.character, key.time, DoubleByteFolding(0x81));
      else
        typeAhead.Reset();
    }
    EXPECT_EQ(typeAhead.Prefix(), c.prefix) << c.what;
    EXPECT_EQ(typeAhead.RepeatedLetter(), c.repeated) << c.what;
  }
}

// Keys typed into a box that moves its caret to each entry found, as the member box does.
TEST(TypeAheadSession, TheCaretFollowsThePrefixCyclesOnOneLetterAndStaysWithoutAMatch) {
  // Mixed case and scattered "b" entries (0, 1, 3 and 4) make the cycle skip "carl" and wrap past
  // "dora".
  const VectorItems items({"bert", "Bob", "carl", "BEA", "bea", "dora"});
  const struct {
    const char* character;
    std::uint32_t time;
    std::size_t caret;  // after the key
  } keys[] = {
      {"b", 1000, 0},   // the caret entry begins with it
      {"b", 1100, 1},   // the same letter again: the next one
      {"b", 1200, 3},
      {"b", 1300, 4},
      {"b", 1400, 0},   // round again
      {"c", 3000, 2},   // after a pause: a new prefix
      {"b", 5000, 3},   // from the caret on
      {"e", 5100, 3},
      {"a", 5200, 3},
      {"x", 5300, 3},   // "beax": nothing moves
      {"d", 7000, 5},
      {"o", 7100, 5},
      {"d", 9000, 5},
      {"d", 9100, 5},   // one entry of the repeated letter: it stays
  };
  TypeAhead typeAhead;
  // Kept across the keys, because where each search starts depends on where the last one ended.
  // After "b" lands on 3, "be" must try 3 again; starting one further on would move to "bea" at 4.
  std::size_t caret = 0;
  for (const auto& key : keys) {
    typeAhead.Type(key.character, key.time, CaseFolding::AsciiOnly());
    // Without a match the caret keeps its value, which is why "beax" leaves it on 3.
    if (const auto found =
            FindTypeAheadMatch(items, caret, typeAhead.Prefix(), typeAhead.RepeatedLetter(), CaseFolding::AsciiOnly()))
      caret = *found;
    EXPECT_EQ(caret, key.caret) << "after \"" << typeAhead.Prefix() << "\"";
  }
}

}  // namespace

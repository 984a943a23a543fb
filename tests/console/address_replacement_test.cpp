// What replace-everywhere plans for one list: NEW in the place of the first OLD
// entry, standing once, letter case and blanks compared as the member commands do;
// the pairs of a map one after another; every address of a domain; and the map's
// own rules, which refuse what would make the outcome hang on the order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/address_map.h"
#include "console/address_replacement.h"
#include "console/member_changes.h"
#include "tests/support/example_foldings.h"

namespace {

using tarq::CaseFolding;
using tarq::console::AddressMapError;
using tarq::console::AddressPair;
using tarq::console::ApplyReplacement;
using tarq::console::DomainPairs;
using tarq::console::NulByteError;
using tarq::console::PairOutcome;
using tarq::console::PlanReplacement;
using tarq::console::ReadAddressMap;
using tarq::console::Replacement;
using tarq::store::MemberList;
using tarq::test::DoubleByteFolding;
using tarq::test::WesternFolding;
using Entries = std::vector<std::string>;
using Pairs = std::vector<AddressPair>;

// Appends the entries one by one, so blanks and letter case reach the list as the case spells
// them, and the entry order is the vector's order.
MemberList ListOf(const Entries& entries) {
  MemberList list;
  for (const std::string& entry : entries) list.Append(entry);
  return list;
}

// Each case plans a single pair and checks four things: what the plan reports, whether it counts
// as empty, and, once applied, both the order and the exact text of the entries left.
TEST(AddressReplacementTest, NewStandsOnceWhereOldStood) {
  const CaseFolding folding = WesternFolding();
  struct Case {
    const char* what;
    Entries before;
    std::string oldAddress;
    std::string newAddress;
    Entries after;
    // True only when an entry other than those matching the old address already holds the new one.
    // A change of letter case alone leaves it false: there the new address matches the old entries
    // themselves.
    bool newAlreadyOnList;
    // How many entries match the old address, before anything is dropped. For "later copies go"
    // these are "OLD@x", " old@x " and "old@X", so 3, though only one entry stands for them
    // afterwards.
    std::size_t oldEntries;
  };
  const Case cases[] = {
      {"in place", {"a@x", "old@x", "b@x"}, "old@x", "new@x", {"a@x", "new@x", "b@x"}, false, 1},
      {"later copies go", {"b@x", "OLD@x", " old@x ", "c@x", "old@X"}, "old@x", "new@x", {"b@x", "new@x", "c@x"}, false, 3},
      {"blanks around the entry go with it", {" \told@x "}, "old@x", "new@x", {"new@x"}, false, 1},
      {"new already there", {"old@x", "b@x", " NEW@x", "old@x"}, "old@x", "new@x", {"b@x", " NEW@x"}, true, 2},
      {"case only", {"a@x", "Old@x", "OLD@X"}, "old@x", "Old@X", {"a@x", "Old@X"}, false, 2},
      {"case only, first already as new", {"new@x", "NEW@X"}, "NEW@X", "new@x", {"new@x"}, false, 2},
      // Nothing to change, so nothing is written.
      {"case only, already as new", {"a@x", "new@x", "b@x"}, "NEW@x", "new@x", {"a@x", "new@x", "b@x"}, false, 1},
      {"code page letter case", {"\xC9mile@x", "b@x"}, "\xE9MILE@x", "emile@x", {"emile@x", "b@x"}, false, 1},
      {"old on no entry", {"a@x", "new@x"}, "old@x", "new@x", {"a@x", "new@x"}, false, 0},
      {"empty list", {}, "old@x", "new@x", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemberList list = ListOf(c.before);
    const Replacement replacement = PlanReplacement(list, {{c.oldAddress, c.newAddress}}, folding);
    // One pair was planned, so exactly one outcome must come back, even when the old address is on
    // no entry and its count is 0.
    EXPECT_EQ(replacement.pairs, (std::vector<PairOutcome>{{c.oldEntries, c.newAlreadyOnList}}));
    // An empty plan must mean exactly that the list stays as it is. The count of old entries
    // cannot tell this: in "case only, already as new" one entry matches, yet nothing changes.
    EXPECT_EQ(replacement.Empty(), c.before == c.after);
    // Also run for empty plans, which must leave the list alone.
    ApplyReplacement(list, replacement);
    EXPECT_EQ(list.ToVector(), c.after);
  }
}

// Several pairs change a list as the same pairs made one after another, by one
// replace-everywhere each, would; what the history records is what they did.
TEST(AddressReplacementTest, PairsOfAMapTakeEffectInTheirOrder) {
  const CaseFolding folding = WesternFolding();
  struct Case {
    const char* what;
    Entries before;
    Pairs pairs;
    Entries after;
    // One outcome for each pair, in the order of the map, with a count of 0 for an old address
    // that is on no entry.
    std::vector<PairOutcome> outcomes;
    // What applying the plan returns. Its second part holds the entries dropped and its third the
    // entries replaced with their new text, both as they stood on the list, blanks included.
    // Replacements come in list order, not map order: the first case maps c@x before a@x, but a@x
    // is recorded first.
    tarq::store::MemberChange recorded;
  };
  const Case cases[] = {
      {"two pairs, each in its place", {"a@x", "b@x", "c@x"}, {{"c@x", "C@y"}, {"a@x", "a@y"}},
       {"a@y", "b@x", "C@y"}, {{1, false}, {1, false}}, {{}, {}, {{"a@x", "a@y"}, {"c@x", "C@y"}}}},
      {"two olds to one new: the first in the map's order stands", {"b@x", "a@x"}, {{"a@x", "n@x"}, {"b@x", "n@x"}},
       {"n@x"}, {{1, false}, {1, true}}, {{}, {"b@x"}, {{"a@x", "n@x"}}}},
      {"the new already on the list for both", {"a@x", "N@x", "b@x"}, {{"a@x", "n@x"}, {"b@x", "n@x"}},
       {"N@x"}, {{1, true}, {1, true}}, {{}, {"a@x", "b@x"}, {}}},
      {"repeats and blanks of an old", {" A@x", "a@X\t", "b@x"}, {{"a@x", "z@x"}}, {"z@x", "b@x"},
       {{2, false}}, {{}, {"a@X\t"}, {{" A@x", "z@x"}}}},
      {"an old on no entry", {"a@x"}, {{"q@x", "r@x"}, {"a@x", "s@x"}}, {"s@x"}, {{0, false}, {1, false}},
       {{}, {}, {{"a@x", "s@x"}}}},
  };
  // The second case shows why order counts. With b@x, a@x on the list, the first pair turns a@x
  // into n@x; the second then finds n@x present and drops b@x. So one entry is replaced, one
  // removed, and n@x stands where a@x stood.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemberList list = ListOf(c.before);
    const Replacement replacement = PlanReplacement(list, c.pairs, folding);
    EXPECT_EQ(replacement.pairs, c.outcomes);
    EXPECT_EQ(ApplyReplacement(list, replacement), c.recorded);
    EXPECT_EQ(list.ToVector(), c.after);
    // The same as one pair after another.
    MemberList stepwise = ListOf(c.before);
    // Each pair is planned against the list as the pair before left it. Planning them all on the
    // first list would miss a new address that an earlier pair had just put there.
    for (const AddressPair& pair : c.pairs) ApplyReplacement(stepwise, PlanReplacement(stepwise, {pair}, folding));
    EXPECT_EQ(stepwise, list);
  }
}

TEST(AddressReplacementTest, DomainPairsTakeEveryAddressOfTheDomainAndNoSubdomain) {
  struct Case {
    const char* what;
    Entries list;
    std::string oldDomain;
    std::string newDomain;
    Pairs pairs;
    // Western unless a case gives its own. The double-byte case passes a folding with 0x81 as lead
    // byte, which makes the "@" after it part of a character.
    CaseFolding folding = WesternFolding();
  };
  const Case cases[] = {
      {"local parts kept as they stand, the domain in any case",
       {"Ann@Old.Example", "bob@sub.old.example", " carl@OLD.EXAMPLE ", "dora@old.example.net", "ann@old.example"},
       "old.example", "new.example", {{"Ann@Old.Example", "Ann@new.example"}, {"carl@OLD.EXAMPLE", "carl@new.example"}}},
      {"a subdomain given alone", {"a@old.example", "b@sub.old.example"}, "sub.old.example", "new.example",
       {{"b@sub.old.example", "b@new.example"}}},
      {"the last @ starts the domain", {"\"a@b\"@old.example", "old.example"}, "old.example", "new.example",
       {{"\"a@b\"@old.example", "\"a@b\"@new.example"}}},
      {"code page letters", {"\xC9mile@\xC9t\xE9.example"}, "\xE9t\xE9.example", "e.example",
       {{"\xC9mile@\xC9t\xE9.example", "\xC9mile@e.example"}}},
      // 0x40 ("@") is the second byte of a double-byte character here: no domain starts after it.
      {"no @ inside a double-byte character", {"a\x81@old.example"}, "old.example", "new.example", {},
       DoubleByteFolding(0x81)},
      {"nothing at the domain", {"a@x.org", ""}, "old.example", "new.example", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DomainPairs(ListOf(c.list), c.oldDomain, c.newDomain, c.folding), c.pairs);
  }
}

TEST(AddressMapTest, ReadsTwoColumnsSeparatedAsSpreadsheetsAndEditorsWriteThem) {
  // The byte order mark is a literal of its own because a hex escape takes every hex digit that
  // follows: joined to the next literal, \xBF would swallow the "a" of "a@x". The lines end in CR
  // LF, LF, a lone CR and nothing at all, and one has a comma after its second address that must
  // not count as a third column.
  const std::string text =
      "\xEF\xBB\xBF"
      "a@x,a@y\r\n"
      "  b@x \t b@y\r\n"
      "\r\n"
      "c@x, c@y,\n"
      "d@x\td@y\r"
      "Case@x case@x";
  // The blank line gives no pair. "Case@x case@x" is kept, since a pair may change letter case
  // alone; only the same spelling twice is refused.
  EXPECT_EQ(ReadAddressMap(text, WesternFolding()),
            (Pairs{{"a@x", "a@y"}, {"b@x", "b@y"}, {"c@x", "c@y"}, {"d@x", "d@y"}, {"Case@x", "case@x"}}));
  // An empty text is a map without pairs, not an error.
  EXPECT_EQ(ReadAddressMap("", WesternFolding()), Pairs{});
}

TEST(AddressMapTest, RefusesWhatWouldMakeTheOutcomeHangOnTheOrderNamingTheLines) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"one address", "a@x b@x\r\nc@x\r\n", "has lines that cannot be taken: line 2 holds one address, not an old and a new one"},
      {"three addresses", "a@x,b@x,c@x\r\n", "has lines that cannot be taken: line 1 holds 3 addresses, not an old and a new one"},
      {"the same address", "a@x a@x\r\n", "has lines that cannot be taken: line 1 gives \"a@x\" as the old and the new address"},
      {"an old address twice, in another case", "a@x b@x\r\n\r\nA@X c@x\r\n",
       "has lines that cannot be taken: line 3 names the old address \"A@X\" of line 1 again"},
      {"a chain", "b@x c@x\r\na@x B@x\r\n",
       "has lines that cannot be taken: line 2 gives the new address \"B@x\", the old address of line 1: give each "
       "old address the address it is to end as"},
      {"every refused line, in the map's order", "b@x c@x\r\nq@x\r\na@x b@x\r\nb@x d@x\r\n",
       "has lines that cannot be taken: line 2 holds one address, not an old and a new one; line 3 gives the new "
       "address \"b@x\", the old address of line 1: give each old address the address it is to end as; line 4 names "
       "the old address \"b@x\" of line 1 again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // Reaching the next statement means that no error was thrown, which must fail the test;
      // otherwise a map wrongly taken would pass unnoticed.
      ReadAddressMap(c.text, WesternFolding());
      ADD_FAILURE() << "taken";
    } catch (const AddressMapError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
  std::string many;
  // Twelve lines with one address each make twelve problems. The message spells out the first ten
  // and only counts the other 2.
  for (int i = 0; i < 12; ++i) many += "lonely" + std::to_string(i) + "@x\r\n";
  try {
    ReadAddressMap(many, WesternFolding());
    ADD_FAILURE() << "taken";
  } catch (const AddressMapError& error) {
    EXPECT_NE(std::string(error.what()).find("line 10 holds one address, not an old and a new one; and 2 more problems"),
              std::string::npos)
        << error.what();
  }
  const char withNul[] = "a@x b@x\r\nc@x\0 d@x\r\n";
  // The length is given because a string built from the bare array would end at the NUL byte and
  // hide it. One is taken off for the terminator the compiler adds. A NUL byte has an error type
  // of its own, apart from the refused lines.
  EXPECT_THROW(ReadAddressMap(std::string(withNul, sizeof withNul - 1), WesternFolding()), NulByteError);
}

}  // namespace

// What replace-everywhere plans for one list: NEW in the place of the first OLD
// entry, standing once, letter case and blanks compared as the member commands do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address_replacement.h"

namespace {

using tarq::CaseFolding;
using tarq::console::ApplyReplacement;
using tarq::console::PlanReplacement;
using tarq::console::Replacement;
using tarq::store::MemberList;
using Entries = std::vector<std::string>;

MemberList ListOf(const Entries& entries) {
  MemberList list;
  for (const std::string& entry : entries) list.Append(entry);
  return list;
}

TEST(AddressReplacementTest, NewStandsOnceWhereOldStood) {
  CaseFolding folding = CaseFolding::AsciiOnly();
  // The ASCII table leaves bytes above 127 unfolded. This one entry is what lets "\xC9mile@x"
  // match "\xE9MILE@x" in the code page case.
  folding.lower[0xC9] = 0xE9;  // code page 1252's E acute
  struct Case {
    const char* what;
    Entries before;
    std::string oldAddress;
    std::string newAddress;
    Entries after;
    // True only when NEW stands in an entry that is not also an OLD entry. In a change of letter
    // case alone the two addresses are equal when folded, so it stays false.
    bool newAlreadyOnList;
    // Counts every entry equal to OLD, including the one that is replaced in place: "later copies
    // go" has OLD@x, " old@x " and old@X, which makes 3.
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
    // The plan is checked before it is applied, because applying it changes the list it was worked
    // out from.
    const Replacement replacement = PlanReplacement(list, c.oldAddress, c.newAddress, folding);
    EXPECT_EQ(replacement.newAlreadyOnList, c.newAlreadyOnList);
    EXPECT_EQ(replacement.oldEntries, c.oldEntries);
    // An empty plan means that the list stays exactly as it is, not that OLD was missing: "case
    // only, already as new" finds one OLD entry and is still empty.
    EXPECT_EQ(replacement.Empty(), c.before == c.after);
    ApplyReplacement(list, replacement, c.newAddress);
    EXPECT_EQ(list.ToVector(), c.after);
  }
}

}  // namespace

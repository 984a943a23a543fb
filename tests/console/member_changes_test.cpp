// The member commands' logic: reading addresses from text, and the changes that
// adding, removing and syncing them make on a member list.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/command.h"
#include "console/member_changes.h"
#include "store/member_list.h"
#include "tests/support/example_foldings.h"

namespace {

using tarq::test::DoubleByteFolding;
using tarq::test::WesternFolding;

using tarq::console::AddressUse;
using tarq::console::ApplyChanges;
using tarq::console::CaseFolding;
using tarq::console::EqualFolded;
using tarq::console::MemberAddressArgument;
using tarq::console::MemberChanges;
using tarq::console::NulByteError;
using tarq::console::PlanAdd;
using tarq::console::PlanRemove;
using tarq::console::PlanSync;
using tarq::console::ReadAddresses;
using tarq::store::MemberList;

using Views = std::vector<std::string_view>;
using Texts = std::vector<std::string>;

// Copies the views into strings, so that a result can be compared with the expected Texts: vectors
// of different element types have no equality operator.
Texts ToTexts(const Views& views) { return Texts(views.begin(), views.end()); }

// Entries go in exactly as given, blanks and empty texts included, since several cases depend on
// how the plans treat such entries.
MemberList ListOf(const Texts& entries) {
  MemberList list;
  for (const std::string& entry : entries) list.Append(entry);
  return list;
}

TEST(EqualFoldedTest, FoldsLetterCaseByTheCodePageAndNothingElse) {
  struct Case {
    std::string_view a;
    std::string_view b;
    CaseFolding folding;
    bool equal;
  };
  // With 0x81 as a lead byte, the byte after it belongs to the same character, so A and a differ
  // there although they fold elsewhere. The literals are split after \x81 because A, a and b are
  // hex digits and would be read as part of the escape.
  const Case cases[] = {
      {"a@x.org", "A@X.ORG", CaseFolding::AsciiOnly(), true},
      {"a@x.org", "a@x.org ", CaseFolding::AsciiOnly(), false},  // blanks are the caller's to trim
      {"a@x.org", "b@x.org", CaseFolding::AsciiOnly(), false},
      {"\xC9mile@x.org", "\xE9MILE@x.org", WesternFolding(), true},
      {"\xC9mile@x.org", "\xE9mile@x.org", CaseFolding::AsciiOnly(), false},
      {"\x81" "A@x.org", "\x81" "a@x.org", DoubleByteFolding(0x81), false},  // the pair's second byte stays
      {"\x81" "Ab@x.org", "\x81" "AB@X.org", DoubleByteFolding(0x81), true},
      {"", "", CaseFolding::AsciiOnly(), true},
  };
  // Each pair is compared both ways round, so a folding applied to only one of the two sides would
  // show.
  for (const Case& c : cases) {
    EXPECT_EQ(EqualFolded(c.a, c.b, c.folding), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualFolded(c.b, c.a, c.folding), c.equal) << c.b << " / " << c.a;
  }
}

TEST(ReadAddressesTest, SplitsAtEveryLineEndTrimsBlanksAndSkipsBlankLines) {
  struct Case {
    std::string_view text;
    Texts addresses;
  };
  const Case cases[] = {
      {"", {}},
      {"a@x.org", {"a@x.org"}},
      {"a@x.org\r\nb@x.org\r\n", {"a@x.org", "b@x.org"}},
      {"a@x.org\rb@x.org\nc@x.org\r\nd@x.org", {"a@x.org", "b@x.org", "c@x.org", "d@x.org"}},
      {"\n\r\n\r  \t\r\n a@x.org\t\r\n\n", {"a@x.org"}},
      {"\r\r\nb@x.org", {"b@x.org"}},  // CR, then CR LF: two line ends, not three
      {" first last@x.org ", {"first last@x.org"}},
      {"\xEF\xBB\xBF" "a@x.org\r\n", {"a@x.org"}},
      {"a@x.org\r\n\xEF\xBB\xBF" "b@x.org", {"a@x.org", "\xEF\xBB\xBF" "b@x.org"}},  // only at the start
      {"\va@x.org\f", {"\va@x.org\f"}},  // only spaces and tabs are blanks
  };
  for (const Case& c : cases) EXPECT_EQ(ToTexts(ReadAddresses(c.text)), c.addresses) << c.text;
}

TEST(ReadAddressesTest, NulByteIsRefusedWithItsLine) {
  struct Case {
    std::string text;
    std::size_t line;
  };
  const Case cases[] = {
      {std::string("a@x.org\0", 8), 1},
      {std::string("a@x.org\r\nb@x.org\rc\0d", 20), 3},
      {std::string("\xFF\xFE" "a\0@\0", 6), 1},  // UTF-16 text
      {std::string("a\n\n\0", 4), 3},
  };
  for (const Case& c : cases) {
    // The error is caught by hand because its line number is checked as well. Returning normally
    // reaches ADD_FAILURE, and an exception of another type leaves the loop and fails the test.
    try {
      ReadAddresses(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const NulByteError& error) {
      EXPECT_EQ(error.Line(), c.line);
    }
  }
}

TEST(MemberAddressArgumentTest, ReadsTheArgumentAsAMemberFileLineAndRefusesWhatNoLineHolds) {
  struct Case {
    std::string argument;
    const char* which;
    AddressUse use;
    std::string address;  // empty: refused with the error
    std::string error;
  };
  // The word in the second column goes into the message, "The new address is empty", and leaves no
  // doubled space when it is empty. A line break is refused only in an address that will be
  // written, where it would turn one member into two lines.
  const Case cases[] = {
      {" \tann@x.org\t ", "old", AddressUse::Sought, "ann@x.org", ""},
      {"\vann@x.org\f", "", AddressUse::Sought, "\vann@x.org\f", ""},  // only spaces and tabs are blanks
      {"a\r\nb@x.org", "old", AddressUse::Sought, "a\r\nb@x.org", ""},      // a sought one is never written
      {" \t", "", AddressUse::Sought, "", "The address is empty"},
      {"", "new", AddressUse::Written, "", "The new address is empty"},
      {"a\nb@x.org", "new", AddressUse::Written, "",
       "The new address holds a line break or a NUL byte: a member file holds one address a line"},
      {"a\rb@x.org", "new", AddressUse::Written, "",
       "The new address holds a line break or a NUL byte: a member file holds one address a line"},
      {std::string("a\0b@x.org", 8), "new", AddressUse::Written, "",
       "The new address holds a line break or a NUL byte: a member file holds one address a line"},
  };
  for (const Case& c : cases) {
    // Both outcomes are checked whichever way the call goes: a return must match the address and
    // have no error expected, and a refusal must match the error text, which is empty for a case
    // that should have succeeded.
    try {
      EXPECT_EQ(MemberAddressArgument(c.argument, c.which, c.use), c.address) << c.argument;
      EXPECT_TRUE(c.error.empty()) << "no error for " << c.argument;
    } catch (const tarq::console::UsageError& error) {
      EXPECT_EQ(error.what(), c.error) << c.argument;
    }
  }
}

// The list before the change, the addresses given to the command and the list expected afterwards.
// CheckPlan runs any of the three plans on it, so the add, remove and sync tests share this form.
struct PlanCase {
  const char* name;
  Texts list;
  Texts input;
  CaseFolding folding;
  Texts result;
};

// Plans the change, checks it against the result by applying it, and returns it.
template <typename Plan>
MemberChanges CheckPlan(Plan plan, const PlanCase& c) {
  MemberList list = ListOf(c.list);
  // The views point into the strings of the case, which outlives the returned changes.
  Views input(c.input.begin(), c.input.end());
  const MemberChanges changes = plan(list, input, c.folding);
  // The removed positions must rise strictly, so none appears twice. Starting at 1 leaves nothing
  // to compare when there are none or just one.
  for (std::size_t i = 1; i < changes.removed.size(); ++i) EXPECT_LT(changes.removed[i - 1], changes.removed[i]) << c.name;
  ApplyChanges(list, changes);
  EXPECT_EQ(list.ToVector(), c.result) << c.name;
  return changes;
}

TEST(PlanAddTest, AppendsNewAddressesInInputOrderAndLeavesTheListAlone) {
  struct Case {
    PlanCase plan;
    std::size_t alreadyOnList;
  };
  const CaseFolding ascii = CaseFolding::AsciiOnly();
  // The count covers input addresses, not list entries, and includes repeats of an address that
  // the same input has just added. Of a, A, b and a, going into an empty list, two are added and
  // two are counted as already there.
  const Case cases[] = {
      {{"into an empty list", {}, {"b@x.org", "a@x.org"}, ascii, {"b@x.org", "a@x.org"}}, 0},
      {{"letter case ignored", {"Ann@X.org"}, {"ann@x.ORG", "bob@x.org"}, ascii, {"Ann@X.org", "bob@x.org"}}, 1},
      {{"an entry's blanks ignored", {" ann@x.org\t"}, {"ann@x.org"}, ascii, {" ann@x.org\t"}}, 1},
      {{"repeats in the input added once",
        {},
        {"a@x.org", "A@x.org", "b@x.org", "a@x.org"},
        ascii,
        {"a@x.org", "b@x.org"}},
       2},
      {{"duplicates on the list stay", {"a@x.org", "A@X.org", ""}, {"a@x.org", "c@x.org"}, ascii,
        {"a@x.org", "A@X.org", "", "c@x.org"}},
       1},
      {{"code page letters fold", {"\xC9mile@x.org"}, {"\xE9mile@x.org"}, WesternFolding(), {"\xC9mile@x.org"}}, 1},
      {{"without the code page's folding they differ", {"\xC9mile@x.org"}, {"\xE9mile@x.org"}, ascii,
        {"\xC9mile@x.org", "\xE9mile@x.org"}},
       0},
      {{"a double-byte character's second byte keeps its case", {"\x81" "A@x.org"}, {"\x81" "a@x.org", "\x81" "A@X.ORG"},
        DoubleByteFolding(0x81), {"\x81" "A@x.org", "\x81" "a@x.org"}},
       1},
      {{"letters around a double-byte character still fold", {"a\x81" "A@x.org"}, {"A\x81" "A@x.org", "a\x81" "a@x.org"},
        DoubleByteFolding(0x81), {"a\x81" "A@x.org", "a\x81" "a@x.org"}},
       1},
  };
  for (const Case& c : cases) {
    const MemberChanges changes = CheckPlan(PlanAdd, c.plan);
    EXPECT_TRUE(changes.removed.empty()) << c.plan.name;
    EXPECT_EQ(changes.alreadyOnList, c.alreadyOnList) << c.plan.name;
  }
}

TEST(PlanRemoveTest, RemovesEveryMatchingEntryAndCountsAddressesNotOnTheList) {
  struct Case {
    PlanCase plan;
    std::size_t removed;
    std::size_t notOnList;
  };
  const CaseFolding ascii = CaseFolding::AsciiOnly();
  // The two numbers count different things. Removed counts list entries, so one address found
  // three times gives 3. The other counts distinct input addresses without a match: z, Z and y
  // give 2, because z and Z fold together.
  const Case cases[] = {
      {{"every copy, any case, any blanks",
        {"a@x.org", "b@x.org", " A@X.ORG ", "c@x.org", "a@x.org"},
        {"a@x.org"},
        ascii,
        {"b@x.org", "c@x.org"}},
       3,
       0},
      {{"addresses not on the list counted once", {"a@x.org", "b@x.org"}, {"z@x.org", "b@x.org", "Z@x.org", "y@x.org"},
        ascii, {"a@x.org"}},
       1,
       2},
      {{"a repeated input address found once is found", {"a@x.org"}, {"a@x.org", "a@x.org"}, ascii, {}}, 1, 0},
      {{"blank entries stay", {"", "  ", "a@x.org"}, {"a@x.org"}, ascii, {"", "  "}}, 1, 0},
      {{"code page letters fold", {"\xC9mile@x.org", "b@x.org"}, {"\xE9MILE@x.org"}, WesternFolding(), {"b@x.org"}}, 1,
       0},
      {{"nothing to remove", {"a@x.org"}, {}, ascii, {"a@x.org"}}, 0, 0},
  };
  for (const Case& c : cases) {
    const MemberChanges changes = CheckPlan(PlanRemove, c.plan);
    EXPECT_TRUE(changes.added.empty()) << c.plan.name;
    EXPECT_EQ(changes.removed.size(), c.removed) << c.plan.name;
    EXPECT_EQ(changes.notOnList, c.notOnList) << c.plan.name;
  }
}

TEST(PlanSyncTest, LeavesExactlyTheInputKeepingEntriesInPlace) {
  const CaseFolding ascii = CaseFolding::AsciiOnly();
  // Whatever is kept stays in list order with the list's spelling, and only additions follow the
  // order of the input. In the first case c, B and a stay as they stood, although the input names
  // them as a, b, c, and new2 goes before new1.
  const PlanCase cases[] = {
      {"kept entries keep their place and spelling, new ones go last",
       {"c@x.org", "B@x.org", "gone@x.org", "a@x.org"},
       {"new2@x.org", "a@x.org", "b@x.org", "new1@x.org", "c@x.org"},
       ascii,
       {"c@x.org", "B@x.org", "a@x.org", "new2@x.org", "new1@x.org"}},
      {"the first of duplicates stays, later ones go",
       {"a@x.org", "b@x.org", " A@x.org", "b@x.org", "a@x.org"},
       {"b@x.org", "a@x.org"},
       ascii,
       {"a@x.org", "b@x.org"}},
      {"blank entries go", {"", "a@x.org", " \t"}, {"a@x.org"}, ascii, {"a@x.org"}},
      {"repeats in the input appended once", {}, {"a@x.org", "b@x.org", "A@X.org"}, ascii, {"a@x.org", "b@x.org"}},
      {"an empty input empties the list", {"a@x.org", "b@x.org"}, {}, ascii, {}},
      {"code page letters fold", {"\xC9mile@x.org"}, {"\xE9mile@x.org"}, WesternFolding(), {"\xC9mile@x.org"}},
  };
  for (const PlanCase& c : cases) CheckPlan(PlanSync, c);
}

// The input differs from the list in order, letter case, blanks and a repeated address, and none
// of that may count as a change. PlanAdd meets only addresses already on the list, so Empty() has
// to depend on additions and removals and not on that count.
TEST(PlanSyncTest, ListAlreadyInSyncChangesNothing) {
  const MemberList list = ListOf({"a@x.org", "B@x.org", " c@x.org"});
  const Views input = {"b@x.org", "C@x.org", "a@x.org", "a@x.org"};
  EXPECT_TRUE(PlanSync(list, input, CaseFolding::AsciiOnly()).Empty());
  EXPECT_TRUE(PlanAdd(list, input, CaseFolding::AsciiOnly()).Empty());
}

// Many addresses make the set grow and probe far, and near-equal ones share most of
// their bytes: every one must still be told apart and found.
TEST(PlanSyncTest, ManyNumberedAddressesAreToldApart) {
  MemberList list;
  Texts inputTexts;
  // Every tenth address is left out of the input, and the others are given in capitals, so they
  // are found only through folding.
  for (int i = 0; i < 50000; ++i) {
    list.Append("member" + std::to_string(i) + "@example.org");
    if (i % 10 != 0) inputTexts.push_back("MEMBER" + std::to_string(i) + "@EXAMPLE.ORG");
  }
  for (int i = 50000; i < 55000; ++i) inputTexts.push_back("member" + std::to_string(i) + "@example.org");
  // The views are taken once the input is complete: a later push_back could move the strings and
  // leave the views pointing at freed memory.
  const Views input(inputTexts.begin(), inputTexts.end());
  const MemberChanges changes = PlanSync(list, input, CaseFolding::AsciiOnly());
  // Of 50000 entries, those numbered 0, 10, 20 and so on are missing from the input, which makes
  // 5000 removals, the k-th at position k * 10.
  ASSERT_EQ(changes.removed.size(), 5000u);
  for (std::size_t k = 0; k < changes.removed.size(); ++k) EXPECT_EQ(changes.removed[k], k * 10);
  // Stops the test when the count is wrong, since front() and back() of an empty vector are
  // undefined.
  ASSERT_EQ(changes.added.size(), 5000u);
  EXPECT_EQ(changes.added.front(), "member50000@example.org");
  EXPECT_EQ(changes.added.back(), "member54999@example.org");
}

}  // namespace

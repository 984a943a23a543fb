/*
 * Checks the rules for a history of changes on values and text built in the tests: naming entries,
 * reading their descriptions, choosing the ones to remove, and comparing member lists. What is
 * written as text is first read back and compared, then damaged text is tried. Damaged limits fall
 * back to defaults line by line, while a damaged description or member change is refused whole.
 * Pruning and comparing run through tables of cases that share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/history_rules.h"

namespace {

using namespace tarq::store;
using Names = std::vector<std::string>;

// The fields are padded with zeros to fixed widths, so text order is time order: month 1 gives
// "01" and sorts before "12". A number added as "-2" sorts after the bare name, which is its
// prefix. The time text drops the last three digits and that number.
TEST(HistoryRules, EntryNamesSortAsTheirTimesAndTellTheTimeBack) {
  const HistoryTime early{2026, 1, 9, 8, 5, 3, 7};
  const HistoryTime late{2026, 12, 17, 13, 18, 5, 123};
  EXPECT_EQ(HistoryEntryName(early), "20260109-080503-007");
  EXPECT_EQ(HistoryEntryName(late), "20261217-131805-123");
  EXPECT_EQ(HistoryEntryName(late, 2), "20261217-131805-123-2");
  EXPECT_LT(HistoryEntryName(early), HistoryEntryName(late));
  EXPECT_LT(HistoryEntryName(late), HistoryEntryName(late, 2));
  EXPECT_EQ(HistoryEntryTimeText("20261217-131805-123-2"), "2026-12-17 13:18:05");
  for (const char* foreign : {"", "limits.txt", "2026121-131805-123", "20261217_131805-123", "2026121x-131805-123"})
    EXPECT_FALSE(HistoryEntryTimeText(foreign)) << foreign;
}

TEST(HistoryRules, LimitsComeBackAsWrittenAndADamagedFileKeepsTheDefaults) {
  const HistoryLimits limits{10, 5};
  EXPECT_EQ(WriteHistoryLimits(limits), "keep 10\r\nmax-mb 5\r\n");
  EXPECT_EQ(ReadHistoryLimits(WriteHistoryLimits(limits)), limits);
  struct Case {
    const char* text;
    HistoryLimits limits;
  };
  // Each line stands alone: in "keep ten" and "max-mb 7" the first keeps its default of 200 and
  // the second counts. Zero, negative and overflowing numbers and a trailing blank are not
  // accepted, but a bare line feed or a missing last line end is.
  const Case cases[] = {
      {"", {}},
      {"keep 0\r\nmax-mb -1\r\n", {}},
      {"keep ten\nmax-mb 7", {200, 7}},
      {"keep 12 \r\n", {}},
      {"garbage\r\nkeep 3\r\n", {3, 200}},
      {"max-mb 99999999999999999999\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadHistoryLimits(c.text), c.limits) << c.text;
}

TEST(HistoryRules, ADescriptionComesBackAsWrittenAndAForeignOneIsRefused) {
  HistoryRecord record;
  record.what = "Delete list news";
  record.who = "CONTOSO\\ann";
  record.program = "TarqQuorinI";
  record.size = 1234;
  record.state = EntryState::Failed;
  record.afterwardsRecorded = true;
  record.settled = "restored by 20261217-131805-456";
  record.keys = {{"Software\\Vardel\\Vardel Quorin\\Settings", true},
                 {"Software\\Vardel\\Vardel Quorin\\Lists\\sports", false}};
  record.memberFiles = {{"C:\\Program Files\\Vardel Quorin\\Lists\\news (0).txt", "news (0).txt"},
                        {"C:\\Program Files\\Vardel Quorin\\Lists\\sports (0).txt", ""}};
  const std::string text = WriteHistoryRecord(record);
  const auto read = ReadHistoryRecord(text);
  EXPECT_EQ(read, record) << text;
  // Each key and member file knows its line, which a refused restore names.
  ASSERT_TRUE(read);
  // The split needs a line break after the last line too: without one, find gives npos and start
  // would wrap round to 1.
  const auto lines = [&] {
    std::vector<std::string> all;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      all.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return all;
  }();
  // Line numbers count from 1, hence the subtraction; at() throws if a number lies outside the
  // text.
  for (const RecordedKey& key : read->keys) EXPECT_EQ(lines.at(key.line - 1), RecordedLineText(key));
  for (const RecordedMemberFile& file : read->memberFiles) EXPECT_EQ(lines.at(file.line - 1), RecordedLineText(file));
  // An entry written before states were recorded had ended.
  EXPECT_EQ(ReadHistoryRecord("What: x\r\n")->state, EntryState::Finished);
  EXPECT_FALSE(ReadHistoryRecord("What: x\r\n")->afterwardsRecorded);

  // A description needs its What line and may hold no unknown field or value. The kept name must
  // be a plain file name, since one with a path could lead out of the entry's folder.
  for (const char* foreign : {"", "Who: x\r\n", "What: x\r\nSomething: y\r\n",
                              "What: x\r\nMember file: C:\\a.txt | kept as ..\\..\\evil.txt\r\n",
                              "What: x\r\nMember file: C:\\a.txt | kept as C:\\evil.txt\r\n",
                              "What: x\r\nMember file: C:\\a.txt\r\n", "What: x\r\nState: paused\r\n",
                              "What: x\r\nAfterwards: maybe\r\n"})
    EXPECT_FALSE(ReadHistoryRecord(foreign)) << foreign;
}

struct PruneCase {
  const char* what;
  // Ordered from the oldest to the newest.
  std::vector<HistoryEntrySize> entries;
  HistoryLimits limits;
  Names removed;
};

TEST(HistoryRules, TheOldestEntriesGoFirstAndTheNewestAlwaysStays) {
  constexpr std::uint64_t kMegabyte = 1 << 20;
  // In "too many bytes", dropping a leaves one megabyte and one byte, still past the limit, so b
  // goes as well. The limits themselves are allowed: two halves of a megabyte fit into one.
  const PruneCase cases[] = {
      {"within both limits", {{"a", 1}, {"b", 1}}, {2, 1}, {}},
      {"one too many", {{"a", 1}, {"b", 1}, {"c", 1}}, {2, 1}, {"a"}},
      {"too many bytes", {{"a", kMegabyte}, {"b", kMegabyte}, {"c", 1}}, {10, 1}, {"a", "b"}},
      {"the newest alone past the size", {{"a", 1}, {"b", 3 * kMegabyte}}, {10, 2}, {"a"}},
      {"exactly at the limits", {{"a", kMegabyte / 2}, {"b", kMegabyte / 2}}, {2, 1}, {}},
      {"nothing", {}, {1, 1}, {}},
  };
  for (const PruneCase& c : cases) EXPECT_EQ(EntriesPastTheLimits(c.entries, c.limits), c.removed) << c.what;
}

struct DifferenceCase {
  std::vector<std::string_view> today, recorded;
  Names onlyToday, onlyRecorded;
};

TEST(HistoryRules, TheDifferenceOfTwoMemberListsCountsCopies) {
  // Order does not matter but the number of copies does: a, a, b against a, b leaves one a. Blanks
  // and empty entries are compared as they are.
  const DifferenceCase cases[] = {
      {{"a", "b"}, {"a", "b"}, {}, {}},
      {{"a", "b", "c"}, {"a", "b"}, {"c"}, {}},
      {{"a"}, {"a", "x", "y"}, {}, {"x", "y"}},
      {{"a", "a", "b"}, {"a", "b"}, {"a"}, {}},
      {{"b", "a"}, {"a", "b"}, {}, {}},
      {{}, {"", " a "}, {}, {"", " a "}},
  };
  for (const DifferenceCase& c : cases) {
    MemberList today;
    MemberList recorded;
    for (const auto entry : c.today) today.Append(entry);
    for (const auto entry : c.recorded) recorded.Append(entry);
    const MemberDifference difference = DifferenceOfMembers(today, recorded);
    EXPECT_EQ(difference.onlyToday, c.onlyToday);
    EXPECT_EQ(difference.onlyRecorded, c.onlyRecorded);
  }
}

struct ChangeCase {
  const char* what;
  std::vector<std::string_view> before, after;
  // Edits as reported, old entry first; the two lists decide whether they count.
  std::vector<std::pair<std::string, std::string>> edits;
  MemberChange change;
};

TEST(HistoryRules, TheChangeOfAMemberListCountsCopiesAndKeepsTheEditsTheListsBearOut) {
  // An expected change lists additions, removals, then edits. An edit from a to A counts when the
  // lists show one a fewer and one A more. If a is still there, A is a plain addition; if A is
  // missing afterwards, a is a plain removal.
  const ChangeCase cases[] = {
      {"nothing", {"a", "b"}, {"b", "a"}, {}, {}},
      {"an addition and a removal", {"a", "b"}, {"b", "c"}, {}, {{"c"}, {"a"}, {}}},
      {"an edit", {"a", "b"}, {"A", "b"}, {{"a", "A"}}, {{}, {}, {{"a", "A"}}}},
      {"an edit the lists do not bear out", {"a", "b"}, {"a", "b", "A"}, {{"a", "A"}}, {{"A"}, {}, {}}},
      {"an edit, then its entry removed", {"a", "b"}, {"b"}, {{"a", "A"}}, {{}, {"a"}, {}}},
      {"one copy of two edited", {"x", "x"}, {"x", "y"}, {{"x", "y"}}, {{}, {}, {{"x", "y"}}}},
      {"a copy added", {"x"}, {"x", "x"}, {}, {{"x"}, {}, {}}},
  };
  for (const ChangeCase& c : cases) {
    MemberList before;
    MemberList after;
    for (const auto entry : c.before) before.Append(entry);
    for (const auto entry : c.after) after.Append(entry);
    EXPECT_EQ(ChangeOfMembers(before, after, c.edits), c.change) << c.what;
  }
}

TEST(HistoryRules, AMemberFilesChangeComesBackAsWrittenAndADamagedOneIsRefused) {
  // Entries hold any bytes but line breaks, the marks among them.
  const MemberChange change{{"+plus@x.org", "  blanks\t"}, {"", "-minus"}, {{"~old", ">new"}}};
  // The second number is the largest that 64 bits hold, so reading it must not overflow.
  const MemberFileAfterwards afterwards{1234, 18446744073709551615ull};
  const std::string text = WriteMemberChange(afterwards, change);
  const auto read = ReadMemberChange(text);
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->afterwards, afterwards);
  EXPECT_EQ(read->change, change);
  // A change whose entries were not recorded says so.
  const auto unknown = ReadMemberChange(WriteMemberChange(afterwards, std::nullopt));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->afterwards, afterwards);
  EXPECT_FALSE(unknown->change);
  // The first line needs two numbers, and each later line a known mark and a full line break, so a
  // text cut off within a line is noticed. An old entry marked ~ must be followed directly by its
  // new one marked >.
  for (const char* damaged : {"", "+a\r\n", "afterwards 1 2\r\n+a", "afterwards 1 2\r\n+a\nb\r\n",
                              "afterwards 1 2\r\n*a\r\n", "afterwards 1 2\r\n~a\r\n", "afterwards 1 2\r\n~a\r\n+b\r\n",
                              "afterwards x 2\r\n", "afterwards 1\r\n", "afterwards 1 2\r\n\r\n"})
    EXPECT_FALSE(ReadMemberChange(damaged)) << damaged;
}

}  // namespace

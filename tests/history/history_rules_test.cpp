/*
 * Checks the rules for history entries by comparing results in memory, without touching a disk or
 * registry. Times become names that sort in order, limits and descriptions go through their text
 * forms and back, and tables of cases cover which entries are dropped and how two member lists
 * differ. Damaged limits fall back to defaults, whereas a malformed description is refused whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_rules.h"

namespace {

using namespace tarq::store;
using Names = std::vector<std::string>;

TEST(HistoryRules, EntryNamesSortAsTheirTimesAndTellTheTimeBack) {
  const HistoryTime early{2026, 1, 9, 8, 5, 3, 7};
  const HistoryTime late{2026, 12, 17, 13, 18, 5, 123};
  // Each field is padded to a fixed width, month 1 to "01" and millisecond 7 to "007", so
  // comparing names as text also compares their times.
  EXPECT_EQ(HistoryEntryName(early), "20260109-080503-007");
  EXPECT_EQ(HistoryEntryName(late), "20261217-131805-123");
  EXPECT_EQ(HistoryEntryName(late, 2), "20261217-131805-123-2");
  EXPECT_LT(HistoryEntryName(early), HistoryEntryName(late));
  // The name without a suffix is the beginning of the one with "-2", so it sorts first and entries
  // of the same millisecond keep their order.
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
  // Each line counts on its own: "keep ten" leaves the default 200 while the next line still sets
  // 7. Zero, negative and overflowing numbers, and even a trailing blank, leave the default too.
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
  record.keys = {{"Software\\Vardel\\Vardel Quorin\\Settings", true},
                 {"Software\\Vardel\\Vardel Quorin\\Lists\\sports", false}};
  // The second file has an empty kept name, which must survive the round trip. A bare path is
  // refused below, so the written text has to mark this case explicitly.
  record.memberFiles = {{"C:\\Program Files\\Vardel Quorin\\Lists\\news (0).txt", "news (0).txt"},
                        {"C:\\Program Files\\Vardel Quorin\\Lists\\sports (0).txt", ""}};
  const std::string text = WriteHistoryRecord(record);
  EXPECT_EQ(ReadHistoryRecord(text), record) << text;

  // A description needs its "What" line and known fields only, and a kept name must be a plain
  // file name, without a folder or drive.
  for (const char* foreign : {"", "Who: x\r\n", "What: x\r\nSomething: y\r\n",
                              "What: x\r\nMember file: C:\\a.txt | kept as ..\\..\\evil.txt\r\n",
                              "What: x\r\nMember file: C:\\a.txt | kept as C:\\evil.txt\r\n",
                              "What: x\r\nMember file: C:\\a.txt\r\n"})
    EXPECT_FALSE(ReadHistoryRecord(foreign)) << foreign;
}

struct PruneCase {
  const char* what;
  // Oldest first: entries are dropped from the front, and the last is the newest.
  std::vector<HistoryEntrySize> entries;
  HistoryLimits limits;
  Names removed;
};

TEST(HistoryRules, TheOldestEntriesGoFirstAndTheNewestAlwaysStays) {
  constexpr std::uint64_t kMegabyte = 1 << 20;
  // Sizes are in bytes, the second limit in megabytes. In "too many bytes" the total is 2097153
  // against 1048576; dropping "a" leaves 1048577, still one over, so "b" goes too. A total equal
  // to the limit is kept.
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
  // Copies are matched one for one, so two "a" today against one recorded leave a single "a".
  // Order doesn't matter, and blank or padded entries are compared as they stand.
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

}  // namespace

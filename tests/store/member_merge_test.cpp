/*
 * Checks how a person's edited member list is merged with a file that another program changed
 * meanwhile, how the outcome is put into words, and the hash of file contents. A test starts from
 * the list as read, changes a copy while recording each change in MemberEdits, and passes the
 * copy, the edits and the present file to MergeMembers, which is not given the list as read. Fixed
 * cases pin down order and counts, and random ones check the rule for each entry.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/member_list.h"
#include "store/member_merge.h"
#include "store/member_text.h"

namespace {

using tarq::store::ContentHash;
using tarq::store::MemberEdits;
using tarq::store::MemberList;
using tarq::store::MemberMerge;
using tarq::store::MergeMembers;
using tarq::store::MergeReport;
using Entries = std::vector<std::string>;

MemberList ListOf(const Entries& entries) {
  MemberList list;
  for (const std::string& entry : entries) list.Append(entry);
  return list;
}

// What the member box records for an edit: the person's list as it was read,
// changed entry by entry.
struct PersonsEdit {
  Entries read;
  Entries removed;  // one copy of each, the first found, after the additions
  Entries added;    // appended in order
  std::map<std::string, std::string> replaced;  // in place: the first copy of the key
};

struct MergeCase {
  const char* what;
  PersonsEdit person;
  Entries now;  // the file at Save, as the other program left it
  Entries merged;
  // joined and left count the other program's changes that the merge keeps; overruled counts
  // entries where the person's change wins over a different one.
  std::size_t joined, left, overruled;
};

// Replacements come first, then additions, then removals, so an entry in both added and removed
// ends as no net change. The edits must be recorded in step with the list, because the merge gets
// both.
MemberMerge Merge(const PersonsEdit& person, const Entries& now) {
  Entries mine = person.read;
  MemberEdits edits;
  for (const auto& [from, to] : person.replaced) {
    for (std::string& entry : mine) {
      if (entry != from) continue;
      // A replacement is recorded as one removal and one addition, and the old text has to be
      // recorded before it is overwritten.
      edits.Removed(entry);
      entry = to;
      edits.Added(entry);
      break;
    }
  }
  for (const std::string& added : person.added) {
    mine.push_back(added);
    edits.Added(added);
  }
  for (const std::string& gone : person.removed) {
    for (auto it = mine.begin(); it != mine.end(); ++it) {
      if (*it != gone) continue;
      edits.Removed(*it);
      mine.erase(it);
      break;
    }
  }
  return MergeMembers(ListOf(mine), edits, ListOf(now));
}

TEST(MemberMerge, KeepsTheOtherProgramsChangesAndThePersonsWhereBothTouchedAnEntry) {
  // Entries are counted by copies. With a, a, b read and one a removed, the person has one a; the
  // file now has three, so one stays and overruled is 1. When both sides add x, the counts agree
  // and nothing is overruled. Kept joins follow the person's entries, but without edits the file's
  // own order stands.
  const MergeCase cases[] = {
      {"the person adds, the service takes a join and a leave",
       {{"a", "b"}, {}, {"c"}, {}}, {"a", "joined"}, {"a", "c", "joined"}, 1, 1, 0},
      {"both add the same address: it stands once",
       {{"a"}, {}, {"x"}, {}}, {"a", "x"}, {"a", "x"}, 0, 0, 0},
      {"both remove the same address",
       {{"a", "b"}, {"b"}, {}, {}}, {"a"}, {"a"}, 0, 0, 0},
      {"the person edits an address the service removed: the edit stands",
       {{"a", "b", "c"}, {}, {}, {{"b", "b2"}}}, {"a", "c"}, {"a", "b2", "c"}, 0, 0, 0},
      {"the person removes an address that joined again meanwhile: removed",
       {{"a", "b"}, {"b"}, {}, {}}, {"a", "b", "b"}, {"a"}, 0, 0, 1},
      {"duplicates: one of two copies removed, a third joined meanwhile",
       {{"a", "a", "b"}, {"a"}, {}, {}}, {"a", "a", "a", "b"}, {"a", "b"}, 0, 0, 1},
      {"duplicates the person left alone follow the file",
       {{"a", "a", "b"}, {}, {"c"}, {}}, {"a", "b"}, {"a", "b", "c"}, 0, 1, 0},
      {"an empty file underneath: only the person's additions stay",
       {{"a", "b"}, {}, {"c"}, {}}, {}, {"c"}, 0, 2, 0},
      {"nothing edited: the file as it is now, in its order",
       {{"a", "b"}, {}, {}, {}}, {"b", "j", "a"}, {"b", "j", "a"}, 1, 0, 0},
      {"an edit keeps its place; joins follow in the file's order",
       {{"a", "b", "c"}, {}, {}, {{"b", "x"}}}, {"j1", "a", "b", "c", "j2"}, {"a", "x", "c", "j1", "j2"}, 2, 0, 0},
      {"an entry added and deleted again is no change",
       {{"a"}, {"z"}, {"z"}, {}}, {"a", "j"}, {"a", "j"}, 1, 0, 0},
      {"blank and odd entries merge like any other",
       {{" a ", ""}, {""}, {"\"q\",x"}, {}}, {" a ", "", " j"}, {" a ", "\"q\",x", " j"}, 1, 0, 0},
  };
  for (const MergeCase& c : cases) {
    const MemberMerge merge = Merge(c.person, c.now);
    EXPECT_EQ(merge.members.ToVector(), c.merged) << c.what;
    EXPECT_EQ(merge.joined, c.joined) << c.what;
    EXPECT_EQ(merge.left, c.left) << c.what;
    EXPECT_EQ(merge.overruled, c.overruled) << c.what;
  }
}

// Random edits on both sides: every entry ends with the person's count where the
// person changed it, the file's count elsewhere, and nothing else comes in.
TEST(MemberMerge, CountsFollowTheRuleOnRandomEdits) {
  std::mt19937 random(20261217);
  // Gives 0 to below - 1. The bound must not be zero, hence the checks for empty lists before
  // picking a position.
  const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  for (int round = 0; round < 500; ++round) {
    Entries read;
    // The list as read uses a to f, while later additions reach h, so some entries are new to both
    // sides.
    for (int i = pick(12); i > 0; --i) read.push_back(std::string(1, static_cast<char>('a' + pick(6))));
    Entries mine = read;
    Entries now = read;
    MemberEdits edits;
    for (int i = pick(5); i > 0; --i) {
      if (!mine.empty() && pick(2) == 0) {
        const auto it = mine.begin() + pick(static_cast<int>(mine.size()));
        edits.Removed(*it);
        mine.erase(it);
      } else {
        mine.push_back(std::string(1, static_cast<char>('a' + pick(8))));
        edits.Added(mine.back());
      }
    }
    for (int i = pick(5); i > 0; --i) {
      if (!now.empty() && pick(2) == 0)
        now.erase(now.begin() + pick(static_cast<int>(now.size())));
      else
        now.push_back(std::string(1, static_cast<char>('a' + pick(8))));
    }
    const MemberMerge merge = MergeMembers(ListOf(mine), edits, ListOf(now));

    std::map<std::string, long long> readCount, mineCount, nowCount, mergedCount;
    for (const auto& e : read) ++readCount[e];
    for (const auto& e : mine) ++mineCount[e];
    for (const auto& e : now) ++nowCount[e];
    for (const auto& e : merge.members.ToVector()) ++mergedCount[e];
    for (char letter = 'a'; letter < 'a' + 8; ++letter) {
      const std::string e(1, letter);
      // Only the net change counts. If a was read once, added and removed again, it is unedited
      // and the file's count applies; if the person ends with two, two is expected whatever the
      // file holds.
      const bool edited = mineCount[e] != readCount[e];
      const long long expected = edited ? mineCount[e] : nowCount[e];
      EXPECT_EQ(mergedCount[e], expected) << "round " << round << ", entry " << e;
    }
  }
}

struct ReportCase {
  std::size_t joined, left, overruled;
  std::string report;
};

// The wording follows the counts: "that change" for a single join or leave, "them" for more, and
// "your change stands" or "your changes stand" by the overruled count. With nothing to tell, the
// report is empty.
TEST(MemberMerge, ReportsWhatTheMailChangedMeanwhile) {
  const ReportCase cases[] = {
      {2, 1, 0, "While you edited, 2 members joined and 1 left by mail; the list keeps them."},
      {1, 0, 0, "While you edited, 1 member joined by mail; the list keeps that change."},
      {0, 3, 0, "While you edited, 3 members left by mail; the list keeps them."},
      {0, 0, 1, "The mail also changed 1 entry that you changed; your change stands."},
      {1, 1, 2,
       "While you edited, 1 member joined and 1 left by mail; the list keeps them. The mail also changed 2 entries "
       "that you changed; your changes stand."},
      {0, 0, 0, ""},
  };
  for (const ReportCase& c : cases) {
    // The member list stays empty, as the report is made from the three counts alone.
    MemberMerge merge;
    merge.joined = c.joined;
    merge.left = c.left;
    merge.overruled = c.overruled;
    EXPECT_EQ(MergeReport(merge), c.report);
  }
}

std::uint64_t HashOf(const std::vector<std::string_view>& pieces) {
  ContentHash hash;
  for (std::string_view piece : pieces) hash.Feed(piece);
  return hash.Value();
}

// The text is fed in three pieces with the first cut at each offset and the second at steps of
// five after it. Pieces may be empty and must not alter the value.
TEST(ContentHash, IsTheSameHoweverTheBytesAreCutAndTellsNearTextsApart) {
  const std::string text = "ann@example.org\r\nbob@example.org\r\ncarl@example.org\r\n";
  const std::uint64_t whole = HashOf({text});
  for (std::size_t a = 0; a <= text.size(); ++a)
    for (std::size_t b = a; b <= text.size(); b += 5)
      ASSERT_EQ(HashOf({std::string_view(text).substr(0, a), std::string_view(text).substr(a, b - a),
                        std::string_view(text).substr(b)}),
                whole)
          << a << " " << b;

  // Runs of zero bytes differ only in length, which a hash that just mixes in values could miss.
  // The reordered text spans two adjacent literals that join into one string, so there is no comma
  // between them.
  const std::vector<std::string> similar = {
      "", std::string(1, '\0'), std::string(2, '\0'), std::string(8, '\0'), std::string(9, '\0'),
      text.substr(0, text.size() - 1), text + std::string(1, '\0'), "bob@example.org\r\nann@example.org\r\n"
      "carl@example.org\r\n", "Ann@example.org\r\nbob@example.org\r\ncarl@example.org\r\n", text + text};
  std::map<std::uint64_t, std::string> seen{{whole, text}};
  for (const std::string& other : similar) {
    // emplace refuses a hash that is already a key, and at then points to the earlier text, which
    // the message names.
    const auto [at, fresh] = seen.emplace(HashOf({other}), other);
    EXPECT_TRUE(fresh) << testing::PrintToString(other) << " hashes like " << testing::PrintToString(at->second);
  }
}

}  // namespace

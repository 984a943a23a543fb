/*
 * Edits a MemberList, which keeps its texts in a pool, and compares its entries with an expected
 * vector. The small tests fix single rules for replacing, appending, erasing and comparing; the
 * last applies the same random edits to the list and to a plain vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "store/member_list.h"

namespace {

using tarq::store::MemberList;
using Entries = std::vector<std::string>;

TEST(MemberList, ReplacesWithShorterEqualAndLongerTexts) {
  MemberList members{"one", "two", "three"};
  members.Replace(0, "1");
  members.Replace(1, "TWO");
  members.Replace(2, "a much longer third entry");
  members.Append("four");
  EXPECT_EQ(members.ToVector(), (Entries{"1", "TWO", "a much longer third entry", "four"}));
  members.Replace(3, "");
  EXPECT_EQ(members[3], "");
}

TEST(MemberList, ReplacesAndAppendsFromItsOwnEntries) {
  MemberList members{"ab", "a longer entry"};
  members.Replace(0, members[1]);  // longer: the pool grows while the view points into it
  // Entry 0 is "a longer entry" by now, so six characters from offset 2 give "longer".
  members.Replace(1, members[0].substr(2, 6));
  members.Append(members[0]);
  EXPECT_EQ(members.ToVector(), (Entries{"a longer entry", "longer", "a longer entry"}));
}

struct EraseCase {
  // Positions count from zero in the list as it was before the erase: {1, 3} takes out b and d.
  std::vector<std::size_t> indices;
  Entries left;
};

TEST(MemberList, ErasesASelectionKeepingTheOrderOfTheRest) {
  const EraseCase cases[] = {
      {{1, 3}, {"a", "c", "e"}},            // entries 2 and 4 of five
      {{3, 1}, {"a", "c", "e"}},            // in any order
      {{1, 1, 3}, {"a", "c", "e"}},         // repeats
      {{0, 4}, {"b", "c", "d"}},
      {{0, 1, 2, 3, 4}, {}},
      {{}, {"a", "b", "c", "d", "e"}},
      {{2, 99}, {"a", "b", "d", "e"}},      // past the end
  };
  for (const auto& c : cases) {
    MemberList members{"a", "b", "c", "d", "e"};
    members.Erase(c.indices);
    EXPECT_EQ(members.ToVector(), c.left) << testing::PrintToString(c.indices);
  }
}

// Entry 0 reaches "a" by way of a longer text; equality must not depend on that route.
TEST(MemberList, ComparesEntriesNotStorage) {
  MemberList edited{"x", "yy"};
  edited.Replace(0, "a long text first");
  edited.Replace(0, "a");
  EXPECT_EQ(edited, (MemberList{"a", "yy"}));
  EXPECT_FALSE(edited == (MemberList{"a", "y"}));
  EXPECT_FALSE(edited == (MemberList{"a"}));
}

// A long run of random edits on a list big enough for its pool to be rewritten
// many times, checked against a plain vector after every step.
TEST(MemberList, FollowsAPlainVectorThroughManyEdits) {
  std::mt19937 random(12345);
  auto entry = [&] { return std::string(random() % 40, static_cast<char>('a' + random() % 26)); };
  MemberList members;
  Entries model;
  for (int i = 0; i < 5000; ++i) {
    model.push_back(entry());
    members.Append(model.back());
  }
  for (int step = 0; step < 20000; ++step) {
    // Six in ten actions replace, three append and one erases. An empty list is appended to, since
    // an index modulo zero is undefined.
    const unsigned action = random() % 10;
    if (action < 6 && !model.empty()) {
      const std::size_t index = random() % model.size();
      model[index] = entry() + entry();
      members.Replace(index, model[index]);
    } else if (action < 9 || model.empty()) {
      model.push_back(entry());
      members.Append(model.back());
    } else {
      std::vector<std::size_t> doomed;
      for (std::size_t i = random() % 7; i < model.size(); i += 1 + random() % 50) doomed.push_back(i);
      // Erasing from the back keeps the smaller indices valid; the list gets the same indices
      // shuffled.
      for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) model.erase(model.begin() + static_cast<long>(*it));
      std::shuffle(doomed.begin(), doomed.end(), random);
      members.Erase(doomed);
    }
    // The size is compared after each step, the entries only after every 500th and at the end.
    ASSERT_EQ(members.size(), model.size()) << "step " << step;
    if (step % 500 == 0) {
      ASSERT_EQ(members.ToVector(), model) << "step " << step;
    }
  }
  EXPECT_EQ(members.ToVector(), model);
}

}  // namespace

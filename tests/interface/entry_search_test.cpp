// Finding the next entry from the caret, either way, round the end of the list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/winlayer/entry_search.h"
#include "interface/winlayer/list_items.h"

namespace {

using tarq::ui::EntryFound;
using tarq::ui::FindEntry;
using tarq::ui::SearchDirection;
using tarq::ui::SearchStart;
using tarq::ui::VectorItems;

using enum SearchDirection;
using enum SearchStart;

TEST(EntrySearch, FindsTheNextEntryThatPassesEitherWayAndTellsWhetherItWentRound) {
  // The entries that pass hold an "x": 1, 3 and 4.
  const VectorItems items(std::vector<std::string>{"a", "x1", "b", "x3", "x4", "c"});
  const struct {
    const char* what;
    std::optional<std::size_t> caret;
    SearchDirection direction;
    SearchStart start;
    std::optional<std::size_t> found;
    bool wrapped;
  } cases[] = {
      {"forward from the caret itself", 1, Forward, AtCaret, 1, false},
      {"forward beside the caret", 1, Forward, BesideCaret, 3, false},
      {"forward round the end", 4, Forward, BesideCaret, 1, true},
      {"forward from the last entry", 5, Forward, AtCaret, 1, true},
      {"backward from the caret itself", 4, Backward, AtCaret, 4, false},
      {"backward beside the caret", 4, Backward, BesideCaret, 3, false},
      {"backward round the beginning", 1, Backward, BesideCaret, 4, true},
      {"backward from the first entry", 0, Backward, AtCaret, 4, true},
      {"no caret: forward from the first entry", std::nullopt, Forward, BesideCaret, 1, false},
      {"no caret: backward from the last entry", std::nullopt, Backward, BesideCaret, 4, false},
      {"a caret past the end counts as none", 6, Forward, BesideCaret, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = FindEntry(items, c.caret, c.direction, c.start,
                                 [](std::string_view entry) { return entry.find('x') != std::string_view::npos; });
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (!found) continue;
    EXPECT_EQ(found->index, *c.found);
    EXPECT_EQ(found->wrapped, c.wrapped);
  }
}

// Every entry is tried once: the only match is found even when it is the caret's
// entry itself, beside which the search began (having gone round); none is found in
// an empty list or where nothing passes.
TEST(EntrySearch, TriesEveryEntryOnceAndFindsNothingWhereNothingPasses) {
  const VectorItems items(std::vector<std::string>{"a", "x", "b"});
  std::vector<std::string> tried;
  const auto onlyX = [&](std::string_view entry) {
    tried.emplace_back(entry);
    return entry == "x";
  };
  for (const SearchDirection direction : {Forward, Backward}) {
    tried.clear();
    const auto found = FindEntry(items, 1, direction, BesideCaret, onlyX);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->index, 1u);
    EXPECT_TRUE(found->wrapped);
    EXPECT_EQ(tried.size(), 3u);
  }
  tried.clear();
  EXPECT_FALSE(FindEntry(items, 0, Forward, AtCaret, [&](std::string_view entry) {
    tried.emplace_back(entry);
    return false;
  }));
  EXPECT_EQ(tried, (std::vector<std::string>{"a", "x", "b"}));
  EXPECT_FALSE(FindEntry(VectorItems(), std::nullopt, Forward, AtCaret, [](std::string_view) { return true; }));
}

}  // namespace

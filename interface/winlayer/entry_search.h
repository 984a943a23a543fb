// Finding the next entry of a box that keeps its entries in the program, without
// Windows: from the caret forwards or backwards, round past the end (or the
// beginning) back to where the search began, with whether it went round.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "interface/winlayer/list_items.h"

namespace tarq::ui {

enum class SearchDirection { Forward, Backward };

// Where a search starts: at the caret's entry itself, or at the one beside it in the
// search's direction.
enum class SearchStart { AtCaret, BesideCaret };

struct EntryFound {
  std::size_t index;
  bool wrapped;  // the search went past the last entry (or the first, backwards)
};

// The first entry in the direction that passes the test, every entry being tried
// once; nothing when none passes. Without a caret (or with one past the end) the
// search starts at the first entry, or at the last going backwards. Reads the
// entries in place, one at a time.
std::optional<EntryFound> FindEntry(const ListItems& items, std::optional<std::size_t> caret, SearchDirection direction,
                                    SearchStart start, const std::function<bool(std::string_view)>& passes);

}  // namespace tarq::ui

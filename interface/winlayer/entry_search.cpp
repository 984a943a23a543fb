#include "interface/winlayer/entry_search.h"

namespace tarq::ui {

std::optional<EntryFound> FindEntry(const ListItems& items, std::optional<std::size_t> caret, SearchDirection direction,
                                    SearchStart start, const std::function<bool(std::string_view)>& passes) {
  const std::size_t count = items.Count();
  if (count == 0) return std::nullopt;
  const bool forward = direction == SearchDirection::Forward;
  const std::size_t last = count - 1;
  // A box without a caret starts at its first (or last) entry, having gone round nothing.
  std::size_t index = forward ? 0 : last;
  bool wrapped = false;
  const auto stepOn = [&] {
    if (forward) {
      wrapped = wrapped || index == last;
      index = index == last ? 0 : index + 1;
    } else {
      wrapped = wrapped || index == 0;
      index = index == 0 ? last : index - 1;
    }
  };
  if (caret && *caret < count) {
    index = *caret;
    if (start == SearchStart::BesideCaret) stepOn();
  }
  for (std::size_t tried = 0; tried < count; ++tried, stepOn())
    if (passes(items.At(index))) return EntryFound{index, wrapped};
  return std::nullopt;
}

}  // namespace tarq::ui

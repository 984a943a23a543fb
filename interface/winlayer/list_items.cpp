#include "interface/winlayer/list_items.h"

namespace tarq::ui {

void VectorItems::Erase(const std::vector<std::size_t>& indices) {
  auto next = indices.begin();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Indices must rise without repeats: one already passed never matches and holds up those after
    // it.
    if (next != indices.end() && *next == i) {
      ++next;
      continue;
    }
    if (kept != i) items_[kept] = std::move(items_[i]);
    ++kept;
  }
  items_.resize(kept);
}

}  // namespace tarq::ui

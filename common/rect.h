// A rectangle of a window's layout: its left and top edge in its parent's client
// area, its width and height. Windows-free.
#pragma once

namespace tarq {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

}  // namespace tarq

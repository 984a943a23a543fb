#include "running_interface.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "interface_window.h"

namespace tarq {

std::vector<HWND> RunningInterfaceWindows() {
  std::vector<HWND> windows;
  // The class narrows the title search; the title must then match exactly, where
  // the search ignores letter case.
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, kInterfaceWindowClass, kInterfaceTitle));) {
    std::array<char, sizeof kInterfaceTitle + 1> title{};
    const int length = GetWindowTextA(window, title.data(), static_cast<int>(title.size()));
    if (std::string_view(title.data(), static_cast<std::size_t>(std::max(length, 0))) == kInterfaceTitle)
      windows.push_back(window);
  }
  return windows;
}

}  // namespace tarq

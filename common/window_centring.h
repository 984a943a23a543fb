// Centring a window of either program: on the screen, or over another window.
#pragma once

#include <windows.h>

#include "common/centring.h"

namespace tarq {

inline RECT ScreenArea() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Moves the window, its size kept, to the middle of the area (screen coordinates).
inline void CentreWindow(HWND window, const RECT& area) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  SetWindowPos(window, nullptr, CentredStart(area.left, area.right - area.left, bounds.right - bounds.left),
               CentredStart(area.top, area.bottom - area.top, bounds.bottom - bounds.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tarq

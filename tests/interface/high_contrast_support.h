// A high-contrast colour scheme set for the programs of a Wine slot, and what the
// screen shows of a window in it.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/screen_capture.h"
#include "tests/support/window_test_support.h"

namespace tarq::test {

// Windows' "High Contrast Black", set for every program of the Wine slot while the
// test lives (as choosing the scheme sets it for the session: SetSysColors tells
// every top-level window), and the colours before it given back.
class HighContrastBlack {
 public:
  static constexpr COLORREF kBackground = RGB(0, 0, 0);
  static constexpr COLORREF kText = RGB(255, 255, 255);
  static constexpr COLORREF kHyperlink = RGB(255, 255, 0);
  static constexpr COLORREF kSelectedBackground = RGB(26, 235, 255);
  static constexpr COLORREF kSelectedText = RGB(0, 0, 0);
  static constexpr COLORREF kDisabledText = RGB(63, 242, 63);

  HighContrastBlack() {
    for (std::size_t i = 0; i < kElements.size(); ++i) before_[i] = GetSysColor(kElements[i]);
    set_ = SetSysColors(static_cast<int>(kElements.size()), kElements.data(), kScheme.data()) != FALSE;
    PumpFor(300);
  }
  ~HighContrastBlack() {
    SetSysColors(static_cast<int>(kElements.size()), kElements.data(), before_.data());
    PumpFor(100);
  }
  HighContrastBlack(const HighContrastBlack&) = delete;
  HighContrastBlack& operator=(const HighContrastBlack&) = delete;
  bool Set() const { return set_; }

 private:
  static constexpr std::array<INT, 9> kElements{COLOR_WINDOW,    COLOR_WINDOWTEXT,    COLOR_BTNFACE,
                                                COLOR_BTNTEXT,   COLOR_HIGHLIGHT,     COLOR_HIGHLIGHTTEXT,
                                                COLOR_HOTLIGHT,  COLOR_GRAYTEXT,      COLOR_3DLIGHT};
  static constexpr std::array<COLORREF, 9> kScheme{kBackground, kText,               kBackground,
                                                   kText,       kSelectedBackground, kSelectedText,
                                                   kHyperlink,  kDisabledText,       kBackground};
  std::array<COLORREF, 9> before_{};
  bool set_ = false;
};

inline RECT ClientArea(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  return area;
}

// The pixels a window shows of a rectangle of its client area, and how many of them
// are of a colour, or of one of the blends of two colours that smoothed text makes.
class Shown {
 public:
  Shown(HWND window, RECT area) {
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    pixels_ = CaptureScreen(area);
  }
  // All of its client area.
  explicit Shown(HWND window) : Shown(window, ClientArea(window)) {}
  std::size_t Total() const { return pixels_.size(); }
  std::size_t Of(COLORREF colour) const {
    std::size_t count = 0;
    for (const std::uint32_t pixel : pixels_) count += pixel == PixelOf(colour);
    return count;
  }
  // Pixels that are neither colour nor lie between them, each channel in the same
  // proportion (with a step of rounding).
  std::size_t NotBetween(COLORREF from, COLORREF to) const {
    std::size_t count = 0;
    for (const std::uint32_t pixel : pixels_) {
      const int channels[3][3] = {{GetRValue(from), GetRValue(to), static_cast<int>(pixel >> 16 & 0xFF)},
                                  {GetGValue(from), GetGValue(to), static_cast<int>(pixel >> 8 & 0xFF)},
                                  {GetBValue(from), GetBValue(to), static_cast<int>(pixel & 0xFF)}};
      // The share of `to` in the pixel, from its widest channel.
      int widest = 0;
      for (int c = 1; c < 3; ++c)
        if (std::abs(channels[c][1] - channels[c][0]) > std::abs(channels[widest][1] - channels[widest][0])) widest = c;
      const int span = channels[widest][1] - channels[widest][0];
      const double share = span == 0 ? 0.0 : double(channels[widest][2] - channels[widest][0]) / span;
      bool between = share >= -0.02 && share <= 1.02;
      for (const auto& channel : channels)
        between = between && std::abs(channel[0] + share * (channel[1] - channel[0]) - channel[2]) <= 3.0;
      count += !between;
    }
    return count;
  }

 private:
  std::vector<std::uint32_t> pixels_;
};

}  // namespace tarq::test

// A high-contrast scheme chosen while the window is open: what the screen then shows
// of the About box's link and labels and of the member box's entries is drawn in the
// scheme's colours, taken from a screenshot.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edited_list_fixture.h"
#include "numbered_members.h"
#include "screen_capture.h"
#include "unit_Interface_About.h"
#include "window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::CaptureScreen;
using tarq::test::PixelOf;
using tarq::test::PumpFor;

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
  static constexpr std::array<INT, 9> kElements{COLOR_WINDOW,        COLOR_WINDOWTEXT, COLOR_BTNFACE,
                                                COLOR_BTNTEXT,       COLOR_HIGHLIGHT,  COLOR_HIGHLIGHTTEXT,
                                                COLOR_HOTLIGHT,      COLOR_GRAYTEXT,   COLOR_3DLIGHT};
  static constexpr std::array<COLORREF, 9> kScheme{kBackground,         kText,         kBackground,
                                                   kText,               kSelectedBackground, kSelectedText,
                                                   kHyperlink,          kDisabledText, kBackground};
  std::array<COLORREF, 9> before_{};
  bool set_ = false;
};

// The pixels a window shows of a rectangle of its client area, and how many of them
// are of a colour, or of one of the blends of two colours that smoothed text makes.
class Shown {
 public:
  Shown(HWND window, RECT area) {
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    pixels_ = CaptureScreen(area);
  }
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

RECT ClientArea(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  return area;
}

class HighContrastTest : public tarq::test::EditedListTest {};

// The link takes the scheme's hyperlink colour and the other labels its text
// colour, on the scheme's background; no other colour is drawn there.
TEST_F(HighContrastTest, TheAboutBoxShowsItsLinkAndLabelsInTheSchemesColours) {
  AboutOptions options;
  options.openWithShell = [](const std::string&) {};
  Tform_About about(std::move(options));
  about.Show();
  PumpFor(200);
  const HighContrastBlack scheme;
  ASSERT_TRUE(scheme.Set());
  UpdateWindow(about.Handle());
  PumpFor(200);

  const struct {
    FittedLabel* label;
    COLORREF text;
  } cases[] = {
      {about.l_Web, HighContrastBlack::kHyperlink},
      {about.l_Mail, HighContrastBlack::kHyperlink},
      {about.l_Name, HighContrastBlack::kText},
      {about.l_Copyright, HighContrastBlack::kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label->Name());
    const Shown shown(c.label->Handle(), ClientArea(c.label->Handle()));
    EXPECT_GT(shown.Of(c.text), 0u) << "the text";
    EXPECT_GT(shown.Of(HighContrastBlack::kBackground), shown.Total() / 3) << "the background";
    EXPECT_EQ(shown.NotBetween(HighContrastBlack::kBackground, c.text), 0u);
  }
}

// The member box's entries, which the window draws itself: the selected one in the
// scheme's selection colours, the others in its window colours. (The page around
// them keeps the texture of Wine's own visual style, which follows no colour scheme;
// a high-contrast theme of Windows draws it in the scheme's colours.)
TEST_F(HighContrastTest, TheMemberBoxShowsItsEntriesInTheSchemesColours) {
  auto& f = EditedList(tarq::test::NumberedMembers(100, "member", "example.org"));
  f.lb_Members->SelectByKeyboard(1);
  PumpFor(100);
  const HighContrastBlack scheme;
  ASSERT_TRUE(scheme.Set());
  PumpFor(200);

  const HWND box = f.lb_Members->Handle();
  const auto entryArea = [&](int index) {
    RECT area{};
    SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&area));
    // Inside the focus rectangle, which the box draws with an inverting pen.
    InflateRect(&area, -1, -1);
    return area;
  };
  const struct {
    const char* what;
    int entry;
    COLORREF background;
    COLORREF text;
  } cases[] = {
      {"the selected member", 1, HighContrastBlack::kSelectedBackground, HighContrastBlack::kSelectedText},
      {"another member", 2, HighContrastBlack::kBackground, HighContrastBlack::kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Shown shown(box, entryArea(c.entry));
    EXPECT_GT(shown.Of(c.background), shown.Total() / 2);
    EXPECT_GT(shown.Of(c.text), 0u);
    EXPECT_EQ(shown.NotBetween(c.background, c.text), 0u);
  }
  EXPECT_TRUE(errors.texts.empty());
}

// Windows repaints every window when the colours change, but a change of visual
// style (a high-contrast theme, or leaving one) comes as WM_THEMECHANGED: the window
// then draws itself and everything on it anew, as it does for new colours.
TEST_F(HighContrastTest, ANewVisualStyleOrNewColoursHaveTheWholeWindowDrawnAnew) {
  auto& f = EditedList(tarq::test::NumberedMembers(100, "member", "example.org"));
  const Window* const drawn[] = {f.lb_Members, f.b_Add, f.pc_Main, f.tab_Members};
  for (const UINT message : {WM_THEMECHANGED, WM_SYSCOLORCHANGE}) {
    SCOPED_TRACE(message == WM_THEMECHANGED ? "WM_THEMECHANGED" : "WM_SYSCOLORCHANGE");
    RedrawWindow(f.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (const Window* window : drawn)
      ASSERT_FALSE(GetUpdateRect(window->Handle(), nullptr, FALSE)) << window->Name() << " is painted";
    SendMessageA(f.Handle(), message, 0, 0);
    for (const Window* window : drawn)
      EXPECT_TRUE(GetUpdateRect(window->Handle(), nullptr, FALSE)) << window->Name() << " is to be drawn anew";
    PumpFor(100);
  }
}

}  // namespace

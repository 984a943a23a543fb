// A high-contrast scheme chosen while the window is open: what the screen then shows
// of the About box's link and labels and of the member box's entries is drawn in the
// scheme's colours, taken from a screenshot.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "interface/unit_Interface_About.h"
#include "tests/interface/edited_list_fixture.h"
#include "tests/interface/high_contrast_support.h"
#include "tests/support/numbered_members.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::HighContrastBlack;
using tarq::test::PumpFor;
using tarq::test::Shown;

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
    const Shown shown(c.label->Handle());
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

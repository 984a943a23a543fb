// The main window's layout as built: every row's control, the sizes, labels and font,
// the scaling by the screen's density, hints, the Tab order and the page keys.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/dpi_scaling.h"
#include "common/windows_text.h"
#include "interface/main_layout.h"
#include "tests/interface/main_window_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::ClientSize;
using tarq::test::ControlNamed;
using tarq::test::LabelOf;
using tarq::test::MainWindowTest;
using tarq::test::PressKey;
using tarq::test::SendDpiChange;
using tarq::test::TextOverflow;

// The layout table drives this check. Of(f) gives the control kept in the window's member, while
// Find looks it up by name, so comparing the pointers proves that both ways lead to the same
// object. The ASSERT ends the test before a null control is dereferenced.
TEST_F(MainWindowTest, EveryRowMakesItsControlUnderItsNameAndPutsItIntoItsMember) {
  auto& f = Open();
  for (const MainLayoutRow& row : MainWindowLayout()) {
    Window* control = row.control.Of(f);
    ASSERT_NE(control, nullptr) << row.control.Name();
    EXPECT_EQ(f.Window().Find(row.control.Name()), control) << row.control.Name();
    EXPECT_EQ(control->Name(), row.control.Name());
    // A row without a parent is skipped. The others compare real window handles, so a control
    // created under the wrong window fails even when its name and member are right.
    if (row.parent) {
      EXPECT_EQ(GetParent(control->Handle()), row.parent.Of(f)->Handle()) << row.control.Name();
    }
  }
}

// The numbers are written out here instead of being read from the layout table, so changing a
// row's size means changing this list too.
TEST_F(MainWindowTest, ControlsHaveTheirSizes) {
  auto& f = Open();
  const struct {
    const char* name;
    int width, height;
  } cases[] = {
      {"pc_Main", 594, 384},       {"p_Bottom", 594, 38},        {"b_OK", 105, 25},           {"b_Help", 105, 25},
      {"b_About", 105, 25},        {"b_Cancel", 105, 25},        {"gb_Options", 281, 346},    {"gb_SMTP", 281, 346},
      {"e_ArchivePath", 239, 21},  {"b_Browse", 25, 25},         {"e_SMTPPort", 81, 21},      {"b_Export", 120, 25},
      {"b_Import", 120, 25},       {"lb_Lists", 177, 281},       {"b_AddList", 55, 25},       {"b_EditList", 55, 25},
      {"b_DeleteList", 55, 25},    {"b_AddListLike", 177, 25},   {"e_POPPort", 139, 21},      {"lb_Members", 314, 312},
      {"b_Add", 75, 25},           {"b_Edit", 75, 25},           {"b_Delete", 75, 25},        {"m_Signature", 386, 135},
      {"m_RegInfo", 386, 132},     {"lb_Banned", 494, 347},      {"b_BannedAdd", 75, 25},     {"b_BannedEdit", 75, 25},
      {"b_BannedDelete", 75, 25},
  };
  for (const auto& c : cases) {
    const Rect bounds = ControlNamed<Window>(f.Window(), c.name).Bounds();
    EXPECT_EQ(bounds.width, c.width) << c.name;
    EXPECT_EQ(bounds.height, c.height) << c.name;
  }
  EXPECT_EQ(f.p_Left->Bounds().width, 185);
  // The bottom panel begins where pc_Main ends: 384 + 38 gives the client height of 422 that the
  // density test expects.
  EXPECT_EQ(f.p_Bottom->Bounds().y, 384);
  // Side by side, the browse button directly right of the archive path.
  EXPECT_EQ(f.b_Browse->Bounds().x, f.e_ArchivePath->Bounds().x + 239);
  EXPECT_EQ(f.gb_SMTP->Bounds().y, f.gb_Options->Bounds().y);
  // With gb_Options 281 wide, "greater than x + 280" allows the two boxes to touch but not to
  // overlap: a left box at 8 needs the right one at 289 or more.
  EXPECT_GT(f.gb_SMTP->Bounds().x, f.gb_Options->Bounds().x + 281 - 1);
}

// A label's lower edge plus 3 pixels is the top of its edit, and both share the left edge. The
// font's height is negative because Windows then takes it as the height of the characters, not of
// the whole line cell.
TEST_F(MainWindowTest, LabelsSitThreePixelsAboveTheirEditsAndEveryControlUsesTahoma13) {
  auto& f = Open();
  for (const char* name : {"e_Admin", "e_ArchivePath", "e_SMTPPort", "e_POPPassword", "e_ReplyTo"}) {
    auto& edit = ControlNamed<LabelledEdit>(f.Window(), name);
    const Rect label = LabelOf(edit).Bounds();
    EXPECT_EQ(label.y + label.height + 3, edit.Bounds().y) << name;
    EXPECT_EQ(label.x, edit.Bounds().x) << name;
  }
  for (const char* name : {"e_Admin", "cb_Log", "b_OK", "lb_Banned", "m_Signature", "pc_Main"}) {
    LOGFONTA font{};
    // A control without a font of its own answers WM_GETFONT with null. GetObjectA then fills
    // nothing in, and the zeroed structure fails the check of the face name.
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(ControlNamed<Window>(f.Window(), name).Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Tahoma") << name;
    EXPECT_EQ(font.lfHeight, -13) << name;
  }
}

// The window moved to a screen of 144 DPI, as the system tells a per-monitor aware
// window: the client area, every size of the layout table and the font grow by half,
// no caption outgrows its control, and back at 96 DPI every size is as it was.
TEST_F(MainWindowTest, AtADensityOf144EverySizeAndTheFontGrowByHalfAndBackAt96EverySizeIsAsBefore) {
  auto& f = Open();
  const auto layout = MainWindowLayout();
  // Every window of the layout and every label of an edit.
  const auto placed = [&] {
    // Keyed by control name; a label goes under its edit's name with "Label" added, as in
    // "e_AdminLabel", which is looked up again further down.
    std::map<std::string, Rect> bounds;
    for (const MainLayoutRow& row : layout) {
      const std::string name(row.control.Name());
      bounds[name] = row.control.Of(f)->Bounds();
      if (row.control.Is<LabelledEdit>()) bounds[name + "Label"] = LabelOf(*row.control.Of(f)).Bounds();
    }
    return bounds;
  };
  const auto fontHeight = [](const Window& window) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window.Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
  };
  const auto takesFont = [](const MainControl& c) { return !c.Is<Panel>() && !c.Is<GroupBox>() && !c.Is<Page>(); };
  // These controls show a fixed caption that has to fit. Edits and lists may hold more text than
  // they show, so they are not measured.
  const auto hasCaption = [](const MainControl& c) { return c.Is<Label>() || c.Is<CheckBox>() || c.Is<Button>(); };
  // Each of the four numbers is scaled on its own, by 144/96: a width of 594 becomes 891. A right
  // edge can therefore differ by a pixel from the scaled sum of x and width.
  const auto scaled = [](const Rect& design) {
    return Rect{tarq::ScaledToDpi(design.x, 144), tarq::ScaledToDpi(design.y, 144),
                tarq::ScaledToDpi(design.width, 144), tarq::ScaledToDpi(design.height, 144)};
  };
  // Must be taken before the first change of density, as the last part of the test compares the
  // whole map with it.
  const std::map<std::string, Rect> before = placed();
  for (const MainLayoutRow& row : layout) {
    if (hasCaption(row.control)) {
      // Zero or less means that the caption fits. It is measured here at the starting density too,
      // so that a failure after scaling can be told from a caption that was too wide from the
      // start.
      EXPECT_LE(TextOverflow(row.control.Of(f)->Handle(), f.Window().Host().Font()), 0) << row.control.Name();
    }
  }

  // The size passed is the design size at 96 DPI: 594 x 422 grows by half to the 891 x 633
  // expected below.
  SendDpiChange(f.Handle(), 144, kMainClientWidth, kMainClientHeight);
  EXPECT_EQ(f.Window().Dpi(), 144);
  EXPECT_EQ(ClientSize(f.Handle()).cx, 891);
  EXPECT_EQ(ClientSize(f.Handle()).cy, 633);
  for (const MainLayoutRow& row : layout) {
    SCOPED_TRACE(std::string(row.control.Name()));
    const Window& window = *row.control.Of(f);
    // A row with empty bounds gives no size that could be scaled, so there is nothing exact to
    // compare.
    if (row.bounds != Rect{}) {
      EXPECT_EQ(window.Bounds(), scaled(row.bounds));
    }
    if (takesFont(row.control)) {
      // 13 x 1.5 is 19.5, which is rounded away from zero to 20.
      EXPECT_EQ(fontHeight(window), -20);
    }
    if (hasCaption(row.control)) {
      EXPECT_LE(TextOverflow(window.Handle(), f.Window().Host().Font()), 0);
    }
    if (row.control.Is<LabelledEdit>()) {
      const Window& edit = window;
      const Rect label = LabelOf(edit).Bounds();
      // The gap of 3 pixels becomes 4.5 and is rounded up to 5.
      EXPECT_EQ(label.y + label.height + 5, edit.Bounds().y);
      EXPECT_EQ(label.x, edit.Bounds().x);
      EXPECT_EQ(label.width, edit.Bounds().width);
      // The label's height follows the measured line of the new font, not 16 x 1.5, because a
      // font's line height need not grow by exactly the same factor.
      EXPECT_EQ(label.height, f.Window().Host().LineHeight());
      EXPECT_EQ(fontHeight(LabelOf(edit)), -20);
      EXPECT_LE(TextOverflow(LabelOf(edit).Handle(), f.Window().Host().Font()), 0);
    }
  }
  // Without this, the comparison of label and line height above could pass with both still at
  // their old value.
  EXPECT_GT(f.Window().Host().LineHeight(), before.at("e_AdminLabel").height);
  // The rows of a list box have a height of their own, which must follow the font as well or the
  // text would be cut or spaced too widely.
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETITEMHEIGHT, 0, 0), f.Window().Host().LineHeight());
  // The pages fill their page controls at the new size.
  EXPECT_GT(ControlNamed<Window>(f.Window(), "tab_general").Bounds().width, before.at("tab_general").width * 3 / 2 - 8);
  EXPECT_GT(ControlNamed<Window>(f.Window(), "tab_Members").Bounds().height, before.at("tab_Members").height * 3 / 2 - 8);

  SendDpiChange(f.Handle(), 96, kMainClientWidth, kMainClientHeight);
  EXPECT_EQ(ClientSize(f.Handle()).cx, 594);
  EXPECT_EQ(ClientSize(f.Handle()).cy, 422);
  // Comparing the whole map shows a size that drifted by even one pixel through rounding on the
  // way up and back.
  EXPECT_EQ(placed(), before);
  for (const MainLayoutRow& row : layout) {
    if (takesFont(row.control)) {
      EXPECT_EQ(fontHeight(*row.control.Of(f)), -13) << row.control.Name();
    }
  }
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETITEMHEIGHT, 0, 0), 16);
}

TEST_F(MainWindowTest, PasswordsShowStarsAndTheExportButtonsNeverShow) {
  auto& f = Open();
  for (Edit* password : {static_cast<Edit*>(f.e_SMTPPassword), static_cast<Edit*>(f.e_POPPassword)})
    EXPECT_EQ(SendMessageA(password->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*') << password->Name();
  EXPECT_EQ(SendMessageA(f.e_SMTPHost->Handle(), EM_GETPASSWORDCHAR, 0, 0), 0);
  // IsWindowVisible is also false for a child of a hidden parent, so page 0 is selected before the
  // two buttons are asked.
  f.pc_Main->SelectPage(0);
  EXPECT_FALSE(IsWindowVisible(f.b_Export->Handle()));
  EXPECT_FALSE(IsWindowVisible(f.b_Import->Handle()));
  EXPECT_EQ(f.b_Export->Text(), "Export settings");
  EXPECT_EQ(f.b_Import->Text(), "&Import settings");
  // Hidden, so Alt+I does nothing.
  PressKey('I', {VK_MENU});
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainWindowTest, HintsAreTheControlsToolTips) {
  auto& f = Open();
  const struct {
    const char* control;
    const char* hint;
  } cases[] = {
      {"e_Admin", "Mail address used by the administrator"},
      {"cb_Archive", "Save all the incomming letters"},
      {"b_Browse", "Browse"},
      {"e_SMTPPort", "Port used for the SMTP connection  (std=25)"},
      {"cb_SMTPUseEhlo", "Check if the SMTP client desires authetication type information from the server"},
      {"lb_Members", "Members of the list"},
      {"e_ReplyTo", "If replying to the list, this line will show the original sender. Use %s to display the original address"},
  };
  for (const auto& c : cases) {
    // The wide call, as the ANSI one stops at 80 characters.
    wchar_t text[512] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = f.Handle();
    // The tool tip control finds a tool by hwnd and uId together, here the main window and the
    // control's own handle. If no tool matches, the buffer stays empty and the comparison below
    // fails.
    info.uId = reinterpret_cast<UINT_PTR>(ControlNamed<Window>(f.Window(), c.control).Handle());
    info.lpszText = text;
    SendMessageW(tarq::test::ToolTipsOf(f.Handle()), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(tarq::AnsiFromWide(text), c.hint) << c.control;
  }
}

TEST_F(MainWindowTest, TabVisitsTheReachableControlsInLayoutOrder) {
  auto& f = Open();
  const std::vector<std::string> expected{
      "e_Admin",   "cb_Broadcast",   "e_Trash",         "cb_Archive", "e_ConnectionTimeOut", "e_Interval", "cb_Log",
      "e_Sleep",   "e_SMTPHost",     "e_SMTPPort",      "cb_SMTPSecure", "e_SMTPAgent",      "e_SMTPHelo",
      "cb_SMTPUseEhlo", "cb_SMTPPipeline", "b_OK",     "b_Help",     "b_About",             "b_Cancel",   "pc_Main"};
  // Starting on pc_Main makes e_Admin the first stop, and the list ends with pc_Main again, so the
  // 20 presses go once round the whole ring. e_ArchivePath and b_Browse are absent because they
  // are disabled while cb_Archive is not ticked.
  f.pc_Main->Focus();
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    PressKey(VK_TAB);
    Window* focused = Window::FromHandle(GetFocus());
    // The "?" keeps the place of a focus that belongs to no known Window, so the later names still
    // line up with the expected ones.
    visited.push_back(focused ? focused->Name() : "?");
  }
  EXPECT_EQ(visited, expected);
  PressKey(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), f.b_Cancel->Handle());
  // An edit entered with Tab has its whole text selected.
  f.e_Trash->SetText("trash");
  // cb_Broadcast comes just before e_Trash in the ring, so a single Tab enters the edit. The
  // expected selection runs from 0 to 5, the length of "trash".
  f.cb_Broadcast->Focus();
  PressKey(VK_TAB);
  EXPECT_EQ(f.e_Trash->Selection(), std::make_pair(0, 5));
}

TEST_F(MainWindowTest, PageMnemonicsAndCtrlTabSwitchPages) {
  auto& f = Open();
  PressKey('L', {VK_MENU});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 1);
  PressKey('B', {VK_MENU});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 2);
  // Both directions wrap: forward from the last page, 2, to 0, and back from 0 to 2.
  PressKey(VK_TAB, {VK_CONTROL});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
  PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 2);
  // The two list pages share P: each press goes on to the next of them.
  f.lb_Lists->SetItems({"news"});
  // The list pages show only while a list is selected, so one is selected before SetMode applies
  // the rules.
  f.lb_Lists->SetItemIndex(0);
  f.SetMode(false);
  f.pc_Main->ChangePage(1);
  // Page 3 is not one of the two that share the key, so the presses must go to 0, then 1, then
  // round to 0 again.
  f.pc_List->SelectPage(3);
  PressKey('P', {VK_MENU});
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 0);
  PressKey('P', {VK_MENU});
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 1);
  PressKey('P', {VK_MENU});
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 0);
}

}  // namespace

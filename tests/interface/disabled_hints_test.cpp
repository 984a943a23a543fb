// Hints of disabled controls, with the real mouse: Windows sends a disabled window
// no mouse input, yet its mouse-enter event must fire once per entry and its hint
// must show as a tooltip. First on a small form of the window layer, then on the
// count hints of the main window's three list boxes in both modes.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/windows_text.h"
#include "interface/winlayer/application.h"
#include "interface/winlayer/controls.h"
#include "interface/winlayer/form.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::Place;
using tarq::test::Press;
using tarq::test::PumpFor;
using tarq::test::PumpUntil;

// Long enough for Wine to notice that the mouse left a window it tracks.
constexpr int kLeaveSettleMs = 700;
// The tooltip shows half a second after the mouse stops.
constexpr int kTipTimeoutMs = 3000;

// Puts the real mouse on a point of a window's client area. It arrives as a real
// mouse does, in more than one move: a tool the enter event adds sees the last one.
void MoveMouseTo(HWND window, POINT point) {
  ClientToScreen(window, &point);
  SetCursorPos(point.x - 1, point.y - 1);
  PumpFor(30);
  SetCursorPos(point.x, point.y);
  PumpFor(30);
}

void MoveMouseToCentre(const Window& window) {
  RECT client{};
  GetClientRect(window.Handle(), &client);
  MoveMouseTo(window.Handle(), {client.right / 2, client.bottom / 2});
}

// Outside every window of the test, so that each one sees the mouse leave.
void ParkMouse() {
  SetCursorPos(0, 0);
  PumpFor(kLeaveSettleMs);
}

// The text of the tooltip while it shows.
std::optional<std::string> ShownTip(const Form& form) {
  const HWND tips = tarq::test::ToolTipsOf(form.Handle());
  if (!IsWindowVisible(tips)) return std::nullopt;
  wchar_t text[512] = {};
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.lpszText = text;
  if (!SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info))) return std::nullopt;
  return tarq::AnsiFromWide(text);
}

// Waits for the tooltip to show the text; the text it last showed otherwise.
std::string WaitForTip(const Form& form, const std::string& expected) {
  std::optional<std::string> shown;
  PumpUntil(
      [&] {
        shown = ShownTip(form);
        return shown == expected;
      },
      kTipTimeoutMs);
  return shown.value_or("(no tooltip)");
}

// ---- The window layer ----

// A form with disabled controls in the places a control can be: on the form, in a
// panel, and enabled itself inside a disabled panel; an enabled neighbour; and a
// control both disabled and hidden. Every enter renews the control's hint.
class DisabledControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormArgs args;
    args.caption = "Disabled hints";
    args.clientWidth = 420;
    args.clientHeight = 300;
    form = std::make_unique<Form>(args);
    Watch(form->Create<TextListBox>(Place<ListBoxArgs>(*form, "lb_OnForm", {10, 10, 120, 100})), false);
    auto& panel = form->Create<Panel>(Place<PanelArgs>(*form, "p_Panel", {150, 10, 250, 130}));
    Watch(form->Create<Edit>(Place<EditArgs>(panel, "e_InPanel", {10, 10, 150, 21})), false);
    Watch(form->Create<Button>(Place<ButtonArgs>(panel, "b_Neighbour", {10, 31, 100, 25})), true);
    auto& offPanel = form->Create<Panel>(Place<PanelArgs>(*form, "p_Off", {150, 150, 250, 100}));
    Watch(form->Create<Button>(Place<ButtonArgs>(offPanel, "b_InOffPanel", {10, 10, 100, 25})), true);
    offPanel.SetEnabled(false);
    auto& hidden = form->Create<TextListBox>(Place<ListBoxArgs>(*form, "lb_Hidden", {10, 150, 120, 100}));
    Watch(hidden, false);
    hidden.SetVisible(false);
    form->Show();
    ParkMouse();
  }
  void TearDown() override {
    form.reset();
    PumpFor(20);
  }

  void Watch(Control& control, bool enabled) {
    control.SetEnabled(enabled);
    control.SetHint(control.Name());
    control.OnMouseEnter = [this, &control] {
      const int count = ++enters[control.Name()];
      control.SetHint(control.Name() + " entered " + std::to_string(count));
    };
  }

  // A point of the form that no control covers.
  void MoveMouseToBackground() { MoveMouseTo(form->Handle(), {140, 280}); }

  std::unique_ptr<Form> form;
  std::map<std::string, int> enters;
  tarq::test::ErrorBoxRecorder errors;
};

TEST_F(DisabledControlTest, TheMouseOverADisabledControlRaisesItsEnterOncePerEntryAndShowsItsHint) {
  for (const char* name : {"lb_OnForm", "e_InPanel", "b_InOffPanel"}) {
    SCOPED_TRACE(name);
    auto& control = tarq::test::ControlNamed<Control>(*form, name);
    ASSERT_FALSE(control.Reachable());
    MoveMouseToBackground();
    MoveMouseToCentre(control);
    EXPECT_EQ(enters[name], 1);
    EXPECT_EQ(WaitForTip(*form, std::string(name) + " entered 1"), std::string(name) + " entered 1");
    // Moving inside the control is no new entry.
    POINT centre{control.Bounds().width / 2 + 3, control.Bounds().height / 2 + 2};
    MoveMouseTo(control.Handle(), centre);
    EXPECT_EQ(enters[name], 1);
    MoveMouseToBackground();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(tarq::test::ToolTipsOf(form->Handle())); }, kTipTimeoutMs));
    MoveMouseToCentre(control);
    EXPECT_EQ(enters[name], 2);
    EXPECT_EQ(WaitForTip(*form, std::string(name) + " entered 2"), std::string(name) + " entered 2");
  }
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(DisabledControlTest, LeavingForAnEnabledNeighbourEndsTheEntryAndTheNeighbourKeepsItsOwnHint) {
  auto& disabled = tarq::test::ControlNamed<Control>(*form, "e_InPanel");
  auto& neighbour = tarq::test::ControlNamed<Control>(*form, "b_Neighbour");
  MoveMouseToCentre(disabled);
  EXPECT_EQ(WaitForTip(*form, "e_InPanel entered 1"), "e_InPanel entered 1");
  MoveMouseToCentre(neighbour);
  EXPECT_EQ(WaitForTip(*form, "b_Neighbour entered 1"), "b_Neighbour entered 1");
  PumpFor(kLeaveSettleMs);
  MoveMouseToCentre(disabled);
  EXPECT_EQ(enters["e_InPanel"], 2);
  EXPECT_EQ(WaitForTip(*form, "e_InPanel entered 2"), "e_InPanel entered 2");
}

TEST_F(DisabledControlTest, AHintChangedWhileItsTooltipShowsIsShownChanged) {
  auto& control = tarq::test::ControlNamed<Control>(*form, "lb_OnForm");
  MoveMouseToCentre(control);
  EXPECT_EQ(WaitForTip(*form, "lb_OnForm entered 1"), "lb_OnForm entered 1");
  control.SetHint("changed");
  EXPECT_EQ(WaitForTip(*form, "changed"), "changed");
}

TEST_F(DisabledControlTest, AHiddenDisabledControlNeitherEntersNorShowsItsHint) {
  MoveMouseToCentre(tarq::test::ControlNamed<Control>(*form, "lb_Hidden"));
  PumpFor(1500);
  EXPECT_EQ(enters["lb_Hidden"], 0);
  EXPECT_EQ(ShownTip(*form), std::nullopt);
}

// ---- The count hints of the main window ----

class CountHintTest : public tarq::test::MainFormTest<> {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    Open();
    // One list "news" with three members, saved, and two banned addresses: the
    // window is in settings mode with the list selected.
    dialogs.inputAnswers.push_back("news");
    form->pc_Main->ChangePage(1);
    Press(*form->b_AddList);
    form->lb_Members->SetItems({"a@example.org", "b@example.org", "c@example.org"});
    Press(*form->b_OK);
    form->lb_Banned->SetItems({"spam@example.org", "junk@example.org"});
    ASSERT_FALSE(form->ListEditMode());
    ParkMouse();
  }
};

TEST_F(CountHintTest, TheCountHintOfEachBoxShowsWithTheRealMouseInBothModesEnabledOrNot) {
  auto& f = *form;
  EXPECT_EQ(f.lb_Members->Hint(), "Members of the list");
  const struct {
    bool listEditMode;
    int mainPage;  // of pc_Main; the list's member page is shown too
    ListBox* box;
    bool enabled;
    const char* counted;       // the hint at the first entry
    const char* countedAgain;  // after one entry more, at the next entry
  } cases[] = {
      {false, 1, f.lb_Members, false, "Number of members: 3", "Number of members: 4"},
      {false, 1, f.lb_Lists, true, "Number of lists: 1", "Number of lists: 2"},
      {false, 2, f.lb_Banned, true, "Number of banned addresses: 2", "Number of banned addresses: 3"},
      {true, 1, f.lb_Lists, false, "Number of lists: 1", "Number of lists: 2"},
      {true, 2, f.lb_Banned, false, "Number of banned addresses: 2", "Number of banned addresses: 3"},
      {true, 1, f.lb_Members, true, "Number of members: 3", "Number of members: 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box->Name() + (c.listEditMode ? " in list-edit mode" : " in settings mode"));
    if (c.listEditMode && !f.ListEditMode()) {
      f.pc_Main->ChangePage(1);
      Press(*f.b_EditList);
    }
    ASSERT_EQ(f.ListEditMode(), c.listEditMode);
    f.pc_Main->SelectPage(c.mainPage);
    f.pc_List->SelectPage(2);
    PumpFor(50);
    ASSERT_TRUE(IsWindowVisible(c.box->Handle()));
    ASSERT_EQ(c.box->Enabled(), c.enabled);

    ParkMouse();
    MoveMouseToCentre(*c.box);
    EXPECT_EQ(c.box->Hint(), c.counted);
    EXPECT_EQ(WaitForTip(f.Window(), c.counted), c.counted);
    // The count is taken as the mouse enters, not while it stays.
    c.box->AddItem("new@example.org");
    MoveMouseTo(c.box->Handle(), {10, 10});
    EXPECT_EQ(c.box->Hint(), c.counted);
    ParkMouse();
    MoveMouseToCentre(*c.box);
    EXPECT_EQ(c.box->Hint(), c.countedAgain);
    EXPECT_EQ(WaitForTip(f.Window(), c.countedAgain), c.countedAgain);
    c.box->DeleteItem(c.box->Count() - 1);
  }
  EXPECT_TRUE(errors.texts.empty());
}

}  // namespace

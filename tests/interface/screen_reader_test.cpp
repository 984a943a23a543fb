// What a screen reader reads of the window, asked as one asks (Microsoft Active
// Accessibility, in this process): every field by its own label, the list boxes as
// lists of their entries, the member box's million members through its own object,
// and the events that tell where the caret and the selection went.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "interface/main_layout.h"
#include "interface/unit_Interface_History.h"
#include "interface/winlayer/layout_rules.h"
#include "tests/interface/accessibility_support.h"
#include "tests/interface/edited_list_fixture.h"
#include "tests/support/numbered_members.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::AccessibleName;
using tarq::test::AccessibleOf;
using tarq::test::AccessibleRole;
using tarq::test::AccessibleState;
using tarq::test::Child;
using tarq::test::ChildCount;
using tarq::test::ClassOf;
using tarq::test::ClickListEntry;
using tarq::test::OneChild;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::SzData;
using tarq::test::WinEventRecorder;
using tarq::test::WindowText;
using tarq::test::WriteRaw;

class ScreenReaderTest : public tarq::test::EditedListTest {};

// Each edit, memo and list box of every page, on a page shown or not: the window
// before it in the z-order is its own label, and the name a screen reader gets for
// it is that label's text, which is also the name messages give the field.
TEST_F(ScreenReaderTest, EveryEditMemoAndListBoxOfEveryPageIsNamedByItsOwnLabel) {
  auto& f = Open();
  for (const MainLayoutRow& row : MainWindowLayout()) {
    if (!row.control.Is<LabelledEdit>() && !row.control.Is<Memo>() && !row.control.Is<TextListBox>() &&
        !row.control.Is<VirtualListBox>())
      continue;
    SCOPED_TRACE(std::string(row.control.Name()));
    const HWND control = row.control.Of(f)->Handle();
    const HWND label = GetWindow(control, GW_HWNDPREV);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ClassOf(label), "Static");
    EXPECT_EQ(WithoutMnemonic(WindowText(label)), FieldNameOf(row));
    const auto object = AccessibleOf(control);
    ASSERT_TRUE(object);
    EXPECT_EQ(AccessibleName(*object), FieldNameOf(row));
  }
  // Nothing shows the list boxes' labels: the pages look as they did.
  for (ListBox* box : {static_cast<ListBox*>(f.lb_Lists), static_cast<ListBox*>(f.lb_Members),
                       static_cast<ListBox*>(f.lb_Banned)})
    EXPECT_FALSE(GetWindowLongA(GetWindow(box->Handle(), GW_HWNDPREV), GWL_STYLE) & WS_VISIBLE) << box->Name();
}

// The lists and banned addresses boxes keep their entries themselves: read the same
// way, with the selection a real click makes.
TEST_F(ScreenReaderTest, TheListBoxesAreListsOfTheirEntriesWithTheirSelection) {
  WriteRaw(tarq::store::SettingsKeyPath(), "Lists", REG_SZ, SzData("news,support"));
  WriteRaw(tarq::store::SettingsKeyPath(), "Banned addresses", REG_SZ,
           SzData("spam@example.org,bad.example.org"));
  auto& f = Open();
  const struct {
    ListBox* box;
    int page;
    std::vector<std::string> entries;
  } cases[] = {
      {f.lb_Lists, 1, {"news", "support"}},
      {f.lb_Banned, 2, {"spam@example.org", "bad.example.org"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box->Name());
    f.pc_Main->ChangePage(c.page);
    PumpFor(50);
    const auto list = AccessibleOf(c.box->Handle());
    ASSERT_TRUE(list);
    EXPECT_EQ(AccessibleRole(*list), ROLE_SYSTEM_LIST);
    ASSERT_EQ(ChildCount(*list), static_cast<long>(c.entries.size()));
    for (long child = 1; child <= ChildCount(*list); ++child) {
      EXPECT_EQ(AccessibleName(*list, child), c.entries[static_cast<std::size_t>(child - 1)]);
      EXPECT_EQ(AccessibleRole(*list, child), ROLE_SYSTEM_LISTITEM);
    }
    EXPECT_EQ(OneChild(&IAccessible::get_accSelection, *list), -1) << "nothing selected yet";
    ClickListEntry(c.box->Handle(), 1);
    EXPECT_EQ(OneChild(&IAccessible::get_accSelection, *list), 2);
    EXPECT_TRUE(AccessibleState(*list, 2) & STATE_SYSTEM_SELECTED);
    EXPECT_FALSE(AccessibleState(*list, 1) & STATE_SYSTEM_SELECTED);
    EXPECT_EQ(OneChild(&IAccessible::get_accFocus, *list), 2);
  }
}

// The member box draws its members from the program: its own object reads them, one
// at a time as asked. The events a screen reader hears name the entry the caret moved
// to and the one selected, and lead back to that entry's text.
TEST_F(ScreenReaderTest, TheMemberBoxReadsAMillionMembersAndTellsWhereTheCaretAndTheSelectionGo) {
  auto& f = EditedList(tarq::test::NumberedMembers(1'000'000, "member", "example.org"));
  const HWND box = f.lb_Members->Handle();
  const auto list = AccessibleOf(box);
  ASSERT_TRUE(list);
  EXPECT_EQ(AccessibleRole(*list), ROLE_SYSTEM_LIST);
  EXPECT_EQ(AccessibleName(*list), "Members");
  EXPECT_EQ(ChildCount(*list), 1'000'000);
  EXPECT_EQ(AccessibleName(*list, 1), "member000001@example.org");
  EXPECT_EQ(AccessibleName(*list, 1'000'000), "member1000000@example.org");
  EXPECT_EQ(AccessibleRole(*list, 1'000'000), ROLE_SYSTEM_LISTITEM);
  EXPECT_TRUE(AccessibleState(*list) & STATE_SYSTEM_MULTISELECTABLE);
  BSTR none = nullptr;
  EXPECT_EQ(list->get_accName(Child(1'000'001), &none), E_INVALIDARG);
  EXPECT_EQ(OneChild(&IAccessible::get_accSelection, *list), -1) << "nothing selected yet";

  WinEventRecorder events;
  ASSERT_TRUE(events.Hooked());
  ClickListEntry(box, 2);
  EXPECT_EQ(OneChild(&IAccessible::get_accSelection, *list), 3);
  EXPECT_EQ(OneChild(&IAccessible::get_accFocus, *list), 3);
  EXPECT_EQ(AccessibleState(*list, 3) & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED),
            STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED);
  EXPECT_FALSE(AccessibleState(*list, 2) & STATE_SYSTEM_SELECTED);
  EXPECT_EQ(events.ChildrenOf(EVENT_OBJECT_FOCUS, box), (std::vector<LONG>{3}));
  EXPECT_EQ(events.ChildrenOf(EVENT_OBJECT_SELECTION, box), (std::vector<LONG>{3}));

  // The arrow key: the caret and the selection move on, and the event's object is
  // the entry's.
  events.events.clear();
  PressKey(VK_DOWN);
  EXPECT_EQ(events.ChildrenOf(EVENT_OBJECT_FOCUS, box), (std::vector<LONG>{4}));
  EXPECT_EQ(events.ChildrenOf(EVENT_OBJECT_SELECTION, box), (std::vector<LONG>{4}));
  IAccessible* fromEvent = nullptr;
  VARIANT child;
  VariantInit(&child);
  ASSERT_EQ(AccessibleObjectFromEvent(box, static_cast<DWORD>(OBJID_CLIENT), 4, &fromEvent, &child), S_OK);
  const tarq::test::Accessible eventObject(fromEvent);
  ASSERT_EQ(child.vt, VT_I4);
  EXPECT_EQ(AccessibleName(*eventObject, child.lVal), "member000004@example.org");

  // Shift with the arrow key selects a second entry: the selection is told as a
  // change within the box, and gives both.
  events.events.clear();
  PressKey(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(events.ChildrenOf(EVENT_OBJECT_FOCUS, box), (std::vector<LONG>{5}));
  EXPECT_EQ(events.ChildrenOf(EVENT_OBJECT_SELECTIONWITHIN, box), (std::vector<LONG>{CHILDID_SELF}));
  VARIANT selection;
  VariantInit(&selection);
  ASSERT_EQ(list->get_accSelection(&selection), S_OK);
  ASSERT_EQ(selection.vt, VT_UNKNOWN);
  IEnumVARIANT* selected = nullptr;
  ASSERT_EQ(selection.punkVal->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&selected)), S_OK);
  VariantClear(&selection);
  VARIANT items[3];
  ULONG fetched = 0;
  EXPECT_EQ(selected->Next(3, items, &fetched), S_FALSE);
  selected->Release();
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(items[0].lVal, 4);
  EXPECT_EQ(items[1].lVal, 5);

  // End goes to the last member, far out of the first entries' view: the object
  // places it where the box shows it, and a point there is that member.
  PressKey(VK_END);
  EXPECT_EQ(OneChild(&IAccessible::get_accFocus, *list), 1'000'000);
  EXPECT_TRUE(AccessibleState(*list, 1) & STATE_SYSTEM_OFFSCREEN);
  EXPECT_FALSE(AccessibleState(*list, 1'000'000) & STATE_SYSTEM_OFFSCREEN);
  long left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(list->accLocation(&left, &top, &width, &height, Child(1'000'000)), S_OK);
  RECT entry{};
  SendMessageA(box, LB_GETITEMRECT, 999'999, reinterpret_cast<LPARAM>(&entry));
  MapWindowPoints(box, HWND_DESKTOP, reinterpret_cast<POINT*>(&entry), 2);
  EXPECT_EQ(top, entry.top);
  EXPECT_EQ(height, entry.bottom - entry.top);
  VARIANT hit;
  VariantInit(&hit);
  ASSERT_EQ(list->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
  EXPECT_EQ(hit.lVal, 1'000'000);
  EXPECT_TRUE(errors.texts.empty());
}

// A screen reader that holds the member box's object after the window is gone gets
// a refusal, not a crash.
TEST_F(ScreenReaderTest, TheObjectOfAMemberBoxThatIsGoneRefusesEveryQuestion) {
  auto& f = EditedList(tarq::test::NumberedMembers(3, "member", "example.org"));
  auto list = AccessibleOf(f.lb_Members->Handle());
  ASSERT_TRUE(list);
  EXPECT_EQ(ChildCount(*list), 3);
  form.reset();
  long count = 0;
  EXPECT_EQ(list->get_accChildCount(&count), RPC_E_DISCONNECTED);
  BSTR name = nullptr;
  EXPECT_EQ(list->get_accName(Child(1), &name), RPC_E_DISCONNECTED);
  EXPECT_EQ(name, nullptr);
}

// The other windows the main window opens name their fields by their labels too.
TEST_F(ScreenReaderTest, TheDialogsFieldsAreNamedByTheirLabels) {
  Tform_History history(appFolder.Path() + "\\History", appFolder.Path() + "\\Lists", dialogs);
  const struct {
    Window* field;
    Label* label;
  } fields[] = {{history.lb_Entries, history.l_Entries}, {history.m_Details, history.l_Details}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.field->Name());
    const auto object = AccessibleOf(field.field->Handle());
    ASSERT_TRUE(object);
    EXPECT_EQ(AccessibleName(*object), field.label->Text());
  }

  Win32Dialogs realDialogs([] { return HWND{}; });
  std::string editName;
  tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND dialog) {
    CoInitialize(nullptr);
    if (const auto edit = AccessibleOf(FindWindowExA(dialog, nullptr, "Edit", nullptr)))
      editName = AccessibleName(*edit);
    CoUninitialize();
    tarq::test::PressDialogButton(dialog, IDCANCEL);
  });
  realDialogs.InputBox("Add an address to the list", "");
  ASSERT_TRUE(driver.found);
  EXPECT_EQ(editName, "Add an address to the list");
}

}  // namespace

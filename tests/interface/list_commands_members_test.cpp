// Members and banned entries through the main window: Edit, Add and Delete on the
// selected entries, a No in a confirmation, the change signal, a million members,
// the keyboard search in the member box and the count hints.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/windows_text.h"
#include "store/comma_text.h"
#include "store/list_names.h"
#include "store/registry.h"
#include "tests/interface/list_commands_fixture.h"
#include "tests/support/numbered_members.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::ClickListEntry;
using tarq::test::FileBytes;
using tarq::test::ListCommandsTest;
using tarq::test::MainFormProbe;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::ReadRaw;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::WriteFileBytes;
using tarq::test::WriteRaw;

// Runs once for the member box and once for the banned box, which the fixture fills with the same
// entries, so one set of expectations serves both. The five scripted answers are used up in the
// order the selected entries are visited.
TEST_F(ListCommandsTest, EditVisitsSelectedEntriesTopToBottomAndKeepsWhatIsCancelledOrEmptied) {
  for (const bool members : {true, false}) {
    SCOPED_TRACE(members ? "members" : "banned");
    auto& f = NewsWithMembers({"a", "b", "c", "d", "e", "f"});
    if (!members) Press(*f.b_OK);  // the banned page is editable in settings mode only
    // Both arms are lvalues of ListBox, so box is the control in the window itself and not a copy;
    // changes made by the button show in it.
    ListBox& box = members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Button& edit = members ? *f.b_Edit : *f.b_BannedEdit;
    // The script outlives one pass of the loop, so calls recorded by the set-up and the earlier
    // pass have to go before the order of the calls is checked.
    dialogs.calls.clear();
    // Index 3 is left out on purpose: "d" must be passed over without using up an answer, so "   "
    // goes to "e" and " e@x " to "f".
    Select(box, {0, 1, 2, 4, 5});
    // Cancel, an empty text, blanks, a replacement with blanks round it, a plain one.
    dialogs.inputAnswers = {"A", std::nullopt, "", "   ", " e@x "};
    ShowPageOf(box);
    Press(edit);

    std::vector<std::string> initials;
    for (const auto& call : dialogs.calls) {
      EXPECT_EQ(call.kind, "input");
      EXPECT_EQ(call.text, "Edit this address");
      initials.push_back(call.initial);
    }
    EXPECT_EQ(initials, (std::vector<std::string>{"a", "b", "c", "e", "f"}));
    // A cancelled "b" and an emptied "c" stay, but an answer of blanks alone does replace "e".
    // Edit differs here from Add, which ignores such a text.
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"A", "b", "c", "d", "   ", " e@x "}));
    // Replaced entries lose their selection, the others keep it.
    EXPECT_EQ(box.SelectedIndices(), (std::vector<int>{1, 2}));
    // Indices 1 and 2 are still selected, so the button still has something to act on.
    EXPECT_TRUE(edit.Enabled());
  }
}

// Of the five answers only the last two are appended: " b@x " with its blanks, and a second "a",
// since a duplicate is accepted.
TEST_F(ListCommandsTest, AddAppendsTheTextAsTypedAndIgnoresBlankOnes) {
  for (const bool members : {true, false}) {
    SCOPED_TRACE(members ? "members" : "banned");
    auto& f = NewsWithMembers({"a"});
    if (!members) Press(*f.b_OK);
    ListBox& box = members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Button& add = members ? *f.b_Add : *f.b_BannedAdd;
    ShowPageOf(box);
    dialogs.calls.clear();
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{" \t "},
          std::optional<std::string>{" b@x "}, std::optional<std::string>{"a"}}) {
      // One answer is queued for each press, so an answer cannot slip to a later press unnoticed.
      dialogs.inputAnswers.push_back(answer);
      Press(add);
    }
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"a", " b@x ", "a"}));
    // Five presses and five questions: a blank answer is neither asked again nor, as the check of
    // Messages() below shows, complained about.
    EXPECT_EQ(dialogs.calls.size(), 5u);
    EXPECT_EQ(dialogs.calls[0].text, members ? "Add an address to the list" : "Add an address or server name to ban");
    EXPECT_TRUE(dialogs.Messages().empty());
  }
}

TEST_F(ListCommandsTest, DeleteRemovesExactlyTheSelectedEntries) {
  for (const bool members : {true, false}) {
    SCOPED_TRACE(members ? "members" : "banned");
    auto& f = NewsWithMembers({"1", "2", "3", "4", "5"});
    if (!members) Press(*f.b_OK);
    ListBox& box = members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Button& remove = members ? *f.b_Delete : *f.b_BannedDelete;
    Button& edit = members ? *f.b_Edit : *f.b_BannedEdit;
    dialogs.calls.clear();
    // Two entries that are not neighbours show up a deletion by outdated index: once "2" at index
    // 1 is gone, "4" moves from index 3 to 2, and removing index 3 then would take "5" and leave
    // "1", "3", "4".
    Select(box, {1, 3});
    dialogs.confirmAnswers.push_back(true);
    ShowPageOf(box);
    Press(remove);
    // One confirmation covers the whole selection, not one for each entry.
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, members ? "Delete the selected members?" : "Delete the selected addresses?");
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(box.SelectedCount(), 0);
    EXPECT_FALSE(edit.Enabled());
    EXPECT_FALSE(remove.Enabled());
    // An entry added afterwards is not selected: no stale flag survives.
    box.AddItem("6");
    EXPECT_EQ(box.SelectedCount(), 0);
  }
}

TEST_F(ListCommandsTest, NoInAConfirmationChangesNothing) {
  // The table holds functions rather than references because the window they look into is made
  // anew inside the loop. The lambdas spell out their return types, as a plain lambda would return
  // the control by value.
  const struct {
    const char* command;
    std::function<ListBox&(MainFormProbe&)> box;
    std::function<Button&(MainFormProbe&)> button;
    bool listEditMode;
  } cases[] = {
      {"delete members", [](MainFormProbe& f) -> ListBox& { return *f.lb_Members; },
       [](MainFormProbe& f) -> Button& { return *f.b_Delete; }, true},
      {"delete banned entries", [](MainFormProbe& f) -> ListBox& { return *f.lb_Banned; },
       [](MainFormProbe& f) -> Button& { return *f.b_BannedDelete; }, false},
      {"delete list", [](MainFormProbe& f) -> ListBox& { return *f.lb_Lists; },
       [](MainFormProbe& f) -> Button& { return *f.b_DeleteList; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto& f = NewsWithMembers({"a", "b", "c"});
    if (!c.listEditMode) Press(*f.b_OK);
    ListBox& box = c.box(f);
    // The box of lists is left as Save leaves it, with "news" selected; the other two boxes get a
    // selection of their own to lose.
    if (&box != f.lb_Lists) Select(box, {0, 2});
    const auto items = box.Items();
    const auto selected = box.SelectedIndices();
    // Has to follow the press of OK above, since saving the list writes the signal itself.
    ClearChangeSignal();
    dialogs.confirmAnswers.push_back(false);
    ShowPageOf(box);
    Press(c.button(f));
    EXPECT_EQ(dialogs.calls.back().kind, "confirm");
    EXPECT_EQ(box.Items(), items);
    EXPECT_EQ(box.SelectedIndices(), selected);
    EXPECT_TRUE(c.button(f).Enabled());
    EXPECT_FALSE(ChangeSignalled());
    // Checked in every case, though only the third command could remove the key or the name from
    // "Lists".
    EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("news")));
    EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  }
}

// A member command signals at once, although its change reaches the file only at Save; the
// cancelled edit, which queues no answer, is expected to signal too. Banned commands leave the
// signal alone.
TEST_F(ListCommandsTest, MemberCommandsWriteTheChangeSignalAndBannedCommandsDoNot) {
  const struct {
    const char* command;
    bool members;
    std::function<void(MainFormProbe&, tarq::test::ScriptedDialogs&)> run;
  } cases[] = {
      {"add member", true, [](MainFormProbe& f, auto& d) { d.inputAnswers.push_back("x"); Press(*f.b_Add); }},
      {"edit member, cancelled", true, [](MainFormProbe& f, auto&) { Press(*f.b_Edit); }},
      {"edit member by double click", true, [](MainFormProbe& f, auto& d) {
         d.inputAnswers.push_back("y");
         f.pc_Main->ChangePage(1);
         f.pc_List->ChangePage(2);
         ClickListEntry(f.lb_Members->Handle(), 1, 2);
       }},
      {"delete member", true, [](MainFormProbe& f, auto& d) { d.confirmAnswers.push_back(true); Press(*f.b_Delete); }},
      {"add banned", false, [](MainFormProbe& f, auto& d) { d.inputAnswers.push_back("x"); Press(*f.b_BannedAdd); }},
      {"edit banned", false, [](MainFormProbe& f, auto& d) { d.inputAnswers.push_back("y"); Press(*f.b_BannedEdit); }},
      {"edit banned by double click", false, [](MainFormProbe& f, auto& d) {
         d.inputAnswers.push_back("y");
         f.pc_Main->ChangePage(2);
         ClickListEntry(f.lb_Banned->Handle(), 1, 2);
       }},
      {"delete banned", false, [](MainFormProbe& f, auto& d) {
         d.confirmAnswers.push_back(true);
         Press(*f.b_BannedDelete);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto& f = NewsWithMembers({"a", "b"});
    if (!c.members) Press(*f.b_OK);
    ListBox& box = c.members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Select(box, {1});
    const std::string file = ListsDirectory() + "news (0).txt";
    // Read after the Save that the banned cases need, so it holds "a\r\nb\r\n" there and is still
    // empty in the member cases, where the new list has not been saved yet.
    const auto stored = FileBytes(file);
    dialogs.calls.clear();
    ClearChangeSignal();
    ShowPageOf(box);
    c.run(f, dialogs);
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(ChangeSignalled(), c.members);
    // Nothing is stored before Save or OK.
    EXPECT_EQ(FileBytes(file), stored);
    // The value must not exist at all: neither the banned command nor the earlier Save of the list
    // may have written it.
    EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "Banned addresses"));
  }
}

TEST_F(ListCommandsTest, AMillionMembersLoadAndTheirSelectionAndDeletionWork) {
  const auto members = tarq::test::NumberedMembers(1'000'000, "member", "example.org");
  const std::string file = ListsDirectory() + "big (0).txt";
  // The list is written straight to the store and not added through the window, so its folder has
  // to be made here. The result is ignored because the folder may already exist.
  CreateDirectoryA((appFolder.Path() + "\\Lists").c_str(), nullptr);
  WriteFileBytes(file, tarq::test::MemberFileBytes(members));
  WriteRaw(SettingsKeyPath(), "Lists", REG_SZ, SzData("big"));
  WriteRaw(ListKeyPath("big"), "Members", REG_SZ, SzData(file));
  auto& f = Open();
  f.pc_Main->SelectPage(1);
  f.pc_List->SelectPage(2);
  SelectList(0);
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_EQ(f.lb_Members->Count(), 1'000'000);
  // Asks the control itself as well as the ListBox object, since the two counts must agree before
  // and after the deletion.
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETCOUNT, 0, 0), 1'000'000);
  EXPECT_EQ(f.lb_Members->Item(999'999), "member1000000@example.org");
  // Makes the box paint now, if it has anything to paint, so that drawing with a million entries
  // is exercised too.
  UpdateWindow(f.lb_Members->Handle());

  Press(*f.b_EditList);
  // Both ends of a range count, so 0 to 9 and 999,990 to 999,999 are ten entries each.
  SendMessageA(f.lb_Members->Handle(), LB_SELITEMRANGEEX, 0, 9);
  SendMessageA(f.lb_Members->Handle(), LB_SELITEMRANGEEX, 999'990, 999'999);
  // Selecting an entry twice must not count it twice: the total stays 20.
  f.lb_Members->SetSelectedByPerson(0, true);  // as a Ctrl+click on the first, already selected
  EXPECT_EQ(f.lb_Members->SelectedCount(), 20);
  EXPECT_TRUE(f.b_Delete->Enabled());
  dialogs.confirmAnswers.push_back(true);
  Press(*f.b_Delete);
  EXPECT_EQ(f.lb_Members->Count(), 999'980);
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETCOUNT, 0, 0), 999'980);
  EXPECT_EQ(f.lb_Members->SelectedCount(), 0);
  // Numbers 1 to 10 and 999,991 to 1,000,000 are gone, so index 0 holds number 11 and the last
  // index, 999,979, holds number 999,990.
  EXPECT_EQ(f.lb_Members->Item(0), "member000011@example.org");
  EXPECT_EQ(f.lb_Members->Item(999'979), "member999990@example.org");
  Press(*f.b_OK);
  const auto saved = FileBytes(file);
  ASSERT_TRUE(saved);
  // Each remaining line is 26 bytes: 24 of address, with a number of six digits, and the line
  // break. The one longer address, number 1,000,000, was among those deleted.
  EXPECT_EQ(saved->size(), 999'980u * 26);
  EXPECT_EQ(saved->substr(0, 26), "member000011@example.org\r\n");
}

// The steps build on one another, each starting from the caret the last one left, so their order
// matters. From "anna" at 0, B finds "bob" at 1; E makes the prefix "be" and finds "Bert" at 2; a
// fresh A passes "carl" and finds "Ann" at 4.
TEST_F(ListCommandsTest, TypedLettersMoveToTheNextMemberThatBeginsWithThem) {
  auto& f = NewsWithMembers({"anna@a.org", "bob@b.org", "Bert@b.org", "carl@c.org", "Ann@a.org"});
  Press(*f.b_EditList);
  ASSERT_TRUE(f.ListEditMode());
  f.pc_Main->SelectPage(1);
  f.pc_List->SelectPage(2);
  ClickListEntry(f.lb_Members->Handle(), 0);
  ASSERT_EQ(f.lb_Members->SelectedIndices(), (std::vector<int>{0}));
  const auto caret = [&] { return static_cast<int>(SendMessageA(f.lb_Members->Handle(), LB_GETCARETINDEX, 0, 0)); };
  // Outlasts the time in which a further letter would lengthen the prefix, so the next key begins
  // a new one.
  const auto startNewPrefix = [] { PumpFor(1100); };

  // One key after another: each step's caret, selection and the buttons' states.
  const struct {
    const char* what;
    std::vector<WORD> keys;  // typed within the pause, shift held for capitals
    bool pauseFirst;
    int expected;
  } steps[] = {
      {"a letter moves past the caret to the first entry with it", {'B'}, false, 1},
      {"a second letter lengthens the prefix", {'E'}, false, 2},
      {"after a pause a new prefix, wrapping round", {'A'}, true, 4},
      {"the same letter again steps on, wrapping round", {'A'}, false, 0},
      {"and on", {'A'}, false, 4},
      {"letter case is folded", {VK_SHIFT, 'C'}, true, 3},
      {"a prefix no entry has leaves the caret", {'X'}, true, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.pauseFirst) startNewPrefix();
    // Two keys mean a modifier and a letter: the first is held while the second is pressed.
    if (step.keys.size() == 2) {
      PressKey(step.keys[1], {step.keys[0]});
    } else {
      PressKey(step.keys[0]);
    }
    EXPECT_EQ(caret(), step.expected);
    // The selection moves with the caret and replaces the earlier one; after the X that matches
    // nothing, both stay at 3.
    EXPECT_EQ(f.lb_Members->SelectedIndices(), (std::vector<int>{step.expected}));
    EXPECT_TRUE(f.b_Edit->Enabled());
    EXPECT_TRUE(f.b_Delete->Enabled());
  }

  // The arrow keys keep their own meaning in the box.
  PressKey(VK_DOWN);
  EXPECT_EQ(caret(), 4);
  EXPECT_EQ(f.lb_Members->SelectedIndices(), (std::vector<int>{4}));
  EXPECT_TRUE(errors.texts.empty());
}

// The count is taken when the mouse enters a box and kept until it leaves, so an entry added
// meanwhile shows only at the next entry.
TEST_F(ListCommandsTest, CountHintsShowTheCountAsTheMouseEntered) {
  auto& f = NewsWithMembers({"a", "b", "c"});
  EXPECT_EQ(f.lb_Members->Hint(), "Members of the list");
  const struct {
    ListBox* box;
    const char* before;
    const char* after;
  } cases[] = {
      {f.lb_Lists, "Number of lists: 1", "Number of lists: 2"},
      {f.lb_Members, "Number of members: 3", "Number of members: 4"},
      {f.lb_Banned, "Number of banned addresses: 3", "Number of banned addresses: 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box->Name());
    SendMessageA(c.box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c.box->Hint(), c.before);
    c.box->AddItem("new");
    SendMessageA(c.box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
    EXPECT_EQ(c.box->Hint(), c.before);  // not renewed while the mouse stays
    // Ends the stay, so that the next move counts as entering and takes the count again, now one
    // higher.
    SendMessageA(c.box->Handle(), WM_MOUSELEAVE, 0, 0);
    SendMessageA(c.box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c.box->Hint(), c.after);
  }
}

}  // namespace

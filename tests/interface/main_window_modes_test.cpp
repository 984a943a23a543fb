// The main window's two modes: the enabled states, captions and pages the rules give
// in each, Save, Discard and Esc in list-edit mode, Help and Browse.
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

#include "common/windows_text.h"
#include "interface/control_rules.h"
#include "interface/main_layout.h"
#include "tests/interface/main_window_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::LabelOf;
using tarq::test::MainWindowTest;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::StoredInteger;

// Runs through all 64 combinations of four flags and two counts. The expected states come from the
// layout's own conditions through Holds, so this shows that the window applies the rules, not that
// the rules themselves are right.
TEST_F(MainWindowTest, EnabledStatesCaptionsAndListPagesFollowTheRulesInBothModes) {
  auto& f = Open();
  f.lb_Lists->SetItems({"news", "other"});
  f.lb_Members->SetItems({"a@example.org", "b@example.org"});
  f.lb_Banned->SetItems({"spam@example.org"});
  for (const bool mode : {false, true})
    for (const bool listSelected : {false, true})
      for (const bool archive : {false, true})
        for (const bool auth : {false, true})
          for (const int members : {0, 2})
            for (const int banned : {0, 1}) {
              // An index of -1 clears the selection, which undoes what the round before had
              // selected.
              f.lb_Lists->SetItemIndex(listSelected ? 1 : -1);
              f.cb_Archive->SetChecked(archive);
              f.cb_SMTPSecure->SetChecked(auth);
              // With members at 2 both entries are selected, with 0 both are cleared, so no
              // selection is carried over from an earlier round.
              for (int i = 0; i < 2; ++i) f.lb_Members->SetSelected(i, i < members);
              f.lb_Banned->SetSelected(0, banned > 0);
              // Comes after the selections and check boxes, so that the rules are applied to the
              // final inputs of this round.
              f.SetMode(mode);

              // Filled by position and in another order than the loops: two flags swapped here
              // would still compile and give wrong expectations.
              const ControlInputs inputs{mode, listSelected, members, banned, archive, auth};
              SCOPED_TRACE(::testing::Message() << "mode " << mode << " list " << listSelected << " archive "
                                                << archive << " auth " << auth << " members " << members
                                                << " banned " << banned);
              for (const MainLayoutRow& row : MainWindowLayout()) {
                Window& control = *row.control.Of(f);
                // A row without a condition has to be enabled in every combination.
                const bool enabled = !row.enabledWhen || Holds(row.enabledWhen->condition, inputs);
                EXPECT_EQ(control.Enabled(), enabled) << row.control.Name();
                if (row.control.Is<LabelledEdit>()) {
                  EXPECT_EQ(LabelOf(control).Enabled(), control.Enabled()) << row.control.Name();
                }
              }
              // The list pages depend on the selected list alone, not on the mode.
              EXPECT_EQ(f.pc_List->Visible(), listSelected);
              EXPECT_EQ(f.b_OK->Text(), mode ? "&Save" : "&OK");
              EXPECT_EQ(f.b_Cancel->Text(), mode ? "&Discard" : "&Cancel");
              // The casts give the pointers one common type, without which the braces could not
              // form a list to loop over.
              for (Window* always : {static_cast<Window*>(f.b_OK), static_cast<Window*>(f.b_Cancel),
                                     static_cast<Window*>(f.b_Help), static_cast<Window*>(f.b_About)})
                EXPECT_TRUE(always->Enabled()) << always->Name();
            }
}

// Here real clicks and keys change the inputs, and the states are read without a call of SetMode
// in between, so the controls' own events must apply the rules.
TEST_F(MainWindowTest, ClicksAndKeyboardSelectionReapplyTheirRules) {
  auto& f = Open();
  // Archive letters: the path is enabled and disabled, never cleared.
  f.e_ArchivePath->SetText("C:\\letters");
  Press(*f.cb_Archive);
  EXPECT_TRUE(f.e_ArchivePath->Enabled());
  EXPECT_TRUE(f.b_Browse->Enabled());
  Press(*f.cb_Archive);
  EXPECT_FALSE(f.e_ArchivePath->Enabled());
  EXPECT_FALSE(f.b_Browse->Enabled());
  EXPECT_EQ(f.e_ArchivePath->Text(), "C:\\letters");
  // Authentication.
  Press(*f.cb_SMTPSecure);
  EXPECT_TRUE(f.e_SMTPID->Enabled());
  EXPECT_TRUE(f.e_SMTPPassword->Enabled());
  // A banned entry selected with the keyboard.
  f.lb_Banned->SetItems({"spam@example.org", "bad.example.org"});
  f.pc_Main->ChangePage(2);
  f.lb_Banned->Focus();
  // Focus alone selects nothing, so the buttons stay disabled until the arrow key selects an
  // entry.
  EXPECT_FALSE(f.b_BannedEdit->Enabled());
  PressKey(VK_DOWN);
  EXPECT_EQ(f.lb_Banned->SelectedCount(), 1);
  EXPECT_TRUE(f.b_BannedEdit->Enabled());
  EXPECT_TRUE(f.b_BannedDelete->Enabled());
  // A member selected with the keyboard in list-edit mode.
  f.lb_Lists->SetItems({"news"});
  f.lb_Lists->SetItemIndex(0);
  f.lb_Members->SetItems({"a@example.org", "b@example.org"});
  // Turned on after the list is selected and the members are filled in. The check before the arrow
  // key shows that the mode alone does not enable b_Edit.
  f.SetMode(true);
  f.pc_Main->ChangePage(1);
  f.pc_List->ChangePage(2);
  f.lb_Members->Focus();
  EXPECT_FALSE(f.b_Edit->Enabled());
  PressKey(VK_DOWN);
  EXPECT_EQ(f.lb_Members->SelectedCount(), 1);
  EXPECT_TRUE(f.b_Edit->Enabled());
  EXPECT_TRUE(f.b_Delete->Enabled());
}

TEST_F(MainWindowTest, SaveAndDiscardLeaveListEditModeAndKeepTheWindowOpen) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "Save" : "Discard");
    auto& f = Open();
    f.lb_Lists->SetItems({"news", "other"});
    // The second list is chosen, so a selection reset to the first entry or to none would be
    // noticed after the button is pressed.
    f.lb_Lists->SetItemIndex(1);
    f.SetMode(true);
    ASSERT_EQ(f.b_OK->Text(), "&Save");
    Press(save ? *f.b_OK : *f.b_Cancel);
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_FALSE(Closed());
    // Neither button counts as the window's final answer, so the close guard must still refuse.
    EXPECT_FALSE(CloseAllowed());
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 1);
    EXPECT_TRUE(f.pc_List->Visible());
    EXPECT_FALSE(f.e_From->Enabled());
    EXPECT_EQ(f.b_OK->Text(), "&OK");
    EXPECT_EQ(f.b_Cancel->Text(), "&Cancel");
    // Save writes 999 under IPC, Discard leaves the value absent. Both branches are spelled as
    // optionals to give the expression one type.
    EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), save ? std::optional<std::int32_t>(999) : std::nullopt);
    // Leaving list-edit mode either way must not store the general settings.
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    // The window goes first, then the key. Without the deletion, the 999 written by Save would
    // still be there when the Discard round expects no value.
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
  }
}

TEST_F(MainWindowTest, EscInListEditModeOnlyDiscards) {
  auto& f = Open();
  f.lb_Lists->SetItems({"news"});
  f.lb_Lists->SetItemIndex(0);
  f.SetMode(true);
  f.pc_Main->ChangePage(1);
  // Set up after the mode, since e_From is disabled outside list-edit mode. Esc is then pressed
  // from within a field, as a user would.
  f.e_From->EnterByKeyboard();
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_FALSE(Closed());
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileOnlyWhenItIsThere) {
  auto& f = Open();
  Press(*f.b_Help);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(dialogs.calls.empty());
  const std::string helpFile = appFolder.Path() + "\\Help.hlp";
  // An empty file is enough, as only its presence counts. The handle is closed at once because a
  // share mode of 0 keeps others from opening the file meanwhile.
  CloseHandle(CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  Press(*f.b_Help);
  // Exactly one entry: the press before the file existed added none.
  EXPECT_EQ(opened, std::vector<std::string>{helpFile});
}

TEST_F(MainWindowTest, BrowseStartsAtAnExistingArchivePathAndTakesOnlyAChosenFolder) {
  const std::string existing = appFolder.Path() + "\\Archive";
  const struct {
    const char* situation;
    std::string pathBefore;
    // No value stands for a cancelled dialog, an empty string for one that returned without a
    // folder. Both must leave the path as it was.
    std::optional<std::string> answer;
    // Where the dialog starts: at the path in the edit if that folder exists, otherwise with an
    // empty start.
    std::string expectedInitial;
    std::string pathAfter;
  } cases[] = {
      {"existing path, folder chosen", existing, "C:\\chosen", existing, "C:\\chosen"},
      {"missing path, cancelled", "C:\\no\\such\\folder", std::nullopt, "", "C:\\no\\such\\folder"},
      {"empty folder returned", existing, std::string(), existing, existing},
  };
  auto& f = Open();
  f.cb_Archive->SetChecked(true);
  // Ticking the box by code is followed by SetMode, so that b_Browse is enabled before it is
  // pressed.
  f.SetMode(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    dialogs.calls.clear();
    f.e_ArchivePath->SetText(c.pathBefore);
    // The answer has to be queued before the press, because the scripted dialog takes it while the
    // click is handled.
    dialogs.browseAnswers.push_back(c.answer);
    Press(*f.b_Browse);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "browse");
    EXPECT_EQ(dialogs.calls[0].text, "Select a directory");
    EXPECT_EQ(dialogs.calls[0].initial, c.expectedInitial);
    EXPECT_EQ(f.e_ArchivePath->Text(), c.pathAfter);
  }
  // Choosing a folder changes only the edit; nothing reaches the registry before OK.
  EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
}

}  // namespace

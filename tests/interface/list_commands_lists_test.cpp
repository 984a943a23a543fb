// The life of a mailing list through the main window: added, given a member file of
// its own, deleted, refused names, added like another; a load that fails, and the
// reset that shows the configuration anew.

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
#include "store/password_value.h"
#include "store/registry.h"
#include "tests/interface/list_commands_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/stored_passwords.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::ClickListEntry;
using tarq::test::Dword;
using tarq::test::FileBytes;
using tarq::test::ListCommandsTest;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredLines;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::WriteFileBytes;
using tarq::test::WriteRaw;

TEST_F(ListCommandsTest, AddedListIsStoredAtOnceWithBlankDefaultsNewListTextsAndAnEmptyMemberFile) {
  auto& f = Open();
  AddList("news");

  ASSERT_TRUE(errors.texts.empty());
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].text, "Enter the list name");
  EXPECT_EQ(dialogs.calls[0].initial, "");
  const std::string key = ListKeyPath("news");
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  EXPECT_EQ(StoredText(key, "From"), "");
  EXPECT_EQ(StoredInteger(key, "Autoregister"), 0);
  EXPECT_EQ(StoredInteger(key, "Reply to list"), 1);
  EXPECT_EQ(StoredInteger(key, "POP Port"), 110);
  EXPECT_EQ(StoredInteger(key, "POP Authentication"), 2);
  EXPECT_EQ(StoredInteger(key, "Reply text down"), 0);
  EXPECT_EQ(StoredText(key, "Join subject"), "You have been added to the list");
  EXPECT_EQ(StoredText(key, "Join message"), "Thank you for joining the list.");
  EXPECT_EQ(StoredText(key, "Unjoin subject"), "You have been deleted from the list");
  EXPECT_EQ(StoredText(key, "Unjoin message"),
            "Thank you for using this list. You are welcome to join it again in the future.");
  EXPECT_EQ(StoredText(key, "Message single reply"), "To reply to the original sender and not to the list, reply to %s");
  EXPECT_EQ(StoredLines(key, "Signature"), (std::vector<std::string>{" ", "-- ", "Have a nice day"}));

  // The registration line is wider than its memo: stored as the memo wraps it.
  const auto registration = StoredLines(key, "Registration info");
  ASSERT_GE(registration.size(), 4u);
  EXPECT_EQ(registration[0], " ");
  EXPECT_EQ(registration[1], "~~ ");
  std::string joined;
  for (std::size_t i = 2; i < registration.size(); ++i) joined += registration[i];
  EXPECT_EQ(joined,
            "To automatically join/unjoin this list, send a message with the subject #REGISTER# or #UNREGISTER#");
  EXPECT_EQ(f.m_RegInfo->Lines(), registration);

  const std::string file = ListsDirectory() + "news (0).txt";
  EXPECT_EQ(StoredText(key, "Members"), file);
  EXPECT_EQ(f.MembersFile(), file);
  EXPECT_EQ(FileBytes(file), "");
  EXPECT_TRUE(ChangeSignalled());

  // List-edit mode on the new list.
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_EQ(f.lb_Lists->ItemIndex(), 0);
  EXPECT_TRUE(f.pc_List->Visible());
  EXPECT_EQ(f.b_OK->Text(), "&Save");
  EXPECT_TRUE(f.e_From->Enabled());
  EXPECT_FALSE(f.b_AddList->Enabled());
  EXPECT_EQ(f.e_POPPort->Text(), "110");
  EXPECT_TRUE(f.cb_ReplyToList->Checked());
}

TEST_F(ListCommandsTest, ListsGetFilesOfTheirOwnAndDeletingKeepsTheFileAndRenumbersTheNextOne) {
  auto& f = Open();
  AddList("news");
  dialogs.inputAnswers.push_back("a@example.org");
  ShowPageOf(*f.lb_Members);
  Press(*f.b_Add);
  Press(*f.b_OK);  // Save
  ASSERT_FALSE(f.ListEditMode());
  const std::string newsFile = ListsDirectory() + "news (0).txt";
  EXPECT_EQ(FileBytes(newsFile), "a@example.org\r\n");

  // A second list added while the first is shown.
  AddList("other");
  Press(*f.b_OK);
  const std::string otherFile = ListsDirectory() + "other (0).txt";
  EXPECT_EQ(StoredText(ListKeyPath("other"), "Members"), otherFile);
  EXPECT_EQ(FileBytes(otherFile), "");
  EXPECT_EQ(FileBytes(newsFile), "a@example.org\r\n");
  EXPECT_EQ(StoredText(ListKeyPath("news"), "Members"), newsFile);
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,other");

  // Delete it: the key goes, the file stays, the pages hide.
  ClearChangeSignal();
  dialogs.confirmAnswers.push_back(true);
  Press(*f.b_DeleteList);
  EXPECT_EQ(dialogs.calls.back().kind, "confirm");
  EXPECT_EQ(dialogs.calls.back().text, "Delete the selected list?");
  EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("other")));
  EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("news")));
  EXPECT_EQ(FileBytes(otherFile), "");
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  EXPECT_EQ(f.lb_Lists->Items(), std::vector<std::string>{"news"});
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  EXPECT_FALSE(f.pc_List->Visible());
  EXPECT_FALSE(f.b_EditList->Enabled());
  EXPECT_FALSE(f.b_DeleteList->Enabled());
  EXPECT_TRUE(ChangeSignalled());

  // The same name again: the next free number.
  AddList("other");
  EXPECT_EQ(StoredText(ListKeyPath("other"), "Members"), ListsDirectory() + "other (1).txt");
  EXPECT_EQ(FileBytes(ListsDirectory() + "other (1).txt"), "");
  EXPECT_EQ(FileBytes(otherFile), "");
  EXPECT_TRUE(errors.texts.empty());
}

// A list whose key cannot be deleted (a key below it that nobody may delete, held by
// a key of its own) leaves "Lists" and the window all the same, and the window says
// that its key stays, as the console tool does. With real clicks.
TEST_F(ListCommandsTest, DeleteListSaysSoWhenTheListsKeyStays) {
  auto& f = StoredNews({});
  const std::string locked = ListKeyPath("news") + "\\locked";
  WriteRaw(locked + "\\inner", "x", REG_SZ, SzData("x"));
  const tarq::test::KeySecurity readOnly(locked, tarq::test::kReadOnlyForEveryone);
  ClearChangeSignal();
  dialogs.confirmAnswers.push_back(true);
  Press(*f.b_DeleteList);

  EXPECT_EQ(errors.texts, std::vector<std::string>{"The list \"news\" left \"Lists\", but its key \"HKEY_LOCAL_MACHINE\\" +
                                                   ListKeyPath("news") +
                                                   "\" could not be deleted. Please delete it by hand, with the "
                                                   "Registry Editor."});
  EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("news")));
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "");
  EXPECT_TRUE(f.lb_Lists->Items().empty());
  EXPECT_FALSE(f.pc_List->Visible());
  EXPECT_TRUE(ChangeSignalled()) << "\"Lists\" changed";
  EXPECT_TRUE(IsWindowVisible(f.Handle())) << "the window goes on";
}

TEST_F(ListCommandsTest, RefusedNamesShowTheirMessageAndAddNothing) {
  const std::string taken = "This name already exists. The list name must be unique";
  const std::string unsafe = tarq::store::kListNameNotStorable;
  // Its member file "<name> (0).txt" must fit a path in this lists directory.
  const int longest = tarq::store::kMaxPathLength - static_cast<int>(ListsDirectory().size()) - 8;
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"", "The list name cannot be empty"},
      {" \t ", "The list name cannot be empty"},
      {" news2", "Please, do not use spaces in the list name"},
      {"my list", "Please, do not use spaces in the list name"},
      {"news\\sub", unsafe},
      {"a/b", unsafe},
      {"list.", unsafe},
      {"COM1", unsafe},
      {"NEWS", taken},
      {"\xC9t\xE9", taken},  // "Été" beside "été": the registry would take them for one key
      {std::string(static_cast<std::size_t>(longest) + 1, 'n'),
       "Please, use no more than " + std::to_string(longest) + " characters in the list name"},
  };
  auto& f = Open();
  AddList("news");
  Press(*f.b_OK);
  AddList("\xE9t\xE9");
  Press(*f.b_OK);
  ASSERT_EQ(f.lb_Lists->Count(), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.calls.clear();
    ClearChangeSignal();
    AddList(c.name);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(f.lb_Lists->Count(), 2);
    EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,\xE9t\xE9");
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_FALSE(ChangeSignalled());
  }
  EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("news\\sub")));
  // Cancel adds nothing and says nothing.
  dialogs.calls.clear();
  dialogs.inputAnswers.push_back(std::nullopt);
  Press(*f.b_AddList);
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_EQ(f.lb_Lists->Count(), 2);
}

// The selected list's values as they are stored, a new empty member file, and its POP
// password only when the person asks for it (and only asked when there is one), by
// mouse and by keyboard.
TEST_F(ListCommandsTest, AddLikeTakesTheSelectedListsValuesWithoutItsMembersAndItsPasswordOnlyWhenAsked) {
  const std::string cipher = tarq::store::EncipherPassword("test", "s3cret", 4567890) + '\0';
  const struct {
    const char* what;
    std::string password;           // stored, with its terminating zero
    std::optional<bool> copyAsked;  // the answer to the question, when it is asked
    bool byKeyboard;
  } cases[] = {
      {"its password copied, by mouse", cipher, true, false},
      {"its password left out, by keyboard", cipher, false, true},
      {"no password to ask about", std::string(1, '\0'), std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tarq::test::RemoveTree(appFolder.Path() + "\\Lists");
    auto& f = StoredNews({{"POP Host", SzData("pop.example.org")}, {"POP Password", c.password},
                          {"Signature", SzData("a,\"b  c\",,d")}});
    const std::string newsMembers = *StoredText(ListKeyPath("news"), "Members");
    WriteFileBytes(newsMembers, "ann@x.org\r\n");
    const auto newsKey = tarq::test::KeyValues(ListKeyPath("news"));
    dialogs.calls.clear();
    dialogs.inputAnswers.push_back("copy");
    if (c.copyAsked) dialogs.confirmAnswers.push_back(*c.copyAsked);
    ASSERT_TRUE(f.b_AddListLike->Enabled());
    if (c.byKeyboard)
      PressKey('K', {VK_MENU});
    else
      Press(*f.b_AddListLike);

    ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
    std::vector<std::string> asked{"Enter the name of the new list, made like \"news\""};
    if (c.copyAsked) asked.push_back("Copy the POP password of \"news\" to the new list too?");
    ASSERT_EQ(dialogs.calls.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(dialogs.calls[i].text, asked[i]);
    EXPECT_EQ(f.lb_Lists->Items(), (std::vector<std::string>{"news", "copy"}));
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 1);
    EXPECT_TRUE(f.ListEditMode());
    const std::string copyMembers = ListsDirectory() + "copy (0).txt";
    for (const auto& value : newsKey) {
      SCOPED_TRACE(value.name);
      const auto copied = ReadRaw(ListKeyPath("copy"), value.name);
      ASSERT_TRUE(copied);
      if (value.name == "Members")
        EXPECT_EQ(copied->data, SzData(copyMembers));
      else if (value.name == "POP Password" && c.copyAsked == false)
        EXPECT_EQ(tarq::store::DecipherPassword(copied->data.substr(0, copied->data.find('\0'))), "");
      else
        EXPECT_EQ(copied->data, value.data);
    }
    EXPECT_EQ(FileBytes(copyMembers), "");
    EXPECT_EQ(tarq::test::KeyValues(ListKeyPath("news")), newsKey);
    EXPECT_EQ(FileBytes(newsMembers), "ann@x.org\r\n");
  }
}

// A list read only in part (here a value of the wrong type after "Members") must
// not be shown as if whole: Save would store the part over the rest.
TEST_F(ListCommandsTest, ALoadThatFailsLeavesNoListSelectedAndNothingToEdit) {
  WriteRaw(SettingsKeyPath(), "Lists", REG_SZ, SzData("news"));
  WriteRaw(ListKeyPath("news"), "From", REG_SZ, SzData("news@example.org"));
  WriteRaw(ListKeyPath("news"), "Join subject", REG_DWORD, Dword(7));
  WriteRaw(ListKeyPath("news"), "Signature", REG_SZ, SzData("kept"));
  auto& f = Open();
  f.e_JoinSubject->SetText("left from before");
  SendMessageA(f.lb_Lists->Handle(), LB_SETCURSEL, 0, 0);
  SendMessageA(GetParent(f.lb_Lists->Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(f.lb_Lists->Handle()), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(f.lb_Lists->Handle()));
  PumpFor(20);
  EXPECT_EQ(errors.texts, std::vector<std::string>{"Invalid data type for 'Join subject'"});
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  EXPECT_FALSE(f.pc_List->Visible());
  EXPECT_FALSE(f.b_EditList->Enabled());
  EXPECT_FALSE(f.b_DeleteList->Enabled());
  EXPECT_EQ(f.e_From->Text(), "") << "the part that was read is not kept either";
  // A double click on the list, which reads it again and fails again, edits nothing.
  f.pc_Main->ChangePage(1);
  ClickListEntry(f.lb_Lists->Handle(), 0, 2);
  EXPECT_EQ(errors.texts.size(), 2u);
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_EQ(StoredText(ListKeyPath("news"), "Signature"), "kept");
}

// The window shows the configuration anew (here after an import of nothing, with
// the configuration gone from the registry meanwhile): the reset of the settings
// also resets the shown list.
TEST_F(ListCommandsTest, SettingsResetAlsoResetsTheShownList) {
  auto& f = NewsWithMembers({"a", "b"});
  Press(*f.b_OK);
  f.e_From->SetText("x");
  ASSERT_TRUE(tarq::store::RegistryKey::DeleteTree(ProductKeyPath()));
  dialogs.browseAnswers.push_back(appFolder.Path() + "\\no such folder");
  tarq::test::ReportClick(*f.b_Import);
  ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
  EXPECT_EQ(f.lb_Lists->Count(), 0);
  EXPECT_EQ(f.lb_Members->Count(), 0);
  EXPECT_EQ(f.MembersFile(), "");
  EXPECT_EQ(f.e_From->Text(), "");
  EXPECT_EQ(f.e_JoinSubject->Text(), "");
  EXPECT_TRUE(f.m_RegInfo->Lines().empty());
}

}  // namespace

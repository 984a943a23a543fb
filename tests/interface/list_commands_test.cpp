// The commands on mailing lists, members and banned addresses, through the main
// window on Wine's real registry and real member files, with scripted dialogs (and
// the real ones once).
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

#include "comma_text.h"
#include "list_names.h"
#include "password_value.h"
#include "registry.h"
#include "main_form_fixture.h"
#include "numbered_members.h"
#include "registry_fixture.h"
#include "stored_passwords.h"
#include "temp_folder.h"
#include "test_files.h"
#include "window_test_support.h"
#include "windows_text.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::Dword;
using tarq::test::FileBytes;
using tarq::test::ClickListEntry;
using tarq::test::ControlNamed;
using tarq::test::MainFormProbe;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::WriteFileBytes;
using tarq::test::WriteRaw;

std::vector<std::string> StoredLines(const std::string& path, const std::string& name) {
  return tarq::store::DecodeCommaText(StoredText(path, name).value_or(""));
}

class ListCommandsTest : public tarq::test::MainFormTest<> {
 protected:
  std::string ListsDirectory() const { return appFolder.Path() + "\\Lists\\"; }

  // Add list with the name typed into the input box.
  void AddList(const std::string& name) {
    dialogs.inputAnswers.push_back(name);
    form->b_AddList->Click();
  }

  // Selects a list with the keyboard, which runs Select list.
  void SelectList(int index) { form->lb_Lists->SelectByKeyboard(index); }

  // Selects the entries of a box that holds several, as Ctrl with the arrow keys and
  // Space does.
  void Select(ListBox& box, const std::vector<int>& indices) {
    box.SetSelected(-1, false);
    for (const int index : indices) box.SetSelectedByPerson(index, true);
  }

  // A list "news" stored with these values over the defaults, shown in a new window
  // and selected with a real click.
  MainFormProbe& StoredNews(const std::vector<std::pair<std::string, std::string>>& rawTexts) {
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
    tarq::store::SaveListNames({"news"}, tarq::store::SavePolicy::StepOfAChange);
    tarq::store::MailingList list;
    list.from = "news@example.org";
    tarq::store::SaveList("news", list, ListsDirectory(), tarq::store::SavePolicy::StepOfAChange);
    for (const auto& [name, data] : rawTexts) WriteRaw(ListKeyPath("news"), name, REG_SZ, data);
    auto& f = Open();
    f.pc_Main->ChangePage(1);
    ClickListEntry(f.lb_Lists->Handle(), 0);
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 0);
    return f;
  }

  // Edit, the changes, and Save, with real clicks.
  void EditAndSave(const std::function<void()>& change = {}) {
    tarq::test::ClickCentre(form->b_EditList->Handle());
    ASSERT_TRUE(form->ListEditMode());
    if (change) change();
    tarq::test::ClickCentre(form->b_OK->Handle());
    ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
    ASSERT_FALSE(form->ListEditMode());
  }

  // A list "news" just added to a clean registry and lists directory, in list-edit
  // mode, with these entries in its member box and in the banned box.
  MainFormProbe& NewsWithMembers(const std::vector<std::string>& members) {
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
    tarq::test::RemoveTree(appFolder.Path() + "\\Lists");
    auto& f = Open();
    AddList("news");
    f.lb_Members->SetItems(members);
    f.lb_Banned->SetItems(members);
    return f;
  }
};

// ---- The life of a list ----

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
  f.b_Add->Click();
  f.b_OK->Click();  // Save
  ASSERT_FALSE(f.ListEditMode());
  const std::string newsFile = ListsDirectory() + "news (0).txt";
  EXPECT_EQ(FileBytes(newsFile), "a@example.org\r\n");

  // A second list added while the first is shown.
  AddList("other");
  f.b_OK->Click();
  const std::string otherFile = ListsDirectory() + "other (0).txt";
  EXPECT_EQ(StoredText(ListKeyPath("other"), "Members"), otherFile);
  EXPECT_EQ(FileBytes(otherFile), "");
  EXPECT_EQ(FileBytes(newsFile), "a@example.org\r\n");
  EXPECT_EQ(StoredText(ListKeyPath("news"), "Members"), newsFile);
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,other");

  // Delete it: the key goes, the file stays, the pages hide.
  ClearChangeSignal();
  dialogs.confirmAnswers.push_back(true);
  f.b_DeleteList->Click();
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
  tarq::test::ClickCentre(f.b_DeleteList->Handle());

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
  f.b_OK->Click();
  AddList("\xE9t\xE9");
  f.b_OK->Click();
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
  f.b_AddList->Click();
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
      tarq::test::ClickCentre(f.b_AddListLike->Handle());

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

// ---- Members and banned entries ----

TEST_F(ListCommandsTest, EditVisitsSelectedEntriesTopToBottomAndKeepsWhatIsCancelledOrEmptied) {
  for (const bool members : {true, false}) {
    SCOPED_TRACE(members ? "members" : "banned");
    auto& f = NewsWithMembers({"a", "b", "c", "d", "e", "f"});
    if (!members) f.b_OK->Click();  // the banned page is editable in settings mode only
    ListBox& box = members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Button& edit = members ? *f.b_Edit : *f.b_BannedEdit;
    dialogs.calls.clear();
    Select(box, {0, 1, 2, 4, 5});
    // Cancel, an empty text, blanks, a replacement with blanks round it, a plain one.
    dialogs.inputAnswers = {"A", std::nullopt, "", "   ", " e@x "};
    edit.Click();

    std::vector<std::string> initials;
    for (const auto& call : dialogs.calls) {
      EXPECT_EQ(call.kind, "input");
      EXPECT_EQ(call.text, "Edit this address");
      initials.push_back(call.initial);
    }
    EXPECT_EQ(initials, (std::vector<std::string>{"a", "b", "c", "e", "f"}));
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"A", "b", "c", "d", "   ", " e@x "}));
    // Replaced entries lose their selection, the others keep it.
    EXPECT_EQ(box.SelectedIndices(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(edit.Enabled());
  }
}

TEST_F(ListCommandsTest, AddAppendsTheTextAsTypedAndIgnoresBlankOnes) {
  for (const bool members : {true, false}) {
    SCOPED_TRACE(members ? "members" : "banned");
    auto& f = NewsWithMembers({"a"});
    if (!members) f.b_OK->Click();
    ListBox& box = members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Button& add = members ? *f.b_Add : *f.b_BannedAdd;
    dialogs.calls.clear();
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{" \t "},
          std::optional<std::string>{" b@x "}, std::optional<std::string>{"a"}}) {
      dialogs.inputAnswers.push_back(answer);
      add.Click();
    }
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"a", " b@x ", "a"}));
    EXPECT_EQ(dialogs.calls.size(), 5u);
    EXPECT_EQ(dialogs.calls[0].text, members ? "Add an address to the list" : "Add an address or server name to ban");
    EXPECT_TRUE(dialogs.Messages().empty());
  }
}

TEST_F(ListCommandsTest, DeleteRemovesExactlyTheSelectedEntries) {
  for (const bool members : {true, false}) {
    SCOPED_TRACE(members ? "members" : "banned");
    auto& f = NewsWithMembers({"1", "2", "3", "4", "5"});
    if (!members) f.b_OK->Click();
    ListBox& box = members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Button& remove = members ? *f.b_Delete : *f.b_BannedDelete;
    Button& edit = members ? *f.b_Edit : *f.b_BannedEdit;
    dialogs.calls.clear();
    Select(box, {1, 3});
    dialogs.confirmAnswers.push_back(true);
    remove.Click();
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
    if (!c.listEditMode) f.b_OK->Click();
    ListBox& box = c.box(f);
    if (&box != f.lb_Lists) Select(box, {0, 2});
    const auto items = box.Items();
    const auto selected = box.SelectedIndices();
    ClearChangeSignal();
    dialogs.confirmAnswers.push_back(false);
    c.button(f).Click();
    EXPECT_EQ(dialogs.calls.back().kind, "confirm");
    EXPECT_EQ(box.Items(), items);
    EXPECT_EQ(box.SelectedIndices(), selected);
    EXPECT_TRUE(c.button(f).Enabled());
    EXPECT_FALSE(ChangeSignalled());
    EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("news")));
    EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  }
}

TEST_F(ListCommandsTest, MemberCommandsWriteTheChangeSignalAndBannedCommandsDoNot) {
  const struct {
    const char* command;
    bool members;
    std::function<void(MainFormProbe&, tarq::test::ScriptedDialogs&)> run;
  } cases[] = {
      {"add member", true, [](MainFormProbe& f, auto& d) { d.inputAnswers.push_back("x"); f.b_Add->Click(); }},
      {"edit member, cancelled", true, [](MainFormProbe& f, auto&) { f.b_Edit->Click(); }},
      {"edit member by double click", true, [](MainFormProbe& f, auto& d) {
         d.inputAnswers.push_back("y");
         f.pc_Main->ChangePage(1);
         f.pc_List->ChangePage(2);
         ClickListEntry(f.lb_Members->Handle(), 1, 2);
       }},
      {"delete member", true, [](MainFormProbe& f, auto& d) { d.confirmAnswers.push_back(true); f.b_Delete->Click(); }},
      {"add banned", false, [](MainFormProbe& f, auto& d) { d.inputAnswers.push_back("x"); f.b_BannedAdd->Click(); }},
      {"edit banned", false, [](MainFormProbe& f, auto& d) { d.inputAnswers.push_back("y"); f.b_BannedEdit->Click(); }},
      {"edit banned by double click", false, [](MainFormProbe& f, auto& d) {
         d.inputAnswers.push_back("y");
         f.pc_Main->ChangePage(2);
         ClickListEntry(f.lb_Banned->Handle(), 1, 2);
       }},
      {"delete banned", false, [](MainFormProbe& f, auto& d) {
         d.confirmAnswers.push_back(true);
         f.b_BannedDelete->Click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto& f = NewsWithMembers({"a", "b"});
    if (!c.members) f.b_OK->Click();
    ListBox& box = c.members ? static_cast<ListBox&>(*f.lb_Members) : *f.lb_Banned;
    Select(box, {1});
    const std::string file = ListsDirectory() + "news (0).txt";
    const auto stored = FileBytes(file);
    dialogs.calls.clear();
    ClearChangeSignal();
    c.run(f, dialogs);
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(ChangeSignalled(), c.members);
    // Nothing is stored before Save or OK.
    EXPECT_EQ(FileBytes(file), stored);
    EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "Banned addresses"));
  }
}

// ---- Save, Discard and loading ----

TEST_F(ListCommandsTest, SaveStoresTheFieldsAndMembersAndSelectingTheListAgainShowsThem) {
  auto& f = NewsWithMembers({" lead@x ", "b,\"c\"", ""});
  f.e_From->SetText("news@example.org");
  f.cb_Auto->SetChecked(true);
  f.cb_ReplyToList->SetChecked(false);
  f.e_POPHost->SetText("pop.example.org");
  f.e_POPPort->SetText("port");  // no number: stored as 110
  f.cb_MD5->SetChecked(true);
  f.e_POPPassword->SetText("s3cret");
  f.m_Signature->SetLines({"-- ", "Bye"});
  f.cb_ReplyDown->SetChecked(true);
  ClearChangeSignal();
  f.b_OK->Click();
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_EQ(f.lb_Lists->ItemIndex(), 0);
  EXPECT_TRUE(f.pc_List->Visible());
  EXPECT_FALSE(f.e_From->Enabled());
  EXPECT_TRUE(ChangeSignalled());

  const std::string key = ListKeyPath("news");
  EXPECT_EQ(StoredText(key, "From"), "news@example.org");
  EXPECT_EQ(StoredInteger(key, "Autoregister"), 1);
  EXPECT_EQ(StoredInteger(key, "Reply to list"), 0);
  EXPECT_EQ(StoredInteger(key, "POP Port"), 110);
  EXPECT_EQ(StoredInteger(key, "POP Authentication"), 0);
  EXPECT_NE(StoredText(key, "POP Password"), "s3cret");
  EXPECT_EQ(StoredLines(key, "Signature"), (std::vector<std::string>{"-- ", "Bye"}));
  EXPECT_EQ(StoredInteger(key, "Reply text down"), 1);
  EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), " lead@x \r\nb,\"c\"\r\n\r\n");

  // Shown again from the store: another window selects the list.
  auto& g = Open();
  SelectList(0);
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_EQ(g.e_From->Text(), "news@example.org");
  EXPECT_TRUE(g.cb_Auto->Checked());
  EXPECT_FALSE(g.cb_ReplyToList->Checked());
  EXPECT_EQ(g.e_POPHost->Text(), "pop.example.org");
  EXPECT_EQ(g.e_POPPort->Text(), "110");
  EXPECT_TRUE(g.cb_MD5->Checked());
  EXPECT_EQ(g.e_POPPassword->Text(), "s3cret");
  EXPECT_EQ(g.m_Signature->Lines(), (std::vector<std::string>{"-- ", "Bye"}));
  EXPECT_TRUE(g.cb_ReplyDown->Checked());
  EXPECT_EQ(g.lb_Members->Items(), (std::vector<std::string>{" lead@x ", "b,\"c\"", ""}));
  EXPECT_EQ(g.MembersFile(), ListsDirectory() + "news (0).txt");
  EXPECT_TRUE(g.pc_List->Visible());
  EXPECT_FALSE(g.lb_Members->Enabled());
}

// The stored password goes back byte for byte at a Save that did not touch it,
// also one this build cannot decipher, which shows as an empty field that says so. A
// password typed into the field replaces it, and what that Save wrote the next one
// keeps. Selected, edited and saved with real clicks and keys.
TEST_F(ListCommandsTest, SaveWritesBackThePasswordNobodyTypedByteForByte) {
  const std::string key = ListKeyPath("news");
  for (const tarq::test::StoredPasswordCase& password : tarq::test::StoredPasswordCases()) {
    SCOPED_TRACE(password.what);
    auto& f = StoredNews({{"POP Password", password.data}});
    EXPECT_EQ(f.e_POPPassword->Text(), password.shown);
    if (password.readable) {
      EXPECT_EQ(f.e_POPPassword->CueBanner(), L"");
      EXPECT_EQ(f.e_POPPassword->Hint(), "Password to log on the POP server");
    } else {
      EXPECT_EQ(f.e_POPPassword->CueBanner(), kUnreadablePasswordCue);
      EXPECT_EQ(f.e_POPPassword->Hint(), kUnreadablePasswordHint);
    }
    const auto stored = tarq::test::KeyValues(key);
    ClearChangeSignal();
    EditAndSave();
    EXPECT_TRUE(ChangeSignalled());
    EXPECT_EQ(tarq::test::KeyValues(key), stored) << "every value as it was";

    f.pc_List->ChangePage(1);
    EditAndSave([&] {
      tarq::test::ClickCentre(f.e_POPPassword->Handle());
      SendMessageW(f.e_POPPassword->Handle(), EM_SETSEL, 0, -1);
      tarq::test::TypeText(L"n3w pass");
    });
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(key, "POP Password").value_or("")), "n3w pass");

    const auto typed = ReadRaw(key, "POP Password");
    EditAndSave();
    EXPECT_EQ(ReadRaw(key, "POP Password"), typed);
  }
}

// A memo nobody typed into goes back at Save as the entries it was read from, byte
// for byte, however long its lines (which it shows wrapped) and however its comma
// text was written; one typed into is stored as its displayed lines.
TEST_F(ListCommandsTest, SaveWritesBackAMemoNobodyTypedIntoByteForByte) {
  std::string longLine;
  for (int word = 0; longLine.size() < 3000; ++word) longLine += "word" + std::to_string(word) + " ";
  // Comma text as a hand or another program writes it: blanks around the comma,
  // quotes where none are needed. Read and written anew it would change.
  const std::string signature = SzData("\"-- \" , \"Regards\",team");
  const std::string registration = SzData(tarq::store::EncodeCommaText({" ", longLine}));
  const std::string key = ListKeyPath("news");
  auto& f = StoredNews({{"Signature", signature}, {"Registration info", registration}});
  EXPECT_GT(f.m_RegInfo->Lines().size(), 20u) << "the long line shows wrapped";
  const auto stored = tarq::test::KeyValues(key);
  EditAndSave();
  EXPECT_EQ(tarq::test::KeyValues(key), stored) << "every value as it was";

  f.pc_List->ChangePage(4);
  EditAndSave([&] {
    tarq::test::ClickCentre(f.m_Signature->Handle());
    tarq::test::TypeText(L"x");
  });
  const std::vector<std::string> lines = f.m_Signature->Lines();
  EXPECT_NE(lines, tarq::store::DecodeCommaText(signature));
  EXPECT_EQ(ReadRaw(key, "Signature"), (tarq::test::RawValue{REG_SZ, SzData(tarq::store::EncodeCommaText(lines))}));
  EXPECT_EQ(ReadRaw(key, "Registration info"), (tarq::test::RawValue{REG_SZ, registration}));
}

TEST_F(ListCommandsTest, DiscardKeepsTypedValuesVisibleAndTheStoredListUnchanged) {
  auto& f = Open();
  AddList("news");
  f.e_From->SetText("typed@example.org");
  dialogs.inputAnswers.push_back("typed-member");
  f.b_Add->Click();
  ClearChangeSignal();
  f.b_Cancel->Click();  // Discard

  EXPECT_FALSE(f.ListEditMode());
  EXPECT_FALSE(Closed());
  EXPECT_EQ(f.b_Cancel->Text(), "&Cancel");
  EXPECT_EQ(f.e_From->Text(), "typed@example.org");
  EXPECT_FALSE(f.e_From->Enabled());
  EXPECT_EQ(f.lb_Members->Items(), std::vector<std::string>{"typed-member"});
  EXPECT_EQ(StoredText(ListKeyPath("news"), "From"), "");
  EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "");
  EXPECT_FALSE(ChangeSignalled());

  // Edit again shows the typed values, and Save stores them.
  f.pc_Main->ChangePage(1);
  tarq::test::ClickCentre(f.b_EditList->Handle());
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_TRUE(ChangeSignalled());
  EXPECT_EQ(f.e_From->Text(), "typed@example.org");
  f.b_OK->Click();
  EXPECT_EQ(StoredText(ListKeyPath("news"), "From"), "typed@example.org");
  EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "typed-member\r\n");

  // Selecting the list again shows what is stored, not what was typed; so does a
  // double click on it, which edits it.
  f.e_From->SetText("never saved");
  SelectList(0);
  EXPECT_EQ(f.e_From->Text(), "typed@example.org");
  f.e_From->SetText("never saved either");
  ClearChangeSignal();
  ClickListEntry(f.lb_Lists->Handle(), 0, 2);
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_TRUE(ChangeSignalled());
  EXPECT_EQ(f.e_From->Text(), "typed@example.org");
}

TEST_F(ListCommandsTest, AFailedSaveShowsThePathAndStaysInListEditModeWithoutSignal) {
  auto& f = Open();
  AddList("news");
  f.b_OK->Click();
  f.b_EditList->Click();
  dialogs.inputAnswers.push_back("a@example.org");
  f.b_Add->Click();
  const std::string file = ListsDirectory() + "news (0).txt";
  // A reader that lets others read but not replace the file (a backup, say): the
  // save reads the file, and only the swap fails.
  HANDLE held =
      CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ClearChangeSignal();
  SendMessageA(f.b_OK->Handle(), BM_CLICK, 0, 0);  // through the window procedure, as a user's click
  PumpFor(20);
  CloseHandle(held);

  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_EQ(errors.texts[0].rfind("Cannot create file \"" + file + "\". ", 0), 0u) << errors.texts[0];
  EXPECT_GT(errors.texts[0].size(), ("Cannot create file \"" + file + "\". ").size());
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_EQ(f.b_OK->Text(), "&Save");
  EXPECT_FALSE(ChangeSignalled());
  EXPECT_EQ(FileBytes(file), "");
  // Once the file is free, Save goes through.
  f.b_OK->Click();
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_EQ(FileBytes(file), "a@example.org\r\n");
}

// Typed with real keys into the list's pages: what the ANSI code page cannot carry is
// refused at Save, naming the field and the character; the list stays as stored and
// the window in list-edit mode on the field.
TEST_F(ListCommandsTest, TypedListTextTheCodePageCannotCarryIsRefusedAtSave) {
  const struct {
    const char* field;
    int page;  // of the list's pages
    const char* value;
    std::wstring typed;
    std::string message;
    std::string stored;  // after typing again with characters of the code page
  } cases[] = {
      {"e_JoinSubject", 3, "Join subject", L"Willkommen \u0151",
       "The field \"Joining message's subject\" (\"Willkommen ?\") holds the character U+0151, which the ANSI code "
       "page 1252 cannot hold; the configuration stores its texts in that code page",
       "Zo\xEB \xE9t\xE9"},
      {"m_Signature", 4, "Signature", L"Gr\u00FC\u00DFe\r\u65E5\u672C",
       "The field \"Signature\" (\"??\") holds the character U+65E5, which the ANSI code page 1252 cannot hold; the "
       "configuration stores its texts in that code page",
       "Zo\xEB \xE9t\xE9"},
      {"e_POPPassword", 1, "POP Password", L"p\u0101ss",
       "The field \"Password\" (\"*?**\") holds the character U+0101, which the ANSI code page 1252 cannot hold; the "
       "configuration stores its texts in that code page",
       "Zo\xEB \xE9t\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto& f = NewsWithMembers({});
    dialogs.calls.clear();
    const auto before = ReadRaw(ListKeyPath("news"), c.value);
    f.pc_Main->ChangePage(1);
    f.pc_List->ChangePage(c.page);
    Window& field = ControlNamed<Window>(f.Window(), c.field);
    field.EnterByKeyboard();
    SendMessageW(field.Handle(), EM_SETSEL, 0, -1);  // the new list's text goes
    tarq::test::TypeText(c.typed);
    f.pc_List->ChangePage(0);
    ClearChangeSignal();
    SendMessageA(f.b_OK->Handle(), BM_CLICK, 0, 0);
    PumpFor(20);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(f.ListEditMode());
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 1);
    EXPECT_EQ(f.pc_List->ActivePageIndex(), c.page);
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(ReadRaw(ListKeyPath("news"), c.value), before) << "nothing stored";
    EXPECT_FALSE(ChangeSignalled());

    // Typed again over the selected text, with characters the code page has.
    tarq::test::TypeText(L"Zo\u00EB \u00E9t\u00E9");
    SendMessageA(f.b_OK->Handle(), BM_CLICK, 0, 0);
    PumpFor(20);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_FALSE(f.ListEditMode());
    const std::string stored = StoredText(ListKeyPath("news"), c.value).value_or("");
    const std::string value = c.value;
    const std::string read = value == "Signature"      ? tarq::store::DecodeCommaText(stored).at(0)
                             : value == "POP Password" ? tarq::store::DecipherPassword(stored)
                                                       : stored;
    EXPECT_EQ(read, c.stored);
  }
}

// Typed with real keys into the POP page: a port that the configuration check calls
// an error, or digits with other characters around them, are refused at Save with
// the field named and entered; the list stays as stored.
TEST_F(ListCommandsTest, APopPortThatCannotBeStoredAsMeantIsRefusedAtSave) {
  const struct {
    const wchar_t* typed;
    std::string message;
  } cases[] = {
      {L"0", "The field \"Port\" is 0, not a port from 1 to 65535"},
      {L"70000", "The field \"Port\" is 70000, not a port from 1 to 65535"},
      {L"995 ssl", "The field \"Port\" (\"995 ssl\") is not a whole number: type its digits alone (a port from 1 "
                   "to 65535), or empty the field to store its default, 110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto& f = NewsWithMembers({"a@example.org"});
    dialogs.calls.clear();
    f.pc_Main->ChangePage(1);
    f.pc_List->ChangePage(1);
    f.e_POPPort->EnterByKeyboard();
    SendMessageW(f.e_POPPort->Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(c.typed);
    f.pc_List->ChangePage(2);
    ClearChangeSignal();
    SendMessageA(f.b_OK->Handle(), BM_CLICK, 0, 0);
    PumpFor(20);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(f.ListEditMode());
    EXPECT_EQ(f.pc_List->ActivePageIndex(), 1);
    EXPECT_EQ(GetFocus(), f.e_POPPort->Handle());
    EXPECT_EQ(StoredInteger(ListKeyPath("news"), "POP Port"), 110) << "nothing stored";
    EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "") << "no member written";
    EXPECT_FALSE(ChangeSignalled());

    tarq::test::TypeText(L"995");
    SendMessageA(f.b_OK->Handle(), BM_CLICK, 0, 0);
    PumpFor(20);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_EQ(StoredInteger(ListKeyPath("news"), "POP Port"), 995);
    EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "a@example.org\r\n");
  }
}

// A signature pasted through the clipboard is stored whole, not cut at the edit
// control's default of 30,000 characters; a text too long for a registry value is
// refused at Save with its field named.
TEST_F(ListCommandsTest, APastedSignatureIsStoredWholeAndATextTooLongForTheRegistryIsRefused) {
  auto& f = NewsWithMembers({});
  // In lines wider than the memo, as a text is written: Wine's edit control takes
  // time that grows with the square of a line's length to wrap it.
  std::wstring signature;
  for (int word = 0; signature.size() < 100000; ++word)
    signature += L"w" + std::to_wstring(word) + (word % 12 == 11 ? L"\r\n" : L" ");
  signature.resize(100000);
  f.pc_Main->ChangePage(1);
  f.pc_List->ChangePage(4);
  f.m_Signature->SetText("");
  f.m_Signature->Focus();
  ASSERT_TRUE(tarq::test::PasteText(signature));
  ASSERT_EQ(f.m_Signature->WideText().size(), signature.size()) << "the paste was cut";
  f.b_OK->Click();
  ASSERT_TRUE(dialogs.Messages().empty());
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_FALSE(f.ListEditMode());
  // Stored as the memo's displayed lines, which together are the pasted text.
  const auto lines = StoredLines(ListKeyPath("news"), "Signature");
  EXPECT_GT(lines.size(), 2000u) << "the lines are wrapped";
  EXPECT_EQ(lines, f.m_Signature->Lines());
  std::string joined;
  for (const std::string& line : lines) joined += line;
  std::string pasted = tarq::AnsiFromWide(signature);
  std::erase_if(pasted, [](char c) { return c == '\r' || c == '\n'; });
  EXPECT_EQ(joined, pasted);

  // One byte more than a value holds, its terminating zero counted.
  f.b_EditList->Click();
  const auto before = ReadRaw(ListKeyPath("news"), "Join message");
  f.pc_List->ChangePage(3);
  f.e_JoinMessage->EnterByKeyboard();
  ASSERT_TRUE(tarq::test::PasteText(std::wstring(tarq::store::kMaxTextValueBytes, L'j')));
  f.pc_List->ChangePage(0);
  ClearChangeSignal();
  f.b_OK->Click();
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{"The field \"Joining message\" is too long to be stored: it would take 1048577 "
                                     "bytes of the registry, where a value holds at most 1048576"});
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 3);
  EXPECT_EQ(GetFocus(), f.e_JoinMessage->Handle());
  EXPECT_EQ(ReadRaw(ListKeyPath("news"), "Join message"), before);
  EXPECT_FALSE(ChangeSignalled());
}

// A text of megabytes pasted into a memo is refused at Save from its text alone, by
// the fewest bytes its displayed lines could take; nothing is stored.
TEST_F(ListCommandsTest, AMemoOfMegabytesIsRefusedAtSaveByTheBytesItsTextNeedsAtLeast) {
  auto& f = NewsWithMembers({});
  f.b_EditList->Click();
  const auto before = ReadRaw(ListKeyPath("news"), "Signature");
  // Of each line, the 15 characters "words,"and"more" are neither blanks nor line
  // breaks: together some thousand lines more than a value holds.
  const std::wstring line = L"words\t,\"and\" more\r\n";
  const std::size_t lines = tarq::store::kMaxTextValueBytes / 15 + 1000;
  std::wstring text;
  for (std::size_t i = 0; i < lines; ++i) text += line;
  const std::size_t kept = lines * 15;
  f.pc_Main->ChangePage(1);
  f.pc_List->ChangePage(4);
  f.m_Signature->SetText("");
  f.m_Signature->Focus();
  ASSERT_TRUE(tarq::test::PasteText(text));
  ASSERT_EQ(f.m_Signature->WideText().size(), text.size()) << "the paste was cut";
  f.pc_List->ChangePage(0);
  ClearChangeSignal();
  f.b_OK->Click();
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"The field \"Signature\" is too long to be stored: it would "
                                                         "take at least " + std::to_string(kept + 1) +
                                                         " bytes of the registry, where a value holds at most 1048576"});
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 4);
  EXPECT_EQ(GetFocus(), f.m_Signature->Handle());
  EXPECT_EQ(ReadRaw(ListKeyPath("news"), "Signature"), before);
  EXPECT_FALSE(ChangeSignalled());
}

// A member typed into the real input box: a character the code page cannot carry is
// refused there, in a message over the box, and the box stays open to correct it.
TEST_F(ListCommandsTest, AMemberTheCodePageCannotCarryIsRefusedInTheRealInputBox) {
  Win32Dialogs real([this] { return form ? form->Handle() : nullptr; });
  auto& f = Open(&real);
  f.lb_Lists->SetItems({"news"});
  SelectList(0);
  f.b_EditList->Click();
  f.pc_Main->ChangePage(1);
  f.pc_List->ChangePage(2);

  std::vector<std::string> messageTexts;
  std::wstring keptText;
  std::pair<DWORD, DWORD> keptSelection{};
  {
    tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND box) {
      HWND edit = FindWindowExA(box, nullptr, "Edit", nullptr);
      tarq::test::SendTypedText(L"\u0151rs@example.hu");
      Sleep(300);
      tarq::test::PressDialogButton(box, IDOK);
      // The message: a second box under the title, without an edit.
      for (const DWORD end = GetTickCount() + 10000; GetTickCount() < end && messageTexts.empty(); Sleep(20)) {
        HWND dialog = tarq::test::FindOwnDialog("Vardel Quorin");
        if (dialog && dialog != box && tarq::test::ChildTexts(dialog, "Edit").empty()) {
          Sleep(100);
          messageTexts = tarq::test::ChildTexts(dialog, "Static");
          tarq::test::PressDialogButton(dialog, IDOK);
        }
      }
      Sleep(300);
      wchar_t text[64] = {};
      SendMessageTimeoutW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
      keptText = text;
      SendMessageTimeoutW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&keptSelection.first),
                          reinterpret_cast<LPARAM>(&keptSelection.second), SMTO_BLOCK, 2000, nullptr);
      // Typed again over the selected text.
      tarq::test::SendTypedText(L"Zo\u00EB@example.org");
      Sleep(300);
      tarq::test::PressDialogButton(box, IDOK);
    });
    f.b_Add->Click();
    ASSERT_TRUE(driver.found);
  }
  EXPECT_NE(std::find(messageTexts.begin(), messageTexts.end(),
                      "The typed text (\"?rs@example.hu\") holds the character U+0151, which the ANSI code page 1252 "
                      "cannot hold; the configuration stores its texts in that code page"),
            messageTexts.end());
  EXPECT_EQ(keptText, L"\u0151rs@example.hu") << "the box stayed open with the typed text";
  EXPECT_EQ(keptSelection, std::make_pair(DWORD{0}, DWORD{14}));
  EXPECT_EQ(f.lb_Members->Items(), std::vector<std::string>{"Zo\xEB@example.org"});
  f.b_OK->Click();
  EXPECT_EQ(FileBytes(f.MembersFile()), "Zo\xEB@example.org\r\n");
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
  f.b_OK->Click();
  f.e_From->SetText("x");
  ASSERT_TRUE(tarq::store::RegistryKey::DeleteTree(ProductKeyPath()));
  dialogs.browseAnswers.push_back(appFolder.Path() + "\\no such folder");
  f.b_Import->Click();
  ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
  EXPECT_EQ(f.lb_Lists->Count(), 0);
  EXPECT_EQ(f.lb_Members->Count(), 0);
  EXPECT_EQ(f.MembersFile(), "");
  EXPECT_EQ(f.e_From->Text(), "");
  EXPECT_EQ(f.e_JoinSubject->Text(), "");
  EXPECT_TRUE(f.m_RegInfo->Lines().empty());
}

TEST_F(ListCommandsTest, AMillionMembersLoadAndTheirSelectionAndDeletionWork) {
  const auto members = tarq::test::NumberedMembers(1'000'000, "member", "example.org");
  const std::string file = ListsDirectory() + "big (0).txt";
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
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETCOUNT, 0, 0), 1'000'000);
  EXPECT_EQ(f.lb_Members->Item(999'999), "member1000000@example.org");
  UpdateWindow(f.lb_Members->Handle());

  f.b_EditList->Click();
  SendMessageA(f.lb_Members->Handle(), LB_SELITEMRANGEEX, 0, 9);
  SendMessageA(f.lb_Members->Handle(), LB_SELITEMRANGEEX, 999'990, 999'999);
  f.lb_Members->SetSelectedByPerson(0, true);  // as a Ctrl+click on the first, already selected
  EXPECT_EQ(f.lb_Members->SelectedCount(), 20);
  EXPECT_TRUE(f.b_Delete->Enabled());
  dialogs.confirmAnswers.push_back(true);
  f.b_Delete->Click();
  EXPECT_EQ(f.lb_Members->Count(), 999'980);
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETCOUNT, 0, 0), 999'980);
  EXPECT_EQ(f.lb_Members->SelectedCount(), 0);
  EXPECT_EQ(f.lb_Members->Item(0), "member000011@example.org");
  EXPECT_EQ(f.lb_Members->Item(999'979), "member999990@example.org");
  f.b_OK->Click();
  const auto saved = FileBytes(file);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 999'980u * 26);
  EXPECT_EQ(saved->substr(0, 26), "member000011@example.org\r\n");
}

// ---- Keyboard search in the member box ----

TEST_F(ListCommandsTest, TypedLettersMoveToTheNextMemberThatBeginsWithThem) {
  auto& f = NewsWithMembers({"anna@a.org", "bob@b.org", "Bert@b.org", "carl@c.org", "Ann@a.org"});
  f.b_EditList->Click();
  ASSERT_TRUE(f.ListEditMode());
  f.pc_Main->SelectPage(1);
  f.pc_List->SelectPage(2);
  ClickListEntry(f.lb_Members->Handle(), 0);
  ASSERT_EQ(f.lb_Members->SelectedIndices(), (std::vector<int>{0}));
  const auto caret = [&] { return static_cast<int>(SendMessageA(f.lb_Members->Handle(), LB_GETCARETINDEX, 0, 0)); };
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
    if (step.keys.size() == 2) {
      PressKey(step.keys[1], {step.keys[0]});
    } else {
      PressKey(step.keys[0]);
    }
    EXPECT_EQ(caret(), step.expected);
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

// ---- Count hints ----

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
    SendMessageA(c.box->Handle(), WM_MOUSELEAVE, 0, 0);
    SendMessageA(c.box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c.box->Hint(), c.after);
  }
}

// ---- The real dialogs ----

TEST_F(ListCommandsTest, AddListThroughTheRealInputBoxAndARefusalInTheRealMessageBox) {
  Win32Dialogs real([this] { return form ? form->Handle() : nullptr; });
  auto& f = Open(&real);
  const auto typeName = [](const std::string& name) {
    return [name](HWND dialog) {
      for (HWND child : tarq::test::ChildWindows(dialog))
        if (tarq::test::ClassOf(child) == "Edit")
          for (char c : name) SendMessageA(child, WM_CHAR, static_cast<unsigned char>(c), 0);
      tarq::test::PressDialogButton(dialog, IDOK);
    };
  };
  {
    tarq::test::DialogDriver driver("Vardel Quorin", typeName("news"));
    f.b_AddList->Click();
    ASSERT_TRUE(driver.found);
  }
  EXPECT_EQ(f.lb_Lists->Items(), std::vector<std::string>{"news"});
  EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("news")));
  f.b_OK->Click();

  std::vector<std::string> messageTexts;
  {
    tarq::test::DialogDriver name("Vardel Quorin", typeName("NEWS"));
    tarq::test::DialogDriver refusal("Vardel Quorin", [&](HWND) {
      // The second box under the title: the message, once the input box is gone.
      const DWORD end = GetTickCount() + 10000;
      while (GetTickCount() < end) {
        HWND dialog = tarq::test::FindOwnDialog("Vardel Quorin");
        if (dialog && tarq::test::ChildTexts(dialog, "Edit").empty()) {
          Sleep(100);
          messageTexts = tarq::test::ChildTexts(dialog, "Static");
          tarq::test::PressDialogButton(dialog, IDOK);
          return;
        }
        Sleep(20);
      }
    });
    f.b_AddList->Click();
  }
  EXPECT_NE(std::find(messageTexts.begin(), messageTexts.end(),
                      "This name already exists. The list name must be unique"),
            messageTexts.end());
  EXPECT_EQ(f.lb_Lists->Count(), 1);
}

}  // namespace

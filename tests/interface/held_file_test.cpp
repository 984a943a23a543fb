// The main window while a second program holds a list's member file open, as the
// service does while it adds a subscriber, or changes it, as the service does for
// joins and leaves by mail and a person does in Notepad: the error shows, or the
// changes are merged, the window goes on, and nothing typed or stored is lost.
// Driven with the real keyboard and mouse.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "interface/unit_Interface_Main.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/registry.h"
#include "tests/support/file_holder.h"
#include "tests/support/list_fixture.h"
#include "tests/support/mail_joins.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::test::ClickListEntry;
using tarq::test::FileBytes;
using tarq::test::HeldFile;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::Utf16WithMark;
using tarq::test::WriteFileBytes;

// Every value of a key as the registry holds it.
std::vector<tarq::store::RegistryValue> KeyValues(const std::string& path) {
  const auto key = tarq::store::RegistryKey::TryOpen(path, KEY_READ);
  return key ? key->Values() : std::vector<tarq::store::RegistryValue>{};
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

class HeldMemberFileTest : public tarq::test::MainFormTest<> {
 protected:
  std::string ListsDirectory() const { return appFolder.Path() + "\\Lists\\"; }

  // A list stored as the window stores one, with these members; its member file.
  std::string StoreList(const std::string& name, const std::vector<std::string>& members) {
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
    tarq::store::MailingList list;
    tarq::store::ApplyNewListTexts(list);
    list.from = name + "@example.org";
    for (const std::string& member : members) list.members.Append(member);
    tarq::store::SaveList(name, list, ListsDirectory(), tarq::store::SavePolicy::OnItsOwn);
    return list.membersFile;
  }

  // Opens the window on its Lists page and makes it the active window.
  tarq::test::MainFormProbe& OpenOnLists() {
    auto& f = Open();
    f.pc_Main->SelectPage(1);
    tarq::test::PumpFor(50);
    return f;
  }
};

TEST_F(HeldMemberFileTest, ASaveByEnterOrMnemonicThatFailsKeepsTheWindowTheModeAndTheEdit) {
  const std::string file = StoreList("news", {"ann@example.org"});
  tarq::store::SaveListNames({"news"}, tarq::store::SavePolicy::OnItsOwn);
  auto& f = OpenOnLists();
  ClickListEntry(f.lb_Lists->Handle(), 0);
  Press(*f.b_EditList);
  ASSERT_TRUE(f.ListEditMode());
  dialogs.inputAnswers.push_back("bob@example.org");
  f.pc_List->ChangePage(2);
  Press(*f.b_Add);
  f.pc_List->SelectPage(0);
  f.e_From->SetText("changed@example.org");
  f.e_From->Focus();

  {
    HeldFile holder(file, HeldFile::Mode::Exclusive);
    PressKey(VK_RETURN);
    PressKey('S', {VK_MENU});
  }
  // The save reads the member file first, to merge into what the service changed:
  // a file nobody else may open cannot be read.
  ASSERT_EQ(errors.texts.size(), 2u);
  for (const std::string& text : errors.texts) EXPECT_TRUE(StartsWith(text, "Cannot open file \"" + file)) << text;
  EXPECT_TRUE(IsWindowVisible(f.Handle()));
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_EQ(f.b_OK->Text(), "&Save");
  EXPECT_EQ(f.lb_Members->Items(), (std::vector<std::string>{"ann@example.org", "bob@example.org"}));
  EXPECT_EQ(f.e_From->Text(), "changed@example.org");
  EXPECT_EQ(FileBytes(file), "ann@example.org\r\n");

  // Once the other program lets go, the same key saves what was typed.
  f.e_From->Focus();
  PressKey(VK_RETURN);
  EXPECT_EQ(errors.texts.size(), 2u);
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_EQ(FileBytes(file), "ann@example.org\r\nbob@example.org\r\n");
}

TEST_F(HeldMemberFileTest, AListThatLoadedOnlyInPartCanNeitherBeEditedNorSavedOverItsData) {
  StoreList("alpha", {"a1@example.org"});
  const std::string file = StoreList("beta", {"b1@example.org", "b2@example.org"});
  tarq::store::SaveListNames({"alpha", "beta"}, tarq::store::SavePolicy::OnItsOwn);
  const auto storedKey = KeyValues(ListKeyPath("beta"));
  const auto storedMembers = FileBytes(file);
  auto& f = OpenOnLists();
  ClickListEntry(f.lb_Lists->Handle(), 0);
  ASSERT_EQ(f.lb_Lists->ItemIndex(), 0);
  ASSERT_TRUE(f.b_EditList->Enabled());

  {
    // The service appends a subscriber: the member file cannot be read.
    HeldFile holder(file, HeldFile::Mode::Writer);
    ClickListEntry(f.lb_Lists->Handle(), 1);
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_TRUE(StartsWith(errors.texts[0], "Cannot open file \"" + file)) << errors.texts[0];
    EXPECT_EQ(f.lb_Lists->ItemIndex(), -1) << "no list stays selected";
    EXPECT_FALSE(f.pc_List->Visible());
    EXPECT_FALSE(f.b_EditList->Enabled());
    EXPECT_FALSE(f.b_DeleteList->Enabled());
    EXPECT_EQ(f.lb_Members->Count(), 0);

    Press(*f.b_EditList);
    EXPECT_FALSE(f.ListEditMode());
    ClickListEntry(f.lb_Lists->Handle(), 1, 2);  // a double-click selects again, then edits
    EXPECT_GE(errors.texts.size(), 2u);
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
    EXPECT_EQ(f.b_OK->Text(), "&OK") << "no Save to press";
  }
  EXPECT_EQ(KeyValues(ListKeyPath("beta")), storedKey);
  EXPECT_EQ(FileBytes(file), storedMembers);

  // Let go: selecting the list again reads it whole, and a save keeps every member.
  const std::size_t errorsBefore = errors.texts.size();
  ClickListEntry(f.lb_Lists->Handle(), 1);
  EXPECT_EQ(errors.texts.size(), errorsBefore);
  EXPECT_EQ(f.lb_Lists->ItemIndex(), 1);
  EXPECT_EQ(f.lb_Members->Items(), (std::vector<std::string>{"b1@example.org", "b2@example.org"}));
  EXPECT_EQ(f.e_From->Text(), "beta@example.org");
  Press(*f.b_EditList);
  ASSERT_TRUE(f.ListEditMode());
  f.lb_Members->Focus();
  PressKey(VK_RETURN);
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_EQ(FileBytes(file), storedMembers);
}

// A member file that cannot be read whole as the ANSI lines the service reads, as
// another program left it, and what the window's message says of it after its name.
struct NotWholeCase {
  const char* what;
  std::string bytes;
  std::string problem;
  std::string remedy;
};

std::vector<NotWholeCase> NotWholeCases() {
  const std::u16string members = u"b1@example.org\r\nb2@example.org\r\n";
  const std::string asAnsi = " but the service reads member files as ANSI text";
  return {
      {"Notepad's \"Unicode\": UTF-16LE with a byte-order mark", Utf16WithMark(members),
       "is UTF-16 text, as Notepad saves \"Unicode\" (line 1 starts with a UTF-16 byte-order mark)," + asAnsi,
       "save the file as ANSI text"},
      {"UTF-16LE without a mark", Utf16WithMark(members).substr(2),
       "is UTF-16 text (line 1 holds a NUL as its second byte)," + asAnsi, "save the file as ANSI text"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "b1@example.org\r\nb2@example.org\r\n",
       "starts with a UTF-8 byte-order mark on line 1," + asAnsi +
           " and would take the mark for part of the first address",
       "save the file as ANSI text"},
      {"a NUL byte", std::string("b1@example.org\r\nb2@exa") + '\0' + "mple.org\r\nb3@example.org\r\n",
       "holds a NUL byte on line 2: it is read only up to there, and a save would lose the members after it",
       "repair the file"},
  };
}

TEST_F(HeldMemberFileTest, AMemberFileThatCannotBeReadWholeIsRefusedWhenSelectedAndNeverWritten) {
  for (const NotWholeCase& c : NotWholeCases()) {
    SCOPED_TRACE(c.what);
    tarq::test::DeleteKeyTree(tarq::store::ProductKeyPath());
    errors.texts.clear();
    StoreList("alpha", {"a1@example.org"});
    const std::string file = StoreList("beta", {});
    WriteFileBytes(file, c.bytes);
    tarq::store::SaveListNames({"alpha", "beta"}, tarq::store::SavePolicy::OnItsOwn);
    const auto storedKey = KeyValues(ListKeyPath("beta"));
    auto& f = OpenOnLists();
    ClickListEntry(f.lb_Lists->Handle(), 0);
    ASSERT_EQ(f.lb_Lists->ItemIndex(), 0);

    ClickListEntry(f.lb_Lists->Handle(), 1);
    const std::string refusal =
        "The member file \"" + file + "\" " + c.problem + ". The list was not opened; " + c.remedy + " first.";
    EXPECT_EQ(errors.texts, std::vector<std::string>{refusal});
    EXPECT_EQ(f.lb_Lists->ItemIndex(), -1) << "no list stays selected";
    EXPECT_FALSE(f.pc_List->Visible());
    EXPECT_FALSE(f.b_EditList->Enabled());
    EXPECT_EQ(f.lb_Members->Count(), 0);
    Press(*f.b_EditList);
    ClickListEntry(f.lb_Lists->Handle(), 1, 2);  // a double-click selects again, then edits
    const std::size_t refusals = errors.texts.size();
    EXPECT_GE(refusals, 2u) << "refused at each selection";
    for (const std::string& text : errors.texts) EXPECT_EQ(text, refusal);
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_EQ(f.b_OK->Text(), "&OK") << "no Save to press";
    EXPECT_EQ(FileBytes(file), c.bytes);
    EXPECT_EQ(KeyValues(ListKeyPath("beta")), storedKey);

    // Saved again as ANSI text, the file is read whole.
    WriteFileBytes(file, "b1@example.org\r\nb2@example.org\r\n");
    ClickListEntry(f.lb_Lists->Handle(), 1);
    EXPECT_EQ(errors.texts.size(), refusals);
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 1);
    EXPECT_EQ(f.lb_Members->Items(), (std::vector<std::string>{"b1@example.org", "b2@example.org"}));
  }
}

TEST_F(HeldMemberFileTest, AMemberFileThatCannotBeReadWholeAtSaveIsNotWrittenAndTheEditStays) {
  for (const NotWholeCase& c : NotWholeCases()) {
    SCOPED_TRACE(c.what);
    tarq::test::DeleteKeyTree(tarq::store::ProductKeyPath());
    errors.texts.clear();
    const std::string file = StoreList("news", {"b1@example.org", "b2@example.org"});
    tarq::store::SaveListNames({"news"}, tarq::store::SavePolicy::OnItsOwn);
    auto& f = OpenOnLists();
    ClickListEntry(f.lb_Lists->Handle(), 0);
    Press(*f.b_EditList);
    ASSERT_TRUE(f.ListEditMode());
    dialogs.inputAnswers.push_back("new@example.org");
    f.pc_List->SelectPage(2);
    Press(*f.b_Add);

    // Another program rewrites the member file during the edit.
    WriteFileBytes(file, c.bytes);
    Press(*f.b_OK);
    EXPECT_EQ(errors.texts, std::vector<std::string>{"The member file \"" + file + "\" " + c.problem +
                                                     ". The member file was not written; " + c.remedy + " first."});
    EXPECT_EQ(FileBytes(file), c.bytes);
    EXPECT_TRUE(f.ListEditMode());
    EXPECT_EQ(f.lb_Members->Items(),
              (std::vector<std::string>{"b1@example.org", "b2@example.org", "new@example.org"}));

    // Saved again as ANSI text, the file takes the person's addition at the next Save.
    WriteFileBytes(file, "b1@example.org\r\nb2@example.org\r\n");
    Press(*f.b_OK);
    EXPECT_EQ(errors.texts.size(), 1u);
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_EQ(FileBytes(file), "b1@example.org\r\nb2@example.org\r\nnew@example.org\r\n");
  }
}

struct MergeCase {
  const char* what;
  bool byEnter;                   // else by a click on Save
  std::vector<std::string> mail;  // what the service does meanwhile: "+address" joins, "-address" leaves
  std::string file;               // the member file after Save
  std::string message;            // what the person is told; nothing when nothing changed underneath
};

TEST_F(HeldMemberFileTest, JoinsAndLeavesByMailDuringAnEditStayAtSaveAndThePersonIsTold) {
  const MergeCase cases[] = {
      {"a join and a leave, saved by mouse", false, {"-b@example.org", "+joined@example.org"},
       "a@example.org\r\nc@example.org\r\njoined@example.org\r\n",
       "While you edited, 1 member joined and 1 left by mail; the list keeps them."},
      {"two joins, saved by Enter", true, {"+j1@example.org", "+j2@example.org"},
       "a@example.org\r\nb@example.org\r\nc@example.org\r\nj1@example.org\r\nj2@example.org\r\n",
       "While you edited, 2 members joined by mail; the list keeps them."},
      {"the same address joined by mail: it stands once", false, {"+c@example.org"},
       "a@example.org\r\nb@example.org\r\nc@example.org\r\n", ""},
      {"nothing changed underneath", true, {}, "a@example.org\r\nb@example.org\r\nc@example.org\r\n", ""},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    tarq::test::DeleteKeyTree(tarq::store::ProductKeyPath());
    const std::string file = StoreList("news", {"a@example.org", "b@example.org"});
    tarq::store::SaveListNames({"news"}, tarq::store::SavePolicy::OnItsOwn);
    dialogs.calls.clear();
    auto& f = OpenOnLists();
    ClickListEntry(f.lb_Lists->Handle(), 0);
    Press(*f.b_EditList);
    ASSERT_TRUE(f.ListEditMode());
    dialogs.inputAnswers.push_back("c@example.org");
    f.pc_List->SelectPage(2);
    Press(*f.b_Add);
    if (!c.mail.empty()) {
      ASSERT_EQ(tarq::test::MailJoinsAndLeaves(file, c.mail), 0u);
    }

    if (c.byEnter) {
      f.pc_List->SelectPage(0);
      f.e_From->Focus();
      PressKey(VK_RETURN);
    } else {
      Press(*f.b_OK);
    }
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_EQ(FileBytes(file), c.file);
    // The box shows what was stored.
    std::string shown;
    for (const std::string& member : f.lb_Members->Items()) shown += member + "\r\n";
    EXPECT_EQ(shown, c.file);
    const std::vector<std::string> told = dialogs.Messages();
    if (c.message.empty()) {
      EXPECT_TRUE(told.empty()) << told.front();
    } else {
      EXPECT_EQ(told, std::vector<std::string>{c.message});
    }
  }
}

// The person edits one member and deletes another in the member box, with the real
// dialogs, the mouse and the keyboard, while the service takes joins and leaves by
// mail; Save merges: the edit and the deletion stand beside the service's changes.
struct EditAndDeleteCase {
  const char* what;
  std::vector<std::string> mail;  // the service's changes between the edit and Save
  std::string file;               // the member file after Save
  std::string message;            // what the person is told
};

TEST_F(HeldMemberFileTest, AnEditAndADeletionInTheMemberBoxStandAfterJoinsAndLeavesByMail) {
  const EditAndDeleteCase cases[] = {
      {"a join and a leave of other members", {"+joined@example.org", "-carol@example.org"},
       "ann@example.org\r\nrobert@example.org\r\njoined@example.org\r\n",
       "While you edited, 1 member joined and 1 left by mail; the list keeps them."},
      {"the edited address leaves and the deleted one joins again",
       {"-bob@example.org", "+dave@example.org"},
       "ann@example.org\r\nrobert@example.org\r\ncarol@example.org\r\n",
       "The mail also changed 1 entry that you changed; your change stands."},
  };
  Win32Dialogs real([this] { return form ? form->Handle() : nullptr; });
  // Waits for the box to show the text it was given, then presses Enter.
  const auto enterWhenShown = [](HWND box, const std::string& text) {
    HWND edit = FindWindowExA(box, nullptr, "Edit", nullptr);
    for (int waited = 0; waited < 5000 && tarq::test::WindowText(edit) != text; waited += 20) Sleep(20);
    tarq::test::SendKeyPress(VK_RETURN);
  };
  for (const EditAndDeleteCase& c : cases) {
    SCOPED_TRACE(c.what);
    tarq::test::DeleteKeyTree(tarq::store::ProductKeyPath());
    const std::string file =
        StoreList("news", {"ann@example.org", "bob@example.org", "carol@example.org", "dave@example.org"});
    tarq::store::SaveListNames({"news"}, tarq::store::SavePolicy::OnItsOwn);
    auto& f = Open(&real);
    f.pc_Main->SelectPage(1);
    tarq::test::PumpFor(50);
    ClickListEntry(f.lb_Lists->Handle(), 0);
    Press(*f.b_EditList);
    ASSERT_TRUE(f.ListEditMode());
    f.pc_List->SelectPage(2);

    // Edit...: the address typed over the selected one, and Enter.
    ClickListEntry(f.lb_Members->Handle(), 1);
    ASSERT_EQ(f.lb_Members->SelectedIndices(), std::vector<int>{1});
    std::string offered;
    {
      tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND box) {
        offered = tarq::test::WindowText(FindWindowExA(box, nullptr, "Edit", nullptr));
        tarq::test::SendTypedText(L"robert@example.org");
        enterWhenShown(box, "robert@example.org");
      });
      Press(*f.b_Edit);
      ASSERT_TRUE(driver.found);
    }
    EXPECT_EQ(offered, "bob@example.org");
    // Delete, and Enter on the confirmation's default button, Yes.
    ClickListEntry(f.lb_Members->Handle(), 3);
    ASSERT_EQ(f.lb_Members->SelectedIndices(), std::vector<int>{3});
    {
      tarq::test::DialogDriver driver("Confirm", [](HWND) { tarq::test::SendKeyPress(VK_RETURN); });
      Press(*f.b_Delete);
      ASSERT_TRUE(driver.found);
    }
    ASSERT_EQ(f.lb_Members->Items(),
              (std::vector<std::string>{"ann@example.org", "robert@example.org", "carol@example.org"}));

    ASSERT_EQ(tarq::test::MailJoinsAndLeaves(file, c.mail), 0u);
    std::vector<std::string> told;
    {
      tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND box) {
        told = tarq::test::ChildTexts(box, "Static");
        tarq::test::SendKeyPress(VK_RETURN);
      });
      Press(*f.b_OK);
      ASSERT_TRUE(driver.found);
    }
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_EQ(FileBytes(file), c.file);
    std::string shown;
    for (const std::string& member : f.lb_Members->Items()) shown += member + "\r\n";
    EXPECT_EQ(shown, c.file) << "the box shows what was stored";
    std::string toldText;
    for (const std::string& text : told) toldText += "\"" + text + "\" ";
    EXPECT_NE(std::find(told.begin(), told.end(), c.message), told.end()) << "the box said " << toldText;
  }
}

}  // namespace

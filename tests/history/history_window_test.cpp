// The configuration history from the window: what its changes record, a list deleted
// in the window restored by the tool, and the window's own "Configuration history..."
// of its system menu, driven with the real keyboard and mouse.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "history.h"
#include "main_form_fixture.h"
#include "member_file.h"
#include "settings_fixture.h"
#include "unit_Interface_History.h"
#include "unit_Interface_Main.h"
#include "window_test_support.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::test::ClickCentre;
using tarq::test::ClickListEntry;
using tarq::test::FileBytes;
using tarq::test::PressKey;
using Lines = std::vector<std::string>;

class HistoryWindowTest : public tarq::test::MainFormTest<tarq::test::ConfigToolTest> {
 protected:
  // The window works in the tool's folder: one history, one Lists folder.
  std::string ApplicationDirectory() const override { return folder.Path(); }
  std::vector<tarq::store::HistoryListing> Entries() const {
    return tarq::store::ListHistory(folder.Path() + "\\History\\");
  }

  // The list "news" with values and members, made by the tool.
  void MakeNews() {
    WriteCompleteSettings();
    RunOk({"add-list", "news"});
    RunOk({"set", "--list", "news", "POP Host", "pop.example.org"});
    RunOk({"set", "--list", "news", "POP Password", "s3cret"});
    const std::string input = folder.Path() + "\\input.txt";
    tarq::test::WriteFileBytes(input, "ann@x.org\r\nbob@x.org\r\n");
    RunOk({"add-members", "news", input});
  }

  struct Configuration {
    std::optional<std::vector<tarq::store::RegistrySection>> tree;
    std::optional<std::string> members;
    bool operator==(const Configuration&) const = default;
  };
  Configuration Now() const {
    Configuration now{tarq::test::ProductTree(), FileBytes(ListsDirectory() + "news (0).txt")};
    if (now.tree)
      for (auto& section : *now.tree)
        if (section.path.empty()) std::erase_if(section.values, [](const auto& value) { return value.name == "IPC"; });
    return now;
  }
};

TEST_F(HistoryWindowTest, AListDeletedInTheWindowComesBackWholeFromTheTool) {
  MakeNews();
  const Configuration before = Now();
  const std::size_t entriesBefore = Entries().size();
  auto& f = Open();
  f.pc_Main->SelectPage(1);
  tarq::test::PumpFor(50);
  ClickListEntry(f.lb_Lists->Handle(), 0);
  dialogs.confirmAnswers.push_back(true);
  ClickCentre(f.b_DeleteList->Handle());
  ASSERT_EQ(f.lb_Lists->Count(), 0);
  ASSERT_FALSE(tarq::store::KeyExists(ListKeyPath("news")));

  const auto entries = Entries();
  ASSERT_EQ(entries.size(), entriesBefore + 1);
  EXPECT_EQ(entries[0].record.what, "Delete the list news");
  EXPECT_EQ(entries[0].record.program, "TarqQuorinI");
  form.reset();  // the tool changes nothing under an open window
  tarq::test::PumpFor(20);
  RunOk({"restore", entries[0].name});
  EXPECT_EQ(Now(), before) << "every value of the list key and the member file, byte for byte";
}

TEST_F(HistoryWindowTest, TheWindowsOwnHistoryRestoresTheSelectedChangeAndShowsItAnew) {
  MakeNews();
  const Configuration before = Now();
  auto& f = Open();
  // A save of the list with another POP host and one more member.
  f.pc_Main->SelectPage(1);
  tarq::test::PumpFor(50);
  ClickListEntry(f.lb_Lists->Handle(), 0);
  ClickCentre(f.b_EditList->Handle());
  ASSERT_TRUE(f.ListEditMode);
  f.e_POPHost->SetText("pop.changed.example");
  dialogs.inputAnswers.push_back("carl@x.org");
  f.b_Add->Click();
  f.b_OK->Click();
  ASSERT_FALSE(f.ListEditMode);
  ASSERT_NE(Now(), before);
  const auto entries = Entries();
  ASSERT_EQ(entries[0].record.what, "Save the list news");

  // Alt+Space opens the system menu, H its "Configuration history...": both go into
  // the input queue at once, since the menu runs its own loop. The dialog runs its
  // own loop too, driven from a timer that looks for it until it is there.
  bool sawDialog = false;
  std::vector<std::string> shown;
  dialogs.confirmAnswers.push_back(true);
  static std::function<void()> drive;
  drive = [&] {
    HWND dialog = FindWindowA(nullptr, tarq::ui::kHistoryCaption);
    if (!dialog || sawDialog) return;
    HWND list = nullptr;
    for (HWND child : tarq::test::ChildWindows(dialog))
      if (tarq::test::ClassOf(child) == "ListBox") list = child;
    HWND restore = tarq::test::FindChild(dialog, "Button", "&Restore...");
    if (!list || !restore) return;
    sawDialog = true;
    for (int i = 0; i < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) shown.push_back(std::to_string(i));
    ClickListEntry(list, 0);  // the newest: the save
    ClickCentre(restore);
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR, DWORD) { drive(); });
  f.Focus();
  std::vector<INPUT> keys;
  for (const auto& [key, up] : {std::pair<WORD, bool>{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true},
                                {VK_MENU, true}, {'H', false}, {'H', true}}) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  }
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
  tarq::test::PumpUntil([&] { return sawDialog && !FindWindowA(nullptr, tarq::ui::kHistoryCaption); }, 10000);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(sawDialog) << "the system menu did not open the history";
  EXPECT_EQ(shown.size(), entries.size());
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls.back().kind, "confirm");
  EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
  EXPECT_EQ(Now(), before);
  EXPECT_TRUE(tarq::test::ChangeSignalled());
  // The window shows the configuration anew, as after an import.
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  // ...from its first page, as after an import.
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
  f.pc_Main->SelectPage(1);
  tarq::test::PumpFor(50);
  ClickListEntry(f.lb_Lists->Handle(), 0);
  EXPECT_EQ(f.e_POPHost->Text(), "pop.example.org");
  EXPECT_EQ(f.lb_Members->Items(), (Lines{"ann@x.org", "bob@x.org"}));
  EXPECT_EQ(Entries()[0].record.what, "Restore " + entries[0].name + " (Save the list news)");
}

}  // namespace

// The configuration history from the window: what its changes record (OK, Add list,
// Delete list, Save, Import), that a refused change leaves no entry, the window's own
// "Configuration history..." of its system menu (driven with the real keyboard and
// mouse: it shows what a restore would change before it asks, its restore can itself
// be undone, and a refused one leaves no entry), and a change cut off midway, which
// the window offers to take back when it starts.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/unit_Interface_History.h"
#include "interface/unit_Interface_Main.h"
#include "store/test_only_hooks.h"
#include "tests/support/file_holder.h"
#include "tests/support/history_fixture.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::store::RecordedKey;
using tarq::store::SettingsKeyPath;
using tarq::test::ClickListEntry;
using tarq::test::FileBytes;
using tarq::test::Press;
using Lines = std::vector<std::string>;

class HistoryWindowTest : public tarq::test::MainFormTest<tarq::test::HistoryTest> {
 public:
  // For the steps of the tables, which are written outside the class.
  using MainFormTest::dialogs;

  void SelectNews(tarq::test::MainFormProbe& f) {
    f.pc_Main->SelectPage(1);
    tarq::test::PumpFor(50);
    ClickListEntry(f.lb_Lists->Handle(), 0);
  }

 protected:
  // The window works in the tool's folder: one history, one Lists folder.
  std::string ApplicationDirectory() const override { return folder.Path(); }

  // The window goes, so that the tool may change the configuration.
  void CloseWindow() {
    form.reset();
    tarq::test::PumpFor(20);
  }

  // Opens "Configuration history..." from the system menu by the keyboard (Alt+Space,
  // then H: both go into the input queue at once, since the menu runs its own loop),
  // selects the entry at the index with the mouse, calls `beforeRestore` (when given)
  // and presses Restore; gives what the dialog showed. The dialog runs its own loop,
  // driven from a timer that looks for it until it is there; one still open after
  // the restore (refused) is closed.
  struct DialogSeen {
    bool opened = false;
    int entries = 0;
    std::string report;  // what restoring the selected entry would do
  };
  DialogSeen RestoreFromTheHistoryDialog(tarq::test::MainFormProbe& f, int index,
                                         std::function<void()> beforeRestore = {}) {
    static DialogSeen seen;
    static int wanted;
    static std::function<void()> before;
    seen = {};
    wanted = index;
    before = std::move(beforeRestore);
    const auto drive = [] {
      HWND dialog = FindWindowA(nullptr, tarq::ui::kHistoryCaption);
      if (!dialog || seen.opened) return;
      HWND list = nullptr;
      HWND report = nullptr;
      for (HWND child : tarq::test::ChildWindows(dialog)) {
        if (tarq::test::ClassOf(child) == "ListBox") list = child;
        if (tarq::test::ClassOf(child) == "Edit") report = child;
      }
      HWND restore = tarq::test::FindChild(dialog, "Button", "&Restore...");
      if (!list || !restore || !report) return;
      seen.opened = true;
      seen.entries = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
      ClickListEntry(list, wanted);
      seen.report = tarq::test::WindowText(report);
      if (before) before();
      Press(restore);
      if (IsWindow(dialog)) PostMessageA(dialog, WM_CLOSE, 0, 0);
    };
    static std::function<void()> driver;
    driver = drive;
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR, DWORD) { driver(); });
    f.Window().Focus();
    tarq::test::SendSystemMenuChoice('H');
    tarq::test::PumpUntil([&] { return seen.opened && !FindWindowA(nullptr, tarq::ui::kHistoryCaption); }, 15000);
    KillTimer(nullptr, timer);
    return seen;
  }
};

TEST_F(HistoryWindowTest, TheWindowsChangesRecordWhatTheyChangeAndTheToolTakesEachBack) {
  MakeNews();
  struct Case {
    const char* what;
    std::function<void(HistoryWindowTest&, tarq::test::MainFormProbe&)> change;
    std::string entry;
    std::vector<RecordedKey> keys;
  };
  const std::string exported = folder.Path() + "\\export";
  RunOk({"export", exported});
  const Case cases[] = {
      {"OK",
       [](HistoryWindowTest&, tarq::test::MainFormProbe& f) {
         f.e_SMTPHost->SetText("smtp.changed.example");
         Press(*f.b_OK);
       },
       "Save the settings", {{SettingsKeyPath(), true}}},
      {"Add list",
       [](HistoryWindowTest& t, tarq::test::MainFormProbe& f) {
         f.pc_Main->SelectPage(1);
         tarq::test::PumpFor(50);
         t.dialogs.inputAnswers.push_back("sports");
         Press(*f.b_AddList);
         Press(*f.b_OK);  // Save in list-edit mode
       },
       "Add the list sports", {{SettingsKeyPath(), true}, {ListKeyPath("sports"), false}}},
      {"Delete list",
       [](HistoryWindowTest& t, tarq::test::MainFormProbe& f) {
         t.SelectNews(f);
         t.dialogs.confirmAnswers.push_back(true);
         Press(*f.b_DeleteList);
       },
       "Delete the list news", {{SettingsKeyPath(), true}, {ListKeyPath("news"), true}}},
      {"Save",
       [](HistoryWindowTest& t, tarq::test::MainFormProbe& f) {
         t.SelectNews(f);
         Press(*f.b_EditList);
         f.e_POPHost->SetText("pop.changed.example");
         t.dialogs.inputAnswers.push_back("carl@x.org");
         f.pc_List->ChangePage(2);
         Press(*f.b_Add);
         Press(*f.b_OK);
       },
       "Save the list news", {{ListKeyPath("news"), true}}},
      {"Import",
       [exported](HistoryWindowTest& t, tarq::test::MainFormProbe& f) {
         t.dialogs.browseAnswers.push_back(exported);
         tarq::test::ReportClick(*f.b_Import);
       },
       "Import the settings from " + exported, {{tarq::store::ProductKeyPath(), true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The configuration the case changes; for the import, one that differs from the export.
    if (c.entry.rfind("Import", 0) == 0) {
      RunOk({"set", "--list", "news", "POP Host", "pop.other.example"});
      RunOk({"add-members", "news", InputFile("dora@x.org\r\n")});
    }
    const Configuration before = Now();
    const std::size_t entriesBefore = Entries().size();
    auto& f = Open();
    c.change(*this, f);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), entriesBefore + 1) << "one entry";
    EXPECT_EQ(entries[0].record.what, c.entry);
    EXPECT_EQ(entries[0].record.program, "TarqQuorinI");
    EXPECT_EQ(entries[0].progress, tarq::store::EntryProgress::Finished);
    EXPECT_EQ(entries[0].record.keys, c.keys);
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
    CloseWindow();
    RunOk({"restore", entries[0].name});
    EXPECT_EQ(Now(), before) << "every value and every member file, byte for byte";
  }
}

TEST_F(HistoryWindowTest, ASaveTheWindowRefusesLeavesNoEntry) {
  MakeNews();
  const std::size_t entriesBefore = Entries().size();
  auto& f = Open();
  SelectNews(f);
  Press(*f.b_EditList);
  dialogs.inputAnswers.push_back("carl@x.org");
  f.pc_List->ChangePage(2);
  Press(*f.b_Add);
  {
    // The service holds the member file longer than a save waits.
    tarq::test::HeldFile held(MemberFile("news"), tarq::test::HeldFile::Mode::Exclusive);
    Press(*f.b_OK);
  }
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_TRUE(f.ListEditMode()) << "the edit stays";
  EXPECT_EQ(Entries().size(), entriesBefore);
}

TEST_F(HistoryWindowTest, TheHistoryDialogShowsWhatARestoreWouldChangeAndItsRestoreCanBeUndone) {
  MakeNews();
  const Configuration before = Now();
  auto& f = Open();
  SelectNews(f);
  Press(*f.b_EditList);
  f.e_POPHost->SetText("pop.changed.example");
  dialogs.inputAnswers.push_back("carl@x.org");
  f.pc_List->ChangePage(2);
  Press(*f.b_Add);
  Press(*f.b_OK);
  ASSERT_FALSE(f.ListEditMode());
  const Configuration saved = Now();
  ASSERT_NE(saved, before);
  const auto entries = Entries();
  ASSERT_EQ(entries[0].record.what, "Save the list news");

  dialogs.confirmAnswers.push_back(true);
  const DialogSeen seen = RestoreFromTheHistoryDialog(f, 0);
  ASSERT_TRUE(seen.opened) << "the system menu did not open the history";
  EXPECT_EQ(seen.entries, static_cast<int>(entries.size()));
  const std::string valueLine = "\"POP Host\" of \"HKEY_LOCAL_MACHINE\\" + ListKeyPath("news") +
                                "\": \"pop.changed.example\" would become \"pop.example.org\"";
  // The dialog shows it, and the question says it again before anything is done.
  for (const std::string& shown : {seen.report, dialogs.calls.empty() ? std::string() : dialogs.calls.back().text}) {
    EXPECT_NE(shown.find(valueLine), std::string::npos) << shown;
    EXPECT_NE(shown.find("    - carl@x.org"), std::string::npos) << shown;
  }
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls.back().kind, "confirm");
  EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
  EXPECT_EQ(Now(), before);
  EXPECT_TRUE(tarq::test::ChangeSignalled());
  // The window shows the configuration anew, from its first page, as after an import.
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
  SelectNews(f);
  EXPECT_EQ(f.e_POPHost->Text(), "pop.example.org");
  EXPECT_EQ(f.lb_Members->Items(), (Lines{"ann@x.org", "bob@x.org"}));

  // The restore is an entry of its own, which takes the save back again.
  const auto restored = Entries();
  ASSERT_EQ(restored[0].record.what, "Restore " + entries[0].name + " (Save the list news)");
  CloseWindow();
  RunOk({"restore", restored[0].name});
  EXPECT_EQ(Now(), saved);
}

TEST_F(HistoryWindowTest, ARestoreTheDialogCannotCarryOutLeavesNoEntry) {
  MakeNews();
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  const Configuration before = Now();
  const std::size_t entriesBefore = Entries().size();
  auto& f = Open();
  dialogs.confirmAnswers.push_back(true);
  // The service holds the member file, from after the dialog showed what a restore
  // would do until the restore has given up waiting for it.
  std::optional<tarq::test::HeldFile> held;
  const DialogSeen seen = RestoreFromTheHistoryDialog(
      f, 0, [&] { held.emplace(MemberFile("news"), tarq::test::HeldFile::Mode::Exclusive); });
  held.reset();
  ASSERT_TRUE(seen.opened);
  EXPECT_NE(seen.report.find("    - carl@x.org"), std::string::npos) << seen.report;
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_NE(errors.texts[0].find(MemberFile("news")), std::string::npos) << errors.texts[0];
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(Entries().size(), entriesBefore);
}

TEST_F(HistoryWindowTest, AtStartTheWindowOffersToTakeBackAChangeCutOffMidway) {
  MakeNews();
  const std::string exported = folder.Path() + "\\export";
  RunOk({"export", exported});
  RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  const Configuration changed = Now();
  // An import cut off midway, as a kill or a power cut would leave it.
  const auto cutImport = [&] {
    SetEnvironmentVariableA(tarq::store::kTestOnlyEndVariable, "30");
    const tarq::test::ToolRun cut = Run({"import", exported});
    SetEnvironmentVariableA(tarq::store::kTestOnlyEndVariable, nullptr);
    ASSERT_EQ(cut.exitCode, static_cast<int>(tarq::store::kTestOnlyEndExitCode));
    ASSERT_EQ(Entries()[0].progress, tarq::store::EntryProgress::CutOff);
  };
  cutImport();

  // Said once, with what restoring it would change; "no" leaves it as it is.
  dialogs.confirmAnswers.push_back(false);
  Open();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, "confirm");
  EXPECT_NE(dialogs.calls[0].text.find("\"import " + exported + "\""), std::string::npos) << dialogs.calls[0].text;
  EXPECT_NE(dialogs.calls[0].text.find("was cut off before it finished"), std::string::npos);
  EXPECT_NE(dialogs.calls[0].text.find("Restoring it would do this:"), std::string::npos);
  // "Yes" at the next start takes it back, and the window shows what it restored.
  dialogs.calls.clear();
  dialogs.confirmAnswers.push_back(true);
  auto& f = Open();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(Now(), changed);
  SelectNews(f);
  EXPECT_EQ(f.e_POPHost->Text(), "pop.changed.example");
  CloseWindow();
  EXPECT_EQ(Run({"check"}).out.find("was cut off"), std::string::npos);

  // With a change made since, the window says so and restores nothing itself.
  cutImport();
  EXPECT_EQ(Run({"ban", "spam@example.net"}).exitCode, 0) << "it warns of the cut-off change, and bans";
  const Configuration later = Now();
  dialogs.calls.clear();
  Open();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, "message");
  EXPECT_NE(dialogs.calls[0].text.find("Changes were made since"), std::string::npos) << dialogs.calls[0].text;
  EXPECT_EQ(Now(), later);
}

}  // namespace

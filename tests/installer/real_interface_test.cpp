// End to end: the installer's remove direction ends a running configuration window
// that is in the middle of editing a list, without saving anything, then stops and
// removes the service. Real TarqQuorinI.exe, real installer, stand-ins of the service.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "tests/fixtures/stand_in_log.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/start_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_test_support.h"

namespace {

using tarq::fixtures::LogEntries;

using namespace tarq::store;
using tarq::test::ReadRaw;
using tarq::test::RunningProgram;

// Only a path starting with a slash gets the drive Wine maps to the root: /build/a.exe becomes
// Z:\build\a.exe, while a relative path or one with a drive only has its slashes turned.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// Sends WM_GETTEXT itself because GetWindowText does not fetch the text of a control in another
// process. If the window does not answer within two seconds the zeroed buffer yields an empty
// string; longer texts are cut to 255 characters.
std::string Text(HWND window) {
  char text[256] = {};
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Depth first, each window ahead of its own children. The result is a snapshot: controls created
// later are not in it.
std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    found.push_back(child);
    for (HWND grandChild : Descendants(child)) found.push_back(grandChild);
  }
  return found;
}

// Polls every 20 ms and asks once more after the deadline, so even a timeout of 0 tests the
// condition once. The condition runs repeatedly, and callers use it to store the handle they wait
// for.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    Sleep(20);
  }
  return condition();
}

// The program started from its folder with the arguments.
bool Start(RunningProgram& program, const std::string& path, const std::string& arguments) {
  return program.Start("\"" + path + "\" " + arguments, path.substr(0, path.find_last_of('\\')));
}

// Every value of a key as type and bytes, to compare the registry before and after.
std::map<std::string, tarq::test::RawValue> Snapshot(const std::string& path) {
  // Holds the key's own values, not its subkeys. A key that cannot be opened gives an empty map,
  // so a key absent both before and after compares equal.
  std::map<std::string, tarq::test::RawValue> values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return values;
  char name[256];
  for (DWORD index = 0;; ++index) {
    // Reset on each round, because RegEnumValueA overwrites it with the length of the name it
    // returned.
    DWORD nameLength = sizeof name;
    if (RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values[name] = *ReadRaw(path, name);
  }
  RegCloseKey(key);
  return values;
}

class RemoveWithRealInterface : public tarq::test::CleanRegistryTest {
 protected:
  // The programs are locals of the test body, so their objects are destroyed before this folder's.
  tarq::test::TempFolder folder_;
};

TEST_F(RemoveWithRealInterface, EndsAnInterfaceInListEditModeWithoutSavingThenStopsAndRemovesTheService) {
  const std::string dir = folder_.Path() + "\\";
  for (const char* built : {TARQ_INSTALLER_PROGRAM, TARQ_SERVICE_PROGRAM, TARQ_SERVICE_LIBRARY, TARQ_INTERFACE_EXE})
    ASSERT_TRUE(CopyFileA(WindowsPath(built).c_str(), (dir + FileName(built)).c_str(), FALSE)) << built;
  const std::string listsDirectory = dir + "Lists\\";
  CreateDirectoryA(listsDirectory.c_str(), nullptr);

  // A stored list, as the window will show it.
  GlobalSettings settings;
  settings.administratorsMail = "admin@example.org";
  settings.trashAddress = "trash@example.org";
  settings.smtpHost = "smtp.example.org";
  // Exactly one list: the test later recognises the list box by its count of 1.
  settings.lists = {"news"};
  SaveSettings(settings, SavePolicy::OnItsOwn);
  MailingList news;
  ResetList(news);
  news.from = "news@example.org";
  news.members.Append("one@example.org");
  SaveList("news", news, listsDirectory, SavePolicy::OnItsOwn);

  RunningProgram configWindow;
  ASSERT_TRUE(Start(configWindow, dir + FileName(TARQ_INTERFACE_EXE), ""));
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = FindWindowA(nullptr, "Vardel Quorin")) != nullptr; }, 10000));
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window); }, 10000));

  // Select the list and press its Edit button, as a user would.
  const auto controls = Descendants(window);
  HWND lists = nullptr;
  for (HWND control : controls)
    if (lstrcmpiA(ClassOf(control).c_str(), "ListBox") == 0 &&
        SendMessageA(control, LB_GETCOUNT, 0, 0) == 1)
      lists = control;
  ASSERT_TRUE(lists) << "the list of lists";
  SendMessageA(lists, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL does not notify the parent, so the selection change a click would cause is sent
  // by hand.
  SendMessageA(GetParent(lists), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(lists), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(lists));
  HWND edit = nullptr;
  // The text keeps its mnemonic ampersand. Requiring the list box's parent rules out an "&Edit"
  // button elsewhere in the window.
  for (HWND control : controls)
    if (GetParent(control) == GetParent(lists) && Text(control) == "&Edit") edit = control;
  ASSERT_TRUE(edit) << "the list's Edit button";
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(edit); }, 3000));
  // Its page, as a person reaches it: a click that makes the window active, then
  // the page's mnemonic.
  tarq::test::ClickCentre(window);
  tarq::test::SendKeyPress('L', {VK_MENU});
  // IsWindowVisible also needs every parent to be visible, so this turns true only once the page
  // holding the button is shown.
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(edit); }, 3000)) << "the Lists page";
  tarq::test::Press(edit);
  HWND save = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    // Enumerated afresh on each poll, since the earlier snapshot predates edit mode.
    for (HWND control : Descendants(window))
      if (Text(control) == "&Save") save = control;
    return save != nullptr;
  }, 3000)) << "list-edit mode";

  // An unsaved change: a new list address typed into its field.
  HWND fromLabel = nullptr;
  for (HWND control : Descendants(window))
    if (Text(control) == "List address") fromLabel = control;
  ASSERT_TRUE(fromLabel);
  HWND from = GetWindow(fromLabel, GW_HWNDNEXT);  // an edit comes right after its label
  // The stored address proves that the neighbour of the label is the intended field before it is
  // overwritten.
  ASSERT_EQ(Text(from), "news@example.org");
  SendMessageA(from, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("changed@example.org"));

  // Taken after the typing and before the installer starts, so whatever the interface wrote until
  // then is in both snapshots and a difference can only arise during the removal.
  const auto settingsBefore = Snapshot(SettingsKeyPath());
  const auto listBefore = Snapshot(ListKeyPath("news"));
  const auto productBefore = Snapshot(ProductKeyPath());

  const auto started = std::chrono::steady_clock::now();
  RunningProgram installer;
  ASSERT_TRUE(Start(installer, dir + FileName(TARQ_INSTALLER_PROGRAM), "-remove"));
  // The installer's first step comes about one second after its window shows, which leaves the
  // interface the rest of the four seconds to end.
  ASSERT_TRUE(configWindow.WaitForEnd(4000)) << "the interface ends at the quit message";
  EXPECT_EQ(configWindow.ExitCode(), 0u);
  ASSERT_TRUE(installer.WaitForEnd(25000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(installer.ExitCode(), 0u);
  // A removal takes about 13 seconds: 1 before the first step, then 4 after each of closing,
  // stopping and uninstalling. With one wait missing it would take about 9 and fail here. The
  // clock also covers starting the process, hence the roomy upper limit.
  EXPECT_GT(seconds, 11.5);
  EXPECT_LT(seconds, 18.0);

  EXPECT_EQ(Snapshot(SettingsKeyPath()), settingsBefore);
  EXPECT_EQ(Snapshot(ListKeyPath("news")), listBefore);
  EXPECT_EQ(Snapshot(ProductKeyPath()), productBefore);

  const auto library = LogEntries(dir + "TarqNT.log");
  // Looked for anywhere in the log, so other library calls beside it do not matter.
  EXPECT_NE(std::find(library.begin(), library.end(), "StopAService\tTarqQuorin"), library.end());
  const auto service = LogEntries(dir + "TarqQuorinS.log");
  ASSERT_EQ(service.size(), 1u);
  // Compares only the part before the first tab, the arguments the service program was run with.
  EXPECT_EQ(service[0].substr(0, service[0].find('\t')), "-uninstall -silent");
}

}  // namespace

// The main window starting and closing: the first start, a start without its folder,
// the window it is, the stored settings it shows, a value of the wrong type; Enter,
// Cancel, Esc and the close requests.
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

#include "common/file_system.h"
#include "common/windows_text.h"
#include "interface/control_rules.h"
#include "interface/main_layout.h"
#include "store/password_value.h"
#include "tests/interface/main_window_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/stored_passwords.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::Dword;
using tarq::test::MainWindowTest;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::SzData;
using tarq::test::WriteRaw;

TEST_F(MainWindowTest, FirstStartShowsTheDefaultsAndWritesNoValue) {
  auto& f = Open();
  EXPECT_TRUE(tarq::DirectoryExists(appFolder.Path() + "\\Archive"));
  EXPECT_TRUE(tarq::DirectoryExists(appFolder.Path() + "\\Lists"));
  EXPECT_EQ(f.ListsDirectory(), appFolder.Path() + "\\Lists\\");

  EXPECT_EQ(f.e_ConnectionTimeOut->Text(), "10");
  EXPECT_EQ(f.e_Interval->Text(), "180");
  EXPECT_EQ(f.e_Sleep->Text(), "1");
  EXPECT_EQ(f.e_SMTPPort->Text(), "25");
  for (CheckBox* checked : {f.cb_Log, f.cb_SMTPUseEhlo, f.cb_SMTPPipeline}) EXPECT_TRUE(checked->Checked()) << checked->Name();
  for (CheckBox* unchecked : {f.cb_Broadcast, f.cb_Archive, f.cb_SMTPSecure})
    EXPECT_FALSE(unchecked->Checked()) << unchecked->Name();
  for (Edit* empty : {static_cast<Edit*>(f.e_Admin), static_cast<Edit*>(f.e_Trash), static_cast<Edit*>(f.e_ArchivePath),
                      static_cast<Edit*>(f.e_SMTPHost), static_cast<Edit*>(f.e_SMTPID),
                      static_cast<Edit*>(f.e_SMTPPassword), static_cast<Edit*>(f.e_SMTPAgent),
                      static_cast<Edit*>(f.e_SMTPHelo)})
    EXPECT_EQ(empty->Text(), "") << empty->Name();
  EXPECT_EQ(f.lb_Lists->Count(), 0);
  EXPECT_EQ(f.lb_Banned->Count(), 0);

  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
  EXPECT_FALSE(f.pc_List->Visible());
  EXPECT_EQ(f.b_OK->Text(), "&OK");
  EXPECT_EQ(f.b_Cancel->Text(), "&Cancel");
  EXPECT_FALSE(CloseAllowed());
  EXPECT_FALSE(f.ListEditMode());

  // Loading creates no key and writes nothing.
  EXPECT_FALSE(tarq::store::KeyExists(ProductKeyPath()));
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
  EXPECT_TRUE(errors.texts.empty());
  EXPECT_TRUE(dialogs.calls.empty());

  // The first show was the one that loads: a later one keeps what the fields hold.
  f.e_Trash->SetText("typed@example.org");
  f.Window().Show();
  EXPECT_EQ(f.e_Trash->Text(), "typed@example.org");
  // The program's folder is the one given, its help file in it.
  const std::string helpFile = appFolder.Path() + "\\Help.hlp";
  CloseHandle(CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  Press(*f.b_Help);
  EXPECT_EQ(opened, std::vector<std::string>{helpFile});
}

// When the system cannot tell the program's folder (a path longer than the
// module-name buffer), the window refuses to start rather than keep member files
// wherever it was started from. (Wine starts no program from such a path, so the
// folder the system gives is given here.)
TEST_F(MainWindowTest, RefusesToStartWithoutItsOwnFolder) {
  tarq::test::TempFolder current;
  std::array<char, MAX_PATH> previous{};
  GetCurrentDirectoryA(static_cast<DWORD>(previous.size()), previous.data());
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  MainFormOptions options;
  options.applicationDirectory = "";
  options.dialogs = &dialogs;
  try {
    Tform_MainForm refused(std::move(options));
    ADD_FAILURE() << "the window was created";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), kNoApplicationDirectory);
  }
  SetCurrentDirectoryA(previous.data());
  EXPECT_FALSE(tarq::DirectoryExists(current.Path() + "\\Lists"));
  EXPECT_FALSE(tarq::DirectoryExists(current.Path() + "\\Archive"));
  EXPECT_FALSE(tarq::store::KeyExists(SettingsKeyPath())) << "nothing loaded or saved";
}

TEST_F(MainWindowTest, IsAFixedCentredToolWindowWithoutSizeButtonsAndWithAGreyedClose) {
  auto& f = Open();
  EXPECT_EQ(f.Window().Text(), "Vardel Quorin");
  RECT client{};
  GetClientRect(f.Handle(), &client);
  EXPECT_EQ(client.right, 594);
  EXPECT_EQ(client.bottom, 422);
  const LONG style = GetWindowLongA(f.Handle(), GWL_STYLE);
  const LONG exStyle = GetWindowLongA(f.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  // The system menu carries "Configuration history..."; its Close is greyed, since the
  // window closes through OK and Cancel only.
  ASSERT_TRUE(style & WS_SYSMENU);
  const HMENU systemMenu = GetSystemMenu(f.Handle(), FALSE);
  ASSERT_NE(systemMenu, nullptr);
  EXPECT_TRUE(GetMenuState(systemMenu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
  RECT outer{};
  GetWindowRect(f.Handle(), &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  EXPECT_EQ(FindWindowA(nullptr, "Vardel Quorin"), f.Handle());
}

TEST_F(MainWindowTest, ShowsStoredSettings) {
  WriteRaw(SettingsKeyPath(), "Administrators mail", REG_SZ, SzData(" admin@example.org "));
  WriteRaw(SettingsKeyPath(), "Admin can broadcast", REG_DWORD, Dword(1));
  WriteRaw(SettingsKeyPath(), "Archive letters", REG_DWORD, Dword(1));
  WriteRaw(SettingsKeyPath(), "Interval", REG_DWORD, Dword(static_cast<std::uint32_t>(-5)));
  WriteRaw(SettingsKeyPath(), "SMTP Authentication", REG_DWORD, Dword(0));
  WriteRaw(SettingsKeyPath(), "SMTP Password", REG_SZ, SzData(tarq::store::EncipherPassword("SMTP Password", "s3cret")));
  WriteRaw(SettingsKeyPath(), "Lists", REG_SZ, SzData("news,\"b c\""));
  WriteRaw(SettingsKeyPath(), "Banned addresses", REG_SZ, SzData("spam@example.org,bad.example.org"));
  auto& f = Open();
  EXPECT_EQ(f.e_Admin->Text(), " admin@example.org ");
  EXPECT_TRUE(f.cb_Broadcast->Checked());
  EXPECT_EQ(f.e_Interval->Text(), "-5");
  EXPECT_TRUE(f.cb_SMTPSecure->Checked());
  EXPECT_EQ(f.e_SMTPPassword->Text(), "s3cret");
  EXPECT_EQ(f.lb_Lists->Items(), (std::vector<std::string>{"news", "b c"}));
  EXPECT_EQ(f.lb_Banned->Items(), (std::vector<std::string>{"spam@example.org", "bad.example.org"}));
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  EXPECT_EQ(f.lb_Banned->SelectedCount(), 0);
  // The states follow what was loaded.
  EXPECT_TRUE(f.e_ArchivePath->Enabled());
  EXPECT_TRUE(f.e_SMTPID->Enabled());
  EXPECT_TRUE(f.e_SMTPPassword->Enabled());
}

TEST_F(MainWindowTest, AValueOfTheWrongTypeShowsTheErrorAndTheWindowGoesOn) {
  WriteRaw(SettingsKeyPath(), "Administrators mail", REG_SZ, SzData("admin@example.org"));
  WriteRaw(SettingsKeyPath(), "Archive letters", REG_DWORD, Dword(1));
  WriteRaw(SettingsKeyPath(), "Interval", REG_SZ, SzData("60"));
  WriteRaw(SettingsKeyPath(), "SMTP Host", REG_SZ, SzData("smtp.example.org"));
  auto& f = Open();
  EXPECT_EQ(errors.texts, std::vector<std::string>{"Invalid data type for 'Interval'"});
  EXPECT_TRUE(IsWindowVisible(f.Handle()));
  EXPECT_EQ(f.e_Admin->Text(), "admin@example.org");   // read before the error
  EXPECT_EQ(f.e_Interval->Text(), "180");              // the default
  EXPECT_EQ(f.e_SMTPHost->Text(), "");                 // not read any more
  EXPECT_TRUE(f.e_ArchivePath->Enabled());              // the states follow what was read
  EXPECT_FALSE(f.pc_List->Visible());

  // The window goes on: OK with valid settings still saves and closes.
  f.e_Trash->SetText("trash@example.org");
  f.e_SMTPHost->SetText("smtp.example.org");
  f.e_ArchivePath->SetText(appFolder.Path() + "\\letters");
  Press(*f.b_OK);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "Interval"), 180);
  EXPECT_TRUE(tarq::DirectoryExists(appFolder.Path() + "\\letters"));
}

TEST_F(MainWindowTest, EnterInASingleLineEditRunsOk) {
  auto& f = Open();
  FillValidSettings();
  f.e_Trash->EnterByKeyboard();
  PressKey(VK_RETURN);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999);
}

TEST_F(MainWindowTest, CancelAndEscCloseWithoutWriting) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Esc" : "Cancel");
    auto& f = Open();
    FillValidSettings();
    if (byKey) {
      f.e_Admin->EnterByKeyboard();
      PressKey(VK_ESCAPE);
    } else {
      Press(*f.b_Cancel);
    }
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(CloseAllowed());
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
    form.reset();
  }
}

TEST_F(MainWindowTest, CloseRequestsAreRefusedUntilClosingIsAllowed) {
  auto& f = Open();
  int asked = 0;
  auto guard = f.Window().OnCloseQuery;
  f.Window().OnCloseQuery = [&](bool& canClose) {
    ++asked;
    guard(canClose);
  };
  PressKey(VK_F4, {VK_MENU});
  EXPECT_EQ(asked, 1) << "Alt+F4 did not reach the close guard";
  PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  PumpFor(50);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(SendMessageA(f.Handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
  EXPECT_EQ(asked, 3);
  // The caption's close button (greyed, there for the system menu) by the real mouse.
  RECT outer{};
  GetWindowRect(f.Handle(), &outer);
  POINT closeButton{-1, -1};
  for (int x = outer.right - 1; x > outer.right - 60 && closeButton.x < 0; --x)
    for (int y = outer.top + 1; y < outer.top + 30 && closeButton.x < 0; ++y)
      if (SendMessageA(f.Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) closeButton = {x - 3, y + 3};
  ASSERT_GE(closeButton.x, 0) << "no close button on the caption";
  SetCursorPos(closeButton.x, closeButton.y);
  INPUT click[2]{};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof(INPUT));
  PumpFor(200);
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(IsWindowVisible(f.Handle()));

  // Cancel lets the window close, through the same guard; from then on every close
  // request is let through.
  const int askedBefore = asked;
  Press(*f.b_Cancel);
  EXPECT_EQ(asked, askedBefore + 1);
  EXPECT_TRUE(Closed());
  f.Window().Show();
  EXPECT_EQ(SendMessageA(f.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  PressKey(VK_F4, {VK_MENU});
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

}  // namespace

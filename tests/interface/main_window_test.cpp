// The main window in this process, on Wine's real registry, with scripted dialogs.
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

#include "common/TarqCommon.h"
#include "common/dpi_scaling.h"
#include "common/file_system.h"
#include "common/windows_text.h"
#include "interface/control_rules.h"
#include "interface/main_layout.h"
#include "store/password_value.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/stored_passwords.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::Press;
using tarq::store::SettingsKeyPath;
using tarq::store::ProductKeyPath;
using tarq::test::ClientSize;
using tarq::test::ControlNamed;
using tarq::test::LabelOf;
using tarq::test::MainFormProbe;
using tarq::test::Dword;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::PumpUntil;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredText;
using tarq::test::SendDpiChange;
using tarq::test::SzData;
using tarq::test::TextOverflow;
using tarq::test::WriteRaw;

// Runs the main window inside the test process and checks it from three sides: what its controls
// show, what the scripted dialogs and the error list recorded, and what stands in the registry. A
// test opens the window through the fixture, acts on the controls directly or with real keys and
// clicks, then compares. Settings are read back under SettingsKeyPath, and the change signal is
// the value "IPC" under ProductKeyPath, 999 after a save. Stored values must be written before
// Open, because the first show loads them. Loops that need a clean start for each case drop the
// window with form.reset() and delete the product key's tree. The last part holds the layout,
// scaling, tool tips and keyboard order to their tables.
DWORD ValueCount(const std::string& keyPath) {
  HKEY key = nullptr;
  // A key that cannot be opened counts as 0 values, so callers expecting 0 accept both a missing
  // key and an empty one. The flag selects the 32-bit view of the registry, which on 64-bit
  // Windows is a separate place from the 64-bit one.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return 0;
  // Starts at 0, so a query that fails also reports no values.
  DWORD values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return values;
}

// Adds two helpers to the shared fixture. Both go through form, so they may be called only after
// Open() has made the window.
class MainWindowTest : public tarq::test::MainFormTest<> {
 protected:
  // Everything a user needs to pass the checks of OK.
  void FillValidSettings() {
    // These three fields are the ones OK insists on when nothing else is touched: the numbers
    // already show defaults, and the archive path matters only while archiving is ticked. Tests of
    // a refusal call this first and then spoil one thing, so the message can come only from that.
    form->e_Admin->SetText("admin@example.org");
    form->e_Trash->SetText("trash@example.org");
    form->e_SMTPHost->SetText("smtp.example.org");
  }

  // Whether the close guard lets the window close, as it answers the log-off query.
  bool CloseAllowed() const { return SendMessageA(form->Handle(), WM_QUERYENDSESSION, 0, 0) != FALSE; }
};

// Starts from an empty registry, so everything shown is a default. The order matters: the registry
// is checked before anything is pressed, so a key found there could come only from opening the
// window.
TEST_F(MainWindowTest, FirstStartShowsTheDefaultsAndWritesNoValue) {
  auto& f = Open();
  // Unlike the registry, the disk is touched by a start: both folders exist as soon as the window
  // is open.
  EXPECT_TRUE(tarq::DirectoryExists(appFolder.Path() + "\\Archive"));
  EXPECT_TRUE(tarq::DirectoryExists(appFolder.Path() + "\\Lists"));
  // The directory ends in a backslash, so a file name can be appended to it directly.
  EXPECT_EQ(f.ListsDirectory(), appFolder.Path() + "\\Lists\\");

  EXPECT_EQ(f.e_ConnectionTimeOut->Text(), "10");
  EXPECT_EQ(f.e_Interval->Text(), "180");
  EXPECT_EQ(f.e_Sleep->Text(), "1");
  EXPECT_EQ(f.e_SMTPPort->Text(), "25");
  for (CheckBox* checked : {f.cb_Log, f.cb_SMTPUseEhlo, f.cb_SMTPPipeline}) EXPECT_TRUE(checked->Checked()) << checked->Name();
  for (CheckBox* unchecked : {f.cb_Broadcast, f.cb_Archive, f.cb_SMTPSecure})
    EXPECT_FALSE(unchecked->Checked()) << unchecked->Name();
  // The casts give the braces a single element type, without which the loop could not deduce the
  // list it runs over.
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
  // CloseAllowed() sends the log-off query, so this asks the window's close guard itself and not a
  // copy of its state.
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
  // CREATE_NEW makes an empty file and the handle is closed at once; only the file's existence
  // matters to the Help button.
  CloseHandle(CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  Press(*f.b_Help);
  EXPECT_EQ(opened, std::vector<std::string>{helpFile});
}

// When the system cannot tell the program's folder (a path longer than the
// module-name buffer), the window refuses to start rather than keep member files
// wherever it was started from. (Wine starts no program from such a path, so the
// folder the system gives is given here.)
TEST_F(MainWindowTest, RefusesToStartWithoutItsOwnFolder) {
  // An empty folder becomes the current directory, so that any "Lists" or "Archive" made through a
  // relative path would land there and be found by the checks below.
  tarq::test::TempFolder current;
  std::array<char, MAX_PATH> previous{};
  GetCurrentDirectoryA(static_cast<DWORD>(previous.size()), previous.data());
  // Stops the test if the change fails, as the folder checks at the end would then look in a place
  // the window could not have written to.
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  MainFormOptions options;
  options.applicationDirectory = "";
  options.dialogs = &dialogs;
  try {
    // Built directly and not through Open(), since the constructor's exception is the expected
    // result. Reaching the next line means it did not throw; an exception of another type is not
    // caught here and fails the test through the framework.
    Tform_MainForm refused(std::move(options));
    ADD_FAILURE() << "the window was created";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), kNoApplicationDirectory);
  }
  // Must come before current goes out of scope: Windows does not remove a folder that is still the
  // process's current directory.
  SetCurrentDirectoryA(previous.data());
  EXPECT_FALSE(tarq::DirectoryExists(current.Path() + "\\Lists"));
  EXPECT_FALSE(tarq::DirectoryExists(current.Path() + "\\Archive"));
  EXPECT_FALSE(tarq::store::KeyExists(SettingsKeyPath())) << "nothing loaded or saved";
}

// The expected client size agrees with the layout: the height of 422 is the page control's 384
// plus the bottom panel's 38, and both are 594 wide.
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
  // One test for three bits: the masked value is zero only if the window has no minimize box, no
  // maximize box and no sizing border.
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  // The system menu carries "Configuration history..."; its Close is greyed, since the
  // window closes through OK and Cancel only.
  ASSERT_TRUE(style & WS_SYSMENU);
  const HMENU systemMenu = GetSystemMenu(f.Handle(), FALSE);
  ASSERT_NE(systemMenu, nullptr);
  EXPECT_TRUE(GetMenuState(systemMenu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  // The two extended styles are needed together: a tool window alone gets no taskbar button, and
  // WS_EX_APPWINDOW brings it back.
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
  RECT outer{};
  GetWindowRect(f.Handle(), &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // The centre is reckoned from the outer rectangle, frame and caption included, on the primary
  // screen. With a screen 1024 wide and a window 600 wide, left is (1024 - 600) / 2 = 212.
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  // Looks the window up by title alone, as another process could, and expects this very window.
  EXPECT_EQ(FindWindowA(nullptr, "Vardel Quorin"), f.Handle());
}

// Every value is written raw before Open(), so the test fixes the stored format itself and not
// merely that loading undoes saving.
TEST_F(MainWindowTest, ShowsStoredSettings) {
  // The blanks around the address must come back unchanged: loading does not trim.
  WriteRaw(SettingsKeyPath(), "Administrators mail", REG_SZ, SzData(" admin@example.org "));
  WriteRaw(SettingsKeyPath(), "Admin can broadcast", REG_DWORD, Dword(1));
  WriteRaw(SettingsKeyPath(), "Archive letters", REG_DWORD, Dword(1));
  // A DWORD has no sign, so -5 is stored as 0xFFFFFFFB; the field must read it back as a signed
  // number and show "-5".
  WriteRaw(SettingsKeyPath(), "Interval", REG_DWORD, Dword(static_cast<std::uint32_t>(-5)));
  // This number runs opposite to the check box: 0 here shows cb_SMTPSecure ticked, and the test of
  // a valid OK, which leaves the box unticked, finds 1 stored.
  WriteRaw(SettingsKeyPath(), "SMTP Authentication", REG_DWORD, Dword(0));
  WriteRaw(SettingsKeyPath(), "SMTP Password", REG_SZ, SzData(tarq::store::EncipherPassword("SMTP Password", "s3cret")));
  // The list is comma-separated, with quotes around an item that holds a blank: news,"b c" must
  // give the two items news and b c.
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
  // Loading selects nothing in either list: -1 is the index of no selection.
  EXPECT_EQ(f.lb_Lists->ItemIndex(), -1);
  EXPECT_EQ(f.lb_Banned->SelectedCount(), 0);
  // The states follow what was loaded.
  EXPECT_TRUE(f.e_ArchivePath->Enabled());
  // Enabled because the stored 0 ticked the authentication box; on a first start the box is
  // unticked and this field is left out of the Tab order.
  EXPECT_TRUE(f.e_SMTPID->Enabled());
  EXPECT_TRUE(f.e_SMTPPassword->Enabled());
}

// Each case starts from valid settings and spoils one thing, then presses OK from another page. OK
// must show one message, return to the General page, enter the field at fault and leave the
// registry alone.
TEST_F(MainWindowTest, EachFailingCheckShowsItsMessageOnTheGeneralPageWithItsFieldSelected) {
  const struct {
    const char* situation;
    std::function<void(MainFormProbe&)> edit;
    const char* message;
    const char* field;
    // The whole content of the refused field ends up selected, so this is its length: " \t "
    // counts as missing but stays in the field as 3 characters, and "Q:\no\such\drive" has 16.
    int selectedLength;
  } cases[] = {
      {"no administrator", [](MainFormProbe& f) { f.e_Admin->SetText(""); }, "You must enter an administrator address",
       "e_Admin", 0},
      {"administrator of blanks only", [](MainFormProbe& f) { f.e_Admin->SetText(" \t "); },
       "You must enter an administrator address", "e_Admin", 3},
      {"no trash address", [](MainFormProbe& f) { f.e_Trash->SetText("  "); },
       "Enter a trash address. You can enter a non-existing one", "e_Trash", 2},
      {"archive path on a drive that does not exist",
       [](MainFormProbe& f) {
         // The path is checked only while this box is ticked, so both archive cases tick it before
         // setting the path.
         f.cb_Archive->SetChecked(true);
         f.e_ArchivePath->SetText("Q:\\no\\such\\drive");
       },
       "Cannot create the archive path", "e_ArchivePath", 16},
      {"archive letters with an empty path",
       [](MainFormProbe& f) {
         f.cb_Archive->SetChecked(true);
         f.e_ArchivePath->SetText("");
       },
       "Cannot create the archive path", "e_ArchivePath", 0},
      {"no SMTP host", [](MainFormProbe& f) { f.e_SMTPHost->SetText(""); }, "Please, enter a SMTP host name",
       "e_SMTPHost", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    // The dialog log belongs to the fixture and outlives the window, so it is emptied for each
    // case; otherwise the exact comparison of messages would include earlier ones.
    dialogs.calls.clear();
    auto& f = Open();
    FillValidSettings();
    c.edit(f);
    // Reapplies the enabling rules after the direct changes. A freshly ticked archive box has to
    // enable its path field, or that field could not take the focus expected below.
    f.SetMode(false);
    f.pc_Main->ChangePage(2);  // the check must bring the General page back
    Press(*f.b_OK);

    // Compares the whole list, so a second message after the first refusal would fail too.
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
    auto& field = ControlNamed<LabelledEdit>(f.Window(), c.field);
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(field.Selection(), std::make_pair(0, c.selectedLength));
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
    EXPECT_FALSE(CloseAllowed());
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
    form.reset();
  }
}

// Fixes the order of work at OK: the three general numbers are settled first, then the host is
// refused, and the port is not reached. So "twelve" becomes 180 and an empty pause becomes 1,
// "$1F" stays as typed because it reads as hexadecimal 31, and "port" is still there.
TEST_F(MainWindowTest, NumbersThatAreNoNumbersShowTheirDefaultsAfterOkEvenWhenACheckFails) {
  auto& f = Open();
  FillValidSettings();
  f.e_SMTPHost->SetText("");
  f.e_Interval->SetText("twelve");
  f.e_Sleep->SetText("");
  f.e_ConnectionTimeOut->SetText("$1F");  // hexadecimal is a number
  f.e_SMTPPort->SetText("port");          // checked only after the host
  Press(*f.b_OK);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Please, enter a SMTP host name"});
  EXPECT_EQ(f.e_Interval->Text(), "180");
  EXPECT_EQ(f.e_Sleep->Text(), "1");
  EXPECT_EQ(f.e_ConnectionTimeOut->Text(), "$1F");
  EXPECT_EQ(f.e_SMTPPort->Text(), "port");
}

// Typed with real keys: a number that the configuration check calls an error (a
// port outside 1-65535), and digits with other characters around them, are refused
// at OK with the field named and entered; nothing is repaired, created or stored.
TEST_F(MainWindowTest, ATypedNumberThatCannotBeStoredAsMeantIsRefusedAtOk) {
  // The shared middle of the messages. It begins with the closing quote and bracket after the
  // typed text and ends just before the default, so a case puts the field's name and text in front
  // and a number such as 180 behind.
  const std::string notANumber =
      "\") is not a whole number: type its digits alone (from -2147483648 to 2147483647), or empty the field to store "
      "its default, ";
  const struct {
    const char* field;
    const wchar_t* typed;
    std::string message;
  } cases[] = {
      {"e_SMTPPort", L"99999", "The field \"Port\" is 99999, not a port from 1 to 65535"},
      {"e_SMTPPort", L"0", "The field \"Port\" is 0, not a port from 1 to 65535"},
      {"e_SMTPPort", L"-1", "The field \"Port\" is -1, not a port from 1 to 65535"},
      {"e_SMTPPort", L"25abc",
       "The field \"Port\" (\"25abc\") is not a whole number: type its digits alone (a port from 1 to 65535), or "
       "empty the field to store its default, 25"},
      {"e_Interval", L"30 ", "The field \"Interval\" (\"30 " + notANumber + "180"},
      {"e_ConnectionTimeOut", L"1 000", "The field \"Timeout\" (\"1 000" + notANumber + "10"},
  };
  // Archiving is ticked with a folder that does not exist yet, so a refusal that came only after
  // the folder was made would be noticed.
  const std::string archive = appFolder.Path() + "\\new archive";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    dialogs.calls.clear();
    auto& f = Open();
    FillValidSettings();
    f.cb_Archive->SetChecked(true);
    f.e_ArchivePath->SetText(archive);
    f.SetMode(false);
    auto& field = ControlNamed<LabelledEdit>(f.Window(), c.field);
    field.EnterByKeyboard();
    // Selects the whole text, so the typed keys replace the default shown and are not added to it.
    SendMessageW(field.Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(c.typed);
    PressKey(VK_RETURN);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Closed());
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
    // The focus on the refused field is also what the second half of the case relies on: the next
    // keys go straight into it.
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(field.WideText(), c.typed) << "the typed text stays to be corrected";
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u) << "nothing stored";
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
    EXPECT_FALSE(tarq::DirectoryExists(archive)) << "nothing created";

    // Typed again over the selection: a number stored as typed.
    tarq::test::TypeText(L" 587");
    // The blank before 587 is accepted here, while the blank after 30 in the table is refused.
    // That no text is selected again shows that the refusal left the old text selected.
    PressKey(VK_RETURN);
    // Still the single message of the refusal: the second OK raised none.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(Closed());
    const std::string valueName = std::string(c.field) == "e_SMTPPort"   ? "SMTP Port"
                                  : std::string(c.field) == "e_Interval" ? "Interval"
                                                                         : "Connection time out";
    EXPECT_EQ(StoredInteger(SettingsKeyPath(), valueName), 587);
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
    // The accepted OK created this folder, and the next case expects it to be missing.
    // RemoveDirectoryA removes only an empty folder, which this one is as long as nothing has been
    // archived.
    RemoveDirectoryA(archive.c_str());
  }
}

// Follows a complete save: no dialog, the window hidden and free to close, all values stored, and
// the change signalled.
TEST_F(MainWindowTest, ValidOkSavesSignalsTheChangeAndCloses) {
  auto& f = Open();
  FillValidSettings();
  // A port without any digit falls back to 25, while one such as "25abc", with a digit in it, is
  // refused in the test of typed numbers.
  f.e_SMTPPort->SetText("smtp");  // no digit: the default
  f.cb_Broadcast->SetChecked(true);
  f.e_SMTPPassword->SetText("pw");
  Press(*f.b_OK);

  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(IsWindowVisible(f.Handle()));
  EXPECT_TRUE(CloseAllowed());
  // Every setting is written, not only the three fields and the others changed here, so a new
  // setting changes this count.
  EXPECT_EQ(ValueCount(SettingsKeyPath()), 20u);
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Administrators mail"), "admin@example.org");
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "Admin can broadcast"), 1);
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "SMTP Port"), 25);
  // The authentication box was left unticked, which is stored as 1.
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "SMTP Authentication"), 1);
  // The registry holds the password enciphered, so it is compared only after deciphering.
  EXPECT_EQ(tarq::store::DecipherPassword(*StoredText(SettingsKeyPath(), "SMTP Password")), "pw");
  EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999);
}

// OK writes back the stored password that nobody changed byte for byte, also one
// this build cannot decipher, which shows as an empty field that says so; a password
// typed into the field replaces it. With real clicks and keys.
TEST_F(MainWindowTest, OkWritesBackTheStoredPasswordNobodyChangedByteForByte) {
  for (const tarq::test::StoredPasswordCase& password : tarq::test::StoredPasswordCases()) {
    SCOPED_TRACE(password.what);
    form.reset();
    // Each case begins without stored values, so nothing saved by the case before can pass for a
    // value written back.
    tarq::test::DeleteKeyTree(ProductKeyPath());
    tarq::store::GlobalSettings settings;
    settings.administratorsMail = "admin@example.org";
    settings.trashAddress = "trash@example.org";
    settings.smtpHost = "smtp.example.org";
    settings.smtpAuthentication = true;
    tarq::store::SaveSettings(settings, tarq::store::SavePolicy::StepOfAChange);
    // Comes after SaveSettings, so that these raw bytes are what Open() finds, whatever the save
    // put under the same name. The other order could lose them.
    WriteRaw(SettingsKeyPath(), "SMTP Password", REG_SZ, password.data);

    auto& f = Open();
    EXPECT_EQ(f.e_SMTPPassword->Text(), password.shown);
    EXPECT_EQ(f.e_SMTPPassword->CueBanner(), password.readable ? L"" : kUnreadablePasswordCue);
    EXPECT_EQ(f.e_SMTPPassword->Hint(), password.readable ? "Password for authentication" : kUnreadablePasswordHint);
    // Taken after loading and before OK. Comparing the full set of values with it afterwards
    // catches a change in any setting, not just in the password.
    const auto stored = tarq::test::KeyValues(SettingsKeyPath());
    Press(*f.b_OK);
    // The streamed front() is evaluated only when the assertion fails, and then the list has at
    // least one text.
    ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(tarq::test::KeyValues(SettingsKeyPath()), stored) << "every value as it was";
    EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999);

    // A second window on the same stored values: the first OK proved that an untouched password is
    // kept, this one proves that typing replaces it.
    auto& g = Open();
    tarq::test::ClickCentre(g.e_SMTPPassword->Handle());
    // Selects whatever the field shows, so the typed password replaces a readable one entirely;
    // for an unreadable one the field is empty and this changes nothing.
    SendMessageW(g.e_SMTPPassword->Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(L"n3w pass");
    Press(*g.b_OK);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(SettingsKeyPath(), "SMTP Password").value_or("")), "n3w pass");
  }
}

// Saves each password with Enter and deciphers it again. Nothing is deleted between the turns, so
// from the second one on, each password replaces a stored and loaded one.
TEST_F(MainWindowTest, PasswordsOfPrintableCharactersAreAlwaysSaved) {
  // Passwords that the first releases refused as unstorable, and a few more.
  const std::string passwords[] = {"trntfujolbczropa", "aaaaalllll", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
                                   "~}|{ `_^]\\[@?>=<;:/.-,+*)(\'&%$#\"!", "Correct Horse Battery Staple 42"};
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    auto& f = Open();
    FillValidSettings();
    f.e_SMTPPassword->SetText(password);
    f.e_SMTPPassword->EnterByKeyboard();
    PressKey(VK_RETURN);
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(SettingsKeyPath(), "SMTP Password").value_or("")), password);
  }
}

// The refusal arrives through the error list and not as a dialog, and it comes before anything is
// written, although valid values for the other settings are waiting.
TEST_F(MainWindowTest, APasswordThatCannotBeStoredIsReportedAndNothingIsWritten) {
  auto& f = Open();
  FillValidSettings();
  // For every length of the prefix number a byte of it meets the key's first byte
  // as a zero.
  const char zeroing = static_cast<char>(0 - (static_cast<unsigned char>(tarq::CipherKey()[0]) + tarq::CipherOffset()));
  // Adding the key's first byte and the offset to this character gives 0 in a byte. If the two
  // came to 0x44, the character would be 0xBC, and 0xBC + 0x44 = 0x100, of which a byte keeps 00.
  // Five in a row cover the possible shifts of the key.
  f.e_SMTPPassword->SetText("pass" + std::string(5, zeroing));
  Press(*f.b_OK);
  // An assertion that ends the test, since the next line reads the first entry.
  ASSERT_EQ(errors.texts.size(), 1u);
  EXPECT_EQ(errors.texts[0], "The password for 'SMTP Password' cannot be stored: its cipher text would not survive the "
                             "registry. Please choose another password.");
  EXPECT_FALSE(Closed());
  EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u) << "not the values before the password either";
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

// Typed with real keys, as a keyboard of any language types them: what the ANSI
// code page cannot carry is refused at OK, not fitted ("\u0151" to "o") or replaced
// by "?", and nothing is stored; what it carries is stored as typed.
TEST_F(MainWindowTest, TypedTextTheCodePageCannotCarryIsRefusedAtOkNamingTheFieldAndTheCharacter) {
  const struct {
    const char* field;
    // The registry name under which the field's text is stored, used to read it back once the
    // corrected text is accepted.
    const char* value;
    std::wstring typed;
    std::string message;
  } cases[] = {
      {"e_SMTPAgent", "SMTP Mailer agent", L"Zo\u00EB \u0151 \u65E5\u672C",
       "The field \"Mailer agent\" (\"Zo\xEB ? ??\") holds the character U+0151, which the ANSI code page 1252 cannot "
       "hold; the configuration stores its texts in that code page"},
      {"e_Admin", "Administrators mail", L"\U0001F600admin@example.org",
       "The field \"Administrator's mail\" (\"?admin@example.org\") holds the character U+1F600, which the ANSI code "
       "page 1252 cannot hold; the configuration stores its texts in that code page"},
      // A password is never shown, not even in part.
      {"e_SMTPPassword", "SMTP Password", L"g\u00E9heim\u0151",
       "The field \"Password\" (\"******?\") holds the character U+0151, which the ANSI code page 1252 cannot hold; "
       "the configuration stores its texts in that code page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    dialogs.calls.clear();
    auto& f = Open();
    FillValidSettings();
    // Ticked, with the rules then reapplied by SetMode, because the password field is disabled
    // without authentication and could not be typed into.
    f.cb_SMTPSecure->SetChecked(true);
    f.SetMode(false);
    auto& field = ControlNamed<LabelledEdit>(f.Window(), c.field);
    field.EnterByKeyboard();
    // No text is selected by hand here. Entering a field by the keyboard selects its content, so
    // the address that FillValidSettings put into e_Admin is replaced, as the next check confirms.
    tarq::test::TypeText(c.typed);
    ASSERT_EQ(field.WideText(), c.typed) << "the edit holds every typed character";
    PressKey(VK_RETURN);

    // Only the first character that does not fit is named: the agent's text also holds two
    // Japanese ones, but the message speaks of U+0151 alone.
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Closed());
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
    EXPECT_EQ(GetFocus(), field.Handle());
    // Lengths count UTF-16 units: the emoji takes two, so with the 17 characters of the address
    // the selection runs from 0 to 19.
    EXPECT_EQ(field.Selection(), std::make_pair(0, static_cast<int>(c.typed.size())));
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u) << "nothing stored";
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));

    // Typed again over the selection, with characters the code page has.
    tarq::test::TypeText(L"Zo\u00EB \u00E9t\u00E9");
    PressKey(VK_RETURN);
    // Still the one message of the refusal; the corrected text passed without another.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(Closed());
    const auto stored = StoredText(SettingsKeyPath(), c.value);
    ASSERT_TRUE(stored);
    const bool password = std::string(c.value) == "SMTP Password";
    // In code page 1252 the two accented letters are the single bytes EB and E9, so the stored
    // text has one byte for each typed character. The password is deciphered first to allow the
    // same comparison.
    EXPECT_EQ(password ? tarq::store::DecipherPassword(*stored) : *stored, "Zo\xEB \xE9t\xE9");
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
  }
}

// The check of the typed texts at OK and Save with another code page, as a system set
// to Japanese has: a double-byte code page carries "\u65E5\u672C" but not "\u00EB".
TEST_F(MainWindowTest, TheCheckOfTypedTextsFollowsTheCodePage) {
  // The end shared by all refusals; a case supplies the field, the text, the character and the
  // code page number in front of it.
  const std::string tail = " cannot hold; the configuration stores its texts in that code page";
  const struct {
    const char* field;  // a settings field (checked at OK) or a list's (at Save)
    unsigned codePage;
    std::wstring typed;
    // Without a message the case expects the text to be accepted and stored.
    std::optional<std::string> message;
  } cases[] = {
      {"e_SMTPAgent", 932, L"\u65E5\u672C agent", std::nullopt},
      {"e_SMTPAgent", 932, L"\u65E5\u672C Zo\u00EB",
       "The field \"Mailer agent\" (\"\x93\xFA\x96\x7B Zo?\") holds the character U+00EB, which the ANSI code page 932" +
           tail},
      {"e_SMTPAgent", 1252, L"Zo\u00EB", std::nullopt},
      {"e_SMTPAgent", 1252, L"\u65E5\u672C",
       "The field \"Mailer agent\" (\"??\") holds the character U+65E5, which the ANSI code page 1252" + tail},
      {"m_Signature", 932, L"\u65E5\u672C", std::nullopt},
      {"m_Signature", 932, L"-- \r\n\u00C0 bient\u00F4t",
       "The field \"Signature\" (\"? bient?t\") holds the character U+00C0, which the ANSI code page 932" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.field << " " << c.codePage);
    form.reset();
    static_cast<void>(tarq::store::RegistryKey::DeleteTree(ProductKeyPath()));  // none on the first case
    dialogs.calls.clear();
    // Hands the code page to the window, so the check can be tried for 932 and 1252 whatever the
    // system itself uses.
    auto& f = Open(nullptr, c.codePage);
    Window& field = *f.Window().Find(c.field);
    // IsChild also finds deeper descendants, so the control's place in the window decides the
    // branch: m_Signature lies below the list pages and is checked at Save, e_SMTPAgent does not
    // and is checked at OK.
    const bool listField = IsChild(f.pc_List->Handle(), field.Handle());
    if (listField) {
      f.lb_Lists->SetItems({"news"});
      f.lb_Lists->SetItemIndex(0);
      // List-edit mode turns the OK button into Save and enables the list's fields. A list must be
      // selected first, as its pages are hidden otherwise.
      f.SetMode(true);
      f.pc_Main->SelectPage(1);
      f.pc_List->SelectPage(4);
    } else {
      FillValidSettings();
    }
    field.Focus();
    SendMessageW(field.Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(c.typed);
    Press(*f.b_OK);
    // For the signature, the message quotes only the line with the character: "-- " on the line
    // before is left out, and both letters that do not fit appear as question marks.
    EXPECT_EQ(dialogs.Messages(), c.message ? std::vector<std::string>{*c.message} : std::vector<std::string>{});
    if (c.message) {
      EXPECT_EQ(GetFocus(), field.Handle()) << "the field refused is entered";
    } else {
      // Success looks different in the two branches: Save leaves list-edit mode and keeps the
      // window open, while OK closes it.
      EXPECT_TRUE(listField ? !f.ListEditMode() : Closed()) << "stored";
    }
  }
}

// A text of any length can be typed or pasted; one too long for a registry value
// is refused at OK with its field named, and nothing is stored.
TEST_F(MainWindowTest, ATextTooLongForTheRegistryIsRefusedAtOk) {
  // The two lengths on either side of the limit. The stored text takes one byte more for its
  // terminating zero: 1048575 characters need 1048576 bytes and just fit, 1048576 characters need
  // 1048577 and are refused.
  for (const std::size_t length : {tarq::store::kMaxTextValueBytes - 1, tarq::store::kMaxTextValueBytes}) {
    SCOPED_TRACE(length);
    dialogs.calls.clear();
    auto& f = Open();
    FillValidSettings();
    f.e_SMTPHelo->EnterByKeyboard();
    ASSERT_TRUE(tarq::test::PasteText(std::wstring(length, L'h')));
    // An edit control has a text limit of its own by default, far below this length; if the paste
    // were cut, the refusal below would not be tested at all.
    ASSERT_EQ(f.e_SMTPHelo->WideText().size(), length) << "the paste was cut";
    Press(*f.b_OK);
    if (length < tarq::store::kMaxTextValueBytes) {
      EXPECT_TRUE(dialogs.calls.empty());
      EXPECT_EQ(StoredText(SettingsKeyPath(), "SMTP Helo name"), std::string(length, 'h'));
    } else {
      EXPECT_EQ(dialogs.Messages(),
                std::vector<std::string>{"The field \"Helo name\" is too long to be stored: it would take 1048577 bytes "
                                         "of the registry, where a value holds at most 1048576"});
      EXPECT_FALSE(Closed());
      EXPECT_EQ(GetFocus(), f.e_SMTPHelo->Handle());
      EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    }
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
  }
}

// The stored 999 tells this apart from a mere close: Enter ran the full OK, with its checks and
// its save.
TEST_F(MainWindowTest, EnterInASingleLineEditRunsOk) {
  auto& f = Open();
  FillValidSettings();
  f.e_Trash->EnterByKeyboard();
  PressKey(VK_RETURN);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999);
}

// Both ways start from settings that OK would accept, so an empty registry afterwards shows that
// closing skipped the save, not that a check refused it.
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
    // The window's handle still answers after closing, as the window is only hidden until
    // form.reset() destroys it.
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
  // Wraps the window's own guard: the request is counted, then the original decides through
  // canClose. The behaviour stays as it was, and the count shows that a request reached the guard
  // and was not dropped earlier.
  f.Window().OnCloseQuery = [&](bool& canClose) {
    ++asked;
    guard(canClose);
  };
  PressKey(VK_F4, {VK_MENU});
  EXPECT_EQ(asked, 1) << "Alt+F4 did not reach the close guard";
  PostMessageA(f.Handle(), WM_CLOSE, 0, 0);
  // The posted WM_CLOSE waits in the queue, so messages must be pumped before counting. The
  // log-off query below is sent and answered at once, and needs no pumping.
  PumpFor(50);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(SendMessageA(f.Handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
  EXPECT_EQ(asked, 3);
  // The caption's close button (greyed, there for the system menu) by the real mouse.
  RECT outer{};
  GetWindowRect(f.Handle(), &outer);
  POINT closeButton{-1, -1};
  // Searches a strip of the caption from the right edge inwards, each column from the top down,
  // asking the window what lies at each point. The first hit is on the button's edge, so the
  // target is moved 3 pixels left and down into it. Setting closeButton.x ends both loops; with a
  // right edge at 800, x runs from 799 to 741.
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
  // SendInput only queues the mouse events; they reach the window while messages are pumped.
  PumpFor(200);
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(IsWindowVisible(f.Handle()));

  // Cancel lets the window close, through the same guard; from then on every close
  // request is let through.
  const int askedBefore = asked;
  // The count was taken afresh just before this, so the result does not depend on whether the
  // click on the greyed button asked the guard.
  Press(*f.b_Cancel);
  EXPECT_EQ(asked, askedBefore + 1);
  EXPECT_TRUE(Closed());
  // Cancel hid the window but did not destroy it, so it can be shown again to try the requests
  // once closing is allowed.
  f.Window().Show();
  EXPECT_EQ(SendMessageA(f.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  PressKey(VK_F4, {VK_MENU});
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

// Loading stops at the first value of the wrong type. The settings here lie on both sides of
// "Interval" in reading order, which is what separates those shown from those left at their
// defaults. The text "60" is not converted to a number.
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
  // Needed because the stored "Archive letters" was loaded and the box is ticked: with an empty
  // path OK would refuse. OK then creates the folder.
  f.e_ArchivePath->SetText(appFolder.Path() + "\\letters");
  Press(*f.b_OK);
  EXPECT_TRUE(Closed());
  // The default shown in the field was saved over the text "60", so the value now reads as an
  // integer.
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "Interval"), 180);
  EXPECT_TRUE(tarq::DirectoryExists(appFolder.Path() + "\\letters"));
}

// Goes through all 64 combinations of six two-way inputs and compares each control with the rule
// in its layout row. A new condition needs its input added both here and in ControlInputs.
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
              f.lb_Lists->SetItemIndex(listSelected ? 1 : -1);
              f.cb_Archive->SetChecked(archive);
              f.cb_SMTPSecure->SetChecked(auth);
              // Selects the first members entries: none for 0, both for 2.
              for (int i = 0; i < 2; ++i) f.lb_Members->SetSelected(i, i < members);
              f.lb_Banned->SetSelected(0, banned > 0);
              // Comes last, as it applies the rules to the selections and boxes just set; those
              // direct changes are not relied on to do so.
              f.SetMode(mode);

              // Filled by position, so this order must follow the fields of ControlInputs.
              const ControlInputs inputs{mode, listSelected, members, banned, archive, auth};
              SCOPED_TRACE(::testing::Message() << "mode " << mode << " list " << listSelected << " archive "
                                                << archive << " auth " << auth << " members " << members
                                                << " banned " << banned);
              for (const MainLayoutRow& row : MainWindowLayout()) {
                Window& control = *row.control.Of(f);
                // A row without a rule stands for a control that stays enabled.
                const bool enabled = !row.enabledWhen || Holds(row.enabledWhen->condition, inputs);
                EXPECT_EQ(control.Enabled(), enabled) << row.control.Name();
                if (row.control.Is<LabelledEdit>()) {
                  EXPECT_EQ(LabelOf(control).Enabled(), control.Enabled()) << row.control.Name();
                }
              }
              // The list pages depend only on a list being selected, not on the mode, so a list
              // can be looked at without editing it.
              EXPECT_EQ(f.pc_List->Visible(), listSelected);
              EXPECT_EQ(f.b_OK->Text(), mode ? "&Save" : "&OK");
              EXPECT_EQ(f.b_Cancel->Text(), mode ? "&Discard" : "&Cancel");
              // Checked apart from the table, because the expectation above comes from the table
              // itself and would follow a wrong rule put there.
              for (Window* always : {static_cast<Window*>(f.b_OK), static_cast<Window*>(f.b_Cancel),
                                     static_cast<Window*>(f.b_Help), static_cast<Window*>(f.b_About)})
                EXPECT_TRUE(always->Enabled()) << always->Name();
            }
}

// Where the test before sets states directly and applies the rules with SetMode, this one lets
// real clicks and keys do it, so it covers the handlers behind the controls.
TEST_F(MainWindowTest, ClicksAndKeyboardSelectionReapplyTheirRules) {
  auto& f = Open();
  // Archive letters: the path is enabled and disabled, never cleared.
  f.e_ArchivePath->SetText("C:\\letters");
  Press(*f.cb_Archive);
  EXPECT_TRUE(f.e_ArchivePath->Enabled());
  EXPECT_TRUE(f.b_Browse->Enabled());
  // The second click unticks the box again, which must disable both controls and leave the path's
  // text alone.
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
  // The page must be showing before its list can take the focus and the arrow key.
  f.pc_Main->ChangePage(2);
  f.lb_Banned->Focus();
  EXPECT_FALSE(f.b_BannedEdit->Enabled());
  // Down selects the first entry of a list without a selection, and that change alone must enable
  // the buttons.
  PressKey(VK_DOWN);
  EXPECT_EQ(f.lb_Banned->SelectedCount(), 1);
  EXPECT_TRUE(f.b_BannedEdit->Enabled());
  EXPECT_TRUE(f.b_BannedDelete->Enabled());
  // A member selected with the keyboard in list-edit mode.
  f.lb_Lists->SetItems({"news"});
  f.lb_Lists->SetItemIndex(0);
  f.lb_Members->SetItems({"a@example.org", "b@example.org"});
  // Members can be edited only in list-edit mode, so without this the buttons would stay disabled
  // whatever is selected.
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
    // The second list is selected, so falling back to the first one, or to none, after Save or
    // Discard would be noticed.
    f.lb_Lists->SetItemIndex(1);
    f.SetMode(true);
    ASSERT_EQ(f.b_OK->Text(), "&Save");
    Press(save ? *f.b_OK : *f.b_Cancel);
    EXPECT_FALSE(f.ListEditMode());
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(CloseAllowed());
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 1);
    EXPECT_TRUE(f.pc_List->Visible());
    EXPECT_FALSE(f.e_From->Enabled());
    EXPECT_EQ(f.b_OK->Text(), "&OK");
    EXPECT_EQ(f.b_Cancel->Text(), "&Cancel");
    // Save signals the change just as OK does, while Discard must leave no signal behind. Neither
    // writes the general settings, as the next check shows.
    EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), save ? std::optional<std::int32_t>(999) : std::nullopt);
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
  }
}

// Esc presses the Cancel button, which is Discard in this mode, so one Esc leaves the editing and
// does not close the window.
TEST_F(MainWindowTest, EscInListEditModeOnlyDiscards) {
  auto& f = Open();
  f.lb_Lists->SetItems({"news"});
  f.lb_Lists->SetItemIndex(0);
  f.SetMode(true);
  f.pc_Main->ChangePage(1);
  f.e_From->EnterByKeyboard();
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(f.ListEditMode());
  EXPECT_FALSE(Closed());
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileOnlyWhenItIsThere) {
  auto& f = Open();
  // Pressed before the file exists: nothing is opened and no dialog complains.
  Press(*f.b_Help);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(dialogs.calls.empty());
  const std::string helpFile = appFolder.Path() + "\\Help.hlp";
  CloseHandle(CreateFileA(helpFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  Press(*f.b_Help);
  EXPECT_EQ(opened, std::vector<std::string>{helpFile});
}

TEST_F(MainWindowTest, BrowseStartsAtAnExistingArchivePathAndTakesOnlyAChosenFolder) {
  const std::string existing = appFolder.Path() + "\\Archive";
  const struct {
    const char* situation;
    std::string pathBefore;
    // No value stands for a cancelled dialog. An empty string is an answer without a folder; both
    // must leave the path as it was.
    std::optional<std::string> answer;
    // A path that exists is offered as the starting folder; one that does not is replaced by an
    // empty start.
    std::string expectedInitial;
    std::string pathAfter;
  } cases[] = {
      {"existing path, folder chosen", existing, "C:\\chosen", existing, "C:\\chosen"},
      {"missing path, cancelled", "C:\\no\\such\\folder", std::nullopt, "", "C:\\no\\such\\folder"},
      {"empty folder returned", existing, std::string(), existing, existing},
  };
  auto& f = Open();
  // The Browse button is enabled only while archiving is ticked, so the box is set and the rules
  // are reapplied before it is pressed.
  f.cb_Archive->SetChecked(true);
  f.SetMode(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    dialogs.calls.clear();
    f.e_ArchivePath->SetText(c.pathBefore);
    // Each press uses up one scripted answer, so exactly one is queued per case.
    dialogs.browseAnswers.push_back(c.answer);
    Press(*f.b_Browse);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "browse");
    EXPECT_EQ(dialogs.calls[0].text, "Select a directory");
    EXPECT_EQ(dialogs.calls[0].initial, c.expectedInitial);
    EXPECT_EQ(f.e_ArchivePath->Text(), c.pathAfter);
  }
  // A chosen folder changes only the field; it reaches the registry at OK.
  EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
}

// ---- Layout ----

TEST_F(MainWindowTest, EveryRowMakesItsControlUnderItsNameAndPutsItIntoItsMember) {
  // Ties each row together in three ways: the member it fills, the name it is found by and the
  // window it sits in. A row pointing at the wrong member would pass one of these but not all.
  auto& f = Open();
  for (const MainLayoutRow& row : MainWindowLayout()) {
    Window* control = row.control.Of(f);
    ASSERT_NE(control, nullptr) << row.control.Name();
    EXPECT_EQ(f.Window().Find(row.control.Name()), control) << row.control.Name();
    EXPECT_EQ(control->Name(), row.control.Name());
    // Rows without a parent are not compared here.
    if (row.parent) {
      EXPECT_EQ(GetParent(control->Handle()), row.parent.Of(f)->Handle()) << row.control.Name();
    }
  }
}

TEST_F(MainWindowTest, ControlsHaveTheirSizes) {
  auto& f = Open();
  const struct {
    const char* name;
    int width, height;
  } cases[] = {
      {"pc_Main", 594, 384},       {"p_Bottom", 594, 38},        {"b_OK", 105, 25},           {"b_Help", 105, 25},
      {"b_About", 105, 25},        {"b_Cancel", 105, 25},        {"gb_Options", 281, 346},    {"gb_SMTP", 281, 346},
      {"e_ArchivePath", 239, 21},  {"b_Browse", 25, 25},         {"e_SMTPPort", 81, 21},      {"b_Export", 120, 25},
      {"b_Import", 120, 25},       {"lb_Lists", 177, 281},       {"b_AddList", 55, 25},       {"b_EditList", 55, 25},
      {"b_DeleteList", 55, 25},    {"b_AddListLike", 177, 25},   {"e_POPPort", 139, 21},      {"lb_Members", 314, 312},
      {"b_Add", 75, 25},           {"b_Edit", 75, 25},           {"b_Delete", 75, 25},        {"m_Signature", 386, 135},
      {"m_RegInfo", 386, 132},     {"lb_Banned", 494, 347},      {"b_BannedAdd", 75, 25},     {"b_BannedEdit", 75, 25},
      {"b_BannedDelete", 75, 25},
  };
  for (const auto& c : cases) {
    const Rect bounds = ControlNamed<Window>(f.Window(), c.name).Bounds();
    EXPECT_EQ(bounds.width, c.width) << c.name;
    EXPECT_EQ(bounds.height, c.height) << c.name;
  }
  EXPECT_EQ(f.p_Left->Bounds().width, 185);
  // The bottom panel starts where the page control's 384 pixels end.
  EXPECT_EQ(f.p_Bottom->Bounds().y, 384);
  // Side by side, the browse button directly right of the archive path.
  EXPECT_EQ(f.b_Browse->Bounds().x, f.e_ArchivePath->Bounds().x + 239);
  EXPECT_EQ(f.gb_SMTP->Bounds().y, f.gb_Options->Bounds().y);
  // The same as "at least 281 to the right": if the options box began at 4, the SMTP box would
  // have to begin at 285 or later, so the two may touch but not overlap.
  EXPECT_GT(f.gb_SMTP->Bounds().x, f.gb_Options->Bounds().x + 281 - 1);
}

TEST_F(MainWindowTest, LabelsSitThreePixelsAboveTheirEditsAndEveryControlUsesTahoma13) {
  auto& f = Open();
  for (const char* name : {"e_Admin", "e_ArchivePath", "e_SMTPPort", "e_POPPassword", "e_ReplyTo"}) {
    auto& edit = ControlNamed<LabelledEdit>(f.Window(), name);
    const Rect label = LabelOf(edit).Bounds();
    // The gap of 3 is counted from the label's lower edge, its y plus its height, to the top of
    // the edit.
    EXPECT_EQ(label.y + label.height + 3, edit.Bounds().y) << name;
    EXPECT_EQ(label.x, edit.Bounds().x) << name;
  }
  for (const char* name : {"e_Admin", "cb_Log", "b_OK", "lb_Banned", "m_Signature", "pc_Main"}) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(ControlNamed<Window>(f.Window(), name).Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "Tahoma") << name;
    // A negative font height asks for the height of the characters themselves; a positive one
    // would include the leading and give smaller letters.
    EXPECT_EQ(font.lfHeight, -13) << name;
  }
}

// The window moved to a screen of 144 DPI, as the system tells a per-monitor aware
// window: the client area, every size of the layout table and the font grow by half,
// no caption outgrows its control, and back at 96 DPI every size is as it was.
TEST_F(MainWindowTest, AtADensityOf144EverySizeAndTheFontGrowByHalfAndBackAt96EverySizeIsAsBefore) {
  // Going from 96 to 144 DPI multiplies by 1.5, and halves round away from zero: 594 becomes 891,
  // 422 becomes 633, the font's -13 becomes -20 (from -19.5) and the label gap of 3 becomes 5
  // (from 4.5).
  auto& f = Open();
  const auto layout = MainWindowLayout();
  // Every window of the layout and every label of an edit.
  const auto placed = [&] {
    std::map<std::string, Rect> bounds;
    for (const MainLayoutRow& row : layout) {
      const std::string name(row.control.Name());
      bounds[name] = row.control.Of(f)->Bounds();
      if (row.control.Is<LabelledEdit>()) bounds[name + "Label"] = LabelOf(*row.control.Of(f)).Bounds();
    }
    return bounds;
  };
  const auto fontHeight = [](const Window& window) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window.Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
  };
  const auto takesFont = [](const MainControl& c) { return !c.Is<Panel>() && !c.Is<GroupBox>() && !c.Is<Page>(); };
  const auto hasCaption = [](const MainControl& c) { return c.Is<Label>() || c.Is<CheckBox>() || c.Is<Button>(); };
  // Position and size are scaled separately from the design numbers, as the window must do it;
  // scaling the right edge instead could differ by a pixel.
  const auto scaled = [](const Rect& design) {
    return Rect{tarq::ScaledToDpi(design.x, 144), tarq::ScaledToDpi(design.y, 144),
                tarq::ScaledToDpi(design.width, 144), tarq::ScaledToDpi(design.height, 144)};
  };
  const std::map<std::string, Rect> before = placed();
  for (const MainLayoutRow& row : layout) {
    if (hasCaption(row.control)) {
      // Checked at 96 DPI first, so a caption too wide at 144 can be put down to the scaling and
      // not to the design.
      EXPECT_LE(TextOverflow(row.control.Of(f)->Handle(), f.Window().Host().Font()), 0) << row.control.Name();
    }
  }

  // The size passed on is the one at 96 DPI in both calls.
  SendDpiChange(f.Handle(), 144, kMainClientWidth, kMainClientHeight);
  EXPECT_EQ(f.Window().Dpi(), 144);
  EXPECT_EQ(ClientSize(f.Handle()).cx, 891);
  EXPECT_EQ(ClientSize(f.Handle()).cy, 633);
  for (const MainLayoutRow& row : layout) {
    SCOPED_TRACE(std::string(row.control.Name()));
    const Window& window = *row.control.Of(f);
    // Rows without bounds of their own take their size from elsewhere, so there is no design size
    // to scale for them.
    if (row.bounds != Rect{}) {
      EXPECT_EQ(window.Bounds(), scaled(row.bounds));
    }
    if (takesFont(row.control)) {
      EXPECT_EQ(fontHeight(window), -20);
    }
    if (hasCaption(row.control)) {
      EXPECT_LE(TextOverflow(window.Handle(), f.Window().Host().Font()), 0);
    }
    if (row.control.Is<LabelledEdit>()) {
      const Window& edit = window;
      const Rect label = LabelOf(edit).Bounds();
      EXPECT_EQ(label.y + label.height + 5, edit.Bounds().y);
      EXPECT_EQ(label.x, edit.Bounds().x);
      EXPECT_EQ(label.width, edit.Bounds().width);
      // A label is exactly one line of the scaled font high, not its old height times 1.5.
      EXPECT_EQ(label.height, f.Window().Host().LineHeight());
      EXPECT_EQ(fontHeight(LabelOf(edit)), -20);
      EXPECT_LE(TextOverflow(LabelOf(edit).Handle(), f.Window().Host().Font()), 0);
    }
  }
  EXPECT_GT(f.Window().Host().LineHeight(), before.at("e_AdminLabel").height);
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETITEMHEIGHT, 0, 0), f.Window().Host().LineHeight());
  // The pages fill their page controls at the new size.
  EXPECT_GT(ControlNamed<Window>(f.Window(), "tab_general").Bounds().width, before.at("tab_general").width * 3 / 2 - 8);
  EXPECT_GT(ControlNamed<Window>(f.Window(), "tab_Members").Bounds().height, before.at("tab_Members").height * 3 / 2 - 8);

  SendDpiChange(f.Handle(), 96, kMainClientWidth, kMainClientHeight);
  EXPECT_EQ(ClientSize(f.Handle()).cx, 594);
  EXPECT_EQ(ClientSize(f.Handle()).cy, 422);
  // Every rectangle must match exactly. Sizes scaled from the current ones and not from the design
  // would drift by rounding and fail here.
  EXPECT_EQ(placed(), before);
  for (const MainLayoutRow& row : layout) {
    if (takesFont(row.control)) {
      EXPECT_EQ(fontHeight(*row.control.Of(f)), -13) << row.control.Name();
    }
  }
  EXPECT_EQ(SendMessageA(f.lb_Members->Handle(), LB_GETITEMHEIGHT, 0, 0), 16);
}

TEST_F(MainWindowTest, PasswordsShowStarsAndTheExportButtonsNeverShow) {
  auto& f = Open();
  for (Edit* password : {static_cast<Edit*>(f.e_SMTPPassword), static_cast<Edit*>(f.e_POPPassword)})
    EXPECT_EQ(SendMessageA(password->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*') << password->Name();
  EXPECT_EQ(SendMessageA(f.e_SMTPHost->Handle(), EM_GETPASSWORDCHAR, 0, 0), 0);
  // A window counts as visible only if its parents are, so the General page is selected first; the
  // buttons must then be hidden themselves and not merely lie on a hidden page.
  f.pc_Main->SelectPage(0);
  EXPECT_FALSE(IsWindowVisible(f.b_Export->Handle()));
  EXPECT_FALSE(IsWindowVisible(f.b_Import->Handle()));
  EXPECT_EQ(f.b_Export->Text(), "Export settings");
  EXPECT_EQ(f.b_Import->Text(), "&Import settings");
  // Hidden, so Alt+I does nothing.
  PressKey('I', {VK_MENU});
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MainWindowTest, HintsAreTheControlsToolTips) {
  auto& f = Open();
  const struct {
    const char* control;
    const char* hint;
  } cases[] = {
      {"e_Admin", "Mail address used by the administrator"},
      {"cb_Archive", "Save all the incomming letters"},
      {"b_Browse", "Browse"},
      {"e_SMTPPort", "Port used for the SMTP connection  (std=25)"},
      {"cb_SMTPUseEhlo", "Check if the SMTP client desires authetication type information from the server"},
      {"lb_Members", "Members of the list"},
      {"e_ReplyTo", "If replying to the list, this line will show the original sender. Use %s to display the original address"},
  };
  for (const auto& c : cases) {
    // The wide call, as the ANSI one stops at 80 characters.
    wchar_t text[512] = {};
    TOOLINFOW info{};
    // The tool tip finds its entry by size, owner window and id together, and the id is the
    // control's own handle, so each control has to be registered with it.
    info.cbSize = sizeof info;
    info.hwnd = f.Handle();
    info.uId = reinterpret_cast<UINT_PTR>(ControlNamed<Window>(f.Window(), c.control).Handle());
    info.lpszText = text;
    SendMessageW(tarq::test::ToolTipsOf(f.Handle()), TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(tarq::AnsiFromWide(text), c.hint) << c.control;
  }
}

TEST_F(MainWindowTest, TabVisitsTheReachableControlsInLayoutOrder) {
  auto& f = Open();
  // On a first start the archive path, its Browse button and the authentication fields are
  // disabled, so Tab passes over them and they are missing here.
  const std::vector<std::string> expected{
      "e_Admin",   "cb_Broadcast",   "e_Trash",         "cb_Archive", "e_ConnectionTimeOut", "e_Interval", "cb_Log",
      "e_Sleep",   "e_SMTPHost",     "e_SMTPPort",      "cb_SMTPSecure", "e_SMTPAgent",      "e_SMTPHelo",
      "cb_SMTPUseEhlo", "cb_SMTPPipeline", "b_OK",     "b_Help",     "b_About",             "b_Cancel",   "pc_Main"};
  // The page control is also the last name in the list, so 20 presses go once round the whole
  // window and end where they began.
  f.pc_Main->Focus();
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    PressKey(VK_TAB);
    Window* focused = Window::FromHandle(GetFocus());
    // A focus on something that is no control of the window shows up as "?" in the comparison and
    // does not crash the test.
    visited.push_back(focused ? focused->Name() : "?");
  }
  EXPECT_EQ(visited, expected);
  PressKey(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), f.b_Cancel->Handle());
  // An edit entered with Tab has its whole text selected.
  f.e_Trash->SetText("trash");
  // The check box comes just before e_Trash in the Tab order, so one Tab enters the edit; the
  // selection of 0 to 5 is all of "trash".
  f.cb_Broadcast->Focus();
  PressKey(VK_TAB);
  EXPECT_EQ(f.e_Trash->Selection(), std::make_pair(0, 5));
}

TEST_F(MainWindowTest, PageMnemonicsAndCtrlTabSwitchPages) {
  auto& f = Open();
  PressKey('L', {VK_MENU});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 1);
  PressKey('B', {VK_MENU});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 2);
  PressKey(VK_TAB, {VK_CONTROL});
  // There are three main pages and both directions wrap: forward from 2 to 0, then back from 0 to
  // 2.
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
  PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 2);
  // The two list pages share P: each press goes on to the next of them.
  f.lb_Lists->SetItems({"news"});
  f.lb_Lists->SetItemIndex(0);
  // Applies the rules to the selection just made, which shows the list pages; hidden pages could
  // not answer to their letters.
  f.SetMode(false);
  f.pc_Main->ChangePage(1);
  // Starts on a page that does not answer to P, so the first press must find page 0 by searching
  // on past the end.
  f.pc_List->SelectPage(3);
  PressKey('P', {VK_MENU});
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 0);
  PressKey('P', {VK_MENU});
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 1);
  PressKey('P', {VK_MENU});
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 0);
}

}  // namespace

// The main window's OK: each check that refuses a field, and what it stores when
// every field passes (numbers, passwords, texts in the code page, lengths).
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
#include "common/file_system.h"
#include "common/windows_text.h"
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
using tarq::test::ControlNamed;
using tarq::test::MainFormProbe;
using tarq::test::MainWindowTest;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredText;
using tarq::test::WriteRaw;

// Each round starts from settings that pass, spoils one of them and presses OK. The refusal must
// show one message, return to page 0, select the whole text of the field, keep the window open and
// write nothing.
TEST_F(MainWindowTest, EachFailingCheckShowsItsMessageOnTheGeneralPageWithItsFieldSelected) {
  const struct {
    const char* situation;
    std::function<void(MainFormProbe&)> edit;
    const char* message;
    const char* field;
    // Counts the characters left in the field, blanks included: \" \t \" gives 3, and the path on
    // drive Q: gives 16, each backslash counting once.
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
    // Cleared before the window opens, so a message shown while opening would be counted against
    // the case too.
    dialogs.calls.clear();
    auto& f = Open();
    FillValidSettings();
    // Runs after the valid values are filled in, so the spoiled field is the one that makes OK
    // fail.
    c.edit(f);
    // The cases set the archive box by code. Applying the mode again enables the path edit, which
    // must be able to take the focus when it is refused.
    f.SetMode(false);
    f.pc_Main->ChangePage(2);  // the check must bring the General page back
    Press(*f.b_OK);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
    auto& field = ControlNamed<LabelledEdit>(f.Window(), c.field);
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(field.Selection(), std::make_pair(0, c.selectedLength));
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
    // A refused OK must not lift the close guard, or the next attempt to close would lose what was
    // typed.
    EXPECT_FALSE(CloseAllowed());
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    // IPC is written with a successful save, so its absence shows that no change was signalled.
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
    form.reset();
  }
}

TEST_F(MainWindowTest, NumbersThatAreNoNumbersShowTheirDefaultsAfterOkEvenWhenACheckFails) {
  auto& f = Open();
  FillValidSettings();
  // The empty host makes OK fail after the other three numbers have been handled but before the
  // port is looked at, which separates the two stages.
  f.e_SMTPHost->SetText("");
  f.e_Interval->SetText("twelve");
  f.e_Sleep->SetText("");
  f.e_ConnectionTimeOut->SetText("$1F");  // hexadecimal is a number
  f.e_SMTPPort->SetText("port");          // checked only after the host
  Press(*f.b_OK);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Please, enter a SMTP host name"});
  // The defaults are written into the edits themselves, \"twelve\" becoming 180 and the empty
  // field 1, even though OK is refused.
  EXPECT_EQ(f.e_Interval->Text(), "180");
  EXPECT_EQ(f.e_Sleep->Text(), "1");
  // A number that is accepted keeps its spelling: $1F is not rewritten as 31.
  EXPECT_EQ(f.e_ConnectionTimeOut->Text(), "$1F");
  EXPECT_EQ(f.e_SMTPPort->Text(), "port");
}

// Typed with real keys: a number that the configuration check calls an error (a
// port outside 1-65535), and digits with other characters around them, are refused
// at OK with the field named and entered; nothing is repaired, created or stored.
TEST_F(MainWindowTest, ATypedNumberThatCannotBeStoredAsMeantIsRefusedAtOk) {
  // Shared by the fields without a range of their own. It begins with the quote that closes the
  // typed text, so a case gives the text before it and the default after it.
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
  // Does not exist yet. With the archive box ticked, its absence after a refusal shows that the
  // numbers are checked before the folder is created.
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
    // Selects everything, so the typed keys replace the value shown at opening instead of being
    // added to it.
    SendMessageW(field.Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(c.typed);
    // Enter in a field works as a press of OK.
    PressKey(VK_RETURN);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Closed());
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(field.WideText(), c.typed) << "the typed text stays to be corrected";
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u) << "nothing stored";
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
    EXPECT_FALSE(tarq::DirectoryExists(archive)) << "nothing created";

    // Typed again over the selection: a number stored as typed.
    tarq::test::TypeText(L" 587");
    PressKey(VK_RETURN);
    // Still the one message from the refusal: the second OK added none. The blank before 587 did
    // no harm, unlike the one after 30.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(Closed());
    // Maps the control to its registry value. The last branch takes every field that is not named,
    // so a case for a further field needs a branch of its own.
    const std::string valueName = std::string(c.field) == "e_SMTPPort"   ? "SMTP Port"
                                  : std::string(c.field) == "e_Interval" ? "Interval"
                                                                         : "Connection time out";
    EXPECT_EQ(StoredInteger(SettingsKeyPath(), valueName), 587);
    // The window, the stored values and the folder all go before the next case, which expects none
    // of them. RemoveDirectoryA removes the folder only if it is empty.
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
    RemoveDirectoryA(archive.c_str());
  }
}

TEST_F(MainWindowTest, ValidOkSavesSignalsTheChangeAndCloses) {
  auto& f = Open();
  FillValidSettings();
  f.e_SMTPPort->SetText("smtp");  // no digit: the default
  f.cb_Broadcast->SetChecked(true);
  f.e_SMTPPassword->SetText("pw");
  Press(*f.b_OK);

  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(IsWindowVisible(f.Handle()));
  // After an accepted OK the guard lets the window close, the opposite of every refusal above.
  EXPECT_TRUE(CloseAllowed());
  // The whole set is written, including the fields that were left at their defaults, not just the
  // six set here.
  EXPECT_EQ(ValueCount(SettingsKeyPath()), 20u);
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Administrators mail"), "admin@example.org");
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "Admin can broadcast"), 1);
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "SMTP Port"), 25);
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "SMTP Authentication"), 1);
  // The registry holds the password enciphered, so it is compared after deciphering.
  EXPECT_EQ(tarq::store::DecipherPassword(*StoredText(SettingsKeyPath(), "SMTP Password")), "pw");
  EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999);
}

// OK writes back the stored password that nobody changed byte for byte, also one
// this build cannot decipher, which shows as an empty field that says so; a password
// typed into the field replaces it. With real clicks and keys.
TEST_F(MainWindowTest, OkWritesBackTheStoredPasswordNobodyChangedByteForByte) {
  for (const tarq::test::StoredPasswordCase& password : tarq::test::StoredPasswordCases()) {
    SCOPED_TRACE(password.what);
    // The window is released before its key is deleted, so that every password case starts without
    // values from the one before.
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
    tarq::store::GlobalSettings settings;
    settings.administratorsMail = "admin@example.org";
    settings.trashAddress = "trash@example.org";
    settings.smtpHost = "smtp.example.org";
    settings.smtpAuthentication = true;
    // The ordinary settings are saved first and the password is then overwritten raw. In the other
    // order the save would replace the bytes under test.
    tarq::store::SaveSettings(settings, tarq::store::SavePolicy::StepOfAChange);
    WriteRaw(SettingsKeyPath(), "SMTP Password", REG_SZ, password.data);

    auto& f = Open();
    EXPECT_EQ(f.e_SMTPPassword->Text(), password.shown);
    EXPECT_EQ(f.e_SMTPPassword->CueBanner(), password.readable ? L"" : kUnreadablePasswordCue);
    EXPECT_EQ(f.e_SMTPPassword->Hint(), password.readable ? "Password for authentication" : kUnreadablePasswordHint);
    // Taken after opening and before OK, so the comparison below shows exactly what OK changed in
    // this key. IPC lies under the product key and is checked separately.
    const auto stored = tarq::test::KeyValues(SettingsKeyPath());
    Press(*f.b_OK);
    ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(tarq::test::KeyValues(SettingsKeyPath()), stored) << "every value as it was";
    EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999);

    // A second window reads the stored values again. The first one has closed by now, and f is not
    // used after this point.
    auto& g = Open();
    tarq::test::ClickCentre(g.e_SMTPPassword->Handle());
    // A click only places the caret, so the text is selected as a whole; otherwise the new
    // password would be inserted into the one shown.
    SendMessageW(g.e_SMTPPassword->Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(L"n3w pass");
    Press(*g.b_OK);
    ASSERT_TRUE(Closed());
    // A missing value becomes an empty text, so the comparison is made without dereferencing an
    // empty optional.
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(SettingsKeyPath(), "SMTP Password").value_or("")), "n3w pass");
  }
}

TEST_F(MainWindowTest, PasswordsOfPrintableCharactersAreAlwaysSaved) {
  // Passwords that the first releases refused as unstorable, and a few more.
  const std::string passwords[] = {"trntfujolbczropa", "aaaaalllll", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
                                   "~}|{ `_^]\\[@?>=<;:/.-,+*)(\'&%$#\"!", "Correct Horse Battery Staple 42"};
  // The key is not deleted between rounds, so each OK also has to replace the password stored by
  // the round before.
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    auto& f = Open();
    FillValidSettings();
    f.e_SMTPPassword->SetText(password);
    f.e_SMTPPassword->EnterByKeyboard();
    PressKey(VK_RETURN);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(SettingsKeyPath(), "SMTP Password").value_or("")), password);
  }
}

TEST_F(MainWindowTest, APasswordThatCannotBeStoredIsReportedAndNothingIsWritten) {
  auto& f = Open();
  FillValidSettings();
  // For every length of the prefix number a byte of it meets the key's first byte
  // as a zero.
  const char zeroing = static_cast<char>(0 - (static_cast<unsigned char>(tarq::CipherKey()[0]) + tarq::CipherOffset()));
  // Five copies in a row cover five neighbouring positions, so a shift by a digit or two in the
  // prefix still puts one of them opposite the key's first byte.
  f.e_SMTPPassword->SetText("pass" + std::string(5, zeroing));
  Press(*f.b_OK);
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
    const char* value;
    std::wstring typed;
    // Each character that cannot be carried shows as one \"?\", and the message names the first of
    // them: in the first case U+0151, not the two that follow. The emoji takes two UTF-16 units
    // but counts as one character. In the password the six characters that fit show as stars.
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
    // The password edit is enabled only with authentication on, and SetMode applies that rule
    // before the field is entered.
    f.cb_SMTPSecure->SetChecked(true);
    f.SetMode(false);
    auto& field = ControlNamed<LabelledEdit>(f.Window(), c.field);
    field.EnterByKeyboard();
    tarq::test::TypeText(c.typed);
    // Makes sure that nothing was lost while typing; otherwise the check at OK would judge a text
    // that had already been changed.
    ASSERT_EQ(field.WideText(), c.typed) << "the edit holds every typed character";
    PressKey(VK_RETURN);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Closed());
    EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
    EXPECT_EQ(GetFocus(), field.Handle());
    EXPECT_EQ(field.Selection(), std::make_pair(0, static_cast<int>(c.typed.size())));
    EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u) << "nothing stored";
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));

    // Typed again over the selection, with characters the code page has.
    tarq::test::TypeText(L"Zo\u00EB \u00E9t\u00E9");
    PressKey(VK_RETURN);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(Closed());
    const auto stored = StoredText(SettingsKeyPath(), c.value);
    ASSERT_TRUE(stored);
    const bool password = std::string(c.value) == "SMTP Password";
    // The expected bytes are those of code page 1252. Only the password needs deciphering before
    // the comparison.
    EXPECT_EQ(password ? tarq::store::DecipherPassword(*stored) : *stored, "Zo\xEB \xE9t\xE9");
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
  }
}

// The check of the typed texts at OK and Save with another code page, as a system set
// to Japanese has: a double-byte code page carries "\u65E5\u672C" but not "\u00EB".
TEST_F(MainWindowTest, TheCheckOfTypedTextsFollowsTheCodePage) {
  const std::string tail = " cannot hold; the configuration stores its texts in that code page";
  const struct {
    const char* field;  // a settings field (checked at OK) or a list's (at Save)
    // Handed to Open, so the check can be tried with another code page without changing the
    // system's.
    unsigned codePage;
    std::wstring typed;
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
    // The clearing stands at the start of the round, so a round that ends with the window still
    // open leaves nothing to the next one.
    form.reset();
    static_cast<void>(tarq::store::RegistryKey::DeleteTree(ProductKeyPath()));  // none on the first case
    dialogs.calls.clear();
    auto& f = Open(nullptr, c.codePage);
    Window& field = *f.Window().Find(c.field);
    // Whether the field lies under the list pages decides how the case is set up and what counts
    // as stored, so the table needs no column for it.
    const bool listField = IsChild(f.pc_List->Handle(), field.Handle());
    if (listField) {
      f.lb_Lists->SetItems({"news"});
      f.lb_Lists->SetItemIndex(0);
      // A list's fields can be edited only with a list selected and list-edit mode on; the pages
      // are then opened from the outer to the inner one.
      f.SetMode(true);
      f.pc_Main->SelectPage(1);
      f.pc_List->SelectPage(4);
    } else {
      FillValidSettings();
    }
    field.Focus();
    SendMessageW(field.Handle(), EM_SETSEL, 0, -1);
    tarq::test::TypeText(c.typed);
    // The same button is Save in list-edit mode and OK otherwise, so one press serves both kinds
    // of field.
    Press(*f.b_OK);
    EXPECT_EQ(dialogs.Messages(), c.message ? std::vector<std::string>{*c.message} : std::vector<std::string>{});
    if (c.message) {
      EXPECT_EQ(GetFocus(), field.Handle()) << "the field refused is entered";
    } else {
      // Save shows its success by leaving list-edit mode, OK by closing the window.
      EXPECT_TRUE(listField ? !f.ListEditMode() : Closed()) << "stored";
    }
  }
}

// A text of any length can be typed or pasted; one too long for a registry value
// is refused at OK with its field named, and nothing is stored.
TEST_F(MainWindowTest, ATextTooLongForTheRegistryIsRefusedAtOk) {
  // The two lengths on either side of the limit. The terminating zero counts too: 1048575
  // characters take 1048576 bytes and fit, one more takes 1048577 and is refused.
  for (const std::size_t length : {tarq::store::kMaxTextValueBytes - 1, tarq::store::kMaxTextValueBytes}) {
    SCOPED_TRACE(length);
    dialogs.calls.clear();
    auto& f = Open();
    FillValidSettings();
    f.e_SMTPHelo->EnterByKeyboard();
    ASSERT_TRUE(tarq::test::PasteText(std::wstring(length, L'h')));
    // An edit control cuts a paste at its text limit. A shortened text would be stored in both
    // rounds, so the length is confirmed before OK is pressed.
    ASSERT_EQ(f.e_SMTPHelo->WideText().size(), length) << "the paste was cut";
    Press(*f.b_OK);
    if (length < tarq::store::kMaxTextValueBytes) {
      EXPECT_TRUE(dialogs.calls.empty());
      // The whole text is compared, so a value cut short on its way to the registry fails as well.
      EXPECT_EQ(StoredText(SettingsKeyPath(), "SMTP Helo name"), std::string(length, 'h'));
    } else {
      EXPECT_EQ(dialogs.Messages(),
                std::vector<std::string>{"The field \"Helo name\" is too long to be stored: it would take 1048577 bytes "
                                         "of the registry, where a value holds at most 1048576"});
      EXPECT_FALSE(Closed());
      EXPECT_EQ(GetFocus(), f.e_SMTPHelo->Handle());
      EXPECT_EQ(ValueCount(SettingsKeyPath()), 0u);
    }
    // Without this, the values stored by the shorter text would be counted in the round that
    // expects none.
    form.reset();
    tarq::test::DeleteKeyTree(ProductKeyPath());
  }
}

}  // namespace

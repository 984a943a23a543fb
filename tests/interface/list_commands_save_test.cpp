// Save and Discard of a list through the main window: what Save stores and writes
// back byte for byte, what Discard keeps, a save that fails, and the texts, ports and
// lengths Save refuses.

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
#include "store/password_value.h"
#include "store/registry.h"
#include "tests/interface/list_commands_fixture.h"
#include "tests/support/numbered_members.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/stored_passwords.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::ClickListEntry;
using tarq::test::ControlNamed;
using tarq::test::FileBytes;
using tarq::test::ListCommandsTest;
using tarq::test::Press;
using tarq::test::PumpFor;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredLines;
using tarq::test::StoredText;
using tarq::test::SzData;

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
  Press(*f.b_OK);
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
  ShowPageOf(*f.lb_Members);
  Press(*f.b_Add);
  ClearChangeSignal();
  Press(*f.b_Cancel);  // Discard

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
  Press(*f.b_EditList);
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_TRUE(ChangeSignalled());
  EXPECT_EQ(f.e_From->Text(), "typed@example.org");
  Press(*f.b_OK);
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
  Press(*f.b_OK);
  Press(*f.b_EditList);
  dialogs.inputAnswers.push_back("a@example.org");
  ShowPageOf(*f.lb_Members);
  Press(*f.b_Add);
  const std::string file = ListsDirectory() + "news (0).txt";
  // A reader that lets others read but not replace the file (a backup, say): the
  // save reads the file, and only the swap fails.
  HANDLE held =
      CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ClearChangeSignal();
  Press(*f.b_OK);  // through the window procedure, as a user's click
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
  Press(*f.b_OK);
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
    Press(*f.b_OK);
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
    Press(*f.b_OK);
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
    Press(*f.b_OK);
    PumpFor(20);

    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(f.ListEditMode());
    EXPECT_EQ(f.pc_List->ActivePageIndex(), 1);
    EXPECT_EQ(GetFocus(), f.e_POPPort->Handle());
    EXPECT_EQ(StoredInteger(ListKeyPath("news"), "POP Port"), 110) << "nothing stored";
    EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "") << "no member written";
    EXPECT_FALSE(ChangeSignalled());

    tarq::test::TypeText(L"995");
    Press(*f.b_OK);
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
  Press(*f.b_OK);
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
  Press(*f.b_EditList);
  const auto before = ReadRaw(ListKeyPath("news"), "Join message");
  f.pc_List->ChangePage(3);
  f.e_JoinMessage->EnterByKeyboard();
  ASSERT_TRUE(tarq::test::PasteText(std::wstring(tarq::store::kMaxTextValueBytes, L'j')));
  f.pc_List->ChangePage(0);
  ClearChangeSignal();
  Press(*f.b_OK);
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
  Press(*f.b_EditList);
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
  Press(*f.b_OK);
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"The field \"Signature\" is too long to be stored: it would "
                                                         "take at least " + std::to_string(kept + 1) +
                                                         " bytes of the registry, where a value holds at most 1048576"});
  EXPECT_TRUE(f.ListEditMode());
  EXPECT_EQ(f.pc_List->ActivePageIndex(), 4);
  EXPECT_EQ(GetFocus(), f.m_Signature->Handle());
  EXPECT_EQ(ReadRaw(ListKeyPath("news"), "Signature"), before);
  EXPECT_FALSE(ChangeSignalled());
}

}  // namespace

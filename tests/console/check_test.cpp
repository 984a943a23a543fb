// The real tool's check on the real registry: each fault planted into a clean
// configuration gives its exact problem lines and exit code; several faults are all
// reported; warnings alone pass; and checking changes nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/global_settings.h"
#include "store/list_names.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/settings_file.h"
#include "tests/support/console_tool.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using tarq::test::Dword;
using tarq::test::DeleteValue;
using tarq::test::ReadRaw;
using tarq::test::SzData;
using tarq::test::ToolRun;
using tarq::test::WriteFileBytes;
using tarq::test::WriteRaw;
namespace store = tarq::store;

// Computed once at start-up, before a fixture exists. It would go stale if SettingsKeyPath came to
// depend on something set up for each test.
const std::string kSettings = store::SettingsKeyPath();

// Windows' own text for an error code, which the tool puts at the end of some messages. It is
// asked for at run time because the wording depends on the system's language. The line break that
// ends system messages is cut off, since the tool prints the reason inside one line.
std::string SystemReason(DWORD code) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text itself and writes its address
  // here, which is why a pointer to this pointer is passed under a cast. If the call fails it
  // stays null, and the reason is empty.
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = text ? text : "";
  // The buffer belongs to the caller and is freed with LocalFree, after the copy above has been
  // taken.
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
  return reason;
}

// The files and folders directly in a folder.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  // The star is added directly, so the folder must be given with its final backslash, as
  // ListsDirectory gives it.
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  // A folder that cannot be searched gives an empty vector, the same as one without entries.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // The entries "." and ".." are kept too. That does no harm, because callers only compare two
    // listings of the same folder.
    names.push_back(entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

// Each test writes a clean configuration through the store, then spoils parts of it with raw
// registry and file writes that the store itself would not make, and runs the tool on the result.
// The fixture owns at most one open file handle, which blocks a member file for the tool.
class CheckTest : public tarq::test::ToolTest {
 protected:
  void TearDown() override {
    // The handle must go before the base class tears down: a file opened without sharing cannot be
    // deleted while it is open.
    Release();
    ToolTest::TearDown();
  }

  // Settings the window's OK accepts and two lists with members, written by the store.
  void MakeCleanConfiguration() {
    // A folder that is already there is fine. A failed ASSERT only leaves this helper, so the
    // calling test would carry on and fail at its own expectations.
    ASSERT_TRUE(CreateDirectoryA(ListsDirectory().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    store::GlobalSettings settings;
    settings.administratorsMail = "admin@example.org";
    settings.trashAddress = "trash@example.org";
    settings.smtpHost = "smtp.example.org";
    settings.smtpPassword = "smtp secret";
    // "Team" has a capital so that the tests on letter case have a spelling to differ from.
    settings.lists = {"news", "Team"};
    settings.bannedAddresses = {"spam@example.net", "example.biz"};
    // This policy has to leave the "IPC" value unwritten: a later test saves this same
    // configuration and then expects that value to be absent.
    store::SaveSettings(settings, store::SavePolicy::StepOfAChange);
    MakeList("news", {"ann@example.org", "bob@example.com", "carol@mail.example.co.uk"});
    MakeList("Team", {"dave@example.org"});
  }

  // Gives a list its key and its member file. Callers put the name into "Lists" themselves; a list
  // made without that would be reported as a key not named there.
  void MakeList(const std::string& name, store::MemberList members) {
    store::MailingList list;
    // Fills in the standard texts first, so that the fields set below are the only ones particular
    // to these tests.
    store::ApplyNewListTexts(list);
    list.from = name + "@example.org";
    list.popHost = "pop.example.org";
    list.popPassword = "pop secret";
    list.members = std::move(members);
    store::SaveList(name, list, ListsDirectory(), store::SavePolicy::StepOfAChange);
  }

  // Starts a case afresh: no product key, no member files.
  void Restart() {
    // The file held by the last case has to be let go first, or the removal of the folder below
    // would fail on it.
    Release();
    tarq::test::DeleteKeyTree(store::ProductKeyPath());
    // Files must go along with the keys: a temporary file left by one case, such as "tqm1A2B.tmp",
    // would add its warning to the next one.
    tarq::test::RemoveTree(folder.Path() + "\\Lists");
  }

  // Runs check and compares its whole output, "{lists}" standing for the lists folder.
  void ExpectCheck(const std::vector<std::string>& expected, int exitCode, const std::string& title = {}) {
    // Runs the real program with the one argument and compares everything it prints, so an
    // unexpected additional line fails a case just as a missing one does.
    const ToolRun run = Run({"check"});
    std::vector<std::string> lines;
    for (std::string line : expected) {
      // Only the first "{lists}" in a line is replaced, which is enough as long as a message names
      // one path.
      const std::size_t at = line.find("{lists}");
      // The 7 is the length of "{lists}". The folder brings its final backslash, so "{lists}Team
      // (0).txt" becomes a full path.
      if (at != std::string::npos) line.replace(at, 7, ListsDirectory());
      lines.push_back(line);
    }
    EXPECT_EQ(run.OutLines(), lines) << title;
    EXPECT_EQ(run.exitCode, exitCode) << title;
    // Problems found are the command's result and go to standard output; the error stream stays
    // empty even when the exit code is 1.
    EXPECT_EQ(run.err, "") << title;
  }

  // The path under which SaveList puts the members of a list. The name is used as spelled, so
  // "NEWS" gives another text for the same file as "news".
  std::string MembersFile(const std::string& list) const { return ListsDirectory() + list + " (0).txt"; }

  // Holds a file open without sharing, as another program may, until Release.
  void Hold(const std::string& path) {
    // The share mode 0 makes each later attempt to open the file fail with ERROR_SHARING_VIOLATION
    // until the handle is closed. There is room for one handle only, so Release must come between
    // two calls of Hold.
    held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << path;
  }

  void Release() {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Resetting the handle makes repeated calls harmless, as when Restart and TearDown both
    // release.
    held = INVALID_HANDLE_VALUE;
  }

  HANDLE held = INVALID_HANDLE_VALUE;
};

// The baseline for the other tests: were the clean configuration to give a line of its own, the
// expected output of the planted faults would be wrong as well.
TEST_F(CheckTest, ACleanConfigurationHasNoProblems) {
  MakeCleanConfiguration();
  ExpectCheck({"No problems found."}, 0);
}

// One row of the table. plant runs after the clean configuration is written, so it needs to change
// only what its fault is about.
struct BrokenCase {
  const char* title;
  std::function<void()> plant;
  std::vector<std::string> lines;  // the whole output
  int exitCode;
};

// Each case plants its faults into the clean configuration.
TEST_F(CheckTest, EachPlantedFaultGivesItsProblemLines) {
  // The closures below capture these paths by reference, so they must live until the loop at the
  // end has run.
  const std::string news = store::ListKeyPath("news");
  const std::string team = store::ListKeyPath("Team");
  const std::string corrupted = "error: settings: \"SMTP Password\" does not decipher: String corrupted";
  // The whole table is built before the first case runs. Expected lines are therefore fixed in
  // advance, while the bodies of the closures, with their paths and file writes, are evaluated
  // only when their case comes up.
  const BrokenCase cases[] = {
      // Values of the wrong type, one of each kind.
      {"a number stored as text", [&] { WriteRaw(kSettings, "Interval", REG_SZ, SzData("180")); },
       {"error: settings: \"Interval\" is of type REG_SZ; it must be REG_DWORD", "1 error, 0 warnings."}, 1},
      {"a text stored as a number", [&] { WriteRaw(kSettings, "Administrators mail", REG_DWORD, Dword(1)); },
       {"error: settings: \"Administrators mail\" is of type REG_DWORD; it must be REG_SZ", "1 error, 0 warnings."}, 1},
      {"a switch stored inverted, as binary",
       [&] { WriteRaw(kSettings, "SMTP Authentication", REG_BINARY, "\x01"); },
       {"error: settings: \"SMTP Authentication\" is of type REG_BINARY; it must be REG_DWORD", "1 error, 0 warnings."},
       1},
      {"a switch of 8 bytes", [&] { WriteRaw(kSettings, "Log", REG_DWORD, Dword(1) + Dword(0)); },
       {"error: settings: \"Log\" holds 8 bytes; a REG_DWORD must hold 4", "1 error, 0 warnings."}, 1},
      {"a list of texts as a multi-string",
       [&] { WriteRaw(kSettings, "Banned addresses", REG_MULTI_SZ, std::string("a\0b\0\0", 5)); },
       {"error: settings: \"Banned addresses\" is of type REG_MULTI_SZ; it must be REG_SZ", "1 error, 0 warnings."}, 1},
      {"a password as a number", [&] { WriteRaw(news, "POP Password", REG_DWORD, Dword(7)); },
       {"error: list \"news\": \"POP Password\" is of type REG_DWORD; it must be REG_SZ", "1 error, 0 warnings."}, 1},
      {"list values of the wrong type",
       [&] {
         // The output follows the check's own order and not the order of these writes: "Reply to
         // list" is reported before "POP Port" although it is planted after it.
         WriteRaw(news, "POP Port", REG_SZ, SzData("110"));
         WriteRaw(news, "Reply to list", REG_SZ, SzData("1"));
         WriteRaw(team, "Signature", REG_DWORD, Dword(0));
         // Two 4-byte numbers make the 8 bytes of a REG_QWORD. Only the wrong type is reported,
         // not the size as well.
         WriteRaw(team, "POP Authentication", REG_QWORD, Dword(0) + Dword(0));
       },
       {"error: list \"news\": \"Reply to list\" is of type REG_SZ; it must be REG_DWORD",
        "error: list \"news\": \"POP Port\" is of type REG_SZ; it must be REG_DWORD",
        "error: list \"Team\": \"POP Authentication\" is of type REG_QWORD; it must be REG_DWORD",
        "error: list \"Team\": \"Signature\" is of type REG_DWORD; it must be REG_SZ", "4 errors, 0 warnings."},
       1},
      {"texts may be REG_EXPAND_SZ, as the store reads them",
       [&] {
         WriteRaw(kSettings, "Trash address", REG_EXPAND_SZ, SzData("trash@example.org"));
         // The path must still lead to the member file. If this type were not read, the list would
         // get the warning that "Members" names no member file.
         WriteRaw(news, "Members", REG_EXPAND_SZ, SzData(MembersFile("news")));
       },
       {"No problems found."}, 0},
      {"\"Members\" as a number: the member file is not looked for",
       [&] { WriteRaw(team, "Members", REG_DWORD, Dword(0)); },
       {"error: list \"Team\": \"Members\" is of type REG_DWORD; it must be REG_SZ", "1 error, 0 warnings."}, 1},
      // Passwords.
      {"a password that is no cipher text",
       [&] { WriteRaw(kSettings, "SMTP Password", REG_SZ, SzData("plain text")); },
       {corrupted, "1 error, 0 warnings."}, 1},
      {"a password enciphered under another key",
       [&] { WriteRaw(news, "POP Password", REG_SZ, SzData("41234anotherkey\x70\x71")); },
       {"error: list \"news\": \"POP Password\" does not decipher: Incorrect password", "1 error, 0 warnings."}, 1},
      {"an empty password deciphers", [&] { WriteRaw(kSettings, "SMTP Password", REG_SZ, SzData("")); },
       {"No problems found."}, 0},
      // The list names against the list keys.
      {"a list named without a key",
       [&] { WriteRaw(kSettings, "Lists", REG_SZ, SzData("news,Team,gone")); },
       {"error: list \"gone\" is named in \"Lists\" but has no key", "1 error, 0 warnings."}, 1},
      {"a list key not named", [&] { WriteRaw(store::ListKeyPath("old"), "From", REG_SZ, SzData("x")); },
       {"error: key \"Lists\\old\" is not named in \"Lists\"", "1 error, 0 warnings."}, 1},
      {"a name given twice, letter case aside",
       [&] { WriteRaw(kSettings, "Lists", REG_SZ, SzData("news,Team,NEWS")); },
       {"error: \"Lists\" names the list \"news\" more than once", "1 error, 0 warnings."}, 1},
      {"names and keys differ in letter case only",
       [&] { WriteRaw(kSettings, "Lists", REG_SZ, SzData("NEWS,team")); }, {"No problems found."}, 0},
      {"no list names at all: every key is a stray",
       [&] { DeleteValue(kSettings, "Lists"); },
       {"error: key \"Lists\\news\" is not named in \"Lists\"", "error: key \"Lists\\Team\" is not named in \"Lists\"",
        "2 errors, 0 warnings."},
       1},
      {"unreadable list names: every key is looked into, none is a stray",
       [&] {
         // A "Lists" value of the wrong type differs from a missing one, as in the case above: the
         // names are unknown, so no key can be called a stray, and the keys themselves decide
         // which lists are looked into.
         WriteRaw(kSettings, "Lists", REG_BINARY, "news");
         // A fault inside "Team" proves that its key is still looked into although no name led
         // there.
         WriteRaw(team, "Reply text down", REG_SZ, SzData("0"));
       },
       {"error: settings: \"Lists\" is of type REG_BINARY; it must be REG_SZ",
        "error: list \"Team\": \"Reply text down\" is of type REG_SZ; it must be REG_DWORD", "2 errors, 0 warnings."},
       1},
      {"no lists key at all",
       [&] { tarq::test::DeleteKeyTree(store::ListsKeyPath()); },
       {"error: list \"news\" is named in \"Lists\" but has no key",
        "error: list \"Team\" is named in \"Lists\" but has no key", "2 errors, 0 warnings."},
       1},
      // Unsafe names.
      {"a name with a space, with its own key",
       [&] {
         // Names are separated by commas, and a name with a space stands in quotes.
         WriteRaw(kSettings, "Lists", REG_SZ, SzData("news,Team,\"my news\""));
         // With its key and member file in place, the name itself is the only thing left to
         // report.
         MakeList("my news", {"eve@example.org"});
       },
       {"error: list \"my news\": unsafe list name: Please, do not use spaces in the list name",
        "1 error, 0 warnings."},
       1},
      {"an empty name and a name below another list",
       [&] {
         // The two commas in a row give an empty name between "news" and "Team".
         WriteRaw(kSettings, "Lists", REG_SZ, SzData("news,,Team,news\\sub"));
         // The same key shows up twice: once as an unsafe name, and once as a sub-key of "news"
         // that the service does not read. That makes two errors, counting the empty name, and one
         // warning.
         WriteRaw(news + "\\sub", "From", REG_SZ, SzData("x"));
       },
       {"error: list \"\": unsafe list name: The list name cannot be empty",
        std::string("error: list \"news\\sub\": unsafe list name: ") + store::kListNameNotStorable,
        "warning: list \"news\": the sub-key \"sub\" is not one the service reads", "2 errors, 1 warning."},
       1},
      {"a device name with a control character",
       [&] {
         WriteRaw(kSettings, "Lists", REG_SZ, SzData("news,Team,\"nul\x01\""));
         // The key exists, so there is no error about a missing one. It has no "Members" value,
         // which adds the warning. In both lines the control byte is printed as \x01.
         WriteRaw(store::ListKeyPath("nul\x01"), "From", REG_SZ, SzData("x"));
       },
       {std::string("error: list \"nul\\x01\": unsafe list name: ") + store::kListNameNotStorable,
        "warning: list \"nul\\x01\": \"Members\" names no member file; one is made when the list is saved",
        "1 error, 1 warning."},
       1},
      // Member files.
      {"a member file gone", [&] { ASSERT_TRUE(DeleteFileA(MembersFile("Team").c_str())); },
       {"error: list \"Team\": the member file \"{lists}Team (0).txt\" does not exist", "1 error, 0 warnings."}, 1},
      {"a member file on a folder that is gone",
       [&] { WriteRaw(news, "Members", REG_SZ, SzData("Q:\\nowhere\\news (0).txt")); },
       {"error: list \"news\": the member file \"Q:\\nowhere\\news (0).txt\" does not exist", "1 error, 0 warnings."},
       1},
      {"a member file that is a folder",
       [&] {
         // The path exists, so the check has to tell a folder from a file and cannot answer with
         // "does not exist".
         const std::string folderPath = ListsDirectory() + "news folder";
         ASSERT_TRUE(CreateDirectoryA(folderPath.c_str(), nullptr));
         WriteRaw(news, "Members", REG_SZ, SzData(folderPath));
       },
       {"error: list \"news\": the member file \"{lists}news folder\" is a directory", "1 error, 0 warnings."}, 1},
      {"a member file held open by another program",
       [&] { Hold(MembersFile("news")); },
       {"error: list \"news\": the member file cannot be read: Cannot open file \"{lists}news (0).txt\". " +
            SystemReason(ERROR_SHARING_VIOLATION),
        "1 error, 0 warnings."},
       1},
      {"a list without \"Members\" is only a warning", [&] { DeleteValue(team, "Members"); },
       {"warning: list \"Team\": \"Members\" names no member file; one is made when the list is saved",
        "0 errors, 1 warning."},
       0},
      {"an empty \"Members\" is read as none", [&] { WriteRaw(team, "Members", REG_SZ, SzData("")); },
       {"warning: list \"Team\": \"Members\" names no member file; one is made when the list is saved",
        "0 errors, 1 warning."},
       0},
      // Members.
      {"members that do not look like addresses are warnings, with their lines",
       [&] {
         WriteFileBytes(MembersFile("news"),
                        "ann@example.org\r\n\r\nbob at example\r\n\"Carol\" <carol@example.org>\ndave@localhost\r"
                        "eve@example.org\r\nfrank@example..org\r\n\tgus@example.org\x1b[0m\r\nhal@example.org");
       },
       {"warning: list \"news\", line 2: \"\" does not look like a mail address",
        "warning: list \"news\", line 3: \"bob at example\" does not look like a mail address",
        "warning: list \"news\", line 4: \"\"Carol\" <carol@example.org>\" does not look like a mail address",
        "warning: list \"news\", line 5: \"dave@localhost\" does not look like a mail address",
        "warning: list \"news\", line 7: \"frank@example..org\" does not look like a mail address",
        "warning: list \"news\", line 8: \"\\x09gus@example.org\\x1B[0m\" does not look like a mail address",
        "0 errors, 6 warnings."},
       0},
      {"past ten warnings a list's members are counted",
       [&] {
         std::string text;
         for (int i = 1; i <= 13; ++i) text += "member " + std::to_string(i) + "\r\n";
         WriteFileBytes(MembersFile("Team"), "ok@example.org\r\n" + text);
         // "news" has its own allowance of ten and comes first in the output, as it does in
         // "Lists". The total is 13 for "Team" plus 1, which makes 14.
         WriteFileBytes(MembersFile("news"), "x\r\n");
       },
       {"warning: list \"news\", line 1: \"x\" does not look like a mail address",
        "warning: list \"Team\", line 2: \"member 1\" does not look like a mail address",
        "warning: list \"Team\", line 3: \"member 2\" does not look like a mail address",
        "warning: list \"Team\", line 4: \"member 3\" does not look like a mail address",
        "warning: list \"Team\", line 5: \"member 4\" does not look like a mail address",
        "warning: list \"Team\", line 6: \"member 5\" does not look like a mail address",
        "warning: list \"Team\", line 7: \"member 6\" does not look like a mail address",
        "warning: list \"Team\", line 8: \"member 7\" does not look like a mail address",
        "warning: list \"Team\", line 9: \"member 8\" does not look like a mail address",
        "warning: list \"Team\", line 10: \"member 9\" does not look like a mail address",
        "warning: list \"Team\", line 11: \"member 10\" does not look like a mail address",
        "warning: list \"Team\": ... and 3 more members that do not look like a mail address",
        "0 errors, 14 warnings."},
       0},
      {"an empty member file is fine", [&] { WriteFileBytes(MembersFile("Team"), ""); },
       {"No problems found."}, 0},
      // What the window's OK refuses, and values the service cannot use.
      {"required settings blank or missing",
       [&] {
         // A text of blanks counts as empty, and the missing value below is read as empty too, so
         // both give the same kind of message.
         WriteRaw(kSettings, "SMTP Host", REG_SZ, SzData("  "));
         DeleteValue(kSettings, "Trash address");
       },
       {"error: settings: \"Trash address\" is empty; the window's OK refuses it: \"Enter a trash address. You can "
        "enter a non-existing one\"",
        "error: settings: \"SMTP Host\" is empty; the window's OK refuses it: \"Please, enter a SMTP host name\"",
        "2 errors, 0 warnings."},
       1},
      {"archiving on without its folder",
       [&] {
         WriteRaw(kSettings, "Archive letters", REG_DWORD, Dword(1));
         // Relies on the test machine having no folder of this name on a drive Q.
         WriteRaw(kSettings, "Archive path", REG_SZ, SzData("Q:\\nowhere"));
       },
       {"error: settings: \"Archive letters\" is on, but the archive folder \"Q:\\nowhere\" does not exist",
        "1 error, 0 warnings."},
       1},
      {"ports outside 1-65535",
       [&] {
         // Type and size are right here, so only the range is at fault. The two values lie on
         // either side of it: 0 is below 1, and 70000 is above 65535.
         WriteRaw(kSettings, "SMTP Port", REG_DWORD, Dword(0));
         WriteRaw(news, "POP Port", REG_DWORD, Dword(70000));
       },
       {"error: settings: \"SMTP Port\" is 0, not a port from 1 to 65535",
        "error: list \"news\": \"POP Port\" is 70000, not a port from 1 to 65535", "2 errors, 0 warnings."},
       1},
      {"one member file named by two lists",
       [&] { WriteRaw(team, "Members", REG_SZ, SzData(MembersFile("NEWS"))); },
       {"error: list \"Team\": the member file \"{lists}NEWS (0).txt\" is the member file of the list \"news\" too: "
        "each save of one overwrites the other",
        "1 error, 0 warnings."},
       1},
      {"a member file named by a relative path",
       [&] { WriteRaw(team, "Members", REG_SZ, SzData("Lists\\Team (0).txt")); },
       {"error: list \"Team\": the member file \"Lists\\Team (0).txt\" is no full path: the service, started in "
        "another folder, looks for it there",
        "error: list \"Team\": the member file \"Lists\\Team (0).txt\" does not exist", "2 errors, 0 warnings."},
       1},
      {"values and keys the service does not read",
       [&] {
         // "Interval" and "From" are still there beside these misspelt names, so nothing is
         // missing and the result is warnings only.
         WriteRaw(kSettings, "Intervall", REG_DWORD, Dword(60));
         WriteRaw(news, "Form", REG_SZ, SzData("news@example.org"));
         // The key is reported as a whole; the value inside it gets no line of its own.
         WriteRaw(store::ProductKeyPath() + "\\Old", "x", REG_SZ, SzData("x"));
       },
       {"warning: settings: the value \"Intervall\" is not one the service reads",
        "warning: list \"news\": the value \"Form\" is not one the service reads",
        "warning: the product key: the sub-key \"Old\" is not one the service reads", "0 errors, 3 warnings."},
       0},
      {"list keys without the settings that name them",
       [&] { tarq::test::DeleteKeyTree(kSettings); },
       {"error: the key \"HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin\\Settings\" is missing while lists "
        "have keys: no list is named, and the window shows none",
        "error: key \"Lists\\news\" is not named in \"Lists\"", "error: key \"Lists\\Team\" is not named in \"Lists\"",
        "3 errors, 0 warnings."},
       1},
      {"a member file cut short by a NUL byte",
       [&] {
         WriteFileBytes(MembersFile("news"),
                        std::string("ann@example.org\r\nbob@example.org") + '\0' + "ple.org\r\ncarl@x.org\r\n");
       },
       {"error: list \"news\": the member file holds a NUL byte on line 2: it is read only up to there, and a save "
        "would lose the members after it",
        "1 error, 0 warnings."},
       1},
      {"a member file Notepad saved as \"Unicode\"",
       [&] { WriteFileBytes(MembersFile("news"), tarq::test::Utf16WithMark(u"ann@example.org\r\n")); },
       {"error: list \"news\": the member file is UTF-16 text, as Notepad saves \"Unicode\" (line 1 starts with a "
        "UTF-16 byte-order mark), but the service reads member files as ANSI text",
        "1 error, 0 warnings."},
       1},
      {"a member file that starts with a UTF-8 byte-order mark",
       [&] { WriteFileBytes(MembersFile("news"), "\xEF\xBB\xBF" "ann@example.org\r\n"); },
       {"error: list \"news\": the member file starts with a UTF-8 byte-order mark on line 1, but the service reads "
        "member files as ANSI text and would take the mark for part of the first address",
        "1 error, 0 warnings."},
       1},
      {"a temporary file left by a save that was cut short",
       [&] { WriteFileBytes(ListsDirectory() + "tqm1A2B.tmp", "half"); },
       {"warning: the Lists folder holds \"tqm1A2B.tmp\", left by a save that was cut short; it may be deleted",
        "0 errors, 1 warning."},
       0},
      // Nothing to check.
      {"no configuration at all", [&] { tarq::test::DeleteKeyTree(store::ProductKeyPath()); },
       {"warning: there is no configuration: the key \"HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin\" does "
        "not exist",
        "0 errors, 1 warning."},
       0},
      {"a product key without settings: the defaults, no lists",
       [&] {
         // Removes everything and then writes one value, which brings back the product key alone.
         // Without a settings key the required settings are not complained about, although the
         // default SMTP host is empty. "IPC" is a value the check knows, so it gives no warning
         // either.
         tarq::test::DeleteKeyTree(store::ProductKeyPath());
         WriteRaw(store::ProductKeyPath(), "IPC", REG_DWORD, Dword(999));
       },
       {"No problems found."}, 0},
  };
  for (const BrokenCase& c : cases) {
    // Each case starts from nothing, so its faults cannot mix with those of the case before and
    // the order of the table does not matter.
    Restart();
    MakeCleanConfiguration();
    // An ASSERT that fails inside plant leaves only the closure; the check below still runs and is
    // compared.
    c.plant();
    ExpectCheck(c.lines, c.exitCode, c.title);
  }
}

TEST_F(CheckTest, SeveralFaultsAreAllReportedInOrderAndNothingChanges) {
  MakeCleanConfiguration();
  const std::string news = store::ListKeyPath("news");
  // Three faults in one value: "gone" has no key, "a b" is unsafe, and "news" is named a second
  // time.
  WriteRaw(kSettings, "Lists", REG_SZ, SzData("news,Team,gone,\"a b\",news"));
  WriteRaw(kSettings, "Sleep time", REG_SZ, SzData("1"));
  WriteRaw(kSettings, "SMTP Password", REG_SZ, SzData("x"));  // no length digit
  // A key that no name leads to is reported as a stray and not looked into, so there is no further
  // warning about its missing "Members" value.
  WriteRaw(store::ListKeyPath("stray"), "From", REG_SZ, SzData("x"));
  // An unsafe name does not stop the check: the key exists, so its wrong type and its missing
  // "Members" value are reported as well.
  WriteRaw(store::ListKeyPath("a b"), "Autoregister", REG_SZ, SzData("yes"));
  WriteRaw(news, "POP Password", REG_SZ, SzData("9"));  // no key after the length digit
  WriteRaw(news, "Join subject", REG_DWORD, Dword(1));
  WriteFileBytes(MembersFile("news"), "ann@example.org\r\nnot an address\r\n");
  ASSERT_TRUE(DeleteFileA(MembersFile("Team").c_str()));
  DeleteValue(kSettings, "Log");  // a missing value reads as its default: no fault

  // Taken after the faults are planted and right before the run, so a difference afterwards can
  // only come from the check itself.
  const auto registryBefore = store::ReadProductKeyTree();
  // Without this, two failed readings would compare equal at the end and the test would pass
  // without having compared anything.
  ASSERT_TRUE(registryBefore);
  const auto filesBefore = FolderEntries(ListsDirectory());
  // The order is fixed: settings first, then the names in the order of "Lists", then stray keys,
  // then each list with a key in name order. Within "news" the values come before the members.
  ExpectCheck({"error: settings: \"Sleep time\" is of type REG_SZ; it must be REG_DWORD",
               "error: settings: \"SMTP Password\" does not decipher: String corrupted",
               "error: list \"gone\" is named in \"Lists\" but has no key",
               "error: list \"a b\": unsafe list name: Please, do not use spaces in the list name",
               "error: \"Lists\" names the list \"news\" more than once",
               "error: key \"Lists\\stray\" is not named in \"Lists\"",
               "error: list \"news\": \"POP Password\" does not decipher: Incorrect password",
               "error: list \"news\": \"Join subject\" is of type REG_DWORD; it must be REG_SZ",
               "warning: list \"news\", line 2: \"not an address\" does not look like a mail address",
               "error: list \"Team\": the member file \"{lists}Team (0).txt\" does not exist",
               "error: list \"a b\": \"Autoregister\" is of type REG_SZ; it must be REG_DWORD",
               "warning: list \"a b\": \"Members\" names no member file; one is made when the list is saved",
               "10 errors, 2 warnings."},
              1);
  // Read only: no key, value or file made, no change signal, nothing rewritten.
  EXPECT_EQ(store::ReadProductKeyTree(), registryBefore);
  // The value must be absent after the saves of the clean configuration as well as after the
  // check.
  EXPECT_FALSE(ReadRaw(store::ProductKeyPath(), "IPC"));
  EXPECT_EQ(FolderEntries(ListsDirectory()), filesBefore);
  // Looking for the key of "gone" must not create it, as opening it with a create call would.
  EXPECT_FALSE(store::KeyExists(store::ListKeyPath("gone")));
}

TEST_F(CheckTest, CheckingAnEmptyRegistryCreatesNothing) {
  ExpectCheck({"warning: there is no configuration: the key \"HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel "
               "Quorin\" does not exist",
               "0 errors, 1 warning."},
              0);
  // A check that opened the key with a create call would leave it behind here.
  EXPECT_FALSE(store::KeyExists(store::ProductKeyPath()));
  // The product key alone: the window would create the settings key on loading. A
  // value the service does not read is worth a look.
  WriteRaw(store::ProductKeyPath(), "Other", REG_SZ, SzData("x"));
  // The product key exists now, so the warning about a missing configuration gives way to one
  // about the unknown value. The required settings are still not asked for, because there is no
  // settings key.
  ExpectCheck({"warning: the product key: the value \"Other\" is not one the service reads", "0 errors, 1 warning."},
              0);
  EXPECT_FALSE(store::KeyExists(store::SettingsKeyPath()));
  EXPECT_FALSE(store::KeyExists(store::ListsKeyPath()));
  EXPECT_FALSE(ReadRaw(store::ProductKeyPath(), "IPC"));
}

TEST_F(CheckTest, AMillionMembersAreCheckedWithTheCapOnWarnings) {
  MakeCleanConfiguration();
  store::MemberList members;
  // Every 100,000th member is broken.
  for (int i = 0; i < 1000000; ++i) {
    const bool broken = i % 100000 == 99999;
    // The blank after "broken" and the missing @ each make the member implausible.
    std::string member = broken ? "broken " : "m";
    member += std::to_string(i);
    if (!broken) member += "@example.org";
    members.Append(member);
  }
  // Replaces the contents of the file that "Members" already names, so the registry needs no
  // change.
  store::WriteMembersFile(MembersFile("news"), members);
  ExpectCheck({"warning: list \"news\", line 100000: \"broken 99999\" does not look like a mail address",
               "warning: list \"news\", line 200000: \"broken 199999\" does not look like a mail address",
               "warning: list \"news\", line 300000: \"broken 299999\" does not look like a mail address",
               "warning: list \"news\", line 400000: \"broken 399999\" does not look like a mail address",
               "warning: list \"news\", line 500000: \"broken 499999\" does not look like a mail address",
               "warning: list \"news\", line 600000: \"broken 599999\" does not look like a mail address",
               "warning: list \"news\", line 700000: \"broken 699999\" does not look like a mail address",
               "warning: list \"news\", line 800000: \"broken 799999\" does not look like a mail address",
               "warning: list \"news\", line 900000: \"broken 899999\" does not look like a mail address",
               "warning: list \"news\", line 1000000: \"broken 999999\" does not look like a mail address",
               "0 errors, 10 warnings."},
              0);
  // One more makes the count line.
  members.Append("the last one");
  store::WriteMembersFile(MembersFile("news"), members);
  const ToolRun run = Run({"check"});
  // Ten warnings, the count line and the summary make 12. This is an ASSERT because the line with
  // index 10 is read next.
  ASSERT_EQ(run.OutLines().size(), 12u) << run.out;
  EXPECT_EQ(run.OutLines()[10],
            "warning: list \"news\": ... and 1 more member that does not look like a mail address");
  // The member held back is counted too: ten shown and one more make 11, and warnings alone still
  // exit with 0.
  EXPECT_EQ(run.OutLines().back(), "0 errors, 11 warnings.");
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(CheckTest, HelpSaysWarningsAloneExitWithZero) {
  const ToolRun help = Run({"check", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Looks for this one sentence only, so the rest of the help text may change freely.
  EXPECT_NE(help.out.find("Exit code: 1 when there is any error; 0 when there is none, also with warnings."),
            std::string::npos)
      << help.out;
  const ToolRun wrong = Run({"check", "news"});
  // An argument the command does not take gives 2, apart from the 1 for errors found and the 3 for
  // a check that could not be completed.
  EXPECT_EQ(wrong.exitCode, 2);
  // Neither asking for help nor a refused command line may create the product key.
  EXPECT_FALSE(store::KeyExists(store::ProductKeyPath()));
}

}  // namespace

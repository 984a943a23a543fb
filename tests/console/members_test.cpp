// The member commands of the real program under Wine, on the real registry and real
// member files: what they change, what they print, and that refused calls, dry runs
// and changes that change nothing leave every byte and the change signal alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/console/members_fixture.h"
#include "tests/support/stored_passwords.h"
#include "tests/support/system_text.h"

namespace {

using tarq::test::ChangeSignalled;
using tarq::test::MembersTest;
using tarq::test::SystemText;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

// How the addresses reach the command.
enum class Via { File, Dash, Omitted };

// Builds the command line up to the input argument: File adds the path, Dash adds "-", and Omitted
// adds nothing. With Omitted the path is ignored, and the command is expected to read standard
// input just as it does for "-".
std::vector<std::string> Arguments(const std::string& command, const std::string& list, Via via,
                                   const std::string& inputPath) {
  std::vector<std::string> arguments{command, list};
  if (via == Via::File) arguments.push_back(inputPath);
  if (via == Via::Dash) arguments.push_back("-");
  return arguments;
}

// Each row runs on a freshly made "news" list and compares the exit code, both output streams, the
// exact bytes of the member file and the change signal. Comparing bytes rather than addresses also
// pins line ends, letter case, blank entries and order.
TEST_F(MembersTest, ChangingCommandsRewriteTheMemberFileAndSignal) {
  struct Case {
    const char* command;
    Via via;
    std::string before;
    std::string input;
    std::string after;
    std::string summary;
    // The default lets a row leave the option out; only the last row sets it.
    const char* option = nullptr;
  };
  const Case cases[] = {
      {"add-members", Via::File, "ann@x.org\r\n", "bob@x.org\r\nANN@x.org\n\n  \t\ncarl@x.org\r  bob@x.org \r\n",
       "ann@x.org\r\nbob@x.org\r\ncarl@x.org\r\n", "Added 2 members to \"news\" (2 were already on it)."},
      // "\xC9" and "\xE9" are E acute and e acute in the ANSI code page.
      {"add-members", Via::Dash, "\xC9mile@x.org\r\nold@x.org\r\nOLD@x.org\r\n", "\xE9MILE@x.org\r\nzoe@x.org",
       "\xC9mile@x.org\r\nold@x.org\r\nOLD@x.org\r\nzoe@x.org\r\n",
       "Added 1 member to \"news\" (1 was already on it)."},
      {"add-members", Via::Omitted, "", "\xEF\xBB\xBFzoe@x.org\r\n", "zoe@x.org\r\n",
       "Added 1 member to \"news\"."},
      {"remove-members", Via::File, "a@x.org\r\nb@x.org\r\n A@X.ORG\t\r\nc@x.org\r\n", "a@x.org\nnobody@x.org\n",
       "b@x.org\r\nc@x.org\r\n", "Removed 2 members from \"news\" (1 was not on it)."},
      {"remove-members", Via::Omitted, "\xC9mile@x.org\r\nb@x.org\r\n", "\xE9mile@X.org", "b@x.org\r\n",
       "Removed 1 member from \"news\"."},
      {"sync-members", Via::Dash, "c@x.org\r\nB@x.org\r\ngone@x.org\r\n\r\na@x.org\r\nc@x.org\r\n",
       "new@x.org\r\na@x.org\r\nb@x.org\r\nc@x.org\r\nnew@x.org\r\n",
       "c@x.org\r\nB@x.org\r\na@x.org\r\nnew@x.org\r\n", "Synced \"news\": added 1, removed 3, kept 3."},
      {"sync-members", Via::File, "a@x.org\r\nb@x.org\r\n", "", "", "Synced \"news\": added 0, removed 2, kept 0.",
       "--allow-empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.input);
    // Both the registry and the fixture's own names must be emptied, because MakeList appends to
    // listNames and would otherwise save "news" once more with every row.
    tarq::test::DeleteKeyTree(tarq::store::ProductKeyPath());
    listNames.clear();
    MakeList("news", c.before);
    // For Dash and Omitted this path never reaches the command line, so the addresses can only
    // come from standard input. For File it is the other way round: the file holds them and
    // standard input is empty.
    const std::string inputPath = InputFile(c.via == Via::File ? c.input : "unused@x.org\r\n");
    // The list's name is found without regard to letter case.
    std::vector<std::string> arguments = Arguments(c.command, "NEWS", c.via, inputPath);
    // Without input addresses, sync-members takes every member off the list, here both of them;
    // this row passes the option that goes with such a call.
    if (c.option) arguments.push_back(c.option);
    const ToolRun run = Run(arguments, c.via == Via::File ? "" : c.input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.summary + "\r\n");
    EXPECT_EQ(MemberBytes("news"), c.after);
    EXPECT_TRUE(ChangeSignalled());
  }
}

// The list is made once and shared by all rows, which works only because each row must leave the
// file as it found it.
TEST_F(MembersTest, ChangesThatChangeNothingWriteNothing) {
  // Line ends of LF only: a rewrite would turn them into CR LF.
  const std::string before = "a@x.org\nB@x.org\n\n";
  MakeList("news", before);
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string summary;
  };
  // An address that is already on the list, one that is not there to remove, and empty input all
  // count as success with nothing to do. The last row also pins the singular "1 list" in the
  // total.
  const Case cases[] = {
      {{"add-members", "news"}, "A@x.org\r\nb@x.org\r\n\r\n", "Added 0 members to \"news\" (2 were already on it)."},
      {{"remove-members", "news", "-"}, "c@x.org\r\n", "Removed 0 members from \"news\" (1 was not on it)."},
      {{"remove-members", "news", "-"}, "", "Removed 0 members from \"news\"."},
      {{"remove-everywhere", "c@x.org"}, "", "news: 0 removed\r\nRemoved 0 entries of \"c@x.org\" from 0 of 1 list."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ToolRun run = Run(c.arguments, c.input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.summary + "\r\n");
    EXPECT_EQ(MemberBytes("news"), before);
    EXPECT_FALSE(ChangeSignalled());
  }
  // A list in sync loses its blank entry, so only a list without one is left alone.
  const std::string inSync = "a@x.org\nB@x.org\n";
  tarq::test::WriteFileBytes(MemberFile("news"), inSync);
  const ToolRun sync = Run({"sync-members", "news", "-"}, "b@x.org\r\na@X.org\r\na@x.org");
  EXPECT_EQ(sync.OutLines(), Lines{"Synced \"news\": added 0, removed 0, kept 2."});
  EXPECT_EQ(MemberBytes("news"), inSync);
  EXPECT_FALSE(ChangeSignalled());
}

// The option stands last, in the middle and after "-" in different rows, so its place among the
// arguments must not matter. Since no row may change anything, the two lists are made once for all
// of them.
TEST_F(MembersTest, DryRunPrintsTheChangesAndChangesNothing) {
  const std::string news = "c@x.org\r\nB@x.org\r\ngone@x.org\r\na@x.org\r\n";
  const std::string sport = "a@x.org\r\nA@X.ORG\r\n";
  MakeList("news", news);
  MakeList("sport", sport);
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    Lines out;
  };
  const Case cases[] = {
      {{"add-members", "news", "--dry-run"}, "a@x.org\r\nnew@x.org\r\nnew@x.org\r\n",
       {"+ new@x.org", "Would add 1 member to \"news\" (2 are already on it)."}},
      {{"remove-members", "--dry-run", "news", "-"}, "b@x.org\r\nc@x.org\r\nzed@x.org\r\n",
       {"- c@x.org", "- B@x.org", "Would remove 2 members from \"news\" (1 is not on it)."}},
      {{"sync-members", "news", "-", "--dry-run"}, "new@x.org\r\na@x.org\r\nb@x.org\r\nc@x.org\r\n",
       {"- gone@x.org", "+ new@x.org", "Would sync \"news\": add 1, remove 1, keep 3."}},
      {{"remove-everywhere", "a@X.org", "--dry-run"}, "",
       {"news: 1 to remove", "sport: 2 to remove", "Would remove 3 entries of \"a@X.org\" from 2 of 2 lists."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ToolRun run = Run(c.arguments, c.input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.OutLines(), c.out);
    EXPECT_EQ(MemberBytes("news"), news);
    EXPECT_EQ(MemberBytes("sport"), sport);
    EXPECT_FALSE(ChangeSignalled());
  }
}

// A member command replaces the member file and writes nothing of the list key but
// "Members" for a list that has no member file yet: the stored passwords keep their
// bytes, also those this build cannot decipher (which it would otherwise store as a
// cipher of the cipher's error text).
TEST_F(MembersTest, MemberCommandsKeepTheStoredPasswordsByteForByte) {
  using tarq::test::ReadRaw;
  using tarq::test::WriteRaw;
  // The trace below reads the first two arguments, so every command needs at least two.
  struct Command {
    std::vector<std::string> arguments;
    std::string input;
  };
  const Command commands[] = {
      {{"add-members", "news", "-"}, "new@x.org\r\n"},
      {{"add-members", "club"}, "new@x.org\r\n"},  // club has no member file yet
      {{"remove-members", "news", "-"}, "a@x.org\r\n"},
      {{"sync-members", "news", "-"}, "c@x.org\r\nnew@x.org\r\n"},
      {{"remove-everywhere", "C@x.org"}, ""},
      {{"replace-everywhere", "a@x.org", "b@x.org"}, ""},
  };
  // Every stored password is tried with every command, each pair from an empty configuration, so
  // that one command's writes cannot hide or cause a difference in the next.
  for (const tarq::test::StoredPasswordCase& password : tarq::test::StoredPasswordCases()) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(password.what) + ": " + command.arguments[0] + " " + command.arguments[1]);
      StartAgain();
      MakeList("news", "a@x.org\r\nc@x.org\r\n");
      MakeListWithoutMemberFile("club");
      // The helper deletes only the file and leaves its path in the key. Emptying "Members" makes
      // this a list that names no member file at all, so adding to it has to write that value.
      tarq::test::WriteRaw(tarq::store::ListKeyPath("club"), "Members", REG_SZ, tarq::test::SzData(""));
      const std::vector<std::pair<std::string, std::string>> passwords{
          {tarq::store::SettingsKeyPath(), "SMTP Password"},
          {tarq::store::ListKeyPath("news"), "POP Password"},
          {tarq::store::ListKeyPath("club"), "POP Password"}};
      // The passwords are written raw and after the lists are made, so no save through the store
      // comes between these bytes and the command under test.
      for (const auto& [key, name] : passwords) WriteRaw(key, name, REG_SZ, password.data);
      // Every value of the keys but the member file's path, as the registry holds it.
      const auto values = [](const std::string& key) {
        // "Members" is left out because adding to "club" rightly fills it in; any other value that
        // is added, lost or altered still makes the comparison fail.
        auto all = tarq::test::KeyValues(key);
        std::erase_if(all, [](const tarq::store::RegistryValue& value) { return value.name == "Members"; });
        return all;
      };
      // Taken after the passwords are written, so the snapshots hold them too.
      const auto settingsBefore = values(tarq::store::SettingsKeyPath());
      const auto newsBefore = values(tarq::store::ListKeyPath("news"));
      const auto clubBefore = values(tarq::store::ListKeyPath("club"));

      const ToolRun run = Run(command.arguments, command.input);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      ASSERT_TRUE(ChangeSignalled()) << "the command changed a member file";
      for (const auto& [key, name] : passwords)
        EXPECT_EQ(ReadRaw(key, name), (tarq::test::RawValue{REG_SZ, password.data})) << key;
      // The loop above looks at the password values alone; these comparisons cover the other
      // values of the three keys.
      EXPECT_EQ(values(tarq::store::SettingsKeyPath()), settingsBefore);
      EXPECT_EQ(values(tarq::store::ListKeyPath("news")), newsBefore);
      EXPECT_EQ(values(tarq::store::ListKeyPath("club")), clubBefore);
    }
  }
}

// Blank entries and the spaces around an address are printed as they stand, unlike the input of
// the changing commands, which is trimmed. The last entry has no line end in the file but gets CR
// LF in the output.
TEST_F(MembersTest, MembersPrintsEveryEntryAsStored) {
  MakeList("news", "a@x.org\r\n\r\n  b@x.org \r\nc@x.org");
  MakeList("empty", "");
  const ToolRun run = Run({"members", "news"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "a@x.org\r\n\r\n  b@x.org \r\nc@x.org\r\n");
  // The other letter case shows that this command finds lists case-blind too; an empty list prints
  // nothing at all, not even a line end, and still succeeds.
  const ToolRun empty = Run({"members", "Empty"});
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
  EXPECT_FALSE(ChangeSignalled());
}

// The address is trimmed before it is matched and quoted, and an entry matches despite its own
// leading space and capitals, so "news" loses two. The total counts 2 + 0 + 1 = 3 entries, but
// only the 2 lists that lost one.
TEST_F(MembersTest, RemoveEverywhereRemovesFromEachListAndCountsPerList) {
  MakeList("news", "a@x.org\r\nb@x.org\r\n A@X.ORG\r\n");
  MakeList("sport", "b@x.org\r\nc@x.org\r\n");
  MakeList("club", "c@x.org\r\na@x.org\r\n");
  const ToolRun run = Run({"remove-everywhere", " a@x.org\t"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (Lines{"news: 2 removed", "sport: 0 removed", "club: 1 removed",
                                   "Removed 3 entries of \"a@x.org\" from 2 of 3 lists."}));
  EXPECT_EQ(MemberBytes("news"), "b@x.org\r\n");
  EXPECT_EQ(MemberBytes("sport"), "b@x.org\r\nc@x.org\r\n");
  EXPECT_EQ(MemberBytes("club"), "c@x.org\r\n");
  EXPECT_TRUE(ChangeSignalled());
}

TEST_F(MembersTest, ListWithoutMemberFileGetsOneWhenMembersAreAdded) {
  listNames.push_back("news");
  tarq::store::SaveListNames(listNames, tarq::store::SavePolicy::StepOfAChange);
  tarq::store::MailingList list;
  tarq::store::ResetList(list);
  // Names and writes "news (0).txt".
  tarq::store::SaveList("news", list, ListsDirectory(), tarq::store::SavePolicy::StepOfAChange);
  // From here on everything SaveList set up for the members is taken away again: the path, the
  // file and then the folder. The order matters, since RemoveDirectoryA removes only an empty
  // folder.
  tarq::test::WriteRaw(tarq::store::ListKeyPath("news"), "Members", REG_SZ, tarq::test::SzData(""));
  DeleteFileA(MemberFile("news").c_str());
  RemoveDirectoryA(ListsDirectory().c_str());

  const ToolRun run = Run({"add-members", "news", "-"}, "a@x.org\r\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The command has to choose the same path the store would have given the list, and to create the
  // folder as well as the file.
  EXPECT_EQ(tarq::test::StoredText(tarq::store::ListKeyPath("news"), "Members"), MemberFile("news"));
  EXPECT_EQ(MemberBytes("news"), "a@x.org\r\n");
  EXPECT_TRUE(ChangeSignalled());
}

// "news" is a sound list that must survive every row, "ghost" is named without a key, and "nolist"
// is not named at all. Exit code 2 marks a wrong command line, 1 a call that failed on what it
// found.
TEST_F(MembersTest, RefusedCallsChangeNothing) {
  const std::string news = "a@x.org\r\nb@x.org\r\n";
  MakeList("news", news);
  NameListWithoutKey("ghost");
  const std::string missing = folder.Path() + "\\missing.txt";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int exitCode;
    std::string error;  // the first line on standard error
  };
  // The sync of "nolist" names a missing file as well, so the expected message pins that the list
  // is looked up before the input is opened. The input with the NUL is given its length, 9 + 4 =
  // 13 bytes, because a plain literal would end at the NUL; it is split before the "d", which
  // would otherwise be read as part of the hex escape. sync-members, unlike add-members, insists
  // on an input argument.
  const Case cases[] = {
      {{"members", "nolist"}, "", 1, "There is no list named \"nolist\""},
      {{"add-members", "nolist", "-"}, "a@x.org", 1, "There is no list named \"nolist\""},
      {{"sync-members", "nolist", missing}, "", 1, "There is no list named \"nolist\""},
      {{"members", "ghost"}, "", 1, "The list \"ghost\" has no key in the registry"},
      {{"add-members", "ghost"}, "c@x.org", 1, "The list \"ghost\" has no key in the registry"},
      {{"sync-members", "news", missing}, "", 1,
       "Cannot open file \"" + missing + "\". " + SystemText(ERROR_FILE_NOT_FOUND)},
      {{"remove-members", "news", folder.Path()}, "", 1,
       "Cannot open file \"" + folder.Path() + "\". " + SystemText(ERROR_ACCESS_DENIED)},
      {{"add-members", "news", "-"}, std::string("c@x.org\r\n\xFF\xFE" "d\0", 13), 1,
       "Standard input holds a NUL byte on line 2; nothing was changed"},
      // "news" could lose "a@x.org", but "ghost" cannot be read: nothing is changed.
      {{"remove-everywhere", "a@x.org"}, "", 1, "The list \"ghost\" has no key in the registry"},
      {{"remove-everywhere", " \t"}, "", 2, "The address is empty"},
      {{"sync-members", "news"}, "a@x.org", 2, "Too few arguments for sync-members"},
      {{"add-members", "news", "a.txt", "b.txt"}, "", 2, "Too many arguments for add-members"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const ToolRun run = Run(c.arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    // Stops here when nothing was printed, since the next line indexes the first element. Only
    // that line is compared, so further lines may follow it.
    ASSERT_FALSE(run.ErrLines().empty());
    EXPECT_EQ(run.ErrLines()[0], "TarqQuorinCmd: " + c.error);
    EXPECT_EQ(MemberBytes("news"), news);
    // Looking for a list must not create its key as a side effect.
    EXPECT_FALSE(tarq::store::KeyExists(tarq::store::ListKeyPath("ghost")));
    EXPECT_FALSE(tarq::store::KeyExists(tarq::store::ListKeyPath("nolist")));
    EXPECT_FALSE(ChangeSignalled());
  }
}

// "news" comes first and could be changed, so it would already have lost its member if the command
// wrote each list before opening the next.
TEST_F(MembersTest, MemberFileHeldOpenStopsRemoveEverywhereBeforeAnyChange) {
  MakeList("news", "a@x.org\r\n");
  MakeList("sport", "a@x.org\r\n");
  // A share mode of 0 makes every other open of the file fail with a sharing violation until the
  // handle is closed.
  const HANDLE held =
      CreateFileA(MemberFile("sport").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ToolRun run = Run({"remove-everywhere", "a@x.org"});
  // Closed before the checks, because MemberBytes has to open the same file.
  CloseHandle(held);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.ErrLines(), Lines{"TarqQuorinCmd: Cannot open file \"" + MemberFile("sport") + "\". " +
                                  SystemText(ERROR_SHARING_VIOLATION)});
  EXPECT_EQ(MemberBytes("news"), "a@x.org\r\n");
  EXPECT_EQ(MemberBytes("sport"), "a@x.org\r\n");
  EXPECT_FALSE(ChangeSignalled());
}

// Naming an unknown list is an error, while removing an address from no lists at all succeeds with
// a total of 0 of 0. Neither call may leave the product key behind.
TEST_F(MembersTest, EmptyConfigurationIsReadWithoutCreatingKeys) {
  const ToolRun run = Run({"members", "news"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.ErrLines(), Lines{"TarqQuorinCmd: There is no list named \"news\""});
  const ToolRun everywhere = Run({"remove-everywhere", "a@x.org"});
  EXPECT_EQ(everywhere.exitCode, 0) << everywhere.err;
  EXPECT_EQ(everywhere.OutLines(), Lines{"Removed 0 entries of \"a@x.org\" from 0 of 0 lists."});
  EXPECT_FALSE(tarq::store::KeyExists(tarq::store::ProductKeyPath()));
}

}  // namespace

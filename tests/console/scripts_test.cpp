// The tool as scheduled tasks and scripts use it, where nobody reads a message and a
// wrong exit code does its damage quietly: each way of going wrong quietly is tried
// end to end on the real registry, with the real causes (a key whose security
// refuses writing, a window of the configuration's class, another run holding the
// mutex, a pipe whose reader is gone, Ctrl+C in the tool's console).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/running_interface.h"
#include "store/member_file.h"
#include "tests/console/scripts_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/mail_joins.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/swap_check_pauses.h"

namespace {

using tarq::store::KeyExists;
using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::Dword;
using tarq::test::KeySecurity;
using tarq::test::OtherRun;
using tarq::test::ReadRaw;
using tarq::test::RunningWindow;
using tarq::test::Ending;
using tarq::test::Named;
using tarq::test::StoredInteger;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::ToolRun;
using tarq::test::WriteRaw;
using Lines = std::vector<std::string>;

// The names of the files in a folder.
std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const tarq::store::FoundFile& file : tarq::store::FilesMatching(folder, "*")) names.push_back(file.name);
  return names;
}

std::string FirstErrorLine(const ToolRun& run) {
  const Lines lines = run.ErrLines();
  return lines.empty() ? "" : lines[0];
}

class ToolInScriptsTest : public tarq::test::ScriptsTest {
 protected:
  // Settings the window accepts, banned addresses and the list "news".
  void MakeConfiguration() {
    tarq::store::GlobalSettings settings;
    settings.administratorsMail = "admin@example.org";
    settings.trashAddress = "trash@example.org";
    settings.smtpHost = "smtp.example.org";
    settings.bannedAddresses = {"spam@example.net"};
    MakeList("news", "ann@x.org\r\nbob@x.org\r\n");
    settings.lists = listNames;
    tarq::store::SaveSettings(settings, tarq::store::SavePolicy::StepOfAChange);
    ClearChangeSignal();
  }

  // Runs a member command while the service changes the member file as `atPause` does
  // at each of the tool's replacements, between its read of the file and its check
  // before the swap; `pauses` is how many times the tool came there.
  ToolRun RunWhileTheServiceChangesTheFile(const Lines& arguments, const std::string& input,
                                          const std::function<void(int pause)>& atPause, int& pauses) const {
    tarq::test::SwapCheckPauses held(atPause);
    tarq::test::RunOptions options;
    options.whileRunning = [&](const PROCESS_INFORMATION& process) { pauses = held.ServeUntilEnd(process.hProcess); };
    return Run(arguments, input, options);
  }

  // Runs a command that must fail with the exit code, and checks that it left the
  // registry, the member files and the change signal as they were.
  ToolRun ExpectNothingChanged(const Lines& arguments, int exitCode, const std::string& input = {}) {
    const auto tree = ReadableTree();
    const std::string members = MemberBytes("news");
    const ToolRun run = Run(arguments, input);
    EXPECT_EQ(run.exitCode, exitCode) << arguments[0] << "\n" << run.err;
    EXPECT_EQ(ReadableTree(), tree) << arguments[0] << " (the change signal included)";
    EXPECT_EQ(MemberBytes("news"), members) << arguments[0];
    return run;
  }

  // The product key as it stands; nothing while a key of it cannot be read (the
  // test that closes one compares the whole tree once it is open again).
  static std::optional<std::vector<tarq::store::RegistrySection>> ReadableTree() {
    try {
      return ProductTree();
    } catch (const tarq::store::StoreError&) {
      return std::nullopt;
    }
  }

  // Every changing command once, with what it needs.
  std::vector<Lines> ChangingCommands() const {
    const std::string addresses = InputFile("carl@x.org\r\n", "more.txt");
    const std::string bob = InputFile("bob@x.org\r\n", "bob.txt");
    return {{"set", "SMTP Port", "26"},
            {"set", "--list", "news", "POP Port", "995"},
            {"ban", "bad@x.org"},
            {"unban", "spam@example.net"},
            {"add-list", "sports"},
            {"delete-list", "news"},
            {"add-members", "news", addresses},
            {"remove-members", "news", bob},
            {"sync-members", "news", addresses},
            {"remove-everywhere", "ann@x.org"},
            {"replace-everywhere", "ann@x.org", "anna@x.org"}};
  }
};

// ---- An unelevated run: keys it may read but not write ----

TEST_F(ToolInScriptsTest, ReadingNeedsOnlyReadAccessAndARefusedWriteSaysToRunElevated) {
  MakeConfiguration();
  std::vector<std::unique_ptr<KeySecurity>> readOnly;
  for (const std::string& key : {ProductKeyPath(), SettingsKeyPath(), tarq::store::ListsKeyPath(), ListKeyPath("news")})
    readOnly.push_back(std::make_unique<KeySecurity>(key, tarq::test::kReadOnlyForEveryone));

  struct Reading {
    Lines arguments;
    std::string expectedLine;
  };
  const Reading readings[] = {
      {{"lists"}, "news"},
      {{"lists", "--count"}, "news\t2"},
      {{"show"}, "Administrators mail = admin@example.org"},
      {{"show", "news"}, "POP Port = 110"},
      {{"members", "news"}, "bob@x.org"},
      {{"members", "news", "--json"}, "{\"list\":\"news\",\"members\":[\"ann@x.org\",\"bob@x.org\"]}"},
      {{"find", "BOB@x.org"}, "news\t2\tbob@x.org"},
      {{"check"}, "No problems found."},
  };
  for (const Reading& reading : readings) {
    const ToolRun run = ExpectNothingChanged(reading.arguments, 0);
    const Lines lines = run.OutLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), reading.expectedLine), lines.end())
        << reading.arguments[0] << "\n" << run.out;
  }
  for (const Lines& arguments : ChangingCommands()) {
    const ToolRun run = ExpectNothingChanged(arguments, 1);
    const std::string error = FirstErrorLine(run);
    EXPECT_NE(error.find("Cannot "), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("Run TarqQuorinCmd from an elevated command prompt (\"Run as administrator\")."))
        << error;
  }
}

TEST_F(ToolInScriptsTest, AKeyThatCannotBeReadIsAnErrorNotAnEmptyConfiguration) {
  MakeConfiguration();
  const auto before = ProductTree();
  {
    KeySecurity closed(SettingsKeyPath(), tarq::test::kNoAccess);
    for (const Lines& arguments : {Lines{"lists"}, Lines{"show"}, Lines{"remove-everywhere", "ann@x.org"}}) {
      const ToolRun run = ExpectNothingChanged(arguments, 1);
      EXPECT_EQ(run.out, "") << arguments[0];
      EXPECT_EQ(FirstErrorLine(run).rfind("TarqQuorinCmd: Cannot read the registry key \"HKEY_LOCAL_MACHINE\\" +
                                              SettingsKeyPath() + "\": ",
                                          0),
                0u)
          << FirstErrorLine(run);
    }
  }
  {
    // A product key that will not open is no configuration to export: the export
    // says so instead of exporting none.
    const tarq::test::TempFolder exchange;
    KeySecurity closed(ProductKeyPath(), tarq::test::kNoAccess);
    const ToolRun run = ExpectNothingChanged({"export", exchange.Path()}, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FirstErrorLine(run).rfind("TarqQuorinCmd: Cannot read the registry key \"HKEY_LOCAL_MACHINE\\" +
                                            ProductKeyPath() + "\": ",
                                        0),
              0u)
        << FirstErrorLine(run);
    EXPECT_EQ(FileNames(exchange.Path()), Lines{}) << "no settings file, no member file";
  }
  {
    // check reads what it can, and says it could not check the rest.
    KeySecurity closed(ListKeyPath("news"), tarq::test::kNoAccess);
    const ToolRun run = ExpectNothingChanged({"check"}, 3);
    EXPECT_EQ(run.OutLines().front().rfind("error: the key \"HKEY_LOCAL_MACHINE\\" + ListKeyPath("news") +
                                               "\" cannot be read: ",
                                           0),
              0u)
        << run.out;
  }
  EXPECT_EQ(ProductTree(), before);
}

// ---- The open window and a second run ----

TEST_F(ToolInScriptsTest, ChangingCommandsRefuseWhileTheConfigurationWindowIsOpen) {
  MakeConfiguration();
  {
    RunningWindow window;
    for (const Lines& arguments : ChangingCommands()) {
      const ToolRun run = ExpectNothingChanged(arguments, 1);
      // The window's record names its user and session: the test's own here.
      EXPECT_EQ(FirstErrorLine(run), "TarqQuorinCmd: The configuration window \"Vardel Quorin\" is open (" +
                                         tarq::DescribeOwner(tarq::ThisProcessAsOwner()) +
                                         "): its OK would write its own copy of the settings back over this change. "
                                         "Close it first, or give --force; nothing was changed");
    }
    // Reading and dry runs change nothing: they go on.
    ExpectNothingChanged({"members", "news"}, 0);
    ExpectNothingChanged({"find", "ann@x.org"}, 0);
    ExpectNothingChanged({"remove-everywhere", "ann@x.org", "--dry-run"}, 0);
    ExpectNothingChanged({"replace-everywhere", "ann@x.org", "anna@x.org", "--dry-run"}, 0);
    // --force changes it all the same.
    const ToolRun forced = Run({"ban", "bad@x.org", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "spam@example.net,bad@x.org");
  }
  // A window of another program titled "Vardel Quorin" is not the configuration.
  RunningWindow explorer("CabinetWClass");
  const ToolRun run = Run({"unban", "bad@x.org"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "spam@example.net");
}

// The window's claim is seen whatever session holds it, and --wait waits for it to go.
TEST_F(ToolInScriptsTest, AWindowOfAnotherSessionIsSeenAndWaitedFor) {
  MakeConfiguration();
  std::optional<tarq::InterfaceClaim> claim = tarq::InterfaceClaim::Take();
  ASSERT_TRUE(claim);
  tarq::InterfaceOwner other;
  other.processId = 4242;
  other.sessionId = 0;
  other.user = "NT AUTHORITY\\SYSTEM";
  claim->SetOwner(other);
  const std::string open = "TarqQuorinCmd: The configuration window \"Vardel Quorin\" is open (NT AUTHORITY\\SYSTEM in "
                           "session 0)";
  const std::string overwrite = ": its OK would write its own copy of the settings back over this change. Close it "
                                "first, or give --force; nothing was changed";
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"ban", "bad@x.org"}, 1)), open + overwrite);
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"ban", "bad@x.org", "--wait", "1"}, 1)),
            open + " and was not closed in time" + overwrite);

  // The window closes while the tool waits: the tool goes on. A claim is let go by
  // the thread that took it, this one; the tool waits on a thread of its own.
  ToolRun waited;
  std::thread run([&] { waited = Run({"ban", "bad@x.org", "--wait", "30"}); });
  Sleep(1500);
  claim.reset();
  run.join();
  EXPECT_EQ(waited.exitCode, 0) << waited.err;
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "spam@example.net,bad@x.org");
}

TEST_F(ToolInScriptsTest, TwoRunsNeverChangeTheConfigurationAtOnce) {
  MakeConfiguration();
  {
    OtherRun other;
    const ToolRun refused = ExpectNothingChanged({"ban", "bad@x.org"}, 1);
    EXPECT_EQ(FirstErrorLine(refused),
              "TarqQuorinCmd: Another run of the tool is changing the configuration; nothing was changed (--wait "
              "SECONDS waits for it)");
    const ToolRun timedOut = ExpectNothingChanged({"ban", "bad@x.org", "--wait", "1"}, 1);
    EXPECT_EQ(FirstErrorLine(timedOut),
              "TarqQuorinCmd: Another run of the tool is changing the configuration and did not finish in time; "
              "nothing was changed (--wait SECONDS waits for it)");
    // Reading goes on meanwhile.
    ExpectNothingChanged({"show"}, 0);
    ExpectNothingChanged({"find", "ann@x.org"}, 0);

    std::thread finish([&] {
      Sleep(1500);
      other.Release();
    });
    const ToolRun waited = Run({"ban", "bad@x.org", "--wait", "30"});
    finish.join();
    EXPECT_EQ(waited.exitCode, 0) << waited.err;
    EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "spam@example.net,bad@x.org");
  }
  ExpectNothingChanged({"ban", "x@x.org", "--wait", "soon"}, 2);
}

// ---- Member files and inputs that would lose members ----

// A member file that cannot be read whole as the ANSI lines the service reads, what
// every message says of it after its name, and what `members` shows of it.
struct NotWholeCase {
  const char* what;
  std::string bytes;
  std::string problem;
  std::string remedy;
  Lines shown;
};

TEST_F(ToolInScriptsTest, AMemberFileThatCannotBeReadWholeIsNeverWrittenBackNorSearchedNorCounted) {
  const std::string asAnsi = " but the service reads member files as ANSI text";
  const NotWholeCase cases[] = {
      {"a NUL byte", std::string("ann@x.org\r\nbob@x.org") + '\0' + "\r\ncarl@x.org\r\n",
       "holds a NUL byte on line 2: it is read only up to there, and a save would lose the members after it",
       "repair the file", {"ann@x.org", "bob@x.org"}},
      {"Notepad's \"Unicode\": UTF-16LE with a byte-order mark",
       tarq::test::Utf16WithMark(u"ann@x.org\r\nbob@x.org\r\n"),
       "is UTF-16 text, as Notepad saves \"Unicode\" (line 1 starts with a UTF-16 byte-order mark)," + asAnsi,
       "save the file as ANSI text", {}},
      {"UTF-16LE without a mark", tarq::test::Utf16WithMark(u"ann@x.org\r\nbob@x.org\r\n").substr(2),
       "is UTF-16 text (line 1 holds a NUL as its second byte)," + asAnsi, "save the file as ANSI text", {}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "ann@x.org\r\nbob@x.org\r\n",
       "starts with a UTF-8 byte-order mark on line 1," + asAnsi +
           " and would take the mark for part of the first address",
       "save the file as ANSI text", {}},
  };
  for (const NotWholeCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartAgain();
    MakeConfiguration();
    tarq::test::WriteFileBytes(MemberFile("news"), c.bytes);
    const std::string named =
        "TarqQuorinCmd: The member file \"" + MemberFile("news") + "\" of the list \"news\" " + c.problem + ". ";
    const auto refusal = [&](const std::string& outcome) { return named + outcome + "; " + c.remedy + " first"; };
    for (const Lines& arguments : ChangingCommands()) {
      if (arguments[0].find("members") == std::string::npos && arguments[0].find("everywhere") == std::string::npos)
        continue;
      EXPECT_EQ(FirstErrorLine(ExpectNothingChanged(arguments, 1)), refusal("Nothing was changed")) << arguments[0];
    }
    // A dry run tells what the change would do: refuse.
    for (const Lines& dryRun : {Lines{"remove-everywhere", "ann@x.org", "--dry-run"},
                                Lines{"replace-everywhere", "ann@x.org", "anna@x.org", "--dry-run"}})
      EXPECT_EQ(FirstErrorLine(ExpectNothingChanged(dryRun, 1)), refusal("Nothing was changed")) << dryRun[0];
    // What comes before a NUL byte is shown, then the error: a backup taken this way
    // is never mistaken for the whole list.
    const ToolRun shown = ExpectNothingChanged({"members", "news"}, 1);
    EXPECT_EQ(shown.OutLines(), c.shown);
    EXPECT_EQ(FirstErrorLine(shown), refusal(c.shown.empty() ? "No member was shown"
                                                             : "Only the members before the NUL byte were shown"));
    const ToolRun json = ExpectNothingChanged({"members", "news", "--json"}, 1);
    EXPECT_EQ(json.out, "");
    EXPECT_EQ(FirstErrorLine(json), refusal("No member was shown"));
    // "Not found" could be wrong: a failure, never a quiet miss.
    EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"find", "ann@x.org"}, 2)), refusal("The list cannot be searched"));
    EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"lists", "--count"}, 1)), refusal("The members cannot be counted"));
    const ToolRun counted = ExpectNothingChanged({"lists", "--json"}, 0);
    EXPECT_EQ(counted.OutLines(), Lines{"{\"lists\":[{\"name\":\"news\",\"members\":null}]}"});
    EXPECT_EQ(FirstErrorLine(counted), "TarqQuorinCmd: warning: cannot count the members of \"news\": The member "
                                       "file \"" + MemberFile("news") + "\" " + c.problem);
    EXPECT_EQ(ExpectNothingChanged({"check"}, 1).OutLines(),
              (Lines{"error: list \"news\": the member file " + c.problem, "1 error, 0 warnings."}));
  }
}

TEST_F(ToolInScriptsTest, SyncRefusesAnEmptyInputAndMoreRemovalsThanAllowed) {
  MakeConfiguration();
  const std::string empty = InputFile("", "empty.txt");
  const std::string blankLines = InputFile("\r\n  \r\n", "blank.txt");
  const std::string refusal =
      "TarqQuorinCmd: The input holds no addresses: syncing would empty the list. Give --allow-empty to empty it; "
      "nothing was changed";
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"sync-members", "news", empty}, 1)), refusal);
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"sync-members", "news", blankLines}, 1)), refusal);
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"sync-members", "news", "-"}, 1, "")), refusal) << "an empty pipe";
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"sync-members", "news", empty, "--dry-run"}, 1)), refusal);

  const std::string onlyAnn = InputFile("ann@x.org\r\n", "ann.txt");
  const std::string tooMany = "TarqQuorinCmd: It would remove 1 member from \"news\", more than --max-remove 0 "
                              "allows; nothing was changed";
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"sync-members", "news", onlyAnn, "--max-remove", "0"}, 1)), tooMany);
  EXPECT_EQ(FirstErrorLine(ExpectNothingChanged({"remove-members", "news", onlyAnn, "--max-remove=0"}, 1)),
            "TarqQuorinCmd: It would remove 1 member from \"news\", more than --max-remove 0 allows; nothing was "
            "changed");
  ExpectNothingChanged({"sync-members", "news", onlyAnn, "--max-remove", "-1"}, 2);

  EXPECT_EQ(Run({"sync-members", "news", onlyAnn, "--max-remove", "1"}).exitCode, 0);
  EXPECT_EQ(MemberBytes("news"), "ann@x.org\r\n");
  const ToolRun emptied = Run({"sync-members", "news", empty, "--allow-empty"});
  EXPECT_EQ(emptied.exitCode, 0) << emptied.err;
  EXPECT_EQ(MemberBytes("news"), "");
  EXPECT_TRUE(ChangeSignalled());
}

// ---- The service changing a member file under a member command ----

// A big add-members while the service takes joins and a leave by mail, after the
// tool has read the member file and before it swaps its own in: the tool makes its
// change again on what the service wrote, so every join and the leave stay, its own
// address follows, and the one that joined meanwhile is not added twice.
TEST_F(ToolInScriptsTest, JoinsAndALeaveByMailBetweenTheReadAndTheSwapOfABigAddAreKept) {
  std::string members;
  for (int i = 0; i < 400000; ++i) members += "member" + std::to_string(i) + "@example.org\r\n";
  MakeList("news", members);
  const std::string input = InputFile("new1@x.org\r\nnew2@x.org\r\n", "new.txt");
  int pauses = 0;
  const ToolRun run = RunWhileTheServiceChangesTheFile(
      {"add-members", "news", input}, {},
      [&](int pause) {
        if (pause != 1) return;
        EXPECT_EQ(tarq::test::MailJoinsAndLeaves(MemberFile("news"),
                                                 {"+join@x.org", "-member7@example.org", "+new2@x.org"}),
                  0u);
      },
      pauses);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Added 1 member to \"news\" (1 was already on it).\r\n");
  EXPECT_EQ(pauses, 2) << "the change made again once, on what the service wrote";
  std::string expected = members;
  expected.erase(expected.find("member7@example.org\r\n"), std::string("member7@example.org\r\n").size());
  expected += "join@x.org\r\nnew2@x.org\r\nnew1@x.org\r\n";
  // Compared as booleans: a failed comparison of two files of this size would have
  // the test framework print their difference line by line.
  const std::string bytes = MemberBytes("news");
  EXPECT_TRUE(bytes == expected) << "the file ends in \""
                                 << bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 80)) << "\"";
  EXPECT_TRUE(ChangeSignalled());
  EXPECT_EQ(FileNames(ListsDirectory()), Lines{"news (0).txt"}) << "no temporary file stays";
}

// The service changes the member file at each of the tool's replacements, between
// its read and its check before the swap, as many times in a row as a case says: the
// tool makes its change again on each new content, five tries in all, then fails with
// nothing of its own written.
TEST_F(ToolInScriptsTest, AMemberCommandTriesFiveTimesOnAFileThatKeepsChangingThenFailsWritingNothing) {
  const struct {
    int changes;  // the service's, one at each of the first pauses
    bool done;
  } cases[] = {{0, true}, {1, true}, {4, true}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.changes) + " changes");
    StartAgain();
    MakeList("news", "ann@x.org\r\n");
    std::string joined;
    int pauses = 0;
    const ToolRun run = RunWhileTheServiceChangesTheFile(
        {"add-members", "news", "-"}, "new@x.org\r\n",
        [&](int pause) {
          if (pause > c.changes) return;
          const std::string join = "join" + std::to_string(pause) + "@x.org";
          EXPECT_EQ(tarq::test::MailJoinsAndLeaves(MemberFile("news"), {"+" + join}), 0u);
          joined += join + "\r\n";
        },
        pauses);
    if (c.done) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.out, "Added 1 member to \"news\".\r\n");
      EXPECT_EQ(pauses, c.changes + 1) << "made again once on each change";
      EXPECT_EQ(MemberBytes("news"), "ann@x.org\r\n" + joined + "new@x.org\r\n");
      EXPECT_TRUE(ChangeSignalled());
    } else {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(pauses, 5);
      EXPECT_EQ(FirstErrorLine(run), "TarqQuorinCmd: The member file \"" + MemberFile("news") +
                                         "\" kept changing while it was being replaced: another program (the "
                                         "service, taking joins and leaves by mail) wrote it 5 times in a row. "
                                         "Nothing was written; try again.");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(MemberBytes("news"), "ann@x.org\r\n" + joined) << "the service's joins, nothing of the tool's";
      EXPECT_FALSE(ChangeSignalled());
    }
    EXPECT_EQ(FileNames(ListsDirectory()), Lines{"news (0).txt"}) << "no temporary file stays";
  }
}

// ---- Output that could not be written ----

TEST_F(ToolInScriptsTest, OutputThatCannotBeWrittenFailsTheRun) {
  MakeConfiguration();
  for (const Lines& arguments : {Lines{"members", "news"}, Lines{"lists"}, Lines{"show"}, Lines{"check"}}) {
    const ToolRun run = RunWithBrokenOutput(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments[0];
    EXPECT_EQ(FirstErrorLine(run).rfind("TarqQuorinCmd: cannot write standard output: ", 0), 0u) << run.err;
    EXPECT_GT(FirstErrorLine(run).size(), std::string("TarqQuorinCmd: cannot write standard output: ").size())
        << "the reason follows";
  }
  // find's 1 says "nothing found": an answer that could not be written fails with 2.
  for (const Lines& arguments : {Lines{"find", "ann@x.org"}, Lines{"find", "nobody@x.org", "--json"}}) {
    const ToolRun run = RunWithBrokenOutput(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments[1];
    EXPECT_EQ(FirstErrorLine(run).rfind("TarqQuorinCmd: cannot write standard output: ", 0), 0u) << run.err;
  }
}

// ---- Ctrl+C ----

TEST_F(ToolInScriptsTest, CtrlCAClosedConsoleOrALogOffStopsBetweenWholeStepsAndTheServiceHearsOfWhatChanged) {
  // Lists big enough that removing an address from all of them takes a while.
  const int lists = 6;
  std::string members;
  for (int i = 0; i < 150000; ++i) members += "member" + std::to_string(i) + "@example.org\r\n";
  const std::string withLeaver = members + "leaver@x.org\r\n";
  // The ending comes after a delay, or while a backup program holds the fourth list's
  // member file, so that the tool waits for it: then certainly while the command runs,
  // in the middle of its steps.
  constexpr DWORD kWhileAFileIsHeld = 0;
  struct EndingCase {
    Ending ending;
    std::vector<DWORD> delays;
  };
  const EndingCase cases[] = {
      {Ending::CtrlC, {450, 550, 700, 1500, kWhileAFileIsHeld}},
      {Ending::ConsoleClosed, {kWhileAFileIsHeld, 1500}},
      {Ending::LogOff, {kWhileAFileIsHeld, 1500}},
  };
  for (const EndingCase& c : cases) {
    int interrupted = 0;
    for (const DWORD delay : c.delays) {
      const bool held = delay == kWhileAFileIsHeld;
      const std::string when = held ? "while a file is held" : "after " + std::to_string(delay) + " ms";
      SCOPED_TRACE(std::string(Named(c.ending)) + " " + when);
      tarq::test::DeleteKeyTree(ProductKeyPath());
      listNames.clear();
      for (int i = 0; i < lists; ++i) MakeList("list" + std::to_string(i), withLeaver);
      ClearChangeSignal();

      std::optional<tarq::test::HeldFile> backup;
      if (held) backup.emplace(MemberFile("list3"), tarq::test::HeldFile::Mode::Reader);
      const ULONGLONG started = GetTickCount64();
      // With a file held, the ending comes once the lists before it are done: the tool
      // then waits for the held one, however slowly it started.
      const auto moment = [&] {
        if (!held) return Sleep(delay);
        // Looked at without opening it: a reader of its own would hold up the swap.
        const auto sizeOfList2 = [&] {
          WIN32_FILE_ATTRIBUTE_DATA data{};
          GetFileAttributesExA(MemberFile("list2").c_str(), GetFileExInfoStandard, &data);
          return data.nFileSizeLow;
        };
        for (const ULONGLONG giveUp = GetTickCount64() + 20000;
             sizeOfList2() != members.size() && GetTickCount64() < giveUp;)
          Sleep(50);
        Sleep(300);
      };
      const ToolRun run = RunAndEnd({"remove-everywhere", "leaver@x.org"}, c.ending, moment);
      const ULONGLONG took = GetTickCount64() - started;
      backup.reset();
      // Before the tool has set up its handling, the system's ends it (0xC000013A).
      constexpr int kEndedBySystem = static_cast<int>(0xC000013A);
      ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 130 || run.exitCode == kEndedBySystem)
          << run.exitCode << "\n" << run.err;
      int changed = 0;
      for (int i = 0; i < lists; ++i) {
        const std::string bytes = MemberBytes("list" + std::to_string(i));
        EXPECT_TRUE(bytes == withLeaver || bytes == members) << "list" << i << " is neither the old nor the new file";
        changed += bytes == members;
      }
      EXPECT_EQ(ChangeSignalled(), changed > 0) << changed << " lists changed";
      for (const std::string& entry : FileNames(ListsDirectory()))
        EXPECT_FALSE(entry.ends_with(".tmp")) << "a temporary file stayed: " << entry;
      std::printf("[ figures  ] %s %s: exit code %d, %d of %d lists changed, in %llu ms\n", Named(c.ending),
                  when.c_str(), run.exitCode, changed, lists, took);
      if (held) {
        EXPECT_EQ(run.exitCode, 130) << run.err;
        EXPECT_LE(changed, 3) << "the held list and those after it stay";
      }
      if (run.exitCode == 130) {
        ++interrupted;
        EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
      } else if (run.exitCode == 0) {
        EXPECT_EQ(changed, lists);
      } else {
        EXPECT_EQ(changed, 0);
      }
    }
    EXPECT_GT(interrupted, 0) << Named(c.ending) << " never came while the command ran";
  }
}

// ---- Smaller traps ----

TEST_F(ToolInScriptsTest, AValueOfTheWrongTypeIsNamedWithItsKeyAndSetWritesItAnew) {
  MakeConfiguration();
  WriteRaw(SettingsKeyPath(), "Interval", REG_SZ, SzData("300"));
  const ToolRun shown = ExpectNothingChanged({"show"}, 1);
  EXPECT_EQ(FirstErrorLine(shown),
            "TarqQuorinCmd: Invalid data type for 'Interval' in the key \"HKEY_LOCAL_MACHINE\\" + SettingsKeyPath() +
                "\". Run \"TarqQuorinCmd check\" to see every problem; \"TarqQuorinCmd set\" writes a value anew.");
  // set writes that value anew, and only that value.
  const ToolRun set = Run({"set", "Interval", "300"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "Interval"), 300);
  EXPECT_EQ(Run({"show"}).exitCode, 0);

  // Another unreadable value does not stop set of a value beside it either.
  WriteRaw(ListKeyPath("news"), "Reply to list", REG_SZ, SzData("yes"));
  const ToolRun port = Run({"set", "--list", "news", "POP Port", "995"});
  EXPECT_EQ(port.exitCode, 0) << port.err;
  EXPECT_EQ(StoredInteger(ListKeyPath("news"), "POP Port"), 995);
  EXPECT_EQ(ReadRaw(ListKeyPath("news"), "Reply to list")->type, static_cast<DWORD>(REG_SZ)) << "left as it was";
}

TEST_F(ToolInScriptsTest, SettingAListValueNeitherReadsNorWritesTheMemberFile) {
  MakeConfiguration();
  // Held by another program without sharing: any read or write of it would fail.
  tarq::test::HeldFile held(MemberFile("news"), tarq::test::HeldFile::Mode::Exclusive);
  const ToolRun run = Run({"set", "--list", "news", "POP Port", "995"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(StoredInteger(ListKeyPath("news"), "POP Port"), 995);
  EXPECT_TRUE(ChangeSignalled());
}

TEST_F(ToolInScriptsTest, HelpOptionsAreValuesAnywhereButRightAfterTheCommand) {
  MakeConfiguration();
  EXPECT_EQ(Run({"members", "-h"}).out.rfind("Usage: TarqQuorinCmd members LIST", 0), 0u);
  EXPECT_EQ(Run({"set", "/?"}).out.rfind("Usage: TarqQuorinCmd set", 0), 0u);
  // A value "-h" is a value.
  const ToolRun set = Run({"set", "--list", "news", "From", "-h"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(StoredText(ListKeyPath("news"), "From"), "-h");
  const ToolRun signature = Run({"set", "--list", "news", "Signature", "/?"});
  EXPECT_EQ(signature.exitCode, 0) << signature.err;
  EXPECT_EQ(StoredText(ListKeyPath("news"), "Signature"), "/?");
  // A file named "-h" is a file.
  const ToolRun add = Run({"add-members", "news", "-h"});
  EXPECT_EQ(add.exitCode, 1);
  EXPECT_NE(FirstErrorLine(add).find("-h"), std::string::npos) << add.err;
}

TEST_F(ToolInScriptsTest, DeleteListReportsAKeyThatCouldNotBeDeleted) {
  MakeConfiguration();
  // A sub-key nobody may open, with a key below it: its tree cannot be walked, so
  // neither it nor the list's key can be deleted.
  const std::string locked = ListKeyPath("news") + "\\locked";
  WriteRaw(locked + "\\inner", "x", REG_SZ, SzData("x"));
  KeySecurity closed(locked, tarq::test::kNoAccess);
  // The history cannot record a key it cannot read: nothing changes.
  const ToolRun recorded = Run({"delete-list", "news"});
  EXPECT_EQ(recorded.exitCode, 1);
  EXPECT_EQ(FirstErrorLine(recorded).rfind("TarqQuorinCmd: Cannot read the registry key \"HKEY_LOCAL_MACHINE\\" +
                                               locked + "\": ",
                                           0),
            0u)
      << recorded.err;
  EXPECT_NE(FirstErrorLine(recorded).find("so it cannot be recorded in the configuration history. Nothing was "
                                          "changed"),
            std::string::npos)
      << recorded.err;
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  EXPECT_FALSE(ChangeSignalled());
  const ToolRun run = Run({"delete-list", "news", "--no-history"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FirstErrorLine(run), "TarqQuorinCmd: The list \"news\" left \"Lists\", but its key \"HKEY_LOCAL_MACHINE\\" +
                                     ListKeyPath("news") + "\" could not be deleted. Run \"TarqQuorinCmd check\" "
                                     "after deleting it by hand");
  EXPECT_TRUE(KeyExists(ListKeyPath("news")));
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "");
  EXPECT_TRUE(ChangeSignalled()) << "\"Lists\" changed";
}

}  // namespace

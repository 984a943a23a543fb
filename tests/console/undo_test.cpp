// A restore takes back its own change and nothing after it, through the real tool:
// each change undone with nothing since (the configuration comes back byte for
// byte), after a later change elsewhere (which stays), and after a later change to
// the same thing (which stays and is named, unless --force takes the recorded one).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/history_fixture.h"
#include "tests/support/mail_joins.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::FileBytes;
using tarq::test::StoredText;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

// Runs the tool to make a change, restores the history entry of that change and compares what is
// left with what was there. The table tests keep their steps as functions that take the fixture,
// so one loop can run a row's change, any later change and its checks in order. Newest() has to be
// read before a later change or a restore, which may add a newer entry. The rows of a table share
// one fixture and its stored state, so each loop first puts that state back to a known start.
class UndoTest : public tarq::test::HistoryTest {
 public:
  // For the steps of the tables, which are written outside the class.
  using HistoryTest::InputFile;
  using HistoryTest::MemberFile;
  using ConfigToolTest::RunOk;

  void ServiceChanges(const std::string& list, const Lines& changes) {
    ASSERT_EQ(tarq::test::MailJoinsAndLeaves(MemberFile(list), changes), 0u);
  }
};

using Step = std::function<void(UndoTest&)>;

// The arguments are captured by value because the step runs later, from a table row, when this
// function's parameter is long gone.
Step Tool(Lines arguments) {
  return [arguments](UndoTest& test) { test.RunOk(arguments); };
}

// The changes, each undone with nothing since: the configuration comes back as it
// was before it, byte for byte, and the restore is an entry that takes it back again.
struct Change {
  // Goes into the failure trace, so a failed expectation inside the loop tells which row it
  // belongs to.
  const char* what;
  Step change;
};

TEST_F(UndoTest, EachChangeUndoneWithNothingSinceGivesBackTheConfigurationByteForByte) {
  const Change changes[] = {
      {"a setting", Tool({"set", "SMTP Host", "smtp.changed.example"})},
      {"a password", Tool({"set", "SMTP Password", "n3w"})},
      {"a list added", Tool({"add-list", "sports"})},
      {"a list deleted", Tool({"delete-list", "news"})},
      {"a list value", Tool({"set", "--list", "news", "POP Host", "pop.changed.example"})},
      {"members added", [](UndoTest& t) { t.RunOk({"add-members", "news", t.InputFile("carl@x.org\r\ndora@x.org\r\n")}); }},
      {"members removed", [](UndoTest& t) { t.RunOk({"remove-members", "news", t.InputFile("ann@x.org\r\n")}); }},
      {"members synced", [](UndoTest& t) { t.RunOk({"sync-members", "news", t.InputFile("bob@x.org\r\neve@x.org\r\n")}); }},
      {"an address edited", Tool({"replace-everywhere", "ann@x.org", "ann@y.org"})},
      {"an address banned", Tool({"ban", "spam@example.net"})},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Without this a row would start from what the row before left, such as a second restore that
    // has put its change back.
    StartAfresh();
    MakeNews();
    const Configuration before = Now();
    c.change(*this);
    const Configuration changed = Now();
    // A change without effect would let the comparison after the restore pass for nothing. Being
    // an assertion, it ends the whole test, so the rows after it do not run.
    ASSERT_NE(changed, before);
    const std::string entry = Newest();
    // Cleared after the change and before the restore, so that a signal seen afterwards can only
    // come from the restore.
    tarq::test::ClearChangeSignal();
    const ToolRun restored = RunOk({"restore", entry});
    EXPECT_EQ(Now(), before) << restored.out;
    EXPECT_TRUE(tarq::test::ChangeSignalled());
    // The restore's own entry takes the configuration back to the change.
    RunOk({"restore", Newest()});
    // Newest() was read again for the second restore, so it named the first restore's entry and
    // not the one in "entry".
    EXPECT_EQ(Now(), changed);
  }
}

// Each batch changes many lists, or a list and "Lists", in one run: it is one entry,
// which one restore takes back whole, byte for byte.
TEST_F(UndoTest, EachBatchIsOneEntryThatOneRestoreTakesBackByteForByte) {
  MakeNews();
  RunOk({"add-list", "sport", "--like", "news", "--with-passwords"});
  RunOk({"add-members", "sport", InputFile("Ann@X.org\r\ncarl@old.example\r\ndora@x.org\r\n")});
  RunOk({"add-members", "news", InputFile("eve@OLD.example\r\n")});
  const std::string exported = folder.Path() + "\\export-news";
  // Exported before the snapshot is taken and outside the loop, because both import rows read this
  // same export.
  RunOk({"export", exported, "--list", "news"});
  const Snapshot start = TakeSnapshot("batches");
  const Change batches[] = {
      {"remove-everywhere --file",
       [](UndoTest& t) {
         t.RunOk({"remove-everywhere", "--file", t.InputFile("ann@x.org\r\ndora@x.org\r\nzed@x.org\r\n")});
       }},
      {"replace-everywhere --map",
       [](UndoTest& t) {
         t.RunOk({"replace-everywhere", "--map", t.InputFile("ann@x.org ann@y.org\r\nbob@x.org,dora@x.org\r\n")});
       }},
      {"replace-everywhere --domain", Tool({"replace-everywhere", "--domain", "old.example", "new.example"})},
      {"add-list --like --with-passwords", Tool({"add-list", "club", "--like", "news", "--with-passwords"})},
      {"set --all-lists", Tool({"set", "--all-lists", "POP Password", "n3w"})},
      {"import --list of a new list", Tool({"import", exported, "--list", "news", "--as", "news2"})},
      {"import --list over another list", Tool({"import", exported, "--list", "news", "--as", "sport"})},
  };
  for (const Change& c : batches) {
    SCOPED_TRACE(c.what);
    PutBack(start);
    const Configuration before = Now();
    // Counted after PutBack, so the difference checked below is that of the batch alone.
    const std::size_t entries = Entries().size();
    c.change(*this);
    EXPECT_NE(Now(), before);
    // A batch recorded list by list would add more than one entry, and the restore of the newest
    // would then take back only a part of it.
    EXPECT_EQ(Entries().size(), entries + 1);
    tarq::test::ClearChangeSignal();
    const ToolRun restored = RunOk({"restore", Newest()});
    EXPECT_EQ(Now(), before) << restored.out;
    EXPECT_TRUE(tarq::test::ChangeSignalled());
  }
}

// A later change elsewhere stays; the report names nothing as changed since.
struct Later {
  const char* what;
  Step change;
  // Runs after the entry of the first change has been read, so the restore is given that entry and
  // not a later one.
  Step since;
  std::function<void(UndoTest&)> check;  // the configuration after the restore
};

TEST_F(UndoTest, AChangeUndoneAfterLaterChangesElsewhereTakesBackItselfAlone) {
  const Later cases[] = {
      {"a setting, then a list added", Tool({"set", "SMTP Host", "smtp.changed.example"}), Tool({"add-list", "sports"}),
       [](UndoTest&) {
         EXPECT_EQ(StoredText(SettingsKeyPath(), "SMTP Host"), "smtp.example.org");
         EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,sports") << "the list added since keeps its name";
       }},
      {"a list added, then another", Tool({"add-list", "sports"}), Tool({"add-list", "chess"}),
       [](UndoTest&) {
         // The value went from "news" to "news,sports" to "news,sports,chess". Putting back the
         // recorded text "news" would leave the key of "chess" without a name, so only "sports" is
         // taken out.
         EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,chess");
         EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("sports")));
         EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("chess")));
       }},
      {"a list deleted, then another added", Tool({"delete-list", "news"}), Tool({"add-list", "sports"}),
       [](UndoTest& t) {
         // Only "sports" was named when the restore ran; the list brought back is named after it,
         // not at its former place.
         EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "sports,news");
         EXPECT_EQ(StoredText(ListKeyPath("news"), "POP Host"), "pop.example.org");
         EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("sports")));
         EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\nbob@x.org\r\n");
       }},
      {"members added, then a join by mail",
       [](UndoTest& t) { t.RunOk({"add-members", "news", t.InputFile("carl@x.org\r\n")}); },
       [](UndoTest& t) { t.ServiceChanges("news", {"+dora@x.org"}); },
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\nbob@x.org\r\ndora@x.org\r\n"); }},
      {"members removed, then a join by mail",
       [](UndoTest& t) { t.RunOk({"remove-members", "news", t.InputFile("ann@x.org\r\n")}); },
       [](UndoTest& t) { t.ServiceChanges("news", {"+dora@x.org"}); },
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\nbob@x.org\r\ndora@x.org\r\n"); }},
      {"an address edited, then a leave by mail", Tool({"replace-everywhere", "ann@x.org", "ann@y.org"}),
       [](UndoTest& t) { t.ServiceChanges("news", {"-bob@x.org"}); },
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\n"); }},
      {"an address banned, then another", Tool({"ban", "spam@example.net"}), Tool({"ban", "junk@example.net"}),
       [](UndoTest&) { EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "junk@example.net"); }},
  };
  for (const Later& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    MakeNews();
    c.change(*this);
    const std::string entry = Newest();
    c.since(*this);
    const ToolRun restored = RunOk({"restore", entry});
    // This is the phrase the conflict test looks for when something stays, so its absence means
    // that no conflict was reported.
    EXPECT_EQ(restored.out.find("kept as it is"), std::string::npos) << restored.out;
    c.check(*this);
    // Nothing is left that no name points at, nor a name without its key.
    const ToolRun check = Run({"check"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
}

// A later change to what the change touched stays, and the restore names it; --force
// takes the recorded one all the same. --dry-run says the same before.
struct Conflict {
  const char* what;
  Step change;
  Step since;
  // Has to stand in the same output line as the phrase for kept or taken back, so it is only the
  // part that tells what the line is about.
  std::string named;  // in the report's line of what stays
  std::function<void(UndoTest&)> kept;
  std::function<void(UndoTest&)> forced;
};

TEST_F(UndoTest, ALaterChangeToWhatTheChangeTouchedStaysAndIsNamedUnlessForced) {
  const Conflict cases[] = {
      {"a setting changed again", Tool({"set", "SMTP Host", "smtp.changed.example"}),
       Tool({"set", "SMTP Host", "smtp.later.example"}), "\"SMTP Host\"",
       [](UndoTest&) { EXPECT_EQ(StoredText(SettingsKeyPath(), "SMTP Host"), "smtp.later.example"); },
       [](UndoTest&) { EXPECT_EQ(StoredText(SettingsKeyPath(), "SMTP Host"), "smtp.example.org"); }},
      {"a list added, then its values changed", Tool({"add-list", "sports"}),
       Tool({"set", "--list", "sports", "POP Host", "pop.sports.example"}), "which the change made",
       [](UndoTest&) {
         EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("sports")));
         EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,sports") << "a list kept keeps its name";
       },
       [](UndoTest&) {
         EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("sports")));
         EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
       }},
      {"an address edited, then edited again", Tool({"replace-everywhere", "ann@x.org", "ann@y.org"}),
       Tool({"replace-everywhere", "ann@y.org", "ann@z.org"}), "which the change edited to \"ann@y.org\"",
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@z.org\r\nbob@x.org\r\n"); },
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\nbob@x.org\r\nann@z.org\r\n"); }},
      {"a member added, then joined once more by mail",
       [](UndoTest& t) { t.RunOk({"add-members", "news", t.InputFile("carl@x.org\r\n")}); },
       [](UndoTest& t) { t.ServiceChanges("news", {"+carl@x.org"}); }, "the member \"carl@x.org\"",
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\nbob@x.org\r\ncarl@x.org\r\ncarl@x.org\r\n"); },
       [](UndoTest& t) { EXPECT_EQ(FileBytes(t.MemberFile("news")), "ann@x.org\r\nbob@x.org\r\n"); }},
  };
  for (const Conflict& c : cases) {
    // Each mode gets its own fresh start, since a restore without --force would already have
    // altered what the forced one is to meet.
    for (const bool force : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (force ? ", forced" : ""));
      StartAfresh();
      MakeNews();
      c.change(*this);
      const std::string entry = Newest();
      c.since(*this);
      Lines arguments{"restore", entry};
      if (force) arguments.push_back("--force");
      // Copied after --force may have been added, so the plan is asked for in the same mode as the
      // real restore.
      Lines dryRun = arguments;
      dryRun.push_back("--dry-run");
      // The dry run comes first: as long as it writes nothing, both runs meet the same state and
      // must report the same conflict.
      const ToolRun planned = RunOk(dryRun);
      const ToolRun restored = RunOk(arguments);
      for (const ToolRun* run : {&planned, &restored}) {
        const std::string line = force ? "taken back all the same: " : "kept as it is: ";
        const auto lines = run->OutLines();
        // Both texts must be in one line; a name printed elsewhere in the report does not count.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& text) {
          return text.find(line) != std::string::npos && text.find(c.named) != std::string::npos;
        })) << run->out;
      }
      (force ? c.forced : c.kept)(*this);
    }
  }
}

TEST_F(UndoTest, ARestoreWithNothingLeftToTakeBackWritesNothingRecordsNothingAndSignalsNothing) {
  MakeNews();
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  // The entry of the addition, read before the removal below can become the newest.
  const std::string entry = Newest();
  RunOk({"remove-members", "news", InputFile("carl@x.org\r\n")});
  const Configuration before = Now();
  const std::size_t entries = Entries().size();
  // Drops any signal of the two member changes, which would otherwise be taken for one of the
  // restore.
  tarq::test::ClearChangeSignal();
  const ToolRun restored = RunOk({"restore", entry});
  EXPECT_NE(restored.out.find("Nothing changed: nothing of the change is left to take back."), std::string::npos)
      << restored.out;
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(Entries().size(), entries);
  EXPECT_FALSE(tarq::test::ChangeSignalled());
}

TEST_F(UndoTest, TheFirstListOfAFreshInstallUndoneKeepsTheSettingsMadeSince) {
  RunOk({"add-list", "news"});
  const std::string entry = Newest();
  // The settings are filled in value by value: the tool warns that they are not
  // complete yet.
  EXPECT_EQ(Run({"set", "SMTP Host", "smtp.example.org"}).exitCode, 0);
  EXPECT_EQ(Run({"set", "Administrators mail", "admin@example.org"}).exitCode, 0);
  // The settings were written after the list was added, so a restore that cleared all of them
  // would lose the two values.
  RunOk({"restore", entry});
  EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("news")));
  EXPECT_EQ(StoredText(SettingsKeyPath(), "SMTP Host"), "smtp.example.org");
  // The value itself must be gone, not left behind as an empty text.
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), std::nullopt);
}

TEST_F(UndoTest, AsRecordedBringsBackTheWholeRecordedStateOverLaterChanges) {
  MakeNews();
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  const std::string entry = Newest();
  // Without --as-recorded this join would outlive the restore, as the test of later changes
  // elsewhere shows.
  ServiceChanges("news", {"+dora@x.org"});
  const ToolRun planned = RunOk({"restore", entry, "--as-recorded", "--dry-run"});
  for (const char* line : {"    - carl@x.org", "    - dora@x.org"})
    EXPECT_NE(planned.out.find(line), std::string::npos) << planned.out;
  RunOk({"restore", entry, "--as-recorded"});
  EXPECT_EQ(FileBytes(MemberFile("news")), "ann@x.org\r\nbob@x.org\r\n");
}

}  // namespace

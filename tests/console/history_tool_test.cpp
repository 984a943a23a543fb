// The configuration history through the real tool: what a change records, restoring
// it (and undoing the restore), the limits, a history that cannot be written, and
// what `history show` and dry runs say, changing nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/history_fixture.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::test::FileBytes;
using tarq::test::ProductTree;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

class HistoryToolTest : public tarq::test::HistoryTest {};

TEST_F(HistoryToolTest, ADeletedListComesBackWholeAndTheRestoreCanBeUndone) {
  MakeNews();
  const Configuration before = Now();
  RunOk({"delete-list", "news"});
  const Configuration deleted = Now();
  // Makes sure the deletion shows in the snapshot; otherwise the comparison after the restore
  // would hold even if neither command had done anything.
  ASSERT_NE(deleted, before);

  const auto entries = Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].record.what, "delete-list news");
  EXPECT_EQ(entries[0].record.program, "TarqQuorinCmd");
  EXPECT_FALSE(entries[0].record.who.empty());
  // Only what the change touched: the settings key and the list's key.
  EXPECT_EQ(entries[0].record.keys.size(), 2u);
  EXPECT_TRUE(entries[0].record.memberFiles.empty());

  const ToolRun shown = RunOk({"history", "show", entries[0].name});
  EXPECT_NE(shown.out.find("the key \"HKEY_LOCAL_MACHINE\\" + ListKeyPath("news") + "\" would come back"),
            std::string::npos)
      << shown.out;

  RunOk({"restore", entries[0].name});
  EXPECT_EQ(Now(), before) << "the list's values and its member file, byte for byte";
  EXPECT_TRUE(tarq::test::ChangeSignalled());

  // The restore is an entry of its own: restoring it deletes the list again.
  const auto afterRestore = Entries();
  // The restore adds exactly one entry and the newest comes first, so index 0 is now the restore
  // itself, and its text names the entry it took back.
  ASSERT_EQ(afterRestore.size(), entries.size() + 1);
  EXPECT_EQ(afterRestore[0].record.what, "restore " + entries[0].name + " (delete-list news)");
  RunOk({"restore", afterRestore[0].name});
  EXPECT_EQ(Now(), deleted);
}

TEST_F(HistoryToolTest, AnImportOverTheConfigurationIsUndoneByItsEntry) {
  MakeNews();
  const std::string exported = folder.Path() + "\\export";
  RunOk({"export", exported});
  // Today's configuration differs from the exported one in values, lists and members.
  RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  RunOk({"add-list", "sports"});
  RunOk({"ban", "spam@example.net"});
  // Taken after the four changes, so that the restore has to bring back this state and not the
  // exported one, which the import has just written.
  const Configuration today = Now();

  RunOk({"import", exported});
  ASSERT_NE(Now(), today);
  const auto entries = Entries();
  ASSERT_EQ(entries[0].record.what, "import " + exported);
  RunOk({"restore", entries[0].name});
  EXPECT_EQ(Now(), today);
}

TEST_F(HistoryToolTest, ShowAndADryRunTellWhatARestoreWouldTakeBackAndChangeNothing) {
  MakeNews();
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  // Read before the two later changes, so entries[0] goes on naming the change that added carl,
  // although newer entries stand before it in the history by the time it is restored.
  const auto entries = Entries();
  ASSERT_EQ(entries[0].record.what, "add-members news: 1 added");
  // The list's key, which names the member file, and the file, kept as it was
  // without a copy.
  ASSERT_EQ(entries[0].record.keys.size(), 1u);
  EXPECT_EQ(entries[0].record.keys[0].path, ListKeyPath("news"));
  ASSERT_EQ(entries[0].record.memberFiles.size(), 1u);
  RunOk({"remove-members", "news", InputFile("ann@x.org\r\n")});
  RunOk({"add-members", "news", InputFile("dora@x.org\r\n")});

  const Configuration today = Now();
  const std::size_t entriesBefore = Entries().size();
  // Both ways of asking must give the same answer, and neither may alter the configuration or add
  // an entry, so the two checks at the end of the loop run after each of them.
  for (const Lines& arguments : {Lines{"history", "show", entries[0].name}, Lines{"restore", entries[0].name, "--dry-run"}}) {
    const ToolRun run = RunOk(arguments);
    const Lines lines = run.OutLines();
    // The member the change added goes; those who joined and left since are not its.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    - carl@x.org"), lines.end()) << run.out;
    for (const char* line : {"    - dora@x.org", "    + ann@x.org"})
      EXPECT_EQ(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.out;
    EXPECT_EQ(Now(), today) << arguments[0];
    EXPECT_EQ(Entries().size(), entriesBefore) << arguments[0] << " recorded an entry";
  }
  RunOk({"restore", entries[0].name});
  // A restore takes back its own change and not the later ones: carl was added, then ann removed
  // and dora added, which leaves bob, carl and dora; taking out carl gives bob and dora, with ann
  // still gone.
  EXPECT_EQ(FileBytes(MemberFile("news")), "bob@x.org\r\ndora@x.org\r\n");
}

TEST_F(HistoryToolTest, TheListingTellsWhetherEachChangeFinished) {
  MakeNews();
  const ToolRun listed = RunOk({"history"});
  const Lines lines = listed.OutLines();
  // The listing prints one line per entry, without a heading, so the counts can be compared
  // directly.
  ASSERT_EQ(lines.size(), Entries().size());
  for (const std::string& line : lines) EXPECT_EQ(line.find("cut off"), std::string::npos) << line;
  const auto json = nlohmann::json::parse(RunOk({"history", "--json"}).out);
  ASSERT_EQ(json["history"].size(), lines.size());
  for (const auto& entry : json["history"]) {
    EXPECT_EQ(entry["state"], "finished");
    EXPECT_TRUE(entry["settled"].is_null());
  }
}

TEST_F(HistoryToolTest, WhatARestoreWouldChangeShowsAPasswordOnlyAsSuch) {
  MakeNews();
  // One password to overwrite: the arguments that set it, then the registry key and the value name
  // under which the shown line must report it.
  struct Case {
    Lines set;
    std::string key;
    std::string name;
  };
  const Case cases[] = {
      {{"set", "SMTP Password", "first"}, tarq::store::SettingsKeyPath(), "SMTP Password"},
      {{"set", "--list", "news", "POP Password", "second"}, ListKeyPath("news"), "POP Password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOk(c.set);
    // Entries are read anew in each round, because the newest one has to be the change that this
    // round's set command has just made.
    const ToolRun shown = RunOk({"history", "show", Entries()[0].name});
    const std::string line = "  \"" + c.name + "\" of \"HKEY_LOCAL_MACHINE\\" + c.key +
                             "\": (an enciphered password) would become (an enciphered password)";
    const Lines lines = shown.OutLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << shown.out;
    // The values must not appear as raw bytes either: even the cipher text stays out of the
    // output.
    EXPECT_EQ(shown.out.find("hex:"), std::string::npos) << shown.out;
  }
}

TEST_F(HistoryToolTest, AChangeThatWritesNothingLeavesNoEntry) {
  MakeNews();
  const std::size_t entries = Entries().size();
  RunOk({"add-members", "news", InputFile("ANN@x.org\r\n")});  // already on the list
  RunOk({"unban", "nobody@x.org"});
  RunOk({"set", "--list", "news", "POP Host", "pop.example.org"});  // as it is
  EXPECT_EQ(Entries().size(), entries);
}

TEST_F(HistoryToolTest, TheOldestEntriesGoFirstPastTheLimits) {
  WriteCompleteSettings();
  EXPECT_EQ(RunOk({"history", "--keep", "3"}).OutLines(),
            Lines{"The history keeps the last 3 entries, of at most 200 MB in all."});
  // Five bans under a limit of three: a and b drop out, and the rest are listed newest first as e,
  // d, c.
  for (const char* address : {"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"}) RunOk({"ban", address});
  std::vector<std::string> kept;
  for (const auto& entry : Entries()) kept.push_back(entry.record.what);
  EXPECT_EQ(kept, (Lines{"ban e@x.org", "ban d@x.org", "ban c@x.org"}));

  // By size: each entry of a list of some 2 MB; 3 MB in all keep the newest only.
  RunOk({"add-list", "big"});
  std::string members;
  // Each line takes 21 to 25 bytes, from member0 to member79999, which makes 1,988,890 bytes in
  // all. One such copy fits into 3 MB (3,145,728 bytes), two do not.
  for (int i = 0; i < 80000; ++i) members += "member" + std::to_string(i) + "@example.org\r\n";
  RunOk({"add-members", "big", InputFile(members)});
  // The count limit goes up to 10, more than the entries made here, so that only the size limit
  // can push entries out in this part.
  RunOk({"history", "--keep", "10", "--max-mb", "3"});
  RunOk({"add-members", "big", InputFile("one@x.org\r\n")});
  RunOk({"add-members", "big", InputFile("two@x.org\r\n")});
  const auto entries = Entries();
  ASSERT_FALSE(entries.empty());
  // Both of the last two changes have this same text, so it shows that the newest entry is one of
  // them, kept although the size limit forces older ones out.
  EXPECT_EQ(entries[0].record.what, "add-members big: 1 added");
  std::uint64_t total = 0;
  for (const auto& entry : entries) total += entry.record.size;
  EXPECT_LE(total, 3u << 20) << entries.size() << " entries";
  // Uses Run because failure is expected here: keeping zero entries is a wrong call, reported with
  // exit code 2 like other wrong arguments.
  EXPECT_EQ(Run({"history", "--keep", "0"}).exitCode, 2) << "a wrong limit is refused";
}

TEST_F(HistoryToolTest, AHistoryThatCannotBeWrittenRefusesTheChangeBeforeItWritesAnything) {
  MakeNews();
  // A file where the history folder should be: no entry can be made.
  std::filesystem::remove_all(folder.Path() + "\\History");
  tarq::test::WriteFileBytes(folder.Path() + "\\History", "not a folder");
  const Configuration before = Now();
  // Clears what the setup may have signalled, so that a signal seen in the loop can come only from
  // one of the refused commands.
  tarq::test::ClearChangeSignal();
  // Each of these would really change something. That matters, because a command with nothing to
  // write records no entry and so would not run into the blocked history.
  for (const Lines& arguments :
       {Lines{"ban", "x@x.org"}, Lines{"add-members", "news", InputFile("carl@x.org\r\n")},
        Lines{"delete-list", "news"}, Lines{"set", "--list", "news", "POP Port", "995"}}) {
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments[0];
    EXPECT_NE(run.err.find("The configuration history in \""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("so the change was not made and nothing was changed"), std::string::npos) << run.err;
    EXPECT_EQ(Now(), before) << arguments[0];
    EXPECT_FALSE(tarq::test::ChangeSignalled()) << arguments[0];
  }
  // A run that says so goes without it.
  RunOk({"ban", "x@x.org", "--no-history"});
  // The same ban that was refused above now goes through while the file still blocks the history
  // folder, so the option alone makes the difference.
  EXPECT_NE(Now(), before);
}

}  // namespace

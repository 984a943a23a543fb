// A restore writes only the configuration, whole or not at all, through the real
// tool: entries edited by hand to name files and keys elsewhere are refused with
// nothing written; a member file that cannot be written or that another program
// holds too long stops the restore before anything is written, one held for a
// moment is waited for; a recorded member file comes back byte for byte whatever it
// holds; and tries that fail neither stay in the history nor push anything out of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_holder.h"
#include "tests/support/history_fixture.h"
#include "tests/support/mail_joins.h"
#include "tests/support/swap_check_pauses.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::test::FileBytes;
using tarq::test::HeldFile;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

class RestoreSafetyTest : public tarq::test::HistoryTest {
 public:
  // For the damage of the table's cases, which are written outside the class.
  using HistoryTest::MemberFile;

  std::string EntryFile(const std::string& entry, const std::string& file) const {
    return HistoryDirectory() + entry + "\\" + file;
  }

  // Replaces the first line of the entry's description that starts with `start`.
  void EditDescription(const std::string& entry, const std::string& start, const std::string& line) const {
    std::string text = *FileBytes(EntryFile(entry, "entry.txt"));
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find("\r\n", at) - at, line);
    tarq::test::WriteFileBytes(EntryFile(entry, "entry.txt"), text);
  }

 protected:
  // A restore that must be refused and leave everything as it was: the
  // configuration, the history, the change signal, and the files it was pointed at.
  ToolRun ExpectRestoreRefused(const Lines& arguments) {
    const Configuration before = Now();
    const std::size_t entries = Entries().size();
    tarq::test::ClearChangeSignal();
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(Entries().size(), entries);
    EXPECT_FALSE(tarq::test::ChangeSignalled());
    EXPECT_TRUE(TemporaryFiles().empty());
    return run;
  }
};

TEST_F(RestoreSafetyTest, AnEntryEditedToNameFilesOrKeysElsewhereIsRefusedNamingTheLine) {
  struct Case {
    const char* what;
    std::function<void(RestoreSafetyTest&, const std::string& entry)> damage;
    std::string problem;
  };
  const std::string elsewhere = folder.Path() + "\\Elsewhere\\x.txt";
  const std::string outside = ListsDirectory() + "..\\..\\..\\windows\\win.ini";
  const Case cases[] = {
      {"a member file path leading out of the Lists folder",
       [&](RestoreSafetyTest& t, const std::string& entry) {
         t.EditDescription(entry, "Member file: ", "Member file: " + outside + " | kept as news (0).txt");
       },
       "names a file that is not a member file of this install's lists folder"},
      {"a member file in another folder",
       [&](RestoreSafetyTest& t, const std::string& entry) {
         t.EditDescription(entry, "Member file: ", "Member file: " + elsewhere + " | kept as news (0).txt");
       },
       "names a file that is not a member file of this install's lists folder"},
      {"another list's member file",
       [](RestoreSafetyTest& t, const std::string& entry) {
         t.EditDescription(entry, "Member file: ", "Member file: " + t.MemberFile("sports") + " | kept as news (0).txt");
       },
       "names a member file that no list of the keys it recorded names"},
      {"the product key over the keys of one list",
       [](RestoreSafetyTest& t, const std::string& entry) {
         t.EditDescription(entry, "Key: ", "Key: " + tarq::store::ProductKeyPath());
       },
       "does not match the keys its settings.reg holds"},
      {"a key leading out of the product key",
       [](RestoreSafetyTest& t, const std::string& entry) {
         t.EditDescription(entry, "Key: ", "Key: " + tarq::store::ProductKeyPath() + "\\..\\Other");
       },
       "names a key that is not below"},
      {"saved keys no line names",
       [](RestoreSafetyTest& t, const std::string& entry) {
         const std::string path = t.EntryFile(entry, "settings.reg");
         auto saved = tarq::store::ReadSettingsText(tarq::store::SettingsFileRootKey(), *FileBytes(path),
                                                    tarq::store::FoldedRegistryName);
         saved.keys.push_back({{"Settings"}, {{"SMTP Host", tarq::store::kTypeText, std::string("evil.example\0", 13)}}});
         tarq::test::WriteFileBytes(path, tarq::store::WriteSettingsText(tarq::store::SettingsFileRootKey(), saved.keys));
       },
       "which no line of its entry.txt names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    MakeNews();
    RunOk({"add-list", "sports"});
    RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});
    RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
    const std::string entry = Newest();
    RunOk({"ban", "spam@example.net"});  // a later change keeps the entry from being the newest
    c.damage(*this, entry);
    const std::optional<std::string> winIni = FileBytes(std::filesystem::path(outside).lexically_normal().string());
    for (const Lines& arguments : {Lines{"restore", entry}, Lines{"restore", entry, "--as-recorded", "--force"}}) {
      const ToolRun refused = ExpectRestoreRefused(arguments);
      EXPECT_NE(refused.err.find("The history entry \"" + entry + "\" cannot be restored: "), std::string::npos)
          << refused.err;
      EXPECT_NE(refused.err.find(c.problem), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "\\Elsewhere"));
    EXPECT_EQ(FileBytes(std::filesystem::path(outside).lexically_normal().string()), winIni);
    EXPECT_EQ(Run({"restore", entry, "--dry-run"}).exitCode, 1) << "a dry run refuses it too";
  }
}

// An entry that changes a list's value and its member file at once: an import.
class ImportedRestoreTest : public RestoreSafetyTest {
 protected:
  void SetUp() override {
    RestoreSafetyTest::SetUp();
    MakeNews();
    const std::string exported = folder.Path() + "\\export";
    RunOk({"export", exported});
    RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});
    RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
    before = Now();
    RunOk({"import", exported});
    entry = Newest();
    imported = Now();
    ASSERT_NE(imported, before);
  }

  Configuration before;
  Configuration imported;
  std::string entry;
};

TEST_F(ImportedRestoreTest, AMemberFileThatCannotBeWrittenStopsTheRestoreBeforeAnyKey) {
  ASSERT_TRUE(SetFileAttributesA(MemberFile("news").c_str(), FILE_ATTRIBUTE_READONLY));
  const ToolRun refused = ExpectRestoreRefused({"restore", entry});
  EXPECT_NE(refused.err.find("Cannot create file \"" + MemberFile("news") + "\""), std::string::npos) << refused.err;
  EXPECT_EQ(Now(), imported) << "the list's values too";
  SetFileAttributesA(MemberFile("news").c_str(), FILE_ATTRIBUTE_NORMAL);
  RunOk({"restore", entry});
  EXPECT_EQ(Now(), before);
}

TEST_F(ImportedRestoreTest, AMemberFileHeldForAMomentIsWaitedForAndOneHeldTooLongStopsTheRestoreWithNothingWritten) {
  {
    HeldFile held(MemberFile("news"), HeldFile::Mode::Writer);
    const ToolRun refused = ExpectRestoreRefused({"restore", entry});
    EXPECT_NE(refused.err.find(MemberFile("news")), std::string::npos) << refused.err;
  }
  HeldFile held(MemberFile("news"), HeldFile::Mode::Writer);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    held.Release();
  });
  const ToolRun restored = Run({"restore", entry});
  release.join();
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(Now(), before);
}

TEST_F(ImportedRestoreTest, AMemberFileTheServiceChangesWhileTheRestoreWritesIsPlannedAgainAndItsKeysPutBackMeanwhile) {
  int pauses = 0;
  tarq::test::SwapCheckPauses atTheSwap([&](int pause) {
    if (pause != 1) return;
    // The keys are written first; the member file waits its turn.
    EXPECT_EQ(tarq::test::StoredText(ListKeyPath("news"), "POP Host"), "pop.changed.example");
    ASSERT_EQ(tarq::test::MailJoinsAndLeaves(MemberFile("news"), {"+dora@x.org"}), 0u);
  });
  tarq::test::RunOptions options;
  options.whileRunning = [&](const PROCESS_INFORMATION& process) { pauses = atTheSwap.ServeUntilEnd(process.hProcess); };
  const ToolRun restored = Run({"restore", entry}, {}, options);
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(pauses, 2) << "planned again once";
  EXPECT_EQ(tarq::test::StoredText(ListKeyPath("news"), "POP Host"), "pop.changed.example");
  EXPECT_EQ(FileBytes(MemberFile("news")), "ann@x.org\r\nbob@x.org\r\ncarl@x.org\r\ndora@x.org\r\n")
      << "the member the import removed is back, and the one who joined meanwhile stays";
}

TEST_F(ImportedRestoreTest, FailedTriesNeitherStayInTheHistoryNorPushTheEntryOut) {
  RunOk({"history", "--keep", "3"});
  const auto kept = Entries();
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_EQ(kept[0].name, entry);
  {
    HeldFile held(MemberFile("news"), HeldFile::Mode::Exclusive);
    for (int attempt = 0; attempt < 2; ++attempt) ExpectRestoreRefused({"restore", entry});
  }
  const auto after = Entries();
  ASSERT_EQ(after.size(), kept.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].name, kept[i].name);
  RunOk({"restore", entry});
  EXPECT_EQ(Now(), before);
}

TEST_F(RestoreSafetyTest, AnEntryOfAnEarlierVersionIsRestoredAsItRecorded) {
  MakeNews();
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  const std::string entry = Newest();
  // As the earlier version wrote it: no state, nothing of how the change left
  // things, and the member file without its list's key.
  std::string text = *FileBytes(EntryFile(entry, "entry.txt"));
  for (const char* start : {"State: ", "Afterwards: ", "Key: "}) {
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at, text.find("\r\n", at) + 2 - at);
  }
  tarq::test::WriteFileBytes(EntryFile(entry, "entry.txt"), text);
  for (const char* file : {"settings.reg", "after.reg", "members\\news (0).txt.change"})
    ASSERT_TRUE(std::filesystem::remove(EntryFile(entry, file))) << file;
  ASSERT_EQ(tarq::test::MailJoinsAndLeaves(MemberFile("news"), {"+dora@x.org"}), 0u);
  const ToolRun planned = RunOk({"restore", entry, "--dry-run"});
  for (const char* line : {"    - carl@x.org", "    - dora@x.org"})
    EXPECT_NE(planned.out.find(line), std::string::npos) << planned.out;
  RunOk({"restore", entry});
  EXPECT_EQ(FileBytes(MemberFile("news")), "ann@x.org\r\nbob@x.org\r\n");
}

TEST_F(RestoreSafetyTest, ARecordedMemberFileComesBackByteForByteWhateverItHolds) {
  const std::string utf16 = std::string("\xff\xfe", 2) + std::string("a\0n\0n\0@\0x\0.\0o\0r\0g\0\r\0\n\0", 22);
  const std::string nul = std::string("ann@x.org\r\nb\0b@x.org\r\ncarl@x.org\r\n", 34);
  for (const std::string& bytes : {utf16, nul}) {
    StartAfresh();
    MakeNews();
    const std::string exported = folder.Path() + "\\export";
    RunOk({"export", exported});
    // The member file as Notepad saves "Unicode", or cut by a NUL byte: no list of
    // members the tools would write, but the bytes the administrator had.
    tarq::test::WriteFileBytes(MemberFile("news"), bytes);
    RunOk({"import", exported});
    ASSERT_NE(FileBytes(MemberFile("news")), bytes);
    RunOk({"restore", Newest()});
    EXPECT_EQ(FileBytes(MemberFile("news")), bytes);
  }
}

}  // namespace

// A change cut off midway is found, through the real tool: a test build ends itself
// right after its k-th write, for every k, so that each step of each change is cut
// once; after each cut the entry reads as cut off, the next changing runs say so,
// check fails on it, and restoring the entry gives back the configuration as it was
// before the change, byte for byte, its temporary files gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/test_only_hooks.h"
#include "tests/support/history_fixture.h"

namespace {

using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

class CutOffTest : public tarq::test::HistoryTest {
 public:
  using HistoryTest::InputFile;
  using ConfigToolTest::RunOk;

 protected:
  // The run, ended by itself right after its k-th write.
  ToolRun RunCutAfter(unsigned k, const Lines& arguments) const {
    SetEnvironmentVariableA(tarq::store::kTestOnlyEndVariable, std::to_string(k).c_str());
    ToolRun run = Run(arguments);
    SetEnvironmentVariableA(tarq::store::kTestOnlyEndVariable, nullptr);
    return run;
  }

  // The cut-off change, as the history lists it.
  static std::optional<tarq::store::HistoryListing> CutOff(const std::vector<tarq::store::HistoryListing>& entries) {
    for (const auto& entry : entries)
      if (entry.progress == tarq::store::EntryProgress::CutOff) return entry;
    return std::nullopt;
  }
};

struct CutCase {
  const char* what;
  std::function<void(CutOffTest&)> setUp;  // after the list "news" is made
  std::function<Lines(CutOffTest&)> change;
};

TEST_F(CutOffTest, EachStepOfEachChangeCutOffIsFoundAndItsRestoreGivesBackTheConfigurationBefore) {
  const auto nothing = [](CutOffTest&) {};
  const auto tool = [](Lines arguments) { return [arguments](CutOffTest&) { return arguments; }; };
  const std::string exported = folder.Path() + "\\export";
  const CutCase cases[] = {
      {"add-list", nothing, tool({"add-list", "sports"})},
      {"delete-list", nothing, tool({"delete-list", "news"})},
      {"set", nothing, tool({"set", "SMTP Host", "smtp.changed.example"})},
      {"ban", nothing, tool({"ban", "spam@example.net"})},
      {"add-members", nothing, [](CutOffTest& t) { return Lines{"add-members", "news", t.InputFile("carl@x.org\r\n")}; }},
      {"sync-members", nothing,
       [](CutOffTest& t) { return Lines{"sync-members", "news", t.InputFile("bob@x.org\r\neve@x.org\r\n")}; }},
      {"remove-everywhere", [](CutOffTest& t) { t.RunOk({"add-list", "sports"}); },
       tool({"remove-everywhere", "bob@x.org"})},
      {"replace-everywhere",
       [](CutOffTest& t) {
         t.RunOk({"add-list", "sports"});
         t.RunOk({"add-members", "sports", t.InputFile("ann@x.org\r\n")});
       },
       tool({"replace-everywhere", "ann@x.org", "ann@y.org"})},
      {"import",
       [exported](CutOffTest& t) {
         t.RunOk({"add-list", "sports"});
         t.RunOk({"export", exported});
         t.RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});
         t.RunOk({"add-members", "news", t.InputFile("carl@x.org\r\n")});
         t.RunOk({"delete-list", "sports"});
       },
       tool({"import", exported})},
  };
  bool toldByTheNextRuns = false;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartAfresh();
    MakeNews();
    c.setUp(*this);
    const Lines change = c.change(*this);
    const Snapshot start = TakeSnapshot(c.what);
    const Configuration before = Now();
    unsigned k = 1;
    for (;; ++k) {
      SCOPED_TRACE("cut after write " + std::to_string(k));
      PutBack(start);
      const ToolRun cut = RunCutAfter(k, change);
      if (cut.exitCode != static_cast<int>(tarq::store::kTestOnlyEndExitCode)) {
        EXPECT_EQ(cut.exitCode, 0) << cut.err;
        break;
      }
      const auto entries = Entries();
      const auto entry = CutOff(entries);
      if (!entry) {
        // Cut after the entry said it had finished: the change is whole (but for the
        // cipher text of a new password, which differs each time), and its entry
        // takes it back.
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].progress, tarq::store::EntryProgress::Finished);
        RunOk({"restore", entries[0].name});
        EXPECT_EQ(Now(), before);
        continue;
      }
      const std::string id = entry->name;
      if (!toldByTheNextRuns) {
        // Every later changing run says which change was cut off, and how to take it back.
        for (int run = 0; run < 2; ++run) {
          const ToolRun next = Run({"unban", "nobody@x.org"});
          EXPECT_EQ(next.exitCode, 0);
          EXPECT_NE(next.err.find("was cut off before it finished"), std::string::npos) << next.err;
          EXPECT_NE(next.err.find("\"TarqQuorinCmd restore " + id + "\""), std::string::npos) << next.err;
        }
        toldByTheNextRuns = true;
      }
      const ToolRun check = Run({"check"});
      EXPECT_EQ(check.exitCode, 1) << check.out;
      EXPECT_NE(check.out.find("history entry " + id), std::string::npos) << check.out;
      const ToolRun restored = Run({"restore", id});
      EXPECT_EQ(restored.exitCode, 0) << restored.err;
      EXPECT_EQ(Now(), before);
      EXPECT_TRUE(TemporaryFiles().empty());
      // Seen to: no longer reported.
      EXPECT_TRUE(tarq::store::UnsettledCutOffs(HistoryDirectory()).empty());
    }
    EXPECT_GT(k, 2u) << "the change wrote hardly anything";
  }
  EXPECT_TRUE(toldByTheNextRuns);
}

TEST_F(CutOffTest, ARestoreCutOffMidwayIsTakenBackByItsOwnEntry) {
  MakeNews();
  const std::string exported = folder.Path() + "\\export";
  RunOk({"add-list", "sports"});
  RunOk({"add-members", "sports", InputFile("zed@x.org\r\n")});
  RunOk({"export", exported});
  RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});
  RunOk({"add-members", "news", InputFile("carl@x.org\r\n")});
  RunOk({"add-members", "sports", InputFile("yan@x.org\r\n")});
  RunOk({"import", exported});
  const std::string imported = Newest();
  const Snapshot start = TakeSnapshot("restore");
  const Configuration before = Now();
  const Lines change{"restore", imported};
  ASSERT_EQ(Run(change).exitCode, 0);
  unsigned k = 1;
  for (;; ++k) {
    SCOPED_TRACE("cut after write " + std::to_string(k));
    PutBack(start);
    const ToolRun cut = RunCutAfter(k, change);
    if (cut.exitCode != static_cast<int>(tarq::store::kTestOnlyEndExitCode)) break;
    const auto entry = CutOff(Entries());
    if (!entry) continue;
    EXPECT_EQ(Run({"check"}).exitCode, 1);
    const std::string id = entry->name;
    const ToolRun restored = Run({"restore", id});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(Now(), before);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_GT(k, 2u);
}

TEST_F(CutOffTest, ACutOffChangeLeftAsItIsIsNoLongerReported) {
  MakeNews();
  ASSERT_EQ(RunCutAfter(3, {"delete-list", "news"}).exitCode, static_cast<int>(tarq::store::kTestOnlyEndExitCode));
  const auto entry = CutOff(Entries());
  ASSERT_TRUE(entry);
  const std::string id = entry->name;
  EXPECT_NE(RunOk({"history"}).out.find("cut off"), std::string::npos);
  RunOk({"history", "accept", id});
  EXPECT_EQ(Run({"unban", "nobody@x.org"}).err, "");
  EXPECT_EQ(Run({"check"}).out.find("was cut off"), std::string::npos);
  EXPECT_EQ(Run({"history", "accept", id}).exitCode, 1) << "seen to already";
  const auto json = nlohmann::json::parse(RunOk({"history", "--json"}).out);
  EXPECT_EQ(json["history"][0]["state"], "cut off");
  EXPECT_EQ(json["history"][0]["settled"], "left as it is");
}

}  // namespace

// Big changes killed from outside at several moments, as an administrator's Task
// Manager, a crash or a power cut ends them, through the real tool: an import of many
// big lists, a sync of a million members, a replace over many lists, and a restore.
// Whatever the moment, the configuration is never left half changed without a word:
// either the change had not begun or had finished, or its entry reads as cut off,
// check fails on it, and its restore gives back the configuration as it was before,
// byte for byte, with no temporary file left.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/history_fixture.h"

namespace {

using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

// "member<first>@example.org" and so on, one a line.
std::string Members(std::size_t first, std::size_t count) {
  std::string text;
  text.reserve(count * 28);
  for (std::size_t i = first; i < first + count; ++i) text += "member" + std::to_string(i) + "@example.org\r\n";
  return text;
}

class KillTest : public tarq::test::HistoryTest {
 protected:
  // Lists of the given size, each with its own members and one shared address.
  void MakeLists(int lists, std::size_t members) {
    WriteCompleteSettings();
    for (int i = 0; i < lists; ++i) {
      const std::string name = "list" + std::to_string(i);
      RunOk({"add-list", name});
      tarq::test::WriteFileBytes(MemberFile(name),
                                 "shared@example.org\r\n" + Members(static_cast<std::size_t>(i) * members, members));
    }
  }

  // Runs the change and ends its process after the delay, unless it ended before.
  ToolRun RunKilledAfter(const Lines& change, std::chrono::milliseconds delay) const {
    tarq::test::RunOptions options;
    options.whileRunning = [delay](const PROCESS_INFORMATION& process) {
      if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(delay.count())) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 137);
    };
    return Run(change, {}, options);
  }

  // The change killed at moments spread over the time it takes, each from the same
  // start; after each, the configuration is whole or the cut-off entry takes it back.
  // Three moments at least, and more, in between, until one came while the change
  // was writing: on a busy machine the run killed takes longer than the one timed.
  void KillAtSeveralMoments(const Lines& change) {
    const Snapshot start = TakeSnapshot("start");
    const Configuration before = Now();
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(change).exitCode, 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    const Configuration finished = Now();
    ASSERT_NE(finished, before);
    int cutOff = 0;
    int tried = 0;
    for (const double part : {0.2, 0.5, 0.8, 0.35, 0.65, 0.9, 0.1, 0.95, 0.45, 0.75, 0.6, 0.3}) {
      if (tried++ >= 3 && cutOff > 0) break;
      const auto delay = std::chrono::milliseconds(static_cast<long long>(static_cast<double>(took.count()) * part));
      SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " ms of " + std::to_string(took.count()));
      PutBack(start);
      const std::size_t entries = Entries().size();
      const ToolRun killed = RunKilledAfter(change, delay);
      const auto listed = Entries();
      if (killed.exitCode == 0) {
        EXPECT_EQ(Now(), finished) << "it finished before the kill";
        continue;
      }
      if (listed.size() == entries || listed[0].progress == tarq::store::EntryProgress::Finished) {
        // Killed before it recorded anything, or after its entry said it had finished.
        const Configuration now = Now();
        EXPECT_TRUE(now == before || now == finished);
        continue;
      }
      ASSERT_EQ(listed[0].progress, tarq::store::EntryProgress::CutOff);
      ++cutOff;
      const ToolRun check = Run({"check"});
      EXPECT_EQ(check.exitCode, 1) << check.out;
      EXPECT_NE(check.out.find("history entry " + listed[0].name), std::string::npos) << check.out;
      const ToolRun restored = Run({"restore", listed[0].name});
      EXPECT_EQ(restored.exitCode, 0) << restored.err;
      EXPECT_EQ(Now(), before);
      EXPECT_TRUE(TemporaryFiles().empty());
    }
    // Not one kill came while the change ran: the moments say nothing.
    EXPECT_GT(cutOff, 0);
  }
};

TEST_F(KillTest, AnImportOfManyBigListsKilledMidway) {
  MakeLists(4, 50000);
  const std::string exported = folder.Path() + "\\export";
  RunOk({"export", exported});
  // Today's members differ from the exported ones on every list.
  for (int i = 0; i < 4; ++i)
    tarq::test::WriteFileBytes(MemberFile("list" + std::to_string(i)), Members(1000000 + i * 50000u, 50000));
  KillAtSeveralMoments({"import", exported});
}

TEST_F(KillTest, ASyncOfAMillionMembersKilledMidway) {
  MakeLists(1, 1000000);
  const std::string input = InputFile(Members(500000, 1000000));
  KillAtSeveralMoments({"sync-members", "list0", input});
}

TEST_F(KillTest, AReplaceOverManyListsKilledMidway) {
  MakeLists(4, 50000);
  KillAtSeveralMoments({"replace-everywhere", "shared@example.org", "shared@example.net"});
}

TEST_F(KillTest, ARestoreOfAnImportKilledMidway) {
  MakeLists(4, 50000);
  const std::string exported = folder.Path() + "\\export";
  RunOk({"export", exported});
  for (int i = 0; i < 4; ++i)
    tarq::test::WriteFileBytes(MemberFile("list" + std::to_string(i)), Members(1000000 + i * 50000u, 50000));
  RunOk({"import", exported});
  KillAtSeveralMoments({"restore", Newest()});
}

}  // namespace

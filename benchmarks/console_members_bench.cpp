// Benchmark of the console tool's bulk member commands: the real TarqQuorinCmd.exe
// runs add-members of a whole file into an empty list, and sync-members of a full
// list to an input in which every tenth address is gone and as many are new, for
// 100,000 and 1,000,000 members; then shows the list as text and as JSON (the text
// being the JSON's floor), and finds a pattern of many stars that no member matches. Beside each, the floor: CopyFileA
// of the same member file, in the same run; and the tool's start-up alone (--help)
// and with a configuration read (members of an empty list), which every command pays.
// Then remove-everywhere --file of 1,000 addresses over 10 lists of 100,000 members,
// beside one remove-everywhere of a single address times the number of addresses.
//
// It works on a copy of the tool in a folder below the temporary directory (whose
// "Lists" gets the member files) and on the list keys "bench-members",
// "bench-empty" and "bench-batch-0" to 9, and puts "Lists" back and removes them at
// the end.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "benchmarks/bench_support.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/registry.h"
#include "tests/support/numbered_members.h"

namespace {

using namespace tarq::bench;
using tarq::store::MailingList;
using tarq::store::MemberList;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr std::size_t kCounts[] = {100000, 1000000};
constexpr char kList[] = "bench-members";
constexpr char kEmptyList[] = "bench-empty";

std::string WorkFolder() { return TempWorkFolder("tarq-console-members-bench"); }
std::string Tool() { return WorkFolder() + "TarqQuorinCmd.exe"; }
std::string ListsFolder() { return WorkFolder() + "Lists\\"; }

// The built program, as a Windows path (the build tree is on drive Z:).
std::string BuiltTool() {
  std::string path = "Z:" TARQ_CONSOLE_EXE;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Runs the tool with its output going to a file; the seconds from starting the
// process to its end. Shows the output when the command ends with another exit code
// than the one expected.
double RunTool(const std::string& arguments, DWORD expectedCode = 0) {
  const std::string outputPath = WorkFolder() + "output.txt";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  // Under Wine the last run's handle on the file can outlive its process for a moment:
  // the file is shared, and a start without it is reported, never timed.
  const HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    std::printf("cannot create %s (error %lu)\n", outputPath.c_str(), GetLastError());
    return 0;
  }
  const HANDLE input = CreateFileA("NUL", GENERIC_READ, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  std::string commandLine = "\"";
  commandLine.append(Tool()).append("\" ").append(arguments);
  PROCESS_INFORMATION process{};
  const auto start = Clock::now();
  const BOOL started = CreateProcessA(Tool().c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  DWORD code = 1;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  CloseHandle(output);
  CloseHandle(input);
  if (!started) {
    std::printf("could not start the tool (error %lu)\n", GetLastError());
  } else {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != expectedCode)
      std::printf("%s failed (exit code %lu): %s\n", arguments.c_str(), code, FileBytes(outputPath).c_str());
  }
  return seconds;
}

// The best of the rounds; before each, the preparation, which is not timed.
template <typename Prepare, typename Work>
double BestSeconds(Prepare prepare, Work work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    best = std::min(best, work());
  }
  return best;
}

void StoreMembers(const char* name, const MemberList& members) {
  MailingList list;
  tarq::store::ResetList(list);
  list.membersFile = ListsFolder() + name + ".txt";
  list.members = members;
  tarq::store::SaveList(name, list, ListsFolder(), tarq::store::SavePolicy::StepOfAChange);
}

std::size_t StoredMemberCount(const char* name) {
  MailingList list;
  tarq::store::ReadList(name, list, tarq::store::ReadPolicy::Lenient, tarq::store::MembersReading::Read);
  return list.members.size();
}

struct Timing {
  double add = 0;
  double sync = 0;
  double members = 0;
  double membersJson = 0;
  double find = 0;
  double copyFloor = 0;
  double addOne = 0;
  double addOneUnrecorded = 0;
};

Timing Measure(std::size_t count, double startup) {
  const MemberList all = tarq::test::NumberedMembers(count, "member", "example.org");
  const std::string addText = tarq::test::MemberFileBytes(all);
  const std::string addInput = WorkFolder() + "add input.txt";
  WriteBytes(addInput, addText, false);

  // Every tenth member gone, as many new ones appended.
  std::string syncText;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (i % 10 != 9) syncText.append(all[i]).append("\r\n");
  const MemberList newcomers = tarq::test::NumberedMembers(count / 10, "newcomer", "example.net");
  syncText += tarq::test::MemberFileBytes(newcomers);
  const std::string syncInput = WorkFolder() + "sync input.txt";
  WriteBytes(syncInput, syncText, false);

  Timing timing;
  const std::string memberFile = ListsFolder() + kList + ".txt";
  const std::string copy = WorkFolder() + "floor copy.txt";
  StoreMembers(kList, all);
  timing.copyFloor = BestSeconds([] {}, [&] {
    const auto start = Clock::now();
    CopyFileA(memberFile.c_str(), copy.c_str(), FALSE);
    return std::chrono::duration<double>(Clock::now() - start).count();
  });
  DeleteFileA(copy.c_str());

  timing.add = BestSeconds([] { StoreMembers(kList, MemberList()); },
                           [&] { return RunTool(std::string("add-members ") + kList + " \"" + addInput + "\""); });
  const std::size_t added = StoredMemberCount(kList);
  timing.sync = BestSeconds([&] { StoreMembers(kList, all); },
                            [&] { return RunTool(std::string("sync-members ") + kList + " \"" + syncInput + "\""); });
  const std::size_t synced = StoredMemberCount(kList);
  // One address into the full list, as a person adds one: recorded in the
  // configuration history (the replaced member file kept as the entry's backup), and
  // with --no-history, which is what the change costs without the history.
  const std::string oneInput = WorkFolder() + "one address.txt";
  WriteBytes(oneInput, "one.more@example.com\r\n", false);
  const std::string addOne = std::string("add-members ") + kList + " \"" + oneInput + "\"";
  timing.addOne = BestSeconds([&] { StoreMembers(kList, all); }, [&] { return RunTool(addOne); });
  timing.addOneUnrecorded =
      BestSeconds([&] { StoreMembers(kList, all); }, [&] { return RunTool(addOne + " --no-history"); });
  DeleteFileA(oneInput.c_str());
  timing.members = BestSeconds([] {}, [&] { return RunTool(std::string("members ") + kList); });
  timing.membersJson = BestSeconds([] {}, [&] { return RunTool(std::string("members ") + kList + " --json"); });
  // Every member has four e's at most: each is matched to its end, and found wanting.
  timing.find = BestSeconds([] {}, [&] { return RunTool("find \"*e*e*e*e*e*.org\"", 1); });

  std::printf("%zu members (member file %.1f MB; after add %zu, after sync %zu):\n", count,
              Megabytes(addText.size()), added, synced);
  std::printf("  add-members   %8.1f ms   floor (CopyFileA)  %7.1f ms   ratio %6.1f   without start-up %8.1f ms\n",
              timing.add * 1e3, timing.copyFloor * 1e3, timing.add / timing.copyFloor, (timing.add - startup) * 1e3);
  std::printf("  sync-members  %8.1f ms   floor (CopyFileA)  %7.1f ms   ratio %6.1f   without start-up %8.1f ms\n",
              timing.sync * 1e3, timing.copyFloor * 1e3, timing.sync / timing.copyFloor, (timing.sync - startup) * 1e3);
  std::printf("  add-members of one address %8.1f ms, recorded in the configuration history; "
              "%.1f ms with --no-history: %.2fx\n",
              timing.addOne * 1e3, timing.addOneUnrecorded * 1e3, timing.addOne / timing.addOneUnrecorded);
  const std::pair<const char*, double> reads[] = {
      {"members", timing.members}, {"members --json", timing.membersJson}, {"find *e*e*e*e*e*.org", timing.find}};
  for (const auto& [name, seconds] : reads)
    std::printf("  %-20s %8.1f ms   floor (CopyFileA)  %7.1f ms   ratio %6.1f   without start-up %8.1f ms\n", name,
                seconds * 1e3, timing.copyFloor * 1e3, seconds / timing.copyFloor, (seconds - startup) * 1e3);
  // The JSON document holds the same addresses as the text: its floor is members.
  std::printf("  members --json / members  %.2fx   without start-up %.2fx\n", timing.membersJson / timing.members,
              (timing.membersJson - startup) / (timing.members - startup));
  DeleteFileA(addInput.c_str());
  DeleteFileA(syncInput.c_str());
  return timing;
}

// remove-everywhere --file of kLeavers addresses over kBatchLists lists of
// kBatchMembers members each, beside one remove-everywhere of a single address over
// the same lists, which a script without the batch would run once per address.
constexpr std::size_t kBatchLists = 10;
constexpr std::size_t kBatchMembers = 100000;
constexpr std::size_t kLeavers = 1000;

std::string BatchList(std::size_t i) { return "bench-batch-" + std::to_string(i); }

void MeasureBatch(double startup, std::vector<std::string> names) {
  for (std::size_t i = 0; i < kBatchLists; ++i) names.push_back(BatchList(i));
  tarq::store::SaveListNames(names, tarq::store::SavePolicy::StepOfAChange);
  const MemberList all = tarq::test::NumberedMembers(kBatchMembers, "member", "example.org");
  const auto storeLists = [&] {
    for (std::size_t i = 0; i < kBatchLists; ++i) StoreMembers(BatchList(i).c_str(), all);
  };
  std::string leavers;
  for (std::size_t i = 0; i < kLeavers; ++i) leavers.append(all[i * (kBatchMembers / kLeavers)]).append("\r\n");
  const std::string leaversInput = WorkFolder() + "leavers.txt";
  WriteBytes(leaversInput, leavers, false);

  const double batch =
      BestSeconds(storeLists, [&] { return RunTool("remove-everywhere --file \"" + leaversInput + "\""); });
  std::size_t left = 0;
  for (std::size_t i = 0; i < kBatchLists; ++i) left += StoredMemberCount(BatchList(i).c_str());
  const double single = BestSeconds(storeLists, [&] { return RunTool("remove-everywhere " + std::string(all[0])); });
  std::printf("remove-everywhere over %zu lists of %zu members (%zu members left after the batch):\n", kBatchLists,
              kBatchMembers, left);
  std::printf("  --file of %zu addresses        %8.1f ms   without start-up %8.1f ms\n", kLeavers, batch * 1e3,
              (batch - startup) * 1e3);
  std::printf("  one address                    %8.1f ms   without start-up %8.1f ms\n", single * 1e3,
              (single - startup) * 1e3);
  std::printf("  one address, times %zu        %8.1f s    %.0fx the batch\n", kLeavers, single * kLeavers,
              single * kLeavers / batch);
  DeleteFileA(leaversInput.c_str());
  for (std::size_t i = 0; i < kBatchLists; ++i)
    if (tarq::store::DeleteListKey(BatchList(i)) == tarq::store::KeyRemoval::Stays)
      std::printf("the key of %s stays\n", BatchList(i).c_str());
  names.resize(names.size() - kBatchLists);
  tarq::store::SaveListNames(names, tarq::store::SavePolicy::StepOfAChange);
}

}  // namespace

int main() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  CreateDirectoryA(ListsFolder().c_str(), nullptr);
  if (!CopyFileA(BuiltTool().c_str(), Tool().c_str(), FALSE)) {
    std::printf("cannot copy %s (error %lu)\n", BuiltTool().c_str(), GetLastError());
    return 1;
  }
  const bool hadConfiguration = tarq::store::KeyExists(tarq::store::ProductKeyPath());
  tarq::store::GlobalSettings settings;
  if (hadConfiguration) tarq::store::ReadSettings(settings, tarq::store::ReadPolicy::Lenient);
  std::vector<std::string> names = settings.lists;
  names.push_back(kList);
  names.push_back(kEmptyList);
  tarq::store::SaveListNames(names, tarq::store::SavePolicy::StepOfAChange);
  StoreMembers(kEmptyList, MemberList());

  std::printf("console member commands benchmark (%s build), best of %d rounds, the tool run as a process\n",
              BENCH_BUILD_TYPE, kRounds);
  const double help = BestSeconds([] {}, [] { return RunTool("--help"); });
  const double startup = BestSeconds([] {}, [] { return RunTool(std::string("members ") + kEmptyList); });
  std::printf("start-up: --help %.1f ms; members of an empty list %.1f ms (taken off below)\n", help * 1e3,
              startup * 1e3);
  const Timing small = Measure(kCounts[0], startup);
  const Timing big = Measure(kCounts[1], startup);
  std::printf("1,000,000 / 100,000:  add-members %.1fx   sync-members %.1fx   members --json %.1fx   find %.1fx   "
              "floor %.1fx\n",
              big.add / small.add, big.sync / small.sync, big.membersJson / small.membersJson, big.find / small.find,
              big.copyFloor / small.copyFloor);
  MeasureBatch(startup, names);

  for (const char* list : {kList, kEmptyList})
    if (tarq::store::DeleteListKey(list) == tarq::store::KeyRemoval::Stays) std::printf("the key of %s stays\n", list);
  if (hadConfiguration) {
    tarq::store::SaveListNames(settings.lists, tarq::store::SavePolicy::StepOfAChange);
  } else if (!tarq::store::RegistryKey::DeleteTree(tarq::store::ProductKeyPath())) {
    std::printf("could not remove the key %s\n", tarq::store::FullKeyName(tarq::store::ProductKeyPath()).c_str());
  }
  RemoveFolder(WorkFolder());
  return 0;
}

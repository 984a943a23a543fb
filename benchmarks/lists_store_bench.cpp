// Store-level benchmark of big mailing lists: ReadList and SaveList of lists with
// 100,000 and 1,000,000 members, against the floor of the same work done the plainest
// way (read the file's bytes and split them into lines; write the same bytes to a new
// file), and the peak memory of a process that loads the big list.
//
//   lists_store_bench            runs everything and prints the figures
//   lists_store_bench --peak N   (run by the above) loads list N in a fresh process
//                                and prints its memory above the start-up baseline
//
// It works in a folder below the temporary directory and on the list keys
// "bench-<count>", and removes both at the end.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/bench_support.h"
#include "store/mailing_list.h"
#include "tests/support/numbered_members.h"

namespace {

using namespace tarq::bench;
using tarq::store::MailingList;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr std::size_t kCounts[] = {100000, 1000000};

std::string ListName(std::size_t count) { return "bench-" + std::to_string(count); }

std::string WorkFolder() { return TempWorkFolder("tarq-lists-bench"); }

template <typename Work>
double BestSeconds(Work work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Run in a fresh process, so that no earlier work has raised the peaks.
int MeasurePeak(std::size_t count) {
  const PROCESS_MEMORY_COUNTERS baseline = MemoryCounters();
  MailingList list;
  tarq::store::ReadList(ListName(count), list, tarq::store::ReadPolicy::Lenient, tarq::store::MembersReading::Read);
  const PROCESS_MEMORY_COUNTERS loaded = MemoryCounters();
  tarq::store::SaveList(ListName(count), list, WorkFolder(), tarq::store::SavePolicy::OnItsOwn);
  const PROCESS_MEMORY_COUNTERS saved = MemoryCounters();

  WIN32_FILE_ATTRIBUTE_DATA file{};
  GetFileAttributesExA(list.membersFile.c_str(), GetFileExInfoStandard, &file);
  const double fileMb = Megabytes(file.nFileSizeLow);
  const double peakWorkingSet = Megabytes(loaded.PeakWorkingSetSize - baseline.PeakWorkingSetSize);
  const double peakPagefile = Megabytes(loaded.PeakPagefileUsage - baseline.PeakPagefileUsage);
  std::printf("memory, %zu members loaded (%zu entries), member file %.1f MB:\n", count, list.members.size(), fileMb);
  std::printf("  peak working set  +%.1f MB = %.2fx the file\n", peakWorkingSet, peakWorkingSet / fileMb);
  std::printf("  peak private      +%.1f MB = %.2fx the file\n", peakPagefile, peakPagefile / fileMb);
  std::printf("  after a save too: peak working set +%.1f MB, peak private +%.1f MB\n",
              Megabytes(saved.PeakWorkingSetSize - baseline.PeakWorkingSetSize),
              Megabytes(saved.PeakPagefileUsage - baseline.PeakPagefileUsage));
  return 0;
}

struct Timing {
  double load = 0;
  double readFloor = 0;
  double save = 0;
  double writeFloor = 0;
  double writeFlushFloor = 0;
};

Timing Measure(std::size_t count) {
  const std::string folder = WorkFolder();
  const std::string name = ListName(count);
  {
    MailingList list;
    list.members = tarq::test::NumberedMembers(count, "member", "example.org");
    tarq::store::SaveList(name, list, folder, tarq::store::SavePolicy::OnItsOwn);
  }
  MailingList list;
  tarq::store::ReadList(name, list, tarq::store::ReadPolicy::Lenient, tarq::store::MembersReading::Read);
  const std::string path = list.membersFile;
  const std::string copy = folder + "floor copy.txt";

  Timing timing;
  std::size_t lines = 0;
  timing.readFloor = BestSeconds([&] { lines = ReadAndSplit(path); });
  timing.load = BestSeconds([&] {
    MailingList loaded;
    tarq::store::ReadList(name, loaded, tarq::store::ReadPolicy::Lenient, tarq::store::MembersReading::Read);
  });
  const std::string bytes = FileBytes(path);
  timing.writeFloor = BestSeconds([&] { WriteBytes(copy, bytes, false); });
  timing.writeFlushFloor = BestSeconds([&] { WriteBytes(copy, bytes, true); });
  timing.save = BestSeconds([&] { tarq::store::SaveList(name, list, folder, tarq::store::SavePolicy::OnItsOwn); });
  DeleteFileA(copy.c_str());

  std::printf("%zu members (%zu lines, %.1f MB):\n", count, lines, Megabytes(bytes.size()));
  std::printf("  ReadList  %8.1f ms   floor (read + split)   %8.1f ms   ratio %.2f\n", timing.load * 1e3,
              timing.readFloor * 1e3, timing.load / timing.readFloor);
  std::printf("  SaveList  %8.1f ms   floor (write)          %8.1f ms   ratio %.2f\n", timing.save * 1e3,
              timing.writeFloor * 1e3, timing.save / timing.writeFloor);
  std::printf("                        floor (write + flush)  %8.1f ms   ratio %.2f\n", timing.writeFlushFloor * 1e3,
              timing.save / timing.writeFlushFloor);
  return timing;
}

void RemoveWork() {
  RemoveFolder(WorkFolder());
  for (std::size_t count : kCounts)
    if (tarq::store::DeleteListKey(ListName(count)) == tarq::store::KeyRemoval::Stays)
      std::printf("the key of %s stays\n", ListName(count).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return MeasurePeak(std::stoul(argv[2]));

  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  std::printf("lists store benchmark (%s build), best of %d rounds\n", BENCH_BUILD_TYPE, kRounds);
  const Timing small = Measure(kCounts[0]);
  const Timing big = Measure(kCounts[1]);
  std::printf("1,000,000 / 100,000:  ReadList %.1fx (floor %.1fx)   SaveList %.1fx (floor %.1fx)\n",
              big.load / small.load, big.readFloor / small.readFloor, big.save / small.save,
              big.writeFloor / small.writeFloor);
  RunPeakProcess("--peak " + std::to_string(kCounts[1]));
  RemoveWork();
  return 0;
}

// Store-level benchmark of big mailing lists: LoadList and SaveList of lists with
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

#include "mailing_list.h"
#include "numbered_members.h"

namespace {

using tarq::store::MailingList;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr std::size_t kCounts[] = {100000, 1000000};

std::string ListName(std::size_t count) { return "bench-" + std::to_string(count); }

std::string WorkFolder() {
  std::array<char, MAX_PATH> temp{};
  GetTempPathA(static_cast<DWORD>(temp.size()), temp.data());
  return std::string(temp.data()) + "tarq-lists-bench\\";
}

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

// The floor of loading: the file's bytes read in one call, then cut into lines.
std::size_t ReadAndSplit(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < got; ++i) {
    if (bytes[i] == '\n') {
      lines.emplace_back(bytes.data() + start, i - start - (i > start && bytes[i - 1] == '\r'));
      start = i + 1;
    }
  }
  return lines.size();
}

std::string FileBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  return bytes;
}

// The floor of saving: the same bytes written to a new file in one call; with the
// flush the store does as well, so that the disk's own cost shows apart.
void WriteBytes(const std::string& path, const std::string& bytes, bool flush) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (flush) FlushFileBuffers(file);
  CloseHandle(file);
}

double Megabytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

// Run in a fresh process, so that no earlier work has raised the peaks.
int MeasurePeak(std::size_t count) {
  const PROCESS_MEMORY_COUNTERS baseline = MemoryCounters();
  MailingList list;
  tarq::store::LoadList(ListName(count), list);
  const PROCESS_MEMORY_COUNTERS loaded = MemoryCounters();
  tarq::store::SaveList(ListName(count), list, WorkFolder());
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

void RunPeakProcess(std::size_t count) {
  std::array<char, MAX_PATH> self{};
  GetModuleFileNameA(nullptr, self.data(), static_cast<DWORD>(self.size()));
  std::string commandLine = "\"";
  commandLine.append(self.data()).append("\" --peak ").append(std::to_string(count));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::fflush(stdout);
  if (!CreateProcessA(self.data(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("could not start the memory probe (error %lu)\n", GetLastError());
    return;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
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
    tarq::store::SaveList(name, list, folder);
  }
  MailingList list;
  tarq::store::LoadList(name, list);
  const std::string path = list.membersFile;
  const std::string copy = folder + "floor copy.txt";

  Timing timing;
  std::size_t lines = 0;
  timing.readFloor = BestSeconds([&] { lines = ReadAndSplit(path); });
  timing.load = BestSeconds([&] {
    MailingList loaded;
    tarq::store::LoadList(name, loaded);
  });
  const std::string bytes = FileBytes(path);
  timing.writeFloor = BestSeconds([&] { WriteBytes(copy, bytes, false); });
  timing.writeFlushFloor = BestSeconds([&] { WriteBytes(copy, bytes, true); });
  timing.save = BestSeconds([&] { tarq::store::SaveList(name, list, folder); });
  DeleteFileA(copy.c_str());

  std::printf("%zu members (%zu lines, %.1f MB):\n", count, lines, Megabytes(bytes.size()));
  std::printf("  LoadList  %8.1f ms   floor (read + split)   %8.1f ms   ratio %.2f\n", timing.load * 1e3,
              timing.readFloor * 1e3, timing.load / timing.readFloor);
  std::printf("  SaveList  %8.1f ms   floor (write)          %8.1f ms   ratio %.2f\n", timing.save * 1e3,
              timing.writeFloor * 1e3, timing.save / timing.writeFloor);
  std::printf("                        floor (write + flush)  %8.1f ms   ratio %.2f\n", timing.writeFlushFloor * 1e3,
              timing.save / timing.writeFlushFloor);
  return timing;
}

void RemoveWork() {
  const std::string folder = WorkFolder();
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      DeleteFileA((folder + entry.cFileName).c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
  for (std::size_t count : kCounts) tarq::store::DeleteListKey(ListName(count));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return MeasurePeak(std::stoul(argv[2]));

  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  std::printf("lists store benchmark (%s build), best of %d rounds\n", BENCH_BUILD_TYPE, kRounds);
  const Timing small = Measure(kCounts[0]);
  const Timing big = Measure(kCounts[1]);
  std::printf("1,000,000 / 100,000:  LoadList %.1fx (floor %.1fx)   SaveList %.1fx (floor %.1fx)\n",
              big.load / small.load, big.readFloor / small.readFloor, big.save / small.save,
              big.writeFloor / small.writeFloor);
  RunPeakProcess(kCounts[1]);
  RemoveWork();
  return 0;
}

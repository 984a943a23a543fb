#include "store/member_file.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "common/resource_owners.h"
#include "common/unit_Common.h"
#include "common/windows_text.h"
#include "store/file_swap.h"
#include "store/member_text.h"
#include "store/registry.h"
#include "store/test_only_hooks.h"

namespace tarq::store {
namespace {

// Files move in pieces of this size: big enough that the calls cost little next to
// the bytes, small enough that the buffer adds nothing to a big list's memory and
// costs a small list no time (a fresh page costs microseconds under Wine; measured
// fastest between 64 KB and 1 MB).
constexpr std::size_t kPieceBytes = 256 * 1024;

[[noreturn]] void ThrowFileError(const char* action, const std::string& fullPath, DWORD code) {
  throw StoreError(std::string(action) + " \"" + fullPath + "\". " + SystemErrorText(code));
}

[[noreturn]] void ThrowCannotOpen(const std::string& fullPath, DWORD code) {
  ThrowFileError("Cannot open file", fullPath, code);
}

[[noreturn]] void ThrowCannotCreate(const std::string& fullPath, DWORD code) {
  ThrowFileError("Cannot create file", fullPath, code);
}

// Size and last write time of an open file; the hash is the reader's to fill in.
MemberFileStamp StampOf(HANDLE file) {
  MemberFileStamp stamp;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return stamp;
  stamp.exists = true;
  stamp.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  stamp.lastWriteTime =
      (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) | information.ftLastWriteTime.dwLowDateTime;
  return stamp;
}

}  // namespace

std::string FullPath(const std::string& path) {
  std::array<char, MAX_PATH> buffer{};
  const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length == 0) return path;
  if (length < buffer.size()) return std::string(buffer.data(), length);
  std::vector<char> longer(length);
  const DWORD written = GetFullPathNameA(path.c_str(), length, longer.data(), nullptr);
  return written > 0 && written < length ? std::string(longer.data(), written) : path;
}

std::string ReadFileBytes(const std::string& path) {
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) ThrowCannotOpen(FullPath(path), GetLastError());
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 &&
      static_cast<std::uint64_t>(size.QuadPart) < std::numeric_limits<std::size_t>::max() / 2)
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  std::vector<char> piece(kPieceBytes);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr))
      ThrowCannotOpen(FullPath(path), GetLastError());
    if (got == 0) break;
    bytes.append(piece.data(), got);
  }
  return bytes;
}

namespace {

// The file's members and stamp; nothing when another program is writing it at this
// moment (a sharing violation) and `busy` asks to be told instead of an error.
std::optional<MembersFileContent> ReadContent(const std::string& path, bool* busy) {
  MembersFileContent content;
  MemberList& members = content.members;
  if (!FileExists(path)) return content;
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (busy && error == ERROR_SHARING_VIOLATION) {
      *busy = true;
      return std::nullopt;
    }
    ThrowCannotOpen(FullPath(path), error);
  }
  content.stamp = StampOf(file.Get());

  // The pool never needs more than the file's bytes, so it is sized once.
  if (content.stamp.size > 0 && content.stamp.size < std::numeric_limits<std::size_t>::max() / 2)
    members.ReserveBytes(static_cast<std::size_t>(content.stamp.size));

  // Every byte goes into the hash, those after a fault too: the stamp is of the file.
  std::vector<char> piece(kPieceBytes);
  MemberTextReader reader(members);
  ContentHash hash;
  bool reading = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr))
      ThrowCannotOpen(FullPath(path), GetLastError());
    if (got == 0) break;
    const std::string_view bytes(piece.data(), got);
    hash.Feed(bytes);
    if (reading) reading = reader.Feed(bytes);
  }
  reader.Finish();
  content.stop = reader.Stop();
  content.stamp.contentHash = hash.Value();
  return content;
}

}  // namespace

MembersFileContent ReadMembersFileContent(const std::string& path) { return *ReadContent(path, nullptr); }

MemberList ReadMembersFile(const std::string& path) { return ReadMembersFileContent(path).members; }

namespace {

// Windows refuses to replace a read-only file; Wine's rename does not, so the
// refusal is made here for both. The temporary file would only report an "invalid
// directory" for a missing one.
void CheckReplaceable(const std::string& fullPath) {
  const DWORD attributes = GetFileAttributesA(fullPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ThrowCannotCreate(fullPath, ERROR_ACCESS_DENIED);
  if (!DirectoryExists(SwapFolderOf(fullPath))) ThrowCannotCreate(fullPath, ERROR_PATH_NOT_FOUND);
}

}  // namespace

FileFiller MembersFiller(const MemberList& members, MemberFileStamp& stamp) {
  return PiecesFiller([&members, &stamp](const PieceSink& put) {
    stamp = MemberFileStamp{};
    stamp.exists = true;
    ContentHash hash;
    WriteMemberText(members, kPieceBytes, [&](std::string_view text) {
      if (!put(text)) return;
      hash.Feed(text);
      stamp.size += text.size();
    });
    stamp.contentHash = hash.Value();
  });
}

namespace {

std::uint64_t LastWriteTimeOf(const std::string& fullPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(fullPath.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Whether the file is still what the stamp says was read. A file another program
// has open for writing at this moment cannot be opened for the check: busy.
FileNow CompareWithRead(const std::string& fullPath, const MemberFileStamp& read) {
  UniqueHandle file(CreateFileA(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return read.exists ? FileNow::Changed : FileNow::AsRead;
    return error == ERROR_SHARING_VIOLATION ? FileNow::Busy : FileNow::Changed;
  }
  const MemberFileStamp now = StampOf(file.Get());
  if (!read.exists || now.size != read.size || now.lastWriteTime != read.lastWriteTime) return FileNow::Changed;
  // Size and time can stay while the bytes change (a rewrite within the clock's
  // step): the bytes decide.
  std::vector<char> piece(kPieceBytes);
  ContentHash hash;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr)) return FileNow::Changed;
    if (got == 0) break;
    hash.Feed(std::string_view(piece.data(), got));
  }
  return hash.Value() == read.contentHash ? FileNow::AsRead : FileNow::Changed;
}

// How often a replacement is tried while other programs keep changing the file;
// how long it waits for a file that another program has open (the service holds a
// member file for as long as it takes to add a member), before that counts as an
// error; and the pauses between tries, which grow from the first to the longest.
constexpr int kReplaceAttempts = 5;
constexpr ULONGLONG kBusyPatienceMs = 3000;
constexpr DWORD kFirstPauseMs = 20;
constexpr DWORD kLongestPauseMs = 200;

}  // namespace

MembersFileContent ReadMembersFileWhenFree(const std::string& path) {
  const ULONGLONG started = GetTickCount64();
  DWORD pause = kFirstPauseMs;
  for (;;) {
    const bool patient = GetTickCount64() - started < kBusyPatienceMs;
    bool busy = false;
    auto content = ReadContent(path, patient ? &busy : nullptr);
    if (!busy) return std::move(*content);
    Sleep(pause);
    pause = std::min(pause * 2, kLongestPauseMs);
  }
}

FileNow CompareMembersFileWithRead(const std::string& path, const MemberFileStamp& read) {
  return CompareWithRead(FullPath(path), read);
}

void WriteFileWhole(const std::string& path, std::string_view bytes) {
  const std::string fullPath = FullPath(path);
  CheckReplaceable(fullPath);
  if (const unsigned long error = ReplaceFileWith(fullPath, kWholeFileSwapPrefix, BytesFiller(bytes)))
    ThrowCannotCreate(fullPath, error);
}

MemberFileStamp WriteMembersFile(const std::string& path, const MemberList& members) {
  const std::string fullPath = FullPath(path);
  CheckReplaceable(fullPath);
  MemberFileStamp written;
  if (const unsigned long error = ReplaceFileWith(fullPath, kMemberFileSwapPrefix, MembersFiller(members, written)))
    ThrowCannotCreate(fullPath, error);
  written.lastWriteTime = LastWriteTimeOf(fullPath);
  return written;
}

MembersFileChanged::MembersFileChanged(const std::string& fullPath)
    : StoreError(MemberFileSubject(fullPath) + " kept changing while it was being replaced: another program " +
                 "(the service, taking joins and leaves by mail) wrote it " + std::to_string(kReplaceAttempts) +
                 " times in a row. Nothing was written; try again.") {}

MembersReplaced ReplaceMembersFile(const std::string& path, const MembersDecision& decide,
                                   const MemberFileStamp* unchangedSince, const std::string* backupPath) {
  const std::string fullPath = FullPath(path);
  CheckReplaceable(fullPath);
  const ULONGLONG started = GetTickCount64();
  DWORD pause = kFirstPauseMs;
  const auto wait = [&] {
    Sleep(pause);
    pause = std::min(pause * 2, kLongestPauseMs);
  };
  int changes = 0;
  for (;;) {
    // Past its patience a busy file is an error: reading or swapping reports it.
    const bool patient = GetTickCount64() - started < kBusyPatienceMs;
    MembersFileContent now;
    if (unchangedSince && CompareWithRead(fullPath, *unchangedSince) == FileNow::AsRead) {
      now.stamp = *unchangedSince;
    } else {
      bool busy = false;
      auto content = ReadContent(fullPath, patient ? &busy : nullptr);
      if (busy) {
        wait();
        continue;
      }
      now = std::move(*content);
    }
    const MemberList* members = decide(now);
    if (!members) return {false, now.stamp, false, now.stamp};
    FileSwap swap(fullPath, kMemberFileSwapPrefix);
    MemberFileStamp written;
    if (const unsigned long error = swap.Fill(MembersFiller(*members, written))) ThrowCannotCreate(fullPath, error);
#ifdef TARQ_TEST_ONLY_HOOKS
    TestOnlyPauseBeforeSwapCheck();
#endif
    const FileNow check = CompareWithRead(fullPath, now.stamp);
    if (check == FileNow::AsRead) {
      const bool backUp = backupPath && now.stamp.exists;
      const unsigned long error = swap.SwapIn({backUp ? backupPath : nullptr});
      if (error == 0) {
        written.lastWriteTime = LastWriteTimeOf(fullPath);
        return {true, written, backUp, now.stamp};
      }
      // Another program opened the file right after the check: it may change it.
      const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
      if (!patient || !inUse) ThrowCannotCreate(fullPath, error);
    } else if (check == FileNow::Changed && ++changes == kReplaceAttempts) {
      throw MembersFileChanged(fullPath);
    } else if (check == FileNow::Busy && !patient) {
      ThrowCannotOpen(fullPath, ERROR_SHARING_VIOLATION);
    }
    wait();
  }
}

namespace {

// The copy takes the source's marks: a read-only one would keep it from being opened
// to be flushed, so they are cleared, and told in `sourceAttributes` for the target
// to take once it is the copy.
FileFiller CopyFillerKeeping(const std::string& from, DWORD* sourceAttributes) {
  return [from, sourceAttributes](const std::string& temporary) -> unsigned long {
    if (!CopyFileA(from.c_str(), temporary.c_str(), FALSE)) return LastFailureCode();
    if (sourceAttributes) *sourceAttributes = GetFileAttributesA(temporary.c_str());
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    const UniqueHandle copied(
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copied || !FlushFileBuffers(copied.Get())) return LastFailureCode();
    return 0;
  };
}

}  // namespace

FileFiller CopyFiller(const std::string& from) { return CopyFillerKeeping(from, nullptr); }

unsigned long CopyFileWhole(const std::string& from, const std::string& to) {
  const std::string target = FullPath(to);
  DWORD sourceAttributes = INVALID_FILE_ATTRIBUTES;
  if (const unsigned long error =
          ReplaceFileWith(target, kCopySwapPrefix, CopyFillerKeeping(from, &sourceAttributes), {nullptr, true}))
    return error;
  if (sourceAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target.c_str(), sourceAttributes);
  return 0;
}

std::string NewMembersFileName(const std::string& listsDirectory, const std::string& listName) {
  const std::string directory = AddTrailingBackslash(listsDirectory);
  for (std::uint64_t n = 0;; ++n) {
    std::string candidate = directory + listName + " (" + std::to_string(n) + ").txt";
    if (!FileExists(candidate)) return candidate;
  }
}

std::vector<FoundFile> FilesMatching(const std::string& directory, const std::string& pattern) {
  std::vector<FoundFile> files;
  WIN32_FIND_DATAA found{};
  const HANDLE first = FindFirstFileA((AddTrailingBackslash(directory) + pattern).c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return files;
  const UniqueSearch search(first);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    files.push_back({found.cFileName, (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
                     (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime});
  } while (FindNextFileA(search.get(), &found));
  return files;
}

}  // namespace tarq::store

#include "member_file.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "member_text.h"
#include "resource_owners.h"
#include "registry.h"
#include "unit_Common.h"

namespace tarq::store {
namespace {

// Files move in pieces of this size: big enough that the calls cost little next to
// the bytes, small enough that the buffer adds nothing to a big list's memory and
// costs a small list no time (a fresh page costs microseconds under Wine; measured
// fastest between 64 KB and 1 MB).
constexpr std::size_t kPieceBytes = 256 * 1024;

// A temporary file that is deleted unless it has been kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileA(path_.c_str());
  }

  const std::string& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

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

std::string DirectoryOf(const std::string& fullPath) {
  const std::size_t separator = fullPath.find_last_of("\\/");
  return separator == std::string::npos ? std::string(".") : fullPath.substr(0, separator + 1);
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
  if (!DirectoryExists(DirectoryOf(fullPath))) ThrowCannotCreate(fullPath, ERROR_PATH_NOT_FOUND);
}

// The members written to a new temporary file beside the target; the stamp the
// target will have once the file is swapped in, but for its write time.
MemberFileStamp WriteTemporary(const TemporaryFile& temporary, const MemberList& members,
                               const std::string& fullPath) {
  UniqueHandle file(
      CreateFileA(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowCannotCreate(fullPath, GetLastError());
  MemberFileStamp stamp;
  stamp.exists = true;
  ContentHash hash;
  WriteMemberText(members, kPieceBytes, [&](std::string_view text) {
    DWORD written = 0;
    if (!WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
      ThrowCannotCreate(fullPath, GetLastError());
    // A file write that returns early without failing has run out of room.
    if (written != text.size()) ThrowCannotCreate(fullPath, ERROR_DISK_FULL);
    hash.Feed(text);
    stamp.size += text.size();
  });
  if (!FlushFileBuffers(file.Get()) || !file.Close()) ThrowCannotCreate(fullPath, GetLastError());
  stamp.contentHash = hash.Value();
  return stamp;
}

void SwapIn(TemporaryFile& temporary, const std::string& fullPath) {
  if (!MoveFileExA(temporary.Path().c_str(), fullPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ThrowCannotCreate(fullPath, GetLastError());
  temporary.Keep();
}

std::uint64_t LastWriteTimeOf(const std::string& fullPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(fullPath.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

enum class FileNow { AsRead, Changed, Busy };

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

std::string TemporaryNameBeside(const std::string& fullPath, const char* prefix) {
  std::array<char, MAX_PATH> temporaryName{};
  if (!GetTempFileNameA(DirectoryOf(fullPath).c_str(), prefix, 0, temporaryName.data()))
    ThrowCannotCreate(fullPath, GetLastError());
  return temporaryName.data();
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

void WriteFileWhole(const std::string& path, std::string_view bytes) {
  const std::string fullPath = FullPath(path);
  CheckReplaceable(fullPath);
  TemporaryFile temporary(TemporaryNameBeside(fullPath, "tqw"));
  {
    UniqueHandle file(CreateFileA(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowCannotCreate(fullPath, GetLastError());
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
      ThrowCannotCreate(fullPath, GetLastError());
    if (written != bytes.size()) ThrowCannotCreate(fullPath, ERROR_DISK_FULL);
    if (!FlushFileBuffers(file.Get()) || !file.Close()) ThrowCannotCreate(fullPath, GetLastError());
  }
  SwapIn(temporary, fullPath);
}

MemberFileStamp WriteMembersFile(const std::string& path, const MemberList& members) {
  const std::string fullPath = FullPath(path);
  CheckReplaceable(fullPath);
  TemporaryFile temporary(TemporaryNameBeside(fullPath, "tqm"));
  MemberFileStamp written = WriteTemporary(temporary, members, fullPath);
  SwapIn(temporary, fullPath);
  written.lastWriteTime = LastWriteTimeOf(fullPath);
  return written;
}

MembersFileChanged::MembersFileChanged(const std::string& fullPath)
    : StoreError("The member file \"" + fullPath + "\" kept changing while it was being replaced: another program " +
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
    if (!members) return {false, now.stamp};
    TemporaryFile temporary(TemporaryNameBeside(fullPath, "tqm"));
    MemberFileStamp written = WriteTemporary(temporary, *members, fullPath);
    const FileNow check = CompareWithRead(fullPath, now.stamp);
    if (check == FileNow::AsRead) {
      const bool backUp = backupPath && now.stamp.exists;
      const bool swapped =
          backUp ? ReplaceFileA(fullPath.c_str(), temporary.Path().c_str(), backupPath->c_str(), 0, nullptr, nullptr)
                 : MoveFileExA(temporary.Path().c_str(), fullPath.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      if (swapped) {
        temporary.Keep();
        written.lastWriteTime = LastWriteTimeOf(fullPath);
        return {true, written, backUp};
      }
      // Another program opened the file right after the check: it may change it.
      const DWORD error = GetLastError();
      // The old file went to the backup but the new one could not take its name:
      // the old one comes back, and the member file is as it was.
      if (backUp && error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        MoveFileExA(backupPath->c_str(), fullPath.c_str(), MOVEFILE_WRITE_THROUGH);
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

unsigned long CopyFileWhole(const std::string& from, const std::string& to) {
  const std::string target = FullPath(to);
  std::array<char, MAX_PATH> temporaryName{};
  if (!GetTempFileNameA(DirectoryOf(target).c_str(), "tqc", 0, temporaryName.data())) return GetLastError();
  TemporaryFile temporary(temporaryName.data());
  if (!CopyFileA(from.c_str(), temporary.Path().c_str(), FALSE)) {
    const DWORD error = GetLastError();
    SetFileAttributesA(temporary.Path().c_str(), FILE_ATTRIBUTE_NORMAL);
    return error;
  }
  // The copy takes the source's marks; a read-only temporary file could not be
  // removed if the swap failed.
  const DWORD sourceAttributes = GetFileAttributesA(temporary.Path().c_str());
  SetFileAttributesA(temporary.Path().c_str(), FILE_ATTRIBUTE_NORMAL);
  {
    UniqueHandle copy(CreateFileA(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy || !FlushFileBuffers(copy.Get())) return GetLastError();
  }
  const DWORD targetAttributes = GetFileAttributesA(target.c_str());
  constexpr DWORD kRefusingMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & kRefusingMarks) != 0)
    SetFileAttributesA(target.c_str(), targetAttributes & ~kRefusingMarks);
  if (!MoveFileExA(temporary.Path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (targetAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target.c_str(), targetAttributes);
    return error;
  }
  temporary.Keep();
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

/*
 * Writes new content into a temporary file beside the target and then gives it the target's name.
 * FileSwap makes the file when constructed, Fill runs a filler on it and SwapIn moves it into
 * place; an error in making it is kept and returned by both. An error from Fill is not kept, so a
 * caller has to check it before calling SwapIn. Once temporary_ is empty, the destructor has
 * nothing to remove.
 */
#include "store/file_swap.h"

#include <windows.h>

#include <array>
#include <utility>

#include "common/resource_owners.h"
#include "store/test_only_hooks.h"

namespace tarq::store {
namespace {

constexpr DWORD kRefusingMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

unsigned long LastFailureCode() {
  const DWORD code = GetLastError();
  return code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT;
}

std::string SwapFolderOf(const std::string& target) {
  const std::size_t separator = target.find_last_of("\\/");
  return separator == std::string::npos ? std::string(".") : target.substr(0, separator + 1);
}

FileFiller PiecesFiller(std::function<void(const PieceSink& put)> write) {
  return [write = std::move(write)](const std::string& temporaryPath) -> unsigned long {
    UniqueHandle file(
        CreateFileA(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return LastFailureCode();
    unsigned long error = 0;
    write([&](std::string_view piece) {
      // After a failure nothing more is written and the first error code stays, even if the writer
      // ignores the false it gets and goes on.
      if (error != 0) return false;
      DWORD written = 0;
      if (!WriteFile(file.Get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr)) {
        error = LastFailureCode();
      } else if (written != piece.size()) {
        // A file write that returns early without failing has run out of room.
        error = ERROR_DISK_FULL;
      }
      return error == 0;
    });
    if (error != 0) return error;
    // The handle was opened without sharing, so the file has to be closed before SwapIn can rename
    // it.
    if (!FlushFileBuffers(file.Get()) || !file.Close()) return LastFailureCode();
    return 0;
  };
}

FileFiller BytesFiller(std::string_view bytes) {
  // The filler holds a view, not a copy: the bytes must live until it has run.
  return PiecesFiller([bytes](const PieceSink& put) { put(bytes); });
}

FileSwap::FileSwap(std::string target, const char* prefix) : target_(std::move(target)) {
  std::array<char, MAX_PATH> name{};
  if (GetTempFileNameA(SwapFolderOf(target_).c_str(), prefix, 0, name.data()) == 0)
    error_ = LastFailureCode();
  else
    temporary_ = name.data();
}

FileSwap::~FileSwap() {
  if (temporary_.empty()) return;
  // A copy takes its source's marks: a read-only one would keep the file.
  SetFileAttributesA(temporary_.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(temporary_.c_str());
}

unsigned long FileSwap::Fill(const FileFiller& fill) { return error_ != 0 ? error_ : fill(temporary_); }

unsigned long FileSwap::SwapIn(const SwapWay& way) {
  if (error_ != 0) return error_;
  if (way.backupPath) {
    if (ReplaceFileA(target_.c_str(), temporary_.c_str(), way.backupPath->c_str(), 0, nullptr, nullptr)) {
      temporary_.clear();
      TestOnlyAfterWrite();
      return 0;
    }
    // Read at once, because the MoveFileExA below would overwrite the last error.
    const unsigned long error = LastFailureCode();
    // The old file went to the backup but the new one could not take its name: the
    // old one comes back, and the target is as it was.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      MoveFileExA(way.backupPath->c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH);
    return error;
  }
  // INVALID_FILE_ATTRIBUTES stands for a missing target as well as for marks that are not to be
  // cleared; either way the steps below change no marks.
  const DWORD targetAttributes = way.clearTargetMarks ? GetFileAttributesA(target_.c_str()) : INVALID_FILE_ATTRIBUTES;
  if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & kRefusingMarks) != 0)
    SetFileAttributesA(target_.c_str(), targetAttributes & ~kRefusingMarks);
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const unsigned long error = LastFailureCode();
    if (targetAttributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(target_.c_str(), targetAttributes);
    return error;
  }
  temporary_.clear();
  TestOnlyAfterWrite();
  return 0;
}

unsigned long ReplaceFileWith(const std::string& target, const char* prefix, const FileFiller& fill,
                              const SwapWay& way) {
  FileSwap swap(target, prefix);
  // Returning early destroys the swap, which removes the temporary file and leaves the target
  // untouched.
  if (const unsigned long error = swap.Fill(fill)) return error;
  return swap.SwapIn(way);
}

}  // namespace tarq::store

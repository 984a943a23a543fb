// Replacing a file in one step: the new content goes into a temporary file beside
// the target, which then takes the target's place, so that a full disk, a lock or a
// killed process leaves the target either as it was or whole with the new content.
// The temporary file is removed on every path that does not swap it in. What differs
// between the writers is a parameter: the temporary file's prefix, what fills it, and
// how it takes the target's place (over it, or keeping the target as a backup).
// Failures come back as the system's error codes, 0 for none: each writer says them
// in its own words.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarq::store {

// The prefixes of the temporary files (GetTempFileName takes three characters). The
// console tool's check knows "tqm" and "tqc" files in the Lists folder as the
// remains of a save that was cut short.
inline constexpr char kMemberFileSwapPrefix[] = "tqm";    // a member file
inline constexpr char kCopySwapPrefix[] = "tqc";          // a copy of a file
inline constexpr char kWholeFileSwapPrefix[] = "tqw";     // the history's files
inline constexpr char kSettingsFileSwapPrefix[] = "vqs";  // the export's settings file

// The folder the target's temporary file goes into: the target's, ending in its
// separator; "." for a bare file name.
std::string SwapFolderOf(const std::string& target);

// GetLastError's code of the call that just failed, ERROR_WRITE_FAULT where the
// system gives none: never 0, which would read as success.
[[nodiscard]] unsigned long LastFailureCode();

// Takes the new content piece by piece; false once a piece could not be written
// (the pieces after it are dropped).
using PieceSink = std::function<bool(std::string_view piece)>;

// Fills the temporary file at the path, which exists and is empty: 0 or the system's
// error code (LastFailureCode: a failure must never give 0, which swaps the file in).
using FileFiller = std::function<unsigned long(const std::string& temporaryPath)>;

// A filler that writes the pieces `write` hands to its sink, then flushes the file to
// the disk and closes it; a piece the system takes only in part is ERROR_DISK_FULL.
// A big member list goes out this way piece by piece, never whole.
FileFiller PiecesFiller(std::function<void(const PieceSink& put)> write);
// The same for bytes at hand.
FileFiller BytesFiller(std::string_view bytes);

// How the temporary file takes the target's place: moved over it
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), or, with a backup path, by
// ReplaceFile, which moves the existing target there in the same step.
struct SwapWay {
  const std::string* backupPath = nullptr;
  // A read-only, hidden or system mark of the target would refuse the move: it is
  // cleared first, and put back when the move fails.
  bool clearTargetMarks = false;
};

// The temporary file of one replacement, removed when the object goes unless it took
// the target's place.
class FileSwap {
 public:
  // Makes the temporary file, empty, in the target's folder, named by the system from
  // the prefix ("tqm" gives "tqm1A2B.tmp").
  FileSwap(std::string target, const char* prefix);
  ~FileSwap();
  FileSwap(const FileSwap&) = delete;
  FileSwap& operator=(const FileSwap&) = delete;

  // Fills the temporary file: 0, or why it could not be made or filled.
  [[nodiscard]] unsigned long Fill(const FileFiller& fill);

  // Puts the temporary file in the target's place: 0, or the system's error code
  // (the target is then as it was). When ReplaceFile has moved the target to the
  // backup but the new file cannot take its name, the target comes back from the
  // backup. The backup way needs an existing target.
  [[nodiscard]] unsigned long SwapIn(const SwapWay& way = {});

 private:
  std::string target_;
  std::string temporary_;  // empty once swapped in, or when none could be made
  unsigned long error_ = 0;
};

// The whole replacement: the temporary file made, filled and swapped in. 0, or the
// error code of the step that failed.
[[nodiscard]] unsigned long ReplaceFileWith(const std::string& target, const char* prefix, const FileFiller& fill,
                                            const SwapWay& way = {});

}  // namespace tarq::store

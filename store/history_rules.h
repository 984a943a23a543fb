// The configuration history's rules that need no Windows: how an entry is named and
// described, how the history's limits are written, which entries go when the history
// grows past them, and the difference between two member lists that `history show`
// prints.
//
// The history is a folder beside the program ("History\"). Each change that writes
// the configuration leaves one entry before it writes: a folder named by the time of
// the change, sortable as text ("20261217-131805-123", a "-2" added when two changes
// share a millisecond), holding
//   entry.txt     the description (below)
//   settings.reg  the registry keys the change touched, as they were, in the settings
//                 file's format with its end line (only keys that existed)
//   members\      the member files the change replaced, as they were, each under the
//                 file name it had
// and "limits.txt" in the history folder keeps the limits ("keep 200", "max-mb 200").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "member_list.h"

namespace tarq::store {

inline constexpr char kHistoryFolderName[] = "History";
inline constexpr char kHistoryEntryFile[] = "entry.txt";
inline constexpr char kHistoryKeysFile[] = "settings.reg";
inline constexpr char kHistoryMembersFolder[] = "members";
inline constexpr char kHistoryLimitsFile[] = "limits.txt";

struct HistoryLimits {
  std::size_t keep = 200;           // entries
  std::uint64_t maxMegabytes = 200;  // the entries' bytes in all, in units of 2^20

  bool operator==(const HistoryLimits&) const = default;
};

// "keep 200\r\nmax-mb 200\r\n".
std::string WriteHistoryLimits(const HistoryLimits& limits);
// The limits of a limits file; a line it does not know, or a number out of range,
// leaves that limit at its default (a damaged file never stops a change).
HistoryLimits ReadHistoryLimits(std::string_view text);

// A moment as the entry's name gives it.
struct HistoryTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// "20261217-131805-123"; with a serial above 1, "-2" and so on after it.
std::string HistoryEntryName(const HistoryTime& time, int serial = 1);
// "2026-12-17 13:18:05" of an entry's name (UTC); nothing for a name not in the form.
std::optional<std::string> HistoryEntryTimeText(std::string_view name);

// What an entry recorded of one registry key: its whole tree, or that it did not
// exist (a restore then removes it).
struct RecordedKey {
  std::string path;  // below HKEY_LOCAL_MACHINE
  bool existed = true;
  bool operator==(const RecordedKey&) const = default;
};

// What an entry recorded of one member file: the file (under `storedName` in the
// entry's members folder), or that it did not exist.
struct RecordedMemberFile {
  std::string path;        // the member file's full path
  std::string storedName;  // empty when the file did not exist
  bool operator==(const RecordedMemberFile&) const = default;
};

// An entry's description, entry.txt.
struct HistoryRecord {
  std::string what;     // "Delete list news", "add-members news: 120 added"
  std::string who;      // the Windows user, "CONTOSO\ann"
  std::string program;  // "TarqQuorinI", "TarqQuorinCmd"
  std::uint64_t size = 0;  // bytes of the entry's files
  std::vector<RecordedKey> keys;
  std::vector<RecordedMemberFile> memberFiles;
  bool operator==(const HistoryRecord&) const = default;
};

// The description as entry.txt holds it: "Name: value" lines, CR LF after each.
std::string WriteHistoryRecord(const HistoryRecord& record);
// Nothing when the text is not a description (a damaged or foreign file).
std::optional<HistoryRecord> ReadHistoryRecord(std::string_view text);

// One entry as the history lists it, oldest first.
struct HistoryEntrySize {
  std::string name;
  std::uint64_t size = 0;
};

// The entries to remove, oldest first, so that at most `keep` stay and their bytes
// stay within the limit; the newest entry always stays, whatever its size: it is
// the way back from the last change.
std::vector<std::string> EntriesPastTheLimits(const std::vector<HistoryEntrySize>& oldestFirst,
                                              const HistoryLimits& limits);

// What restoring a member file would change: the entries each side holds more
// copies of, in the order they stand ("- entry" today has and the recorded file not,
// "+ entry" the other way round).
struct MemberDifference {
  std::vector<std::string> onlyToday;
  std::vector<std::string> onlyRecorded;
  bool Empty() const { return onlyToday.empty() && onlyRecorded.empty(); }
};
MemberDifference DifferenceOfMembers(const MemberList& today, const MemberList& recorded);

}  // namespace tarq::store

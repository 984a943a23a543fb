// The configuration history's rules that need no Windows: how an entry is named and
// described, how the history's limits are written, which entries go when the history
// grows past them, what a change did to a member file's entries, and the difference
// between two member lists that `history show` prints.
//
// The history is a folder beside the program ("History\"). Each change that writes
// the configuration leaves one entry, made before its first write: a folder named by
// the time of the change, sortable as text ("20261217-131805-123", a "-2" added when
// two changes share a millisecond), holding
//   entry.txt     the description (below), written through to the disk before the
//                 change writes what it records
//   running       a file the change holds open, shutting everyone else out, for as
//                 long as it runs: an entry that says it runs while nobody holds this
//                 file was cut off (its process ended midway)
//   settings.reg  the registry keys the change touched, as they were, in the settings
//                 file's format with its end line (only keys that existed)
//   after.reg     the same keys as the change left them, once it ended (only keys
//                 that existed then)
//   members\      the member files the change replaced, as they were, each under the
//                 file name it had, and beside each ("<name>.change") what the change
//                 did to its entries and the file as the change left it
// and "limits.txt" in the history folder keeps the limits ("keep 200", "max-mb 200").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/member_list.h"

namespace tarq::store {

inline constexpr char kHistoryFolderName[] = "History";
inline constexpr char kHistoryEntryFile[] = "entry.txt";
inline constexpr char kHistoryRunningFile[] = "running";
inline constexpr char kHistoryKeysFile[] = "settings.reg";
inline constexpr char kHistoryKeysAfterFile[] = "after.reg";
inline constexpr char kHistoryMembersFolder[] = "members";
inline constexpr char kHistoryMemberChangeSuffix[] = ".change";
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
// The moment an entry's name gives; nothing for a name not in the form.
std::optional<HistoryTime> HistoryEntryTime(std::string_view name);

// What an entry recorded of one registry key: its whole tree, or that it did not
// exist.
struct RecordedKey {
  std::string path;  // below HKEY_LOCAL_MACHINE
  bool existed = true;
  std::size_t line = 0;  // of entry.txt, once read; not part of what is recorded
  bool operator==(const RecordedKey& other) const { return path == other.path && existed == other.existed; }
};

// What an entry recorded of one member file: the file (under `storedName` in the
// entry's members folder), or that it did not exist.
struct RecordedMemberFile {
  std::string path;        // the member file's full path
  std::string storedName;  // empty when the file did not exist
  std::size_t line = 0;    // of entry.txt, once read; not part of what is recorded
  bool operator==(const RecordedMemberFile& other) const {
    return path == other.path && storedName == other.storedName;
  }
};

// How far the change went. A running entry whose process is gone was cut off.
enum class EntryState {
  Running,   // the change has not ended (or was cut off)
  Finished,  // it ended as it meant to
  Failed,    // it ended with an error, after writing part of what it recorded
};

// An entry's description, entry.txt.
struct HistoryRecord {
  std::string what;     // "Delete list news", "add-members news: 120 added"
  std::string who;      // the Windows user, "CONTOSO\ann"
  std::string program;  // "TarqQuorinI", "TarqQuorinCmd"
  std::uint64_t size = 0;  // bytes of the entry's files
  EntryState state = EntryState::Running;
  // The recorded keys and member files were recorded again as the change left them
  // (after.reg, the member files' changes): a restore can take back this change
  // alone. Entries of older versions recorded only how things were before.
  bool afterwardsRecorded = false;
  // Written by a version that recorded no state (nor how a change left things); not
  // part of what is written.
  bool olderVersion = false;
  // For a change that was cut off, what was done about it since ("restored by
  // 20261217-131805-456", "left as it is"); empty while nobody has.
  std::string settled;
  std::vector<RecordedKey> keys;
  std::vector<RecordedMemberFile> memberFiles;
  bool operator==(const HistoryRecord& other) const {
    return what == other.what && who == other.who && program == other.program && size == other.size &&
           state == other.state && afterwardsRecorded == other.afterwardsRecorded && settled == other.settled &&
           keys == other.keys && memberFiles == other.memberFiles;
  }
};

// The description as entry.txt holds it: "Name: value" lines, CR LF after each.
std::string WriteHistoryRecord(const HistoryRecord& record);
// Nothing when the text is not a description (a damaged or foreign file). Each key's
// and member file's `line` tells which line of the text named it.
std::optional<HistoryRecord> ReadHistoryRecord(std::string_view text);

// The text of a line of entry.txt that names a key or a member file, as messages
// quote it.
std::string RecordedLineText(const RecordedKey& key);
std::string RecordedLineText(const RecordedMemberFile& file);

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

// What one change did to the entries of a member file, copy by copy: the copies it
// added and removed, and the entries it edited (one copy of the first became the
// second). An edit is not also an addition and a removal.
struct MemberChange {
  std::vector<std::string> added;
  std::vector<std::string> removed;
  std::vector<std::pair<std::string, std::string>> edited;

  bool Empty() const { return added.empty() && removed.empty() && edited.empty(); }
  bool operator==(const MemberChange&) const = default;
};

// The change from one member list to the other, copies counted, in the order the
// copies stand; edits, which only the changing program knows, are `edits` that the
// two lists bear out (the old entry one copy fewer, the new one one more).
MemberChange ChangeOfMembers(const MemberList& before, const MemberList& after,
                             const std::vector<std::pair<std::string, std::string>>& edits = {});

// A member file as a change left it: its size and the hash of its bytes (a
// ContentHash), so that a restore tells whether anybody changed it since.
struct MemberFileAfterwards {
  std::uint64_t size = 0;
  std::uint64_t contentHash = 0;
  bool operator==(const MemberFileAfterwards&) const = default;
};

// "<name>.change": the file as the change left it, then one line for each copy the
// change added ("+entry"), removed ("-entry") and edited ("~old", then ">new").
// Entries hold no line break, so they stand on their lines as they are. Where the
// change's entries are not known (a copy or a file that is no list of members), a
// line "entries not recorded" stands instead.
std::string WriteMemberChange(const MemberFileAfterwards& afterwards, const std::optional<MemberChange>& change);
struct RecordedMemberChange {
  MemberFileAfterwards afterwards;
  std::optional<MemberChange> change;
};
// Nothing when the text is not in the form.
std::optional<RecordedMemberChange> ReadMemberChange(std::string_view text);

}  // namespace tarq::store

// The configuration history: before a change writes the configuration, it records
// what it is about to change (the registry keys it touches and the member files it
// replaces) in an entry of the history folder beside the program; an entry can be
// restored, which brings back exactly what it recorded, as safely as an import, and
// is itself recorded. The history keeps its limits in its own folder (the oldest
// entries go first) and never writes the service's keys. The rules of entry names,
// descriptions and limits are history_rules.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history_rules.h"
#include "registry.h"
#include "registry_text.h"

namespace tarq::store {

// The history folder of a program folder: "<folder>History\".
std::string HistoryDirectory(const std::string& applicationDirectory);

// The history cannot be written (a full disk, no rights): the change it was to record
// is refused before it writes anything.
class HistoryError : public StoreError {
 public:
  HistoryError(const std::string& historyDirectory, const std::string& reason);
};

// One change's entry, made before the change writes anything. Every Record... call
// comes before the write it records; a failure to record throws HistoryError.
class HistoryEntry {
 public:
  // Creates the history folder when missing and the entry's folder, and describes the
  // entry (who and with which program: this process).
  HistoryEntry(const std::string& historyDirectory, std::string what, std::string program);
  HistoryEntry(HistoryEntry&& other) noexcept;
  HistoryEntry& operator=(HistoryEntry&&) = delete;
  HistoryEntry(const HistoryEntry&) = delete;
  HistoryEntry& operator=(const HistoryEntry&) = delete;
  // An entry neither committed nor discarded stays, as far as it was recorded: the
  // change may have written part of what it records.
  ~HistoryEntry();

  const std::string& Name() const { return name_; }

  // Records the key with everything below it as it is now, or that it does not
  // exist. A key recorded already, or lying below one that is, is not recorded again.
  void RecordKey(const std::string& path);

  // Records the member file as it is now, by a copy, or that it does not exist. A
  // file recorded already is not recorded again.
  void RecordMemberFile(const std::string& path);

  // Where a replacement of the member file is to put the old file, which then
  // becomes the recorded one without a copy (ReplaceMembersFile's backup); the file
  // is recorded as not existing until the replacement says otherwise.
  std::string BackupPathFor(const std::string& path);
  // The replacement of the member file kept no backup: it found no file to replace
  // (the file is recorded as one that did not exist), or it wrote nothing (the file
  // is not recorded at all).
  void NoBackupTaken(const std::string& path, bool written = true);

  // The entry's summary, once the change knows its outcome ("add-members news: 120 added").
  void SetWhat(std::string what);

  // Describes the entry with its size and removes the oldest entries past the limits.
  void Commit();
  // The change wrote nothing: the entry goes.
  void Discard();

 private:
  void Describe();
  std::string FolderPath() const;

  std::string directory_;  // the history folder, with its backslash
  std::string name_;       // the entry's folder name; empty once moved from or discarded
  HistoryRecord record_;
  std::vector<RegistrySection> sections_;
};

// An entry as the history lists it.
struct HistoryListing {
  std::string name;
  std::string time;  // "2026-12-17 13:18:05" (UTC)
  HistoryRecord record;
};

// The entries, newest first. An entry whose description cannot be read is listed
// with what it says only.
std::vector<HistoryListing> ListHistory(const std::string& historyDirectory);

// The limits as the history folder keeps them, and setting them (the oldest entries
// past the new limits go at once).
HistoryLimits ReadLimits(const std::string& historyDirectory);
void WriteLimits(const std::string& historyDirectory, const HistoryLimits& limits);

// What an entry holds, read and checked in full: its description, the recorded
// keys' sections, and each recorded member file's members. Throws StoreError naming
// the entry and the problem when any part is missing or damaged.
struct HistoryContent {
  HistoryListing listing;
  std::vector<RegistrySection> sections;  // below the product key, as the settings file holds them
  std::vector<std::pair<RecordedMemberFile, MemberList>> memberFiles;
};
HistoryContent ReadHistoryEntry(const std::string& historyDirectory, const std::string& name);

// One value that a restore would change: its key's full name, its name, and its data
// today and as recorded (nothing where it does not exist).
struct ValueChange {
  std::string key;
  std::string name;
  std::optional<RegistryValue> today;
  std::optional<RegistryValue> recorded;
};

// What restoring an entry would change, against today.
struct RestoreDifference {
  std::vector<std::string> keysBack;     // keys that would be made again (full names)
  std::vector<std::string> keysGone;     // keys that would be removed
  std::vector<ValueChange> values;       // values that would change, come back or go
  std::vector<std::pair<std::string, MemberDifference>> memberFiles;  // member files that would change
  std::vector<std::string> memberFilesKept;  // made since the entry: a restore leaves them
  bool Empty() const {
    return keysBack.empty() && keysGone.empty() && values.empty() && memberFiles.empty();
  }
};
RestoreDifference DifferenceOfRestore(const HistoryContent& content);

// A value as `history show` prints it: a text quoted, a number in decimal, other
// data as hex bytes; a stored password only as such.
std::string ValueForDisplay(const RegistryValue& value);

// Brings back what the entry recorded, after reading and checking all of it
// (StoreError with nothing changed when a check fails): every recorded key as it was
// (one that did not exist is removed), with the import's safety (a refused key puts
// every key back as it was), then every recorded member file swapped in whole. A
// member file the entry found missing is left where it stands: member files are never
// removed. `record`, when given, records what the restore changes first, so that the
// restore can be undone. Writes no change signal.
RestoreDifference RestoreHistoryEntry(const std::string& historyDirectory, const std::string& name,
                                      HistoryEntry* record);

}  // namespace tarq::store

// The configuration history: before a change writes the configuration, it records
// what it is about to change (the registry keys it touches and the member files it
// replaces) in an entry of the history folder beside the program; when it ends, it
// records how it left them. An entry can be restored, which takes back that change
// alone (restore_plan.h says how), whole or not at all, and is itself recorded. A
// change whose process ended midway leaves an entry that says it was cut off. The
// history keeps its limits in its own folder (the oldest entries go first) and
// never writes the service's keys. The rules of entry names, descriptions and limits
// are history_rules.h's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/resource_owners.h"
#include "store/history_rules.h"
#include "store/member_file.h"
#include "store/registry.h"
#include "store/registry_text.h"
#include "store/restore_plan.h"

namespace tarq::store {

// The history folder of a program folder: "<folder>History\".
std::string HistoryDirectory(const std::string& applicationDirectory);

// The history cannot be written (a full disk, no rights): the change it was to record
// is refused before it writes anything.
class HistoryError : public StoreError {
 public:
  HistoryError(const std::string& historyDirectory, const std::string& reason);
};

// One change's entry, made before the change writes anything, and written through to
// the disk before each write it records. Every Record... call comes before the write
// it records; a failure to record throws HistoryError. While the entry is open it
// holds its "running" file, so that an entry whose process ended midway is known as
// cut off.
class HistoryEntry {
 public:
  // Creates the history folder when missing and the entry's folder, and describes the
  // entry (who and with which program: this process) as running.
  HistoryEntry(const std::string& historyDirectory, std::string what, std::string program);
  HistoryEntry(HistoryEntry&& other) noexcept;
  HistoryEntry& operator=(HistoryEntry&&) = delete;
  HistoryEntry(const HistoryEntry&) = delete;
  HistoryEntry& operator=(const HistoryEntry&) = delete;
  // An entry neither committed nor discarded was ended by an error: it is closed as
  // failed when the change wrote anything it recorded, and goes when it wrote nothing.
  ~HistoryEntry();

  const std::string& Name() const { return name_; }

  // Records the key with everything below it as it is now, or that it does not
  // exist. A key recorded already, or lying below one that is, is not recorded again.
  void RecordKey(const std::string& path);

  // Records the member file as it is now, by a copy, or that it does not exist. A
  // file recorded already is not recorded again.
  void RecordMemberFile(const std::string& path);

  // Where a replacement of the member file is to put the old file, which then
  // becomes the recorded one without a copy (ReplaceMembersFile's backup).
  std::string BackupPathFor(const std::string& path);
  // What the replacement of the member file did: the file it wrote (or that it wrote
  // nothing), whether the old one went to the backup (none: there was no file), and,
  // where the replacing program knows it, what it changed of the entries; without
  // that, the change is worked out from the two files when the entry closes.
  void Replaced(const std::string& path, const MembersReplaced& replaced,
                std::optional<MemberChange> change = std::nullopt);

  // The entry's summary, once the change knows its outcome ("add-members news: 120 added").
  void SetWhat(std::string what);

  // The change ended as it meant to: the entry records how it left what it recorded,
  // then its size, and the oldest entries past the limits go. A change that turns
  // out to have changed nothing leaves no entry.
  void Commit();
  // The change wrote nothing: the entry goes.
  void Discard();

 private:
  struct MemberFileOutcome {
    std::string path;
    MembersReplaced replaced;
    std::optional<MemberChange> change;
  };

  void Describe();
  std::string FolderPath() const;
  void Close(EntryState state);

  std::string directory_;  // the history folder, with its backslash
  std::string name_;       // the entry's folder name; empty once moved from or closed
  UniqueHandle running_;   // the entry's "running" file, held while the change runs
  HistoryRecord record_;
  std::vector<RegistrySection> sections_;
  std::vector<MemberFileOutcome> outcomes_;
};

// Where an entry's change got to: a running entry whose process is gone was cut off.
enum class EntryProgress { Running, Finished, Failed, CutOff };

// An entry as the history lists it.
struct HistoryListing {
  std::string name;
  std::string time;  // "2026-12-17 13:18:05" (UTC)
  HistoryRecord record;
  EntryProgress progress = EntryProgress::Finished;

  // Cut off, and nobody has restored it or left it as it is since.
  bool CutOffUnsettled() const { return progress == EntryProgress::CutOff && record.settled.empty(); }
};

// "finished", "failed", "cut off", "running", as `history` shows it.
std::string ProgressText(const HistoryListing& entry);

// The entries, newest first. An entry whose description cannot be read is listed
// with what it says only.
std::vector<HistoryListing> ListHistory(const std::string& historyDirectory);

// The entries cut off that nobody has seen to yet, oldest first.
std::vector<HistoryListing> UnsettledCutOffs(const std::string& historyDirectory);

// What was done about a cut-off entry ("left as it is", "restored by ID"): it is no
// longer reported.
void SettleCutOff(const std::string& historyDirectory, const std::string& name, const std::string& settled);

// The limits as the history folder keeps them, and setting them (the oldest entries
// past the new limits go at once).
HistoryLimits ReadLimits(const std::string& historyDirectory);
void WriteLimits(const std::string& historyDirectory, const HistoryLimits& limits);

// One recorded member file of an entry: its line, where its copy is (empty when the
// file did not exist, or when a cut-off change never came to replace it), and what
// the change did to it, when the entry knows.
struct RecordedMemberFileContent {
  RecordedMemberFile file;
  std::string copyPath;
  std::optional<RecordedMemberChange> change;
};

// What an entry holds, read and checked in full: its description, the recorded
// keys' sections before and after the change, and its member files. Every key it
// names lies below the product key and matches the keys it saved; every member file
// lies in the lists folder and is one that the recorded keys name. Throws StoreError
// naming the entry and the line when any part is missing, damaged or out of bounds.
struct HistoryContent {
  HistoryListing listing;
  std::vector<RegistrySection> before;  // below the product key, as the settings file holds them
  std::vector<RegistrySection> after;
  std::vector<RecordedMemberFileContent> memberFiles;
};
HistoryContent ReadHistoryEntry(const std::string& historyDirectory, const std::string& name,
                                const std::string& listsDirectory);

// The names of the values of the settings that hold sets of names, merged name by
// name by a restore ("Lists", "Banned addresses").
std::vector<NameSetValue> SettingsNameSets();

// What restoring an entry would change against today's configuration, and what it
// reads to do it. A member file another program holds is waited for, a few seconds.
struct HistoryRestore {
  HistoryContent content;
  RestorePlan plan;
  std::vector<MemberFileStamp> todayStamps;     // of plan.memberFiles' files today, as read
  std::vector<MemberFileStamp> recordedStamps;  // of their recorded copies
};
HistoryRestore PlanRestore(const std::string& historyDirectory, const std::string& name,
                           const std::string& listsDirectory, const RestoreOptions& options);

// A restore failed midway, and what it had written could not all be put back.
class RestoreNotPutBack : public StoreError {
 public:
  using StoreError::StoreError;
};

// Restores the entry, whole or not at all: everything is read and checked first,
// the member files are written to temporary files, every key is checked to be
// writable, then the keys are written and the member files swapped in; a step that
// fails puts back what was written before it (StoreError saying so;
// RestoreNotPutBack when that too failed). A member file
// another program changes meanwhile is planned again, a few times. `record`, when
// given, records what the restore changes first, so that the restore can be undone.
// An entry that was cut off is settled as restored, and the temporary files its
// change left in the lists folder go. Writes no change signal. Gives what it did;
// an empty plan changed nothing.
RestorePlan RestoreHistoryEntry(const std::string& historyDirectory, const std::string& name,
                                const std::string& listsDirectory, const RestoreOptions& options,
                                HistoryEntry* record);

}  // namespace tarq::store

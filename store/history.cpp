/*
 * Records the registry keys and member files a configuration change touches, so that the change
 * can be listed and undone. A HistoryEntry makes one folder per change: RecordKey,
 * RecordMemberFile and BackupPathFor come before the writing, Replaced after a file is written,
 * and Commit at the end, while the destructor closes an uncommitted entry as failed. Closing
 * compares before with after and discards an entry that changed nothing. A restore checks an
 * entry, plans against today's state and carries the plan out, putting things back on failure and
 * planning again when a member file changed meanwhile.
 */
#include "store/history.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/case_folding.h"
#include "common/file_system.h"
#include "common/running_interface.h"
#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "common/windows_text.h"
#include "store/file_swap.h"
#include "store/records.h"
#include "store/registry_names.h"
#include "store/settings_file.h"
#include "store/test_only_hooks.h"

namespace tarq::store {
namespace {

// Universal time, not local: the entry's name is built from it, and RemoveTemporaryFilesOf turns
// that name back into a file time to compare with last-write times, which Windows also gives in
// universal time.
HistoryTime Now() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

// The key's names below the product key; nothing for a key outside it, or a name
// that is empty or only dots (which would lead elsewhere in a path).
std::optional<std::vector<std::string>> NamesBelowProductKey(const std::string& path) {
  // Three answers: an empty list for the product key itself, the names from the top down for a key
  // below it, and nullopt for anything else. To find out whether a key is outside, test the
  // optional, not the list.
  const std::string product = ProductKeyPath();
  if (path.size() == product.size() && SameRegistryName(path, product)) return std::vector<std::string>{};
  // The character after the product's path has to be a backslash, or a neighbour whose name starts
  // alike would pass. With a product path of "A\B", the path "A\BC\D" has a C at index 3 and is
  // refused; "A\B\", with nothing after the backslash, fails the length test (4 <= 4).
  if (path.size() <= product.size() + 1 || path[product.size()] != '\\' ||
      !SameRegistryName(std::string_view(path).substr(0, product.size()), product))
    return std::nullopt;
  std::vector<std::string> names;
  std::string_view rest = std::string_view(path).substr(product.size() + 1);
  for (;;) {
    // For the last name find gives npos, which substr takes as the rest of the text. "X\Y" gives X
    // and Y; in "X\\Y" the name between the backslashes is empty and the whole path is refused.
    const std::size_t separator = rest.find('\\');
    const std::string_view name = rest.substr(0, separator);
    if (name.empty() || name.find_first_not_of('.') == std::string_view::npos) return std::nullopt;
    names.emplace_back(name);
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return names;
}

std::string KeyPathOf(const std::vector<std::string>& names) {
  std::string path = ProductKeyPath();
  for (const std::string& name : names) path += "\\" + name;
  return path;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::uint64_t BytesInFolder(const std::string& folder) {
  std::uint64_t bytes = 0;
  WIN32_FIND_DATAA found{};
  const HANDLE first = FindFirstFileA((AddTrailingBackslash(folder) + "*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return 0;
  const UniqueSearch search(first);
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      bytes += BytesInFolder(AddTrailingBackslash(folder) + name);
    else
      bytes += (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
  } while (FindNextFileA(search.get(), &found));
  return bytes;
}

// Removes a folder with everything in it; what cannot be removed stays.
void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  const HANDLE first = FindFirstFileA((AddTrailingBackslash(folder) + "*").c_str(), &found);
  if (first != INVALID_HANDLE_VALUE) {
    // The search is confined to this block so that its handle is closed before RemoveDirectoryA
    // below: an open search keeps the folder from going.
    const UniqueSearch search(first);
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = AddTrailingBackslash(folder) + name;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveFolder(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search.get(), &found));
  }
  RemoveDirectoryA(folder.c_str());
}

// The names of the entries in the history folder, oldest first.
std::vector<std::string> EntryNames(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE first = FindFirstFileA((directory + "*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return names;
  const UniqueSearch search(first);
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && HistoryEntryTimeText(found.cFileName))
      names.emplace_back(found.cFileName);
  } while (FindNextFileA(search.get(), &found));
  // Text order has to be time order for these names: ListHistory walks them backwards to give the
  // newest first, and RemoveTemporaryFilesOf searches them with upper_bound for the entry after a
  // given one.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<HistoryRecord> ReadRecordOf(const std::string& entryFolder) {
  try {
    // Callers deal with a missing description in their own ways: Prune measures the folder,
    // ListingOf puts in a placeholder text, and ReadHistoryEntry and SettleCutOff throw.
    return ReadHistoryRecord(ReadFileBytes(entryFolder + kHistoryEntryFile));
  } catch (const StoreError&) {
    return std::nullopt;
  }
}

void Prune(const std::string& directory) {
  std::vector<HistoryEntrySize> entries;
  for (const std::string& name : EntryNames(directory)) {
    // The size Close left in the description saves walking the folder, which is done only when the
    // description cannot be read.
    const auto record = ReadRecordOf(directory + name + "\\");
    entries.push_back({name, record ? record->size : BytesInFolder(directory + name)});
  }
  for (const std::string& name : EntriesPastTheLimits(entries, ReadLimits(directory))) RemoveFolder(directory + name);
}

// The running file of an entry is held, with no sharing, by the change's process
// for as long as it runs: one that can be opened, or none, tells of a change whose
// process is gone.
bool ChangeStillRuns(const std::string& entryFolder) {
  const UniqueHandle file(CreateFileA((entryFolder + kHistoryRunningFile).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Only a sharing violation proves that somebody holds the file. Other failures, such as a
  // missing file, count as a change that is gone.
  return !file && GetLastError() == ERROR_SHARING_VIOLATION;
}

HistoryListing ListingOf(const std::string& directory, const std::string& name) {
  HistoryListing listing;
  listing.name = name;
  listing.time = HistoryEntryTimeText(name).value_or("");
  const std::string folder = directory + name + "\\";
  if (const auto record = ReadRecordOf(folder)) {
    listing.record = *record;
    switch (record->state) {
      // The description says Running from the constructor until Close rewrites it, so a killed
      // process leaves it standing; the lock on the running file tells the two cases apart.
      case EntryState::Running:
        listing.progress = ChangeStillRuns(folder) ? EntryProgress::Running : EntryProgress::CutOff;
        break;
      case EntryState::Finished: listing.progress = EntryProgress::Finished; break;
      case EntryState::Failed: listing.progress = EntryProgress::Failed; break;
    }
  } else {
    listing.record.what = "(the entry's description cannot be read)";
  }
  return listing;
}

// The recorded trees, key by key: the sections within each key.
std::optional<std::vector<RegistrySection>> TreeWithin(const std::vector<RegistrySection>& sections,
                                                       const std::vector<std::string>& names) {
  std::vector<RegistrySection> tree;
  for (const RegistrySection& section : sections)
    if (KeyWithin(section.path, names)) tree.push_back(section);
  // No sections means the key did not exist. This is told as nullopt rather than as an empty tree,
  // as ReadKeyTree tells it, so that Close can compare the two.
  if (tree.empty()) return std::nullopt;
  return tree;
}

// Takes the size and the content hash only. Whether the file exists is left out, so the
// comparisons in Close and PlanRestore test that as well.
MemberFileAfterwards AfterwardsOf(const MemberFileStamp& stamp) { return {stamp.size, stamp.contentHash}; }

}  // namespace

std::string HistoryDirectory(const std::string& applicationDirectory) {
  return AddTrailingBackslash(applicationDirectory) + kHistoryFolderName + "\\";
}

HistoryError::HistoryError(const std::string& historyDirectory, const std::string& reason)
    : StoreError("The configuration history in \"" + historyDirectory + "\" cannot be written (" + reason +
                 "), so the change was not made and nothing was changed. Free some room or give the history "
                 "folder write access, or make the change without a history.") {}

HistoryEntry::HistoryEntry(const std::string& historyDirectory, std::string what, std::string program)
    : directory_(AddTrailingBackslash(historyDirectory)) {
  if (!DirectoryExists(directory_) && !ForceDirectories(directory_))
    throw HistoryError(directory_, SystemErrorText(GetLastError()));
  const HistoryTime now = Now();
  // CreateDirectoryA both tests the name and claims it, so two changes that start in the same
  // millisecond, even in two processes, cannot share a folder: the second gets
  // ERROR_ALREADY_EXISTS for serial 1 and goes on to serial 2.
  for (int serial = 1;; ++serial) {
    const std::string name = HistoryEntryName(now, serial);
    if (CreateDirectoryA((directory_ + name).c_str(), nullptr)) {
      // Set only once the folder is there. From here on a name that is not empty means an open
      // entry, which is what Close and Discard test.
      name_ = name;
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) throw HistoryError(directory_, SystemErrorText(error));
  }
  record_.what = std::move(what);
  record_.who = ThisAccountName();
  record_.program = std::move(program);
  record_.state = EntryState::Running;
  try {
    // Opened with no sharing and kept open while the entry is: this is the lock ChangeStillRuns
    // probes. It comes before Describe, so that no description says Running without a lock behind
    // it, which would read as cut off.
    running_ = UniqueHandle(CreateFileA((FolderPath() + kHistoryRunningFile).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!running_) throw StoreError(SystemErrorText(GetLastError()));
    Describe();
  } catch (const StoreError& error) {
    // A constructor that throws gets no destructor call, so the half-made entry is taken away
    // here. The handle goes first, since a file open without sharing cannot be deleted.
    running_.Close();
    RemoveFolder(FolderPath());
    name_.clear();
    throw HistoryError(directory_, error.what());
  }
}

// The other entry's name is emptied by exchange because a moved-from string may keep its text, and
// a name left there would make that object's destructor close this entry as failed.
HistoryEntry::HistoryEntry(HistoryEntry&& other) noexcept
    : directory_(std::move(other.directory_)),
      name_(std::exchange(other.name_, {})),
      running_(std::move(other.running_)),
      record_(std::move(other.record_)),
      sections_(std::move(other.sections_)),
      outcomes_(std::move(other.outcomes_)) {}

HistoryEntry::~HistoryEntry() {
  try {
    // Does nothing after a Commit or Discard that went through, since both empty name_. A name
    // still set means the change ended early, by an exception for instance, and what was recorded
    // so far is closed as failed.
    Close(EntryState::Failed);
  } catch (...) {
    // The error that ended the change is the one reported; the entry stays as far
    // as it was recorded, and reads as cut off.
  }
}

std::string HistoryEntry::FolderPath() const { return directory_ + name_ + "\\"; }

// Written through to the disk, each file in one step: entry.txt last, so that a key
// line never names a key its settings.reg lacks.
void HistoryEntry::Describe() {
  const std::string folder = FolderPath();
  // Without sections no file is written: keys that did not exist leave only their lines in the
  // description, and ReadHistoryEntry takes the missing file as an empty set.
  if (!sections_.empty()) WriteFileWhole(folder + kHistoryKeysFile, WriteSettingsText(SettingsFileRootKey(), sections_));
  WriteFileWhole(folder + kHistoryEntryFile, WriteHistoryRecord(record_));
}

void HistoryEntry::RecordKey(const std::string& path) {
  const auto names = NamesBelowProductKey(path);
  if (!names) return;  // the history holds the product's keys only
  for (const RecordedKey& key : record_.keys) {
    const auto recorded = NamesBelowProductKey(key.path);
    // A key at or below one already recorded is covered by the tree read then. Reading it again
    // could pick up what the change has written since: after "Lists", a call for "Lists\A" returns
    // here.
    if (recorded && KeyWithin(*names, *recorded)) return;
  }
  std::optional<std::vector<RegistrySection>> tree;
  try {
    tree = ReadKeyTree(*names);
  } catch (const StoreError& error) {
    // Not the history's fault: the key itself cannot be read.
    throw StoreError(std::string(error.what()) +
                     ", so it cannot be recorded in the configuration history. Nothing was changed; a change "
                     "without a history entry (--no-history) does without reading it.");
  }
  // A key that holds keys recorded before takes their place.
  std::erase_if(record_.keys, [&](const RecordedKey& key) {
    const auto recorded = NamesBelowProductKey(key.path);
    return recorded && KeyWithin(*recorded, *names);
  });
  // The new tree contains these keys again, so their old sections go. What counts from now on is
  // the wider key as it is at this moment, so it has to be recorded before anything below it is
  // written.
  std::erase_if(sections_, [&](const RegistrySection& section) { return KeyWithin(section.path, *names); });
  record_.keys.push_back({path, tree.has_value()});
  if (tree) sections_.insert(sections_.end(), tree->begin(), tree->end());
  try {
    Describe();
  } catch (const StoreError& error) {
    throw HistoryError(directory_, error.what());
  }
}

void HistoryEntry::RecordMemberFile(const std::string& path) {
  const std::string fullPath = FullPath(path);
  for (const RecordedMemberFile& file : record_.memberFiles)
    if (SameRegistryName(file.path, fullPath)) return;  // paths compare without case, as names do
  try {
    if (!FileExists(fullPath)) {
      record_.memberFiles.push_back({fullPath, {}});
      Describe();
    } else {
      // The record goes to the disk before the copy is made. If the copy never comes, Close finds
      // no file under the stored name and drops the record, and a restore of a cut-off entry
      // passes it over.
      const std::string stored = BackupPathFor(fullPath);
      if (const unsigned long error = CopyFileWhole(fullPath, stored))
        throw HistoryError(directory_, SystemErrorText(error));
    }
  } catch (const HistoryError&) {
    // HistoryError is a StoreError itself and already has its full message; without this clause
    // the next one would wrap it in a second.
    throw;
  } catch (const StoreError& error) {
    throw HistoryError(directory_, error.what());
  }
}

// Picks and records the place for the old file, making the folder on first use, but leaves putting
// the file there to the caller, for instance by passing the path to FileSwap::SwapIn as its
// backup.
std::string HistoryEntry::BackupPathFor(const std::string& path) {
  const std::string fullPath = FullPath(path);
  const std::string folder = FolderPath() + kHistoryMembersFolder + "\\";
  if (!DirectoryExists(folder) && !CreateDirectoryA(folder.c_str(), nullptr))
    throw HistoryError(directory_, SystemErrorText(GetLastError()));
  // Two member files of one name (in two folders) are kept apart.
  std::string stored = FileNameOf(fullPath);
  // A taken name gets a number: with "news.txt" there, the next is "news.txt.2", then
  // "news.txt.3".
  for (int n = 2; FileExists(folder + stored); ++n) stored = FileNameOf(fullPath) + "." + std::to_string(n);
  std::erase_if(record_.memberFiles,
                [&](const RecordedMemberFile& file) { return SameRegistryName(file.path, fullPath); });
  record_.memberFiles.push_back({fullPath, stored});
  try {
    Describe();
  } catch (const StoreError& error) {
    throw HistoryError(directory_, error.what());
  }
  return folder + stored;
}

// Tells the entry how a write that BackupPathFor or RecordMemberFile announced came out. The path
// is made full first, as those two do, or the records would not match. Without `change`, Close
// works out the difference by reading the old and the new file.
void HistoryEntry::Replaced(const std::string& path, const MembersReplaced& replaced,
                            std::optional<MemberChange> change) {
  const std::string fullPath = FullPath(path);
  const auto same = [&](const std::string& other) { return SameRegistryName(other, fullPath); };
  std::erase_if(outcomes_, [&](const MemberFileOutcome& outcome) { return same(outcome.path); });
  if (!replaced.written) {
    // Nothing was written: the file is not part of the change.
    std::erase_if(record_.memberFiles, [&](const RecordedMemberFile& file) { return same(file.path); });
  } else {
    // No file went to the backup: there was none to replace.
    if (!replaced.backedUp)
      for (RecordedMemberFile& file : record_.memberFiles)
        if (same(file.path)) file.storedName.clear();
    outcomes_.push_back({fullPath, replaced, std::move(change)});
  }
  Describe();
}

void HistoryEntry::SetWhat(std::string what) { record_.what = std::move(what); }

void HistoryEntry::Commit() { Close(EntryState::Finished); }

void HistoryEntry::Discard() {
  if (name_.empty()) return;
  // The open handle would keep the running file, and with it the folder, from being removed.
  running_.Close();
  RemoveFolder(directory_ + name_);
  name_.clear();
}

// Compares the keys, then the files, drops the entry if neither changed, writes the files about
// the state afterwards, then the description with its final state, and releases the lock. The name
// is kept until then, so an error on the way leaves the entry open.
void HistoryEntry::Close(EntryState state) {
  if (name_.empty()) return;
  const std::string folder = FolderPath();
  const std::string members = folder + kHistoryMembersFolder + "\\";

  // How the change left the recorded keys; an entry that cannot tell restores as
  // recorded.
  std::vector<RegistrySection> after;
  bool keysChanged = false;
  bool afterKnown = true;
  try {
    for (const RecordedKey& key : record_.keys) {
      const auto names = NamesBelowProductKey(key.path);
      if (!names) continue;
      const auto tree = ReadKeyTree(*names);
      if (!SameTrees(tree, TreeWithin(sections_, *names), FoldedRegistryName, kChangeSignalValueName))
        keysChanged = true;
      if (tree) after.insert(after.end(), tree->begin(), tree->end());
    }
  } catch (const StoreError&) {
    // Not knowing is taken as changed: the entry is kept with its state before, rather than
    // discarded as having done nothing.
    afterKnown = false;
    keysChanged = true;
  }

  // How it left the member files: a file recorded whose copy never came was never
  // replaced, and one that is as it was recorded did not change.
  std::vector<std::pair<std::string, std::string>> changes;  // stored name, .change text
  bool filesChanged = false;
  // The predicate does more than choose: it fills `changes`, sets filesChanged and deletes copies
  // that are not needed. True takes the file out of the record, false keeps it as part of the
  // change.
  std::erase_if(record_.memberFiles, [&](const RecordedMemberFile& file) {
    const auto outcome = std::find_if(outcomes_.begin(), outcomes_.end(), [&](const MemberFileOutcome& o) {
      return SameRegistryName(o.path, file.path);
    });
    if (file.storedName.empty()) {
      const bool made = FileExists(file.path);
      filesChanged |= made;
      return !made;
    }
    const std::string copy = members + file.storedName;
    if (!FileExists(copy)) return true;
    try {
      std::optional<MemberChange> change;
      MemberFileAfterwards afterwards;
      if (outcome != outcomes_.end()) {
        afterwards = AfterwardsOf(outcome->replaced.stamp);
        change = outcome->change;
      }
      // A replacement that wrote what was there already changed nothing: the stamps of
      // the file it replaced and of the file it wrote tell, without reading either.
      if (outcome != outcomes_.end() && outcome->replaced.replaced.exists &&
          AfterwardsOf(outcome->replaced.replaced) == afterwards) {
        SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(copy.c_str());
        return true;
      }
      // Reading both files is the slow way, for a file with no outcome reported or one whose
      // difference the writer did not give. The stamp of the file as it is now then replaces the
      // one from the outcome.
      if (outcome == outcomes_.end() || !change) {
        const MembersFileContent before = ReadMembersFileContent(copy);
        const MembersFileContent now = ReadMembersFileContent(file.path);
        afterwards = AfterwardsOf(now.stamp);
        if (AfterwardsOf(before.stamp) == afterwards && before.stamp.exists == now.stamp.exists) {
          SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(copy.c_str());
          return true;
        }
        // With `stop` set on either side the members are not compared; the size and hash are still
        // written, with no difference beside them.
        if (!before.stop && !now.stop) change = ChangeOfMembers(before.members, now.members);
      }
      changes.emplace_back(file.storedName, WriteMemberChange(afterwards, change));
    } catch (const StoreError&) {
      // One file that cannot be read makes the state afterwards unknown for the whole entry, since
      // keys and files share this flag. The file itself stays in the record.
      afterKnown = false;
    }
    filesChanged = true;
    return false;
  });

  if (!keysChanged && !filesChanged) {
    Discard();
    return;
  }
  try {
    if (afterKnown) {
      for (const auto& [stored, text] : changes) WriteFileWhole(members + stored + kHistoryMemberChangeSuffix, text);
      if (!after.empty()) WriteFileWhole(folder + kHistoryKeysAfterFile, WriteSettingsText(SettingsFileRootKey(), after));
    }
    record_.state = state;
    record_.afterwardsRecorded = afterKnown;
    // Taken before the last Describe because the size is itself part of the description, where
    // Prune looks for it.
    record_.size = BytesInFolder(folder);
    Describe();
  } catch (const StoreError& error) {
    throw HistoryError(directory_, error.what());
  }
  // The final state is on the disk before the lock goes. The other way round, a listing made in
  // between would see Running with no holder and call the change cut off.
  running_.Close();
  DeleteFileA((folder + kHistoryRunningFile).c_str());
  name_.clear();
  // Comes after name_ is cleared, so that the destructor does not close a finished entry again
  // should pruning throw.
  Prune(directory_);
}

std::string ProgressText(const HistoryListing& entry) {
  switch (entry.progress) {
    case EntryProgress::Running: return "running";
    case EntryProgress::Finished: return "finished";
    case EntryProgress::Failed: return "failed";
    case EntryProgress::CutOff: return "cut off";
  }
  return "";
}

std::vector<HistoryListing> ListHistory(const std::string& historyDirectory) {
  const std::string directory = AddTrailingBackslash(historyDirectory);
  std::vector<HistoryListing> listings;
  const std::vector<std::string> names = EntryNames(directory);
  for (auto name = names.rbegin(); name != names.rend(); ++name) listings.push_back(ListingOf(directory, *name));
  return listings;
}

std::vector<HistoryListing> UnsettledCutOffs(const std::string& historyDirectory) {
  std::vector<HistoryListing> cutOff = ListHistory(historyDirectory);
  std::erase_if(cutOff, [](const HistoryListing& entry) { return !entry.CutOffUnsettled(); });
  std::reverse(cutOff.begin(), cutOff.end());
  return cutOff;
}

void SettleCutOff(const std::string& historyDirectory, const std::string& name, const std::string& settled) {
  const std::string folder = AddTrailingBackslash(historyDirectory) + name + "\\";
  auto record = ReadRecordOf(folder);
  if (!record) throw StoreError("The history entry \"" + name + "\" has no description that can be read");
  record->settled = settled;
  WriteFileWhole(folder + kHistoryEntryFile, WriteHistoryRecord(*record));
  DeleteFileA((folder + kHistoryRunningFile).c_str());
}

HistoryLimits ReadLimits(const std::string& historyDirectory) {
  try {
    return ReadHistoryLimits(ReadFileBytes(AddTrailingBackslash(historyDirectory) + kHistoryLimitsFile));
  } catch (const StoreError&) {
    return {};
  }
}

void WriteLimits(const std::string& historyDirectory, const HistoryLimits& limits) {
  const std::string directory = AddTrailingBackslash(historyDirectory);
  if (!DirectoryExists(directory) && !ForceDirectories(directory))
    throw HistoryError(directory, SystemErrorText(GetLastError()));
  WriteFileWhole(directory + kHistoryLimitsFile, WriteHistoryLimits(limits));
  Prune(directory);
}

namespace {

// An entry that cannot be restored as it stands: which, where, and why; nothing
// was changed.
StoreError EntryRefused(const std::string& name, const std::string& problem) {
  return StoreError("The history entry \"" + name + "\" cannot be restored: " + problem + ". Nothing was changed.");
}

std::string LineOfDescription(std::size_t line, const std::string& text) {
  return "line " + std::to_string(line) + " of its " + kHistoryEntryFile + " (\"" + text + "\")";
}

// The "Members" of a list's key among the sections: the member file a list names.
bool NamedByAList(const std::vector<RegistrySection>& sections, const std::string& path) {
  return std::any_of(sections.begin(), sections.end(), [&](const RegistrySection& section) {
    // A list's key is exactly two names deep, the lists key and the list's own name; sections at
    // other depths are passed over.
    if (section.path.size() != 2 || !SameRegistryName(section.path[0], kListsKeyName)) return false;
    return std::any_of(section.values.begin(), section.values.end(), [&](const RegistryValue& value) {
      if (!SameRegistryName(value.name, kMembersValueName) ||
          (value.type != kTypeText && value.type != kTypeExpandText))
        return false;
      std::string text = value.data;
      while (!text.empty() && text.back() == '\0') text.pop_back();
      // Registry text usually comes with its ending zero, which the loop above took off; the path
      // to compare has none.
      return SameRegistryName(text, path);
    });
  });
}

}  // namespace

// Changes nothing on the disk, and checks an entry's description and files against each other
// before a plan is built on them. The keys it lets through lie below the product key or are that
// key, which is why PlanRestore can use their names without testing the optional.
HistoryContent ReadHistoryEntry(const std::string& historyDirectory, const std::string& name,
                                const std::string& listsDirectory) {
  const std::string directory = AddTrailingBackslash(historyDirectory);
  // The name is joined to a path, so one with a separator or a colon is turned away as unknown, as
  // is one that is not shaped like an entry's.
  if (!HistoryEntryTimeText(name) || name.find_first_of("\\/:") != std::string::npos ||
      !DirectoryExists(directory + name))
    throw StoreError("There is no history entry \"" + name + "\"");
  const std::string folder = directory + name + "\\";
  HistoryContent content;
  content.listing = ListingOf(directory, name);
  const auto record = ReadRecordOf(folder);
  if (!record)
    throw EntryRefused(name, std::string("it has no description that can be read (") + folder + kHistoryEntryFile + ")");
  if (content.listing.progress == EntryProgress::Running)
    throw StoreError("The history entry \"" + name + "\" is of a change that is still running; nothing was changed");
  HistoryRecord& recorded = content.listing.record;
  // A change cut off midway recorded each key and file before it wrote it: what its
  // files do not hold whole it had not come to write.
  const bool cutOff = content.listing.progress == EntryProgress::CutOff;

  std::vector<std::vector<std::string>> keyNames;
  for (const RecordedKey& key : recorded.keys) {
    const auto names = NamesBelowProductKey(key.path);
    if (!names)
      throw EntryRefused(name, LineOfDescription(key.line, RecordedLineText(key)) +
                                   " names a key that is not below " + Quoted(FullKeyName(ProductKeyPath())));
    // RecordKey keeps no key inside another; a nested pair would have the restore replace the
    // inner key twice.
    for (const auto& other : keyNames)
      if (KeyWithin(*names, other) || KeyWithin(other, *names))
        throw EntryRefused(name, LineOfDescription(key.line, RecordedLineText(key)) +
                                     " names a key that another line names too");
    // From here on keyNames[i] belongs to recorded.keys[i]; the loop further down that drops keys
    // erases from both.
    keyNames.push_back(*names);
  }
  const auto readKeys = [&](const char* file) {
    const std::string path = folder + file;
    if (!FileExists(path)) return std::vector<RegistrySection>{};
    try {
      return ReadSettingsText(SettingsFileRootKey(), ReadFileBytes(path), FoldedRegistryName).keys;
    } catch (const std::exception& error) {
      throw EntryRefused(name, "its " + std::string(file) + " cannot be read: " + error.what());
    }
  };
  content.before = readKeys(kHistoryKeysFile);
  if (recorded.afterwardsRecorded && !cutOff) content.after = readKeys(kHistoryKeysAfterFile);
  // For the state before, a section must lie in a key that existed. For the state afterwards a key
  // the change made will do as well, so existedOnly is off there.
  const auto withinARecordedKey = [&](const RegistrySection& section, bool existedOnly) {
    for (std::size_t i = 0; i < recorded.keys.size(); ++i)
      if ((!existedOnly || recorded.keys[i].existed) && KeyWithin(section.path, keyNames[i])) return true;
    return false;
  };
  for (const RegistrySection& section : content.before)
    if (!withinARecordedKey(section, true) && !cutOff)
      throw EntryRefused(name, "its " + std::string(kHistoryKeysFile) + " holds the key " +
                                   Quoted(FullKeyName(KeyPathOf(section.path))) + ", which no line of its " +
                                   kHistoryEntryFile + " names as it was");
  // Removes something only for a cut-off entry, since the others were refused above. Describe
  // writes the keys file before the description, so a change stopped between the two leaves
  // sections that no line names yet.
  std::erase_if(content.before, [&](const RegistrySection& section) { return !withinARecordedKey(section, true); });
  for (const RegistrySection& section : content.after)
    if (!withinARecordedKey(section, false))
      throw EntryRefused(name, "its " + std::string(kHistoryKeysAfterFile) + " holds the key " +
                                   Quoted(FullKeyName(KeyPathOf(section.path))) + ", which no line of its " +
                                   kHistoryEntryFile + " names");
  for (std::size_t i = 0; i < recorded.keys.size();) {
    const RecordedKey& key = recorded.keys[i];
    const bool saved = std::any_of(content.before.begin(), content.before.end(),
                                   [&](const RegistrySection& section) { return section.path.size() == keyNames[i].size() &&
                                                                                KeyWithin(section.path, keyNames[i]); });
    const bool within = std::any_of(content.before.begin(), content.before.end(),
                                    [&](const RegistrySection& section) { return KeyWithin(section.path, keyNames[i]); });
    // A key recorded as existing needs its own section, and one recorded as missing may have none
    // at or below it. A line saying that "Lists\A" existed fails when only "Lists\A\B" was saved.
    if (key.existed != saved || (!key.existed && within)) {
      if (!cutOff)
        throw EntryRefused(name, LineOfDescription(key.line, RecordedLineText(key)) + " does not match the keys its " +
                                     kHistoryKeysFile + " holds");
      // Recorded as the change came to it, but not saved whole: not written yet.
      recorded.keys.erase(recorded.keys.begin() + static_cast<std::ptrdiff_t>(i));
      keyNames.erase(keyNames.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }

  // Member files: only in this install's lists folder, and only those the recorded
  // keys name (an entry of the whole product key or of every list names them all).
  // An older version recorded a member command's file without its list's key: for
  // its entries, a list of today's configuration names it.
  const std::string lists = AddTrailingBackslash(FullPath(listsDirectory));
  std::vector<RegistrySection> listsToday;
  if (recorded.olderVersion)
    if (const auto tree = ReadKeyTree(*NamesBelowProductKey(ListsKeyPath()))) listsToday = *tree;
  // An entry that recorded the product key (no names) or the lists key covers every list, so its
  // member files need not be traced to a list one by one.
  const bool everyList = std::any_of(keyNames.begin(), keyNames.end(), [](const std::vector<std::string>& names) {
    return names.empty() || (names.size() == 1 && SameRegistryName(names[0], kListsKeyName));
  });
  for (const RecordedMemberFile& file : recorded.memberFiles) {
    const std::string line = LineOfDescription(file.line, RecordedLineText(file));
    const std::string fileName = FileNameOf(file.path);
    // The path must be in its full form already, so that ".." or a relative form cannot lead
    // elsewhere, and what follows the lists folder must be a bare file name. With the folder
    // "C:\L\", "C:\L\a.txt" passes; "C:\L\sub\a.txt" does not, since "sub\a.txt" differs from its
    // file name "a.txt"; "C:\L\.txt" fails because its name has only 4 characters.
    const bool inLists = FullPath(file.path) == file.path && file.path.size() > lists.size() &&
                         SameRegistryName(std::string_view(file.path).substr(0, lists.size()), lists) &&
                         file.path.substr(lists.size()) == fileName && fileName != "." && fileName != ".." &&
                         fileName.size() > 4 && EqualAsciiFolded(fileName.substr(fileName.size() - 4), ".txt");
    if (!inLists)
      throw EntryRefused(name, line + " names a file that is not a member file of this install's lists folder " +
                                   Quoted(lists));
    // A file that did not exist is never written: member files are not removed.
    if (!file.storedName.empty() && !everyList && !NamedByAList(content.before, file.path) &&
        !NamedByAList(content.after, file.path) && !NamedByAList(listsToday, file.path))
      throw EntryRefused(name, line + " names a member file that no list of the keys it recorded names");
    // An empty copyPath leaves two cases for PlanRestore, told apart by storedName: if that is
    // empty too, the file did not exist before; if it is set, the change was cut off before the
    // file was replaced.
    RecordedMemberFileContent member{file, {}, std::nullopt};
    if (!file.storedName.empty()) {
      const std::string copy = folder + kHistoryMembersFolder + "\\" + file.storedName;
      if (FileExists(copy)) {
        member.copyPath = copy;
      } else if (!cutOff) {
        throw EntryRefused(name, line + ": the entry lacks its copy of the member file");
      }
      const std::string change = copy + kHistoryMemberChangeSuffix;
      if (!member.copyPath.empty() && recorded.afterwardsRecorded && !cutOff && FileExists(change)) {
        // A missing change file is allowed and leaves `change` empty; one that is there but cannot
        // be understood refuses the entry, so that no restore works from a wrong difference.
        member.change = ReadMemberChange(ReadFileBytes(change));
        if (!member.change) throw EntryRefused(name, line + ": its record of what the change did is damaged");
      }
    }
    content.memberFiles.push_back(std::move(member));
  }
  return content;
}

std::vector<NameSetValue> SettingsNameSets() {
  const auto settings = NamesBelowProductKey(SettingsKeyPath()).value_or(std::vector<std::string>{});
  const auto lists = NamesBelowProductKey(ListsKeyPath()).value_or(std::vector<std::string>{});
  // Banned entries compare without the blanks around them, as ban and unban take them.
  const auto bannedFold = [](std::string_view entry) { return FoldedRegistryName(TrimBlanks(entry)); };
  return {{settings, kListsValueName, lists, FoldedRegistryName}, {settings, kBannedValueName, {}, bannedFold}};
}

// Only reads; CarryOut does the writing. plan.memberFiles, todayStamps and recordedStamps run in
// step: a file adds one element to each or is left out of all three, because CarryOut takes the
// stamps by the plan's index.
HistoryRestore PlanRestore(const std::string& historyDirectory, const std::string& name,
                           const std::string& listsDirectory, const RestoreOptions& options) {
  HistoryRestore restore;
  restore.content = ReadHistoryEntry(historyDirectory, name, listsDirectory);
  const HistoryContent& content = restore.content;
  const bool afterKnown =
      content.listing.record.afterwardsRecorded && content.listing.progress != EntryProgress::CutOff;

  std::vector<KeyStates> keys;
  for (const RecordedKey& key : content.listing.record.keys) {
    const auto names = *NamesBelowProductKey(key.path);
    // A key's states in order: as recorded, as the change left it when that is known, and as it is
    // today. nullopt in the first means the key did not exist.
    keys.push_back({names, key.existed ? TreeWithin(content.before, names) : std::nullopt,
                    afterKnown ? TreeWithin(content.after, names) : std::nullopt, ReadKeyTree(names)});
  }
  RestorePlan& plan = restore.plan;
  plan.way = afterKnown ? options.way : RestoreWay::AsRecorded;
  plan.keys = PlanKeys(keys, options, afterKnown, SettingsFileRootKey(), FoldedRegistryName, SettingsNameSets(),
                       kChangeSignalValueName);

  for (const RecordedMemberFileContent& member : content.memberFiles) {
    const std::string& path = member.file.path;
    PlannedMemberFile planned{path, {}, false, false};
    if (member.file.storedName.empty()) {
      // Member files are never removed: one the change made stays.
      planned.madeSince = FileExists(path);
      if (planned.madeSince) {
        plan.memberFiles.push_back(std::move(planned));
        restore.todayStamps.emplace_back();
        restore.recordedStamps.emplace_back();
      }
      continue;
    }
    if (member.copyPath.empty()) continue;  // cut off before it was replaced
    const MembersFileContent recorded = ReadMembersFileContent(member.copyPath);
    const bool exists = FileExists(path);
    MembersFileContent today;
    if (exists) today = ReadMembersFileWhenFree(path);
    // A pointer to an optional, for two kinds of not knowing: null when the entry has no change
    // file, an empty optional when that file gives the size and hash but no difference. Either way
    // states.change becomes null.
    const std::optional<MemberChange>* change = member.change ? &member.change->change : nullptr;
    MemberFileStates states;
    states.path = path;
    states.before = recorded.stop ? nullptr : &recorded.members;
    states.change = change && *change ? &**change : nullptr;
    states.today = exists && !today.stop ? &today.members : nullptr;
    states.todayExists = exists;
    states.todayAsAfterwards = exists && member.change && AfterwardsOf(today.stamp) == member.change->afterwards;
    states.todayAsBefore = exists && AfterwardsOf(today.stamp) == AfterwardsOf(recorded.stamp);
    planned.plan = PlanMemberFile(states, options, afterKnown);
    planned.missingToday = !exists && planned.plan.step != MemberFilePlan::Step::None;
    plan.memberFiles.push_back(std::move(planned));
    restore.todayStamps.push_back(today.stamp);
    restore.recordedStamps.push_back(recorded.stamp);
  }
  return restore;
}

namespace {

// The temporary files a cut-off change left in the lists folder and in its entry:
// those its prefixes name, written while it ran (from its start to the next entry's).
void RemoveTemporaryFilesOf(const std::string& historyDirectory, const std::string& name,
                            const std::string& listsDirectory) {
  const auto fileTimeOf = [](const std::string& entry) -> std::optional<std::uint64_t> {
    const auto time = HistoryEntryTime(entry);
    if (!time) return std::nullopt;
    SYSTEMTIME system{};
    system.wYear = static_cast<WORD>(time->year);
    system.wMonth = static_cast<WORD>(time->month);
    system.wDay = static_cast<WORD>(time->day);
    system.wHour = static_cast<WORD>(time->hour);
    system.wMinute = static_cast<WORD>(time->minute);
    system.wSecond = static_cast<WORD>(time->second);
    system.wMilliseconds = static_cast<WORD>(time->millisecond);
    FILETIME file{};
    if (!SystemTimeToFileTime(&system, &file)) return std::nullopt;
    return (std::uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime;
  };
  // The time the change began is read from the entry's name; a name that gives none ends the
  // clean-up before anything is deleted.
  const auto started = fileTimeOf(name);
  if (!started) return;
  // File times and the entry's name come from one clock, but the name is taken a
  // moment before the first file is written: two seconds of slack.
  constexpr std::uint64_t kSlack = 2ull * 10 * 1000 * 1000;
  // File times count steps of 100 nanoseconds, so the slack is 20,000,000 of them. The comparison
  // keeps the unsigned subtraction from wrapping round to a huge start time, which no file would
  // reach.
  const std::uint64_t from = *started > kSlack ? *started - kSlack : 0;
  std::optional<std::uint64_t> until;
  const std::vector<std::string> names = EntryNames(AddTrailingBackslash(historyDirectory));
  // The next entry's start is the upper bound, because files written later may belong to that
  // change. For the newest entry `until` stays empty and there is no upper bound.
  const auto next = std::upper_bound(names.begin(), names.end(), name);
  if (next != names.end()) until = fileTimeOf(*next);
  const auto removeIn = [&](const std::string& folder, const char* prefix) {
    for (const FoundFile& file : FilesMatching(folder, std::string(prefix) + "*.tmp")) {
      if (file.lastWriteTime < from || (until && file.lastWriteTime >= *until)) continue;
      const std::string path = AddTrailingBackslash(folder) + file.name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
  };
  for (const char* prefix : {kMemberFileSwapPrefix, kCopySwapPrefix}) removeIn(listsDirectory, prefix);
  const std::string entry = AddTrailingBackslash(historyDirectory) + name + "\\";
  removeIn(entry, kWholeFileSwapPrefix);
  removeIn(entry + kHistoryMembersFolder, kWholeFileSwapPrefix);
}

// Another program changed a member file after the restore had read it: nothing was
// written (or what was is back), and the restore is planned again.
struct ChangedMeanwhile {};

constexpr int kRestoreAttempts = 5;

// A member file's step of a restore, made ready before anything is written.
struct PreparedFile {
  // Points into the plan's vector, so the plan must stay in place while the prepared files live.
  const PlannedMemberFile* planned = nullptr;
  MemberFileStamp today;  // as the plan read it
  // A FileSwap can be neither copied nor moved, but a growing vector has to move its elements,
  // hence the pointer. When CarryOut throws, destroying the list removes the temporary files that
  // were not swapped in.
  std::unique_ptr<FileSwap> swap;
  MemberFileStamp written;
  std::string backup;     // where the file it replaces goes
  bool ownBackup = false;  // the backup is the restore's own, not the history's
  bool swapped = false;
};

// Where a replaced file goes when no history entry keeps it: a name of its own
// beside it, which the restore removes once it is done.
std::string OwnBackupPathFor(const std::string& path) {
  const std::string folder = SwapFolderOf(path);
  for (unsigned n = 0;; ++n) {
    const std::string candidate =
        folder + "tqr" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n) + ".tmp";
    if (!FileExists(candidate)) return candidate;
  }
}

// The registry would take the key's change: an existing key opens for every right a
// write needs, and a missing one's nearest existing key for making keys below it.
void CheckWritable(const std::vector<std::string>& names) {
  std::vector<std::string> path = names;
  while (!path.empty() && !KeyExists(KeyPathOf(path))) path.pop_back();
  // Equal lengths mean no name had to be dropped. With "Lists\A" missing and "Lists" there, the
  // path ends as "Lists", and only the right to make a key in it is asked for.
  const REGSAM rights = path.size() == names.size() ? KEY_ALL_ACCESS : KEY_CREATE_SUB_KEY;
  RegistryKey::TryOpen(KeyPathOf(path), rights).ThrowUnlessOpenedOrMissing("write");
}

// Puts back the files swapped in and the keys; throws the failure with the message.
[[noreturn]] void PutBackAndThrow(std::vector<PreparedFile>& files, const std::vector<KeyTreeState>& previousKeys,
                                  std::string message) {
  // The type thrown tells the caller how it ended: RestoreNotPutBack when something could not be
  // put back, otherwise a plain StoreError, after which CarryOut may have the restore planned
  // again.
  bool whole = true;
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    if (!file->swapped) continue;
    const std::string& path = file->planned->path;
    const bool back = file->backup.empty() ? DeleteFileA(path.c_str()) != 0
                                           : MoveFileExA(file->backup.c_str(), path.c_str(),
                                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    whole &= back;
    file->swapped = !back;
  }
  try {
    // The keys are put back even when no file had been swapped in, because CarryOut writes them
    // before the first file.
    ReplaceKeyTrees(previousKeys);
  } catch (const StoreError&) {
    whole = false;
  }
  if (!message.ends_with('.')) message += '.';
  if (!whole)
    throw RestoreNotPutBack(message + " What the restore had written could not all be put back; the configuration "
                                      "history holds how it was.");
  throw StoreError(message + " What the restore had written was put back, so nothing was changed.");
}

// The order is what makes a retreat possible. Temporary files, write checks, history records and
// the first comparison come before ReplaceKeyTrees; until then the keys and member files are
// untouched and an exception is enough. After it, a file that has changed, stays locked or refuses
// the swap goes through PutBackAndThrow.
void CarryOut(const HistoryRestore& restore, HistoryEntry* record) {
  const RestorePlan& plan = restore.plan;
  // Every member file written to a temporary file beside it first.
  std::vector<PreparedFile> files;
  for (std::size_t i = 0; i < plan.memberFiles.size(); ++i) {
    const PlannedMemberFile& planned = plan.memberFiles[i];
    if (planned.plan.step == MemberFilePlan::Step::None) continue;
    PreparedFile file;
    file.planned = &planned;
    file.today = restore.todayStamps[i];
    const std::string& path = planned.path;
    const std::string folder = SwapFolderOf(path);
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Refused here, while there is nothing to undo: the swap below is not asked to clear the
    // target's marks.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
      throw StoreError("Cannot create file \"" + path + "\". " + SystemErrorText(ERROR_ACCESS_DENIED) +
                       " Nothing was changed.");
    file.swap = std::make_unique<FileSwap>(path, kMemberFileSwapPrefix);
    unsigned long error = 0;
    if (planned.plan.step == MemberFilePlan::Step::SwapRecorded) {
      const auto& copy = restore.content.memberFiles;
      const auto found = std::find_if(copy.begin(), copy.end(),
                                      [&](const RecordedMemberFileContent& member) { return member.file.path == path; });
      // `found` is not tested because PlanRestore took the planned paths from this same list. The
      // filler copies the recorded file, so the stamp read from it for the plan also describes
      // what is written.
      error = file.swap->Fill(CopyFiller(found->copyPath));
      file.written = restore.recordedStamps[i];
    } else {
      error = file.swap->Fill(MembersFiller(planned.plan.merged, file.written));
    }
    if (error != 0)
      throw StoreError("Cannot create file \"" + path + "\". " + SystemErrorText(error) + " Nothing was changed.");
    files.push_back(std::move(file));
  }
  // The keys are tested before the first one is touched, so that a refusal for the last does not
  // come after the others were written.
  for (const KeyResult& result : plan.keys.results) CheckWritable(result.names);

  // What the restore changes, recorded first.
  std::vector<KeyTreeState> previousKeys;
  std::vector<KeyTreeState> keys;
  for (const KeyResult& result : plan.keys.results) {
    if (record) record->RecordKey(KeyPathOf(result.names));
    // Kept in memory besides the history, since the restore may run without a record and must
    // still be able to put the keys back.
    previousKeys.push_back({result.names, ReadKeyTree(result.names)});
    keys.push_back({result.names, result.tree});
  }
  // A member file is recorded with the key that names it: an entry holds only member
  // files its keys name.
  if (record && !files.empty()) {
    const auto& recordedKeys = restore.content.listing.record.keys;
    const auto everyList = std::find_if(recordedKeys.begin(), recordedKeys.end(), [](const RecordedKey& key) {
      const auto names = NamesBelowProductKey(key.path);
      return names && (names->empty() || (names->size() == 1 && SameRegistryName((*names)[0], kListsKeyName)));
    });
    // Recording this wide key first makes the calls for single lists below return early, as their
    // keys lie within it.
    if (everyList != recordedKeys.end()) record->RecordKey(everyList->path);
    for (const PreparedFile& file : files)
      for (const auto* sections : {&restore.content.before, &restore.content.after})
        for (const RegistrySection& section : *sections)
          if (section.path.size() == 2 && NamedByAList({section}, file.planned->path))
            record->RecordKey(KeyPathOf(section.path));
  }
  for (PreparedFile& file : files) {
    const bool exists = FileExists(file.planned->path);
    if (record && exists) {
      // The swap itself moves the old file into the entry, so no copy is made. A file that is not
      // there is noted as missing instead, and file.backup stays empty.
      file.backup = record->BackupPathFor(file.planned->path);
    } else if (record) {
      record->RecordMemberFile(file.planned->path);
    } else if (exists) {
      file.backup = OwnBackupPathFor(file.planned->path);
      file.ownBackup = true;
    }
  }

  // A member file another program holds is waited for; one it changed since the
  // plan was made is planned again.
  const auto stillAsPlanned = [](const PreparedFile& file) {
    const ULONGLONG started = GetTickCount64();
    for (;;) {
      const FileNow now = CompareMembersFileWithRead(file.planned->path, file.today);
      if (now == FileNow::AsRead) return true;
      if (now == FileNow::Changed) return false;
      // The file is looked at about every 50 ms for some 3 seconds. In the first pass this error
      // leaves CarryOut as it is; in the swap loop it leads to a put-back, since the keys are
      // written by then.
      if (GetTickCount64() - started >= 3000)
        throw StoreError("Cannot open file \"" + file.planned->path + "\". " +
                         SystemErrorText(ERROR_SHARING_VIOLATION) + " Nothing was changed.");
      Sleep(50);
    }
  };
  // A first pass over the files while nothing is written, so that one changed since the plan costs
  // a new plan but no put-back.
  for (const PreparedFile& file : files)
    if (!stillAsPlanned(file)) throw ChangedMeanwhile{};

  ReplaceKeyTrees(keys);
  for (PreparedFile& file : files) {
#ifdef TARQ_TEST_ONLY_HOOKS
    TestOnlyPauseBeforeSwapCheck();
#endif
    bool asPlanned = false;
    try {
      // Asked again right before the swap, as another program may have written the file while the
      // keys or the files before it were being replaced.
      asPlanned = stillAsPlanned(file);
    } catch (const StoreError& error) {
      PutBackAndThrow(files, previousKeys, error.what());
    }
    if (!asPlanned) {
      try {
        // The message is empty because it is dropped: once everything is back, ChangedMeanwhile
        // asks for a new plan. RestoreNotPutBack is caught first and passed on, or the next plan
        // would start from a half-restored configuration.
        PutBackAndThrow(files, previousKeys, "");
      } catch (const RestoreNotPutBack&) {
        throw;
      } catch (const StoreError&) {
        throw ChangedMeanwhile{};
      }
    }
    // An empty backup means there was no file to keep, and the null pointer selects the plain
    // move.
    const unsigned long error = file.swap->SwapIn({file.backup.empty() ? nullptr : &file.backup});
    if (error != 0)
      PutBackAndThrow(files, previousKeys, "Cannot create file \"" + file.planned->path + "\". " + SystemErrorText(error));
    // Set only after success, so that PutBackAndThrow leaves alone a file whose swap failed.
    file.swapped = true;
  }
  for (const PreparedFile& file : files) {
    if (file.ownBackup) {
      SetFileAttributesA(file.backup.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(file.backup.c_str());
    }
    if (!record) continue;
    const MemberFilePlan& step = file.planned->plan;
    std::optional<MemberChange> change;
    // What the plan brings back and takes out serves as the difference, which spares Close reading
    // both files. It is left out where the plan does not know the entries or the file was missing
    // and had to be made again.
    if (!step.entriesUnknown && !file.planned->missingToday) change = MemberChange{step.comesBack, step.goes, {}};
    record->Replaced(file.planned->path, {true, file.written, !file.backup.empty(), file.today}, std::move(change));
  }
}

}  // namespace

RestorePlan RestoreHistoryEntry(const std::string& historyDirectory, const std::string& name,
                                const std::string& listsDirectory, const RestoreOptions& options,
                                HistoryEntry* record) {
  for (int attempt = 1;; ++attempt) {
    HistoryRestore restore = PlanRestore(historyDirectory, name, listsDirectory, options);
    // An empty plan is a success too: nothing is restored, but a cut-off entry is still tidied up
    // and settled below.
    if (!restore.plan.Empty()) {
      try {
        CarryOut(restore, record);
      } catch (const ChangedMeanwhile&) {
        // A changed file makes the plan stale, so the next round reads everything anew. Attempts 1
        // to 4 go round again; the fifth ends in the error.
        if (attempt < kRestoreAttempts) continue;
        throw StoreError("The member files kept changing while the history entry \"" + name +
                         "\" was being restored: another program (the service, taking joins and leaves by mail) "
                         "wrote them " +
                         std::to_string(kRestoreAttempts) + " times in a row. Nothing was changed; try again.");
      }
    }
    if (restore.content.listing.CutOffUnsettled()) {
      // The clean-up comes before the settling: if it is interrupted, the entry has not been
      // marked as settled and can be restored again.
      RemoveTemporaryFilesOf(historyDirectory, name, listsDirectory);
      SettleCutOff(historyDirectory, name, record ? "restored by " + record->Name() : "restored");
    }
    return std::move(restore.plan);
  }
}

}  // namespace tarq::store

/*
 * Keeps a folder for each recorded change with the registry keys and member files as they were,
 * and can list, compare and restore them. A HistoryEntry makes its folder at once, takes in keys
 * and files one by one and rewrites its description after each addition, so the folder keeps step
 * with the object. Commit adds the size and prunes old entries, while Discard removes the folder.
 * ReadHistoryEntry loads an entry, DifferenceOfRestore compares it with today's state, and
 * RestoreHistoryEntry uses both before it writes.
 */
#include "history.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "file_system.h"
#include "member_file.h"
#include "resource_owners.h"
#include "running_interface.h"
#include "settings_file.h"
#include "unit_Common.h"
#include "records.h"
#include "windows_text.h"

namespace tarq::store {
namespace {

HistoryTime Now() {
  SYSTEMTIME now{};
  // The time is UTC, so that the end of summer time cannot give a later entry an earlier name.
  GetSystemTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

// The key's names below the product key; nothing for a key outside it.
std::optional<std::vector<std::string>> NamesBelowProductKey(const std::string& path) {
  // With P for the product key, "P" gives an empty list, "P\Lists\News" gives Lists and News, and
  // "P2\Lists" gives nothing: a backslash must follow the product key's own length, or a neighbour
  // whose name merely begins the same would pass.
  const std::string product = ProductKeyPath();
  if (path.size() == product.size() && SameRegistryName(path, product)) return std::vector<std::string>{};
  if (path.size() <= product.size() + 1 || path[product.size()] != '\\' ||
      !SameRegistryName(std::string_view(path).substr(0, product.size()), product))
    return std::nullopt;
  std::vector<std::string> names;
  std::string_view rest = std::string_view(path).substr(product.size() + 1);
  while (!rest.empty()) {
    const std::size_t separator = rest.find('\\');
    names.emplace_back(rest.substr(0, separator));
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return names;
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
    // The search is closed at the end of this block, before RemoveDirectoryA: an open search
    // handle could keep the folder in place.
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
    // Files, such as the one with the limits, and folders whose names do not read as an entry's
    // time are passed over, so they do not reach Prune.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && HistoryEntryTimeText(found.cFileName))
      names.emplace_back(found.cFileName);
  } while (FindNextFileA(search.get(), &found));
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<HistoryRecord> ReadRecordOf(const std::string& entryFolder) {
  try {
    return ReadHistoryRecord(ReadFileBytes(entryFolder + kHistoryEntryFile));
  } catch (const StoreError&) {
    return std::nullopt;
  }
}

void Prune(const std::string& directory) {
  std::vector<HistoryEntrySize> entries;
  for (const std::string& name : EntryNames(directory)) {
    const auto record = ReadRecordOf(directory + name + "\\");
    // Commit has stored the size in the description; the folder is measured only where no
    // description can be read.
    entries.push_back({name, record ? record->size : BytesInFolder(directory + name)});
  }
  for (const std::string& name : EntriesPastTheLimits(entries, ReadLimits(directory))) RemoveFolder(directory + name);
}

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
  // CreateDirectoryA tests and claims the name in one call, so two programs that start an entry in
  // the same moment get different folders: the second sees ERROR_ALREADY_EXISTS and tries serial
  // 2. Another error would not go away with a new serial, so it ends the loop.
  for (int serial = 1;; ++serial) {
    const std::string name = HistoryEntryName(now, serial);
    if (CreateDirectoryA((directory_ + name).c_str(), nullptr)) {
      name_ = name;
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) throw HistoryError(directory_, SystemErrorText(error));
  }
  record_.what = std::move(what);
  record_.who = ThisAccountName();
  record_.program = std::move(program);
  try {
    Describe();
  } catch (const StoreError& error) {
    // The folder goes while name_ is still set: with an empty name FolderPath leads to the history
    // folder itself, and the other entries would be removed.
    RemoveFolder(FolderPath());
    name_.clear();
    throw HistoryError(directory_, error.what());
  }
}

// The source's name_ is emptied, so its Commit and Discard do nothing and one object alone answers
// for the folder.
HistoryEntry::HistoryEntry(HistoryEntry&& other) noexcept
    : directory_(std::move(other.directory_)),
      name_(std::exchange(other.name_, {})),
      record_(std::move(other.record_)),
      sections_(std::move(other.sections_)) {}

HistoryEntry::~HistoryEntry() = default;

std::string HistoryEntry::FolderPath() const { return directory_ + name_ + "\\"; }

// Writes the keys before the description, so that a new description does not name a key whose
// values are still to be written.
void HistoryEntry::Describe() {
  const std::string folder = FolderPath();
  if (!sections_.empty()) WriteFileWhole(folder + kHistoryKeysFile, WriteSettingsText(SettingsFileRootKey(), sections_));
  WriteFileWhole(folder + kHistoryEntryFile, WriteHistoryRecord(record_));
}

// Takes the key's whole tree as it stands now, so the call belongs before the change. After
// "Lists" has been recorded, "Lists\News" adds nothing, as the earlier tree covers it; the other
// way round, "Lists" replaces the record of "Lists\News".
void HistoryEntry::RecordKey(const std::string& path) {
  const auto names = NamesBelowProductKey(path);
  if (!names) return;  // the history holds the product's keys only
  for (const RecordedKey& key : record_.keys) {
    const auto recorded = NamesBelowProductKey(key.path);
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
  std::erase_if(sections_, [&](const RegistrySection& section) { return KeyWithin(section.path, *names); });
  record_.keys.push_back({path, tree.has_value()});
  if (tree) sections_.insert(sections_.end(), tree->begin(), tree->end());
  try {
    Describe();
  } catch (const StoreError& error) {
    throw HistoryError(directory_, error.what());
  }
}

// Keeps the first copy of a file: a second call for the same path returns early, as the file may
// have changed by then. A file that does not exist is recorded with an empty stored name, which
// the reading side takes to mean that it was not there.
void HistoryEntry::RecordMemberFile(const std::string& path) {
  const std::string fullPath = FullPath(path);
  for (const RecordedMemberFile& file : record_.memberFiles)
    if (SameRegistryName(file.path, fullPath)) return;  // paths compare without case, as names do
  try {
    if (!FileExists(fullPath)) {
      record_.memberFiles.push_back({fullPath, {}});
    } else {
      const std::string stored = BackupPathFor(fullPath);
      if (const unsigned long error = CopyFileWhole(fullPath, stored))
        throw HistoryError(directory_, SystemErrorText(error));
    }
    Describe();
  } catch (const HistoryError&) {
    // HistoryError is itself a StoreError; without this handler the next one would wrap its
    // message a second time.
    throw;
  } catch (const StoreError& error) {
    throw HistoryError(directory_, error.what());
  }
}

// Reserves a place for the file's old content and records it before the content is there. The
// caller puts the file at the returned path, or calls NoBackupTaken when no copy was made.
std::string HistoryEntry::BackupPathFor(const std::string& path) {
  const std::string fullPath = FullPath(path);
  const std::string folder = FolderPath() + kHistoryMembersFolder + "\\";
  if (!DirectoryExists(folder) && !CreateDirectoryA(folder.c_str(), nullptr))
    throw HistoryError(directory_, SystemErrorText(GetLastError()));
  // Two member files of one name (in two folders) are kept apart.
  std::string stored = FileNameOf(fullPath);
  // The test looks at the files on disk: with "news.txt" stored, the next file of that name
  // becomes "news.txt.2", and the one after it "news.txt.3".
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

// Corrects the record after BackupPathFor when no copy was made. A file that was written stays
// with an empty stored name, the form RecordMemberFile gives a file that did not exist; a file
// that was not written drops out.
void HistoryEntry::NoBackupTaken(const std::string& path, bool written) {
  const std::string fullPath = FullPath(path);
  if (written) {
    for (RecordedMemberFile& file : record_.memberFiles)
      if (SameRegistryName(file.path, fullPath)) file.storedName.clear();
  } else {
    std::erase_if(record_.memberFiles,
                  [&](const RecordedMemberFile& file) { return SameRegistryName(file.path, fullPath); });
  }
  Describe();
}

void HistoryEntry::SetWhat(std::string what) { record_.what = std::move(what); }

// Measures the folder first, because the size goes into the description and Prune reads it from
// there. An entry that was moved from or discarded has no name and is passed over.
void HistoryEntry::Commit() {
  if (name_.empty()) return;
  record_.size = BytesInFolder(FolderPath());
  Describe();
  Prune(directory_);
}

void HistoryEntry::Discard() {
  // Without this test an empty name_ would make the next line remove the whole history folder.
  if (name_.empty()) return;
  RemoveFolder(directory_ + name_);
  name_.clear();
}

std::vector<HistoryListing> ListHistory(const std::string& historyDirectory) {
  const std::string directory = AddTrailingBackslash(historyDirectory);
  std::vector<HistoryListing> listings;
  const std::vector<std::string> names = EntryNames(directory);
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    HistoryListing listing;
    listing.name = *name;
    listing.time = HistoryEntryTimeText(*name).value_or("");
    if (const auto record = ReadRecordOf(directory + *name + "\\"))
      listing.record = *record;
    else
      listing.record.what = "(the entry's description cannot be read)";
    listings.push_back(std::move(listing));
  }
  return listings;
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

HistoryContent ReadHistoryEntry(const std::string& historyDirectory, const std::string& name) {
  const std::string directory = AddTrailingBackslash(historyDirectory);
  const auto damaged = [&](const std::string& problem) {
    return StoreError("The history entry \"" + name + "\" " + problem);
  };
  // A separator or colon in the name could lead out of the history folder, and a folder whose name
  // holds no readable time is no entry.
  if (!HistoryEntryTimeText(name) || name.find_first_of("\\/:") != std::string::npos ||
      !DirectoryExists(directory + name))
    throw StoreError("There is no history entry \"" + name + "\"");
  const std::string folder = directory + name + "\\";
  HistoryContent content;
  content.listing.name = name;
  content.listing.time = *HistoryEntryTimeText(name);
  const auto record = ReadRecordOf(folder);
  if (!record) throw damaged("has no description that can be read (" + folder + kHistoryEntryFile + ")");
  content.listing.record = *record;
  // Keys that did not exist have no sections, so an entry with only such keys has no keys file to
  // ask for.
  const bool anyKey = std::any_of(record->keys.begin(), record->keys.end(), [](const RecordedKey& key) { return key.existed; });
  if (anyKey) {
    const std::string keysFile = folder + kHistoryKeysFile;
    try {
      content.sections = ReadSettingsText(SettingsFileRootKey(), ReadFileBytes(keysFile), FoldedRegistryName).keys;
    } catch (const std::exception& error) {
      throw damaged("holds keys that cannot be read: " + std::string(error.what()));
    }
  }
  for (const RecordedMemberFile& file : record->memberFiles) {
    // The list stays empty for a file that did not exist; the empty stored name tells that file
    // from one that existed without members.
    MemberList members;
    if (!file.storedName.empty()) {
      const std::string stored = folder + kHistoryMembersFolder + "\\" + file.storedName;
      if (!FileExists(stored)) throw damaged("lacks its copy of the member file \"" + file.path + "\"");
      MembersFileContent read = ReadMembersFileContent(stored);
      members = std::move(read.members);
    }
    content.memberFiles.emplace_back(file, std::move(members));
  }
  return content;
}

namespace {

// The backslash after each name keeps apart paths that would otherwise run together, such as
// {"ab", "c"} and {"a", "bc"}.
std::string FoldedPath(const std::vector<std::string>& path) {
  std::string folded;
  for (const std::string& name : path) folded += FoldedRegistryName(name) + "\\";
  return folded;
}

std::string KeyNameOf(const std::vector<std::string>& names) {
  std::string path = ProductKeyPath();
  for (const std::string& name : names) path += "\\" + name;
  return FullKeyName(path);
}

// The recorded tree of a key: the entry's sections within it.
std::vector<RegistrySection> RecordedTree(const HistoryContent& content, const std::vector<std::string>& names) {
  std::vector<RegistrySection> tree;
  for (const RegistrySection& section : content.sections)
    if (KeyWithin(section.path, names)) tree.push_back(section);
  return tree;
}

// Collects what turning today's keys into the recorded ones would change: keys that come back,
// keys that go and values that differ. A key found on one side only is named without its values.
// Results are added to the difference, so several trees can share one.
void CompareTrees(const std::vector<RegistrySection>& today, const std::vector<RegistrySection>& recorded,
                  RestoreDifference& difference) {
  const auto find = [](const std::vector<RegistrySection>& sections, const std::vector<std::string>& path) {
    const std::string folded = FoldedPath(path);
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const RegistrySection& section) { return FoldedPath(section.path) == folded; });
    return found == sections.end() ? nullptr : &*found;
  };
  const auto findValue = [](const std::vector<RegistryValue>& values, const std::string& name) {
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const RegistryValue& value) { return SameRegistryName(value.name, name); });
    return found == values.end() ? std::optional<RegistryValue>() : std::optional<RegistryValue>(*found);
  };
  for (const RegistrySection& section : recorded) {
    const RegistrySection* now = find(today, section.path);
    if (!now) {
      difference.keysBack.push_back(KeyNameOf(section.path));
      continue;
    }
    const std::string key = KeyNameOf(section.path);
    for (const RegistryValue& value : section.values) {
      // An empty path is the product key itself. The change signal there is passed over, here and
      // below, since it announces a change and is no setting.
      if (section.path.empty() && SameRegistryName(value.name, kChangeSignalValueName)) continue;
      const auto todayValue = findValue(now->values, value.name);
      // Today's value comes first and the recorded one second: 7 and 5 for a value that would go
      // from 7 back to 5, nothing and 5 for one that is missing today.
      if (!todayValue || *todayValue != value) difference.values.push_back({key, value.name, todayValue, value});
    }
    for (const RegistryValue& value : now->values) {
      if (section.path.empty() && SameRegistryName(value.name, kChangeSignalValueName)) continue;
      if (!findValue(section.values, value.name)) difference.values.push_back({key, value.name, value, std::nullopt});
    }
  }
  for (const RegistrySection& section : today)
    if (!find(recorded, section.path)) difference.keysGone.push_back(KeyNameOf(section.path));
}

}  // namespace

RestoreDifference DifferenceOfRestore(const HistoryContent& content) {
  RestoreDifference difference;
  for (const RecordedKey& key : content.listing.record.keys) {
    const auto names = NamesBelowProductKey(key.path);
    if (!names) continue;
    const auto today = ReadKeyTree(*names);
    // Either side may be an empty tree: a key that is gone today adds only to keysBack, and a key
    // that did not exist then adds only to keysGone.
    CompareTrees(today.value_or(std::vector<RegistrySection>{}),
                 key.existed ? RecordedTree(content, *names) : std::vector<RegistrySection>{}, difference);
  }
  for (const auto& [file, recorded] : content.memberFiles) {
    // RestoreHistoryEntry passes over a file that was not there at the time, so one that exists
    // today is reported as kept.
    if (file.storedName.empty()) {
      if (FileExists(file.path)) difference.memberFilesKept.push_back(file.path);
      continue;
    }
    MemberList today;
    if (FileExists(file.path)) today = ReadMembersFileContent(file.path).members;
    const MemberDifference members = DifferenceOfMembers(today, recorded);
    // A file that is missing today is listed even when its recorded list is empty and no member
    // differs.
    if (!members.Empty() || !FileExists(file.path)) difference.memberFiles.emplace_back(file.path, members);
  }
  return difference;
}

namespace {

// True when a row of the values' tables names the value as a password.
bool IsPasswordValue(const std::string& name) {
  const auto namesPassword = [&](const auto& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const auto& row) { return row.kind == ValueKind::Password && SameRegistryName(row.name, name); });
  };
  const auto anyGroup = [&](const auto& rowGroups) {
    return std::any_of(rowGroups.begin(), rowGroups.end(), namesPassword);
  };
  // The value's key is not known here, so a name that is a password in either group of tables
  // counts as one wherever it appears.
  return anyGroup(RowGroups<GlobalSettings>()) || anyGroup(RowGroups<MailingList>());
}

}  // namespace

std::string ValueForDisplay(const RegistryValue& value) {
  // This comes before the tests of the type, so that a password's bytes are not shown in any form.
  if (IsPasswordValue(value.name)) return "(an enciphered password)";
  if ((value.type == kTypeText || value.type == kTypeExpandText)) {
    std::string text = value.data;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return "\"" + text + "\"";
  }
  if (value.type == kTypeDword && value.data.size() == 4) {
    std::uint32_t number = 0;
    // The data holds the lowest byte first, so the loop starts at the last one: E7 03 00 00 gives
    // 0x3E7, which is 999. The signed cast shows FF FF FF FF as -1.
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    return std::to_string(static_cast<std::int32_t>(number));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text = "hex:";
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value.data[i]);
    if (i > 0) text += ',';
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Replaces the keys first, then the member files one by one. With a record given, today's keys are
// recorded before they are replaced, and each file gets its backup path before its new content, so
// the restore has a history entry of its own.
RestoreDifference RestoreHistoryEntry(const std::string& historyDirectory, const std::string& name,
                                      HistoryEntry* record) {
  const HistoryContent content = ReadHistoryEntry(historyDirectory, name);
  // The comparison must come before the first write, since afterwards today's state would already
  // be the restored one.
  const RestoreDifference difference = DifferenceOfRestore(content);
  std::vector<KeyTreeState> states;
  for (const RecordedKey& key : content.listing.record.keys) {
    const auto names = NamesBelowProductKey(key.path);
    if (!names) continue;
    // A state without a tree stands for a key that did not exist, which differs from a key that
    // existed without values.
    states.push_back({*names, key.existed ? std::optional(RecordedTree(content, *names)) : std::nullopt});
  }
  if (record) {
    for (const RecordedKey& key : content.listing.record.keys) record->RecordKey(key.path);
  }
  ReplaceKeyTrees(states);
  for (const auto& [file, members] : content.memberFiles) {
    if (file.storedName.empty()) continue;
    const MemberList* recorded = &members;
    // The decision ignores what the file holds now and answers with the recorded list; its pointer
    // reaches into content, which lives until the function returns.
    const MembersDecision swapIn = [recorded](MembersFileContent&) { return recorded; };
    // A member file whose folder went with it comes back with its folder.
    const std::string folder = file.path.substr(0, file.path.find_last_of('\\') + 1);
    // For a path without a backslash npos + 1 wraps to 0, so the folder is empty and there is
    // nothing to make.
    if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
    if (record) {
      const std::string backup = record->BackupPathFor(file.path);
      if (!ReplaceMembersFile(file.path, swapIn, nullptr, &backup).backedUp) record->NoBackupTaken(file.path);
    } else {
      ReplaceMembersFile(file.path, swapIn);
    }
  }
  return difference;
}

}  // namespace tarq::store

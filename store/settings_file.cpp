#include "store/settings_file.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "common/file_system.h"
#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "store/file_swap.h"
#include "store/member_file.h"
#include "store/records.h"
#include "store/registry.h"
#include "store/registry_names.h"

namespace tarq::store {

static_assert(kTypeNone == REG_NONE && kTypeText == REG_SZ && kTypeExpandText == REG_EXPAND_SZ &&
              kTypeBinary == REG_BINARY && kTypeDword == REG_DWORD && kTypeMultiText == REG_MULTI_SZ);

namespace {

std::string KeyPathOf(const std::vector<std::string>& names) {
  std::string path = ProductKeyPath();
  for (const std::string& name : names) path += "\\" + name;
  return path;
}

void AppendKeyTree(std::vector<std::string>& names, std::vector<RegistrySection>& sections) {
  const std::string path = KeyPathOf(names);
  std::vector<std::string> subKeys;
  {
    const RegistryKey key = RegistryKey::TryOpen(path, KEY_READ).OrThrow("read");
    sections.push_back({names, key.Values()});
    subKeys = key.SubKeyNames();
  }
  for (std::string& subKey : subKeys) {
    names.push_back(std::move(subKey));
    AppendKeyTree(names, sections);
    names.pop_back();
  }
}

// The service's change signal: an import neither writes nor deletes it, so it says
// only what the service has been told.
bool IsChangeSignal(const std::vector<std::string>& keyNames, const std::string& valueName) {
  return keyNames.empty() && SameRegistryName(valueName, kChangeSignalValueName);
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& held) { return SameRegistryName(held, name); });
}

// Makes one key hold the section's values: each written over what is there, then
// the values the section lacks deleted. The change signal is left alone.
void UpdateKey(const RegistrySection& section) {
  RegistryKey key = RegistryKey::Create(KeyPathOf(section.path));
  std::vector<std::string> wanted;
  for (const RegistryValue& value : section.values) {
    if (IsChangeSignal(section.path, value.name)) continue;
    try {
      key.WriteRawValue(value);
    } catch (const StoreError&) {
      throw StoreError(FillIn(kSetDataFailed, {value.name}) + " in \"" + FullKeyName(key.Path()) + "\"");
    }
    wanted.push_back(value.name);
  }
  for (const RegistryValue& value : key.Values()) {
    if (!Holds(wanted, value.name) && !IsChangeSignal(section.path, value.name)) key.DeleteValue(value.name);
  }
}

StoreError CannotDeleteKey(const std::string& path) {
  return StoreError("Cannot delete the registry key \"" + FullKeyName(path) + "\"");
}

// Deletes the sub-keys of the section's key that the tree does not hold.
void DeleteSubKeysNotIn(const RegistrySection& section, const std::vector<RegistrySection>& tree) {
  std::vector<std::string> wanted;
  for (const RegistrySection& other : tree) {
    if (other.path.size() == section.path.size() + 1 &&
        std::equal(section.path.begin(), section.path.end(), other.path.begin(), SameRegistryName))
      wanted.push_back(other.path.back());
  }
  const std::string path = KeyPathOf(section.path);
  const std::vector<std::string> present = RegistryKey::Create(path).SubKeyNames();
  for (const std::string& subKey : present) {
    if (Holds(wanted, subKey)) continue;
    if (!RegistryKey::DeleteTree(path + "\\" + subKey)) throw CannotDeleteKey(path + "\\" + subKey);
  }
}

// Makes the key `root` (names below the product key; none for the product key)
// hold the sections, changing each key in place: the keys below it first, parents
// before children, then what the tree lacks removed, and the root's own values last.
// So the service never finds Settings or Lists missing on the way, and the change
// signal stays as it is.
void ApplyTree(const std::vector<std::string>& root, const std::vector<RegistrySection>& sections) {
  std::vector<RegistrySection> tree = WithEveryAncestor(sections);
  std::erase_if(tree, [&](const RegistrySection& section) { return !KeyWithin(section.path, root); });
  const RegistrySection* rootSection = nullptr;
  for (const RegistrySection& section : tree) {
    if (section.path.size() == root.size())
      rootSection = &section;
    else
      UpdateKey(section);
  }
  const RegistrySection emptyRoot{root, {}};
  for (const RegistrySection& section : tree) DeleteSubKeysNotIn(section, tree);
  if (!rootSection) DeleteSubKeysNotIn(emptyRoot, tree);
  UpdateKey(rootSection ? *rootSection : emptyRoot);
}

// Makes the key hold its tree, or removes it when it has none.
void ApplyState(const KeyTreeState& state) {
  if (state.tree) {
    ApplyTree(state.names, *state.tree);
  } else if (KeyExists(KeyPathOf(state.names)) && !RegistryKey::DeleteTree(KeyPathOf(state.names))) {
    throw CannotDeleteKey(KeyPathOf(state.names));
  }
}

// Replaces the settings file in one step, so that it is either the old file or the
// whole new one.
void WriteSettingsFileWhole(const std::string& path, std::string_view content) {
  if (ReplaceFileWith(path, kSettingsFileSwapPrefix, BytesFiller(content)) != 0)
    throw StoreError("Cannot write the settings file \"" + path + "\"");
}

std::string ReadWholeFile(const std::string& path) {
  try {
    return ReadFileBytes(path);
  } catch (const StoreError&) {
    throw StoreError("Cannot read the settings file \"" + path + "\"");
  }
}

// The member files of a folder, by name.
std::vector<std::string> MemberFilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const FoundFile& file : FilesMatching(directory, kMemberFilePattern)) names.push_back(file.name);
  return names;
}

// Failures named together at the end, so that one bad file does not stop the
// others.
class Failures {
 public:
  // One of several files that failed alike ("Cannot copy these member files...").
  void Add(const std::string& what, const std::string& name) {
    auto found = std::find_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.what == what; });
    if (found == lines_.end()) found = lines_.insert(lines_.end(), Line{what, {}});
    found->names += (found->names.empty() ? "" : ", ") + name;
  }
  void Add(const std::string& message) { lines_.push_back({message, {}}); }

  void ThrowAny() const {
    std::string message;
    for (const Line& line : lines_)
      message += (message.empty() ? "" : "; ") + line.what + (line.names.empty() ? "" : ": " + line.names);
    if (!message.empty()) throw StoreError(message);
  }

 private:
  struct Line {
    std::string what;
    std::string names;
  };
  std::vector<Line> lines_;
};

// Copies the member files, replacing; gives the names of those copied.
std::vector<std::string> CopyMemberFiles(const std::vector<std::string>& names, const std::string& fromDirectory,
                                         const std::string& toDirectory, Failures& failures) {
  const std::string from = AddTrailingBackslash(fromDirectory);
  const std::string to = AddTrailingBackslash(toDirectory);
  std::vector<std::string> copied;
  for (const std::string& name : names) {
    if (CopyFileWhole(from + name, to + name) == 0)
      copied.push_back(name);
    else
      failures.Add("Cannot copy these member files into \"" + toDirectory + "\"", name);
  }
  return copied;
}

SettingsText ReadSettingsFile(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  try {
    return ReadSettingsText(SettingsFileRootKey(), text, FoldedRegistryName);
  } catch (const RegistryTextError& error) {
    throw StoreError("Cannot import \"" + path + "\", " + error.what() + ". Nothing was changed.");
  }
}

// The settings file of an earlier export the folder holds; nothing when it has none,
// or the file is no settings file of this product (an export replaces it).
std::optional<SettingsText> EarlierExport(const std::string& settingsFile) {
  if (!FileExists(settingsFile)) return std::nullopt;
  try {
    return ReadSettingsText(SettingsFileRootKey(), ReadFileBytes(settingsFile), FoldedRegistryName);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An export replaces an earlier export of the same scope only: the whole configuration
// never goes over one list's export, nor one list over the whole or another list, so
// that no export loses a list kept in the folder.
void RefuseOtherExport(const std::optional<SettingsText>& earlier, const std::optional<std::string>& list,
                       const std::string& folder) {
  if (!earlier) return;
  const std::optional<std::string> earlierList = ExportedListOf(earlier->keys);
  if (earlierList.has_value() == list.has_value() && (!list || SameRegistryName(*list, *earlierList))) return;
  const std::string held = earlierList ? "the export of the list " + Quoted(*earlierList) + " alone"
                                       : std::string("the export of the whole configuration");
  throw StoreError("The folder " + Quoted(folder) + " holds " + held + "; export " +
                   (list ? "the list " + Quoted(*list) : std::string("the configuration")) +
                   " into another folder. Nothing was exported.");
}

// Removes the member files the earlier export noted in the folder that this export
// did not write, unless `stillItsOwn` says the lists directory still holds the file
// (a whole export's copy failed, say): those stay noted. No other file is removed.
void RemoveEarlierMemberFiles(const std::optional<SettingsText>& earlier, const std::string& folder,
                              const std::function<bool(const std::string&)>& stillItsOwn, ExportNote& note,
                              ExportResult& result, Failures& failures) {
  if (!earlier || !earlier->note) return;
  const std::string target = AddTrailingBackslash(folder);
  for (const std::string& name : earlier->note->memberFiles) {
    if (!IsMemberFileName(name) || Holds(note.memberFiles, name) || !FileExists(target + name)) continue;
    if (stillItsOwn(name)) {
      note.memberFiles.push_back(name);
      continue;
    }
    SetFileAttributesA((target + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA((target + name).c_str())) {
      result.removedMemberFiles.push_back(name);
    } else {
      failures.Add("Cannot remove these member files of an earlier export from \"" + folder + "\"", name);
      note.memberFiles.push_back(name);
    }
  }
}

void WriteExportedSettings(const std::string& folder, const std::vector<RegistrySection>& tree,
                           const ExportNote& note, Failures& failures) {
  try {
    WriteSettingsFileWhole(AddTrailingBackslash(folder) + SettingsFileName(),
                           WriteSettingsText(SettingsFileRootKey(), tree, note));
  } catch (const StoreError& error) {
    failures.Add(error.what());
  }
}

bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

bool KeyWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin(), SameRegistryName);
}

// The tree with every key that holds one of its keys: a file may name
// "Lists\news" without a section of "Lists" itself. Such a key is wanted as well,
// with no values of its own, and comes before its first sub-key.
std::vector<RegistrySection> WithEveryAncestor(const std::vector<RegistrySection>& sections) {
  std::set<std::vector<std::string>> held;
  const auto folded = [](const std::vector<std::string>& path, std::size_t length) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < length; ++i) names.push_back(FoldedRegistryName(path[i]));
    return names;
  };
  for (const RegistrySection& section : sections) held.insert(folded(section.path, section.path.size()));
  std::vector<RegistrySection> tree;
  for (const RegistrySection& section : sections) {
    for (std::size_t length = 1; length < section.path.size(); ++length) {
      if (held.insert(folded(section.path, length)).second)
        tree.push_back({std::vector<std::string>(section.path.begin(), section.path.begin() + length), {}});
    }
    tree.push_back(section);
  }
  return tree;
}

std::string SettingsFileName() {
  // The product key is named after the product.
  const std::string productKey = ProductKeyPath();
  return productKey.substr(productKey.rfind('\\') + 1) + ".reg";
}

std::string SettingsFileRootKey() { return FullKeyName(ProductKeyPath()); }

std::optional<std::vector<RegistrySection>> ReadProductKeyTree() { return ReadKeyTree({}); }

std::optional<std::vector<RegistrySection>> ReadKeyTree(const std::vector<std::string>& names) {
  // A key that is there but will not open is an error, not a missing tree.
  if (RegistryKey::TryOpen(KeyPathOf(names), KEY_READ).Status() == KeyStatus::Missing) return std::nullopt;
  std::vector<RegistrySection> sections;
  std::vector<std::string> path = names;
  AppendKeyTree(path, sections);
  return sections;
}

void ReplaceKeyTrees(const std::vector<KeyTreeState>& states) {
  std::vector<KeyTreeState> previous;
  for (const KeyTreeState& state : states) previous.push_back({state.names, ReadKeyTree(state.names)});
  try {
    for (const KeyTreeState& state : states) ApplyState(state);
  } catch (const StoreError& error) {
    std::string message = error.what();
    if (!message.ends_with('.')) message += '.';
    try {
      for (auto state = previous.rbegin(); state != previous.rend(); ++state) ApplyState(*state);
      message += " The previous settings were put back.";
    } catch (const StoreError&) {
      message += " The previous settings could not be put back.";
    }
    throw StoreError(message);
  }
}

void ReplaceProductKeyContents(const std::vector<RegistrySection>& sections) { ReplaceKeyTrees({{{}, sections}}); }

ExportResult ExportSettings(const std::string& folder, const std::string& listsDirectory) {
  if (!ForceDirectories(folder)) return {ExportOutcome::CannotCreateFolder, {}, {}};
  const auto tree = ReadProductKeyTree();
  const std::optional<SettingsText> earlier = EarlierExport(AddTrailingBackslash(folder) + SettingsFileName());
  RefuseOtherExport(earlier, std::nullopt, folder);

  Failures failures;
  const std::vector<std::string> current = MemberFilesIn(listsDirectory);
  ExportNote note{AddTrailingBackslash(listsDirectory), CopyMemberFiles(current, listsDirectory, folder, failures)};
  ExportResult result;
  // Of the earlier export's member files, those the lists directory still holds are
  // its own again (or, where the copy failed, still the earlier one's); the others
  // would bring lists back that are gone.
  result.memberFiles = note.memberFiles;
  RemoveEarlierMemberFiles(earlier, folder, [&](const std::string& name) { return Holds(current, name); }, note,
                           result, failures);
  if (tree) WriteExportedSettings(folder, *tree, note, failures);
  failures.ThrowAny();
  return result;
}

ExportResult ExportList(const std::string& folder, const std::string& name, const std::string& listsDirectory) {
  const auto tree = ReadKeyTree({kListsKeyName, name});
  if (!tree) throw StoreError("The list " + Quoted(name) + " has no key in the registry. Nothing was exported.");
  std::string membersFile;
  for (const RegistryValue& value : tree->front().values)
    if (SameRegistryName(value.name, kMembersValueName) && (value.type == kTypeText || value.type == kTypeExpandText))
      membersFile = value.data.substr(0, value.data.find('\0'));
  if (!ForceDirectories(folder)) return {ExportOutcome::CannotCreateFolder, {}, {}};
  const std::optional<SettingsText> earlier = EarlierExport(AddTrailingBackslash(folder) + SettingsFileName());
  RefuseOtherExport(earlier, name, folder);

  Failures failures;
  // The member file goes with the list when it is one of the lists directory's, as
  // a whole export copies them; one kept elsewhere stays named by its path.
  const std::string directory = AddTrailingBackslash(listsDirectory);
  const std::size_t separator = LastSeparator(membersFile, "\\", SystemLeadByte);
  const std::string fileName = separator == std::string::npos ? membersFile : membersFile.substr(separator + 1);
  const bool inListsDirectory = !membersFile.empty() && membersFile.size() > fileName.size() &&
                                SameRegistryName(membersFile.substr(0, membersFile.size() - fileName.size()), directory) &&
                                IsMemberFileName(fileName) && FileExists(membersFile);
  ExportNote note{directory, {}};
  if (inListsDirectory) note.memberFiles = CopyMemberFiles({fileName}, listsDirectory, folder, failures);
  ExportResult result;
  result.memberFiles = note.memberFiles;
  RemoveEarlierMemberFiles(earlier, folder, [](const std::string&) { return false; }, note, result, failures);
  WriteExportedSettings(folder, *tree, note, failures);
  failures.ThrowAny();
  return result;
}

std::optional<std::string> ExportedListOf(const std::vector<RegistrySection>& keys) {
  if (keys.empty() || keys.front().path.size() != 2 || !SameRegistryName(keys.front().path[0], kListsKeyName))
    return std::nullopt;
  const std::vector<std::string> list = keys.front().path;
  const bool alone = std::all_of(keys.begin(), keys.end(), [&](const RegistrySection& key) { return KeyWithin(key.path, list); });
  return alone ? std::optional(list[1]) : std::nullopt;
}

SettingsText ReadFolderSettings(const std::string& folder) {
  return ReadSettingsFile(AddTrailingBackslash(folder) + SettingsFileName());
}

std::optional<PreparedImport> PrepareImport(const std::string& folder, const std::string& listsDirectory) {
  const std::string source = AddTrailingBackslash(folder);
  if (!DirectoryExists(source)) return std::nullopt;
  PreparedImport prepared;
  prepared.memberFiles = MemberFilesIn(source);
  if (FileExists(source + SettingsFileName())) {
    prepared.content = ReadFolderSettings(folder);
    if (const auto list = ExportedListOf(prepared.content->keys))
      throw StoreError("Cannot import " + Quoted(source + SettingsFileName()) + ": it holds the export of the list " +
                       Quoted(*list) + " alone, not of the whole configuration. Nothing was changed.");
    const MemberFileTarget target{AddTrailingBackslash(listsDirectory), FoldedRegistryName, SystemLeadByte};
    prepared.lists = PointMembersAtCopies(prepared.content->keys, prepared.content->note, prepared.memberFiles, target);
  }
  return prepared;
}

std::optional<ImportReport> ImportSettings(const std::string& folder, const std::string& listsDirectory) {
  const std::optional<PreparedImport> prepared = PrepareImport(folder, listsDirectory);
  if (!prepared) return std::nullopt;
  ImportReport report;
  if (prepared->content) {
    ReplaceProductKeyContents(prepared->content->keys);
    report.settings = true;
    report.lists = prepared->lists;
  }
  Failures failures;
  report.memberFiles = CopyMemberFiles(prepared->memberFiles, folder, listsDirectory, failures).size();
  failures.ThrowAny();
  return report;
}

}  // namespace tarq::store

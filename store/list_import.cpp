#include "store/list_import.h"

#include <windows.h>

#include <algorithm>

#include "common/file_system.h"
#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "common/unit_Common_Custom.h"
#include "common/windows_text.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/records.h"
#include "store/registry.h"
#include "store/registry_names.h"
#include "store/settings_file.h"

namespace tarq::store {
namespace {

constexpr char kNothingImported[] = " Nothing was imported.";

bool SystemLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

bool IsListKey(const RegistrySection& section) {
  return section.path.size() == 2 && SameRegistryName(section.path[0], kListsKeyName);
}

// The text of the key's "Members"; empty when it has none.
std::string MembersOf(const RegistrySection& key) {
  for (const RegistryValue& value : key.values)
    if (SameRegistryName(value.name, kMembersValueName) && (value.type == kTypeText || value.type == kTypeExpandText))
      return value.data.substr(0, value.data.find('\0'));
  return {};
}

std::string FileNameOf(const std::string& path) {
  const std::size_t separator = LastSeparator(path, "\\", SystemLeadByte);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Where the list's members go here: the member file of the list of that name, when
// it is one of the lists directory's, else a new one, so that no other list's file
// is written over.
std::string MemberFileHere(const ListImport& import, const std::string& listsDirectory) {
  const std::string directory = AddTrailingBackslash(listsDirectory);
  if (import.exists) {
    if (const auto today = ReadKeyTree({kListsKeyName, import.name})) {
      const std::string path = MembersOf(today->front());
      const std::string fileName = FileNameOf(path);
      if (path.size() > fileName.size() && IsMemberFileName(fileName) &&
          SameRegistryName(path.substr(0, path.size() - fileName.size()), directory))
        return path;
    }
  }
  return NewMembersFileName(directory, import.name);
}

void PointMembersAt(RegistrySection& key, const std::string& path) {
  for (RegistryValue& value : key.values)
    if (SameRegistryName(value.name, kMembersValueName)) value.data = path + '\0';
}

}  // namespace

ListImport PrepareListImport(const std::string& folder, const std::string& asked, const std::optional<std::string>& as,
                             const std::vector<std::string>& listNames, const std::string& listsDirectory) {
  const std::string source = AddTrailingBackslash(folder);
  if (folder.empty() || !DirectoryExists(source))
    throw StoreError("The folder " + Quoted(folder) + " does not exist." + kNothingImported);
  if (!FileExists(source + SettingsFileName()))
    throw StoreError("The folder " + Quoted(folder) + " holds no settings file " + Quoted(SettingsFileName()) + "." +
                     kNothingImported);
  SettingsText content = ReadFolderSettings(folder);
  const auto found = std::find_if(content.keys.begin(), content.keys.end(), [&](const RegistrySection& section) {
    return IsListKey(section) && SameRegistryName(section.path[1], asked);
  });
  if (found == content.keys.end()) {
    std::string held;
    for (const RegistrySection& section : content.keys)
      if (IsListKey(section)) held += (held.empty() ? "" : ", ") + Quoted(section.path[1]);
    throw StoreError("The settings file in " + Quoted(folder) + " holds no list named " + Quoted(asked) +
                     (held.empty() ? std::string("; it holds no list") : "; it holds " + held) + "." + kNothingImported);
  }
  const std::vector<std::string> key = found->path;
  std::vector<RegistrySection> tree;
  for (const RegistrySection& section : content.keys)
    if (KeyWithin(section.path, key)) tree.push_back(section);

  std::vector<std::string> folderFiles;
  for (const FoundFile& file : FilesMatching(source, kMemberFilePattern)) folderFiles.push_back(file.name);
  const MemberFileTarget target{AddTrailingBackslash(listsDirectory), FoldedRegistryName, SystemLeadByte};
  const std::vector<ImportedMembers> taken = PointMembersAtCopies(tree, content.note, folderFiles, target);

  ListImport import;
  import.name = as ? *as : key[1];
  const auto existing = std::find_if(listNames.begin(), listNames.end(),
                                     [&](const std::string& name) { return SameListName(name, import.name); });
  if (existing != listNames.end()) {
    import.name = *existing;
    import.exists = true;
  } else if (const auto problem = ValidateListName(import.name, listNames, listsDirectory)) {
    throw StoreError(*problem + "." + kNothingImported);
  }
  for (RegistrySection& section : tree) section.path[1] = import.name;
  import.tree = std::move(tree);

  if (!taken.empty()) {
    import.namesMembers = true;
    import.taken = taken.front().taken;
    if (import.taken == MembersTaken::Elsewhere) {
      import.membersFile = taken.front().membersFile;
    } else {
      import.membersFile = MemberFileHere(import, listsDirectory);
      PointMembersAt(import.tree.front(), import.membersFile);
      if (import.taken == MembersTaken::NotInFolder)
        import.makeEmpty = !FileExists(import.membersFile);
      else
        import.copyFrom = source + FileNameOf(taken.front().membersFile);
    }
  }
  return import;
}

void ImportList(const ListImport& import, const std::vector<std::string>& listNames) {
  ReplaceKeyTrees({{{kListsKeyName, import.name}, import.tree}});
  if (!import.copyFrom.empty()) {
    if (const unsigned long error = CopyFileWhole(import.copyFrom, import.membersFile))
      throw StoreError("Cannot copy the member file " + Quoted(import.copyFrom) + " to " + Quoted(import.membersFile) +
                       ": " + SystemErrorText(error));
  } else if (import.makeEmpty) {
    WriteMembersFile(import.membersFile, {});
  }
  if (import.exists) return;
  std::vector<std::string> names = listNames;
  names.push_back(import.name);
  SaveListNames(names, SavePolicy::StepOfAChange);
}

std::vector<ReportLine> ListImportReportLines(const ListImport& import,
                                              const std::function<bool(const std::string&)>& fileExists) {
  const std::string list = "The list " + Quoted(import.name);
  if (!import.namesMembers) return {{false, list + " has no member file yet; one is named when it is saved."}};
  switch (import.taken) {
    case MembersTaken::Moved:
    case MembersTaken::Kept: return {{false, list + " has its members in " + Quoted(import.membersFile) + "."}};
    case MembersTaken::NotInFolder:
      return {{true, "the folder holds no member file of the list " + Quoted(import.name) + ": " +
                         (import.makeEmpty ? std::string("it has no members yet, in ")
                                           : std::string("it keeps the members of ")) +
                         Quoted(import.membersFile)}};
    case MembersTaken::Elsewhere:
      if (!fileExists(import.membersFile))
        return {{true, "the list " + Quoted(import.name) + " keeps its member file " + Quoted(import.membersFile) +
                           " outside the Lists folder, and it does not exist"}};
      return {{false, list + " keeps its member file " + Quoted(import.membersFile) + " outside the Lists folder."}};
  }
  return {};
}

}  // namespace tarq::store

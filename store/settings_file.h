// Export and import of the whole configuration: the product key with everything
// below it goes into the settings file "Vardel Quorin.reg" (the text format of
// registry_text.h), and the member files ("*.txt") are copied beside it. Import
// checks the whole settings file before it changes anything, then replaces the
// product key's contents, the lists' "Members" pointed at the copies in this
// install's lists folder (imported_members.h), and copies the member files there.
// Neither writes the change signal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/imported_members.h"
#include "store/registry_text.h"

namespace tarq::store {

inline constexpr std::string_view kCannotCreateExportFolder = "Cannot create the exporting directory";

// The member files an export copies and an import brings back: the folder's "*.txt".
inline constexpr char kMemberFilePattern[] = "*.txt";

// "Vardel Quorin.reg".
std::string SettingsFileName();

// The product key as the settings file names it: HKEY_LOCAL_MACHINE\Software\...
std::string SettingsFileRootKey();

// The product key with all its sub-keys and values, the key itself first, then
// depth first; nothing when the key does not exist. Throws StoreError when a key
// or value cannot be read, so that no partial copy passes for a whole one.
std::optional<std::vector<RegistrySection>> ReadProductKeyTree();

// The key below the product key that the names give (none: the product key), with
// everything below it, as ReadProductKeyTree gives it (the sections' paths start
// with the names); nothing when the key does not exist.
std::optional<std::vector<RegistrySection>> ReadKeyTree(const std::vector<std::string>& names);

// True when the key `inner` is the key `outer` or lies below it, both given by their
// names below the product key, compared as the registry compares names.
bool KeyWithin(const std::vector<std::string>& inner, const std::vector<std::string>& outer);

// The sections with every key that holds one of them: a file may name "Lists\news"
// without a section of "Lists" itself. Such a key is wanted as well, with no values
// of its own, and comes before its first sub-key, as an import makes it.
std::vector<RegistrySection> WithEveryAncestor(const std::vector<RegistrySection>& sections);

// What one key is to hold: its tree (the sections' paths start with the names), or
// nothing, when it is to be removed.
struct KeyTreeState {
  std::vector<std::string> names;
  std::optional<std::vector<RegistrySection>> tree;
};

// Makes each key hold its tree, or removes it, in order, changing keys in place (a
// tree replaces the key's values and sub-keys; the product key's change signal stays
// as it is). When the registry refuses a key or a value, every key is put back as it
// was and StoreError tells which.
void ReplaceKeyTrees(const std::vector<KeyTreeState>& states);

// Replaces the product key's sub-keys and values by the sections (the product key
// itself stays, so handles the service holds on it stay valid). When the registry
// refuses a key or a value, the previous contents are put back and StoreError
// tells which.
void ReplaceProductKeyContents(const std::vector<RegistrySection>& sections);

enum class ExportOutcome { Exported, CannotCreateFolder };

struct ExportResult {
  ExportOutcome outcome = ExportOutcome::Exported;
  // Member files an earlier export wrote into the folder that the lists directory
  // no longer holds, removed so that no import brings them back.
  std::vector<std::string> removedMemberFiles;
  // The member files it copied into the folder, by name.
  std::vector<std::string> memberFiles;
};

// Creates the folder with its parents (CannotCreateFolder, with nothing written,
// when that fails: the caller shows kCannotCreateExportFolder), copies every
// "*.txt" of the lists directory into the folder, replacing files of the same name,
// and removes the member files that the export noted in the folder's earlier
// settings file and the lists directory no longer holds; no other file of the folder
// is removed. Then, when the product key exists, writes the settings file
// (atomically: a failed write leaves any earlier file as it was) with the note of
// the lists directory and the member files of the folder that exports wrote. A key
// that cannot be read throws StoreError before anything is written; a file that
// cannot be copied, removed or written throws StoreError once every other step has
// been done.
[[nodiscard]] ExportResult ExportSettings(const std::string& folder, const std::string& listsDirectory);

// One list's export: the list's key (Lists\<name>, with what is below it) in the
// settings file, with the note of the lists directory and of its member file, copied
// beside it when the lists directory holds it (a member file kept elsewhere stays
// named by its path, as in a whole export). Member files an earlier export of this
// list wrote and this one does not are removed. A folder that holds an export of the
// whole configuration or of another list is refused (StoreError, nothing written),
// as is a whole export into a folder that holds one list's: neither may lose what the
// folder keeps. The list's key must exist (StoreError otherwise).
[[nodiscard]] ExportResult ExportList(const std::string& folder, const std::string& name,
                                      const std::string& listsDirectory);

// The list whose key alone the settings file's keys are (one list's export), as its
// key line names it; nothing for an export of the whole configuration, which holds
// the product key itself.
std::optional<std::string> ExportedListOf(const std::vector<RegistrySection>& keys);

// The settings file of the folder, read and checked whole (StoreError naming the file
// and the line, as ImportSettings refuses it).
SettingsText ReadFolderSettings(const std::string& folder);

// An import made ready, nothing written yet: the folder's settings file read and
// checked, when it has one, with the lists' "Members" pointed at the copies the
// import makes; and the folder's member files. Nothing when the folder does not
// exist. Refuses one list's export, which is not the whole configuration.
struct PreparedImport {
  std::optional<SettingsText> content;
  std::vector<std::string> memberFiles;  // by name
  std::vector<ImportedMembers> lists;
};
std::optional<PreparedImport> PrepareImport(const std::string& folder, const std::string& listsDirectory);

// Nothing when the folder does not exist. Otherwise, when the folder holds a
// settings file, reads and checks all of it (StoreError naming the file and the
// line, with nothing changed, when it is not a settings file of this product, or
// holds one list's export),
// points the lists' "Members" at the copies the import makes (PointMembersAtCopies)
// and replaces the product key's contents by it; then copies every "*.txt" of the
// folder into the lists directory, replacing files of the same name and keeping
// the others. A file that cannot be copied throws StoreError once every copy has
// been tried. The caller reloads the settings afterwards, also after an error.
[[nodiscard]] std::optional<ImportReport> ImportSettings(const std::string& folder, const std::string& listsDirectory);

}  // namespace tarq::store

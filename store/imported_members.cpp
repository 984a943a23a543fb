/*
 * Settles which member file each imported list uses and words the result for the user. The
 * repointing step edits the caller's keys in place and returns one outcome for each list it
 * handles; the report step later turns those outcomes into lines. Names and paths are folded
 * before they are compared but stored with their own spelling, and whether a file exists is asked
 * through the caller's function.
 */
#include "store/imported_members.h"

#include "common/case_folding.h"
#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "store/registry_names.h"

#include <unordered_set>

namespace tarq::store {

std::vector<ImportedMembers> PointMembersAtCopies(std::vector<RegistrySection>& keys,
                                                  const std::optional<ExportNote>& note,
                                                  const std::vector<std::string>& copiedFiles,
                                                  const MemberFileTarget& target) {
  std::unordered_set<std::string> copied;
  for (const std::string& name : copiedFiles) copied.insert(target.fold(name));
  const std::string listsKey = target.fold(kListsKeyName);
  const std::string membersName = target.fold(kMembersValueName);
  const std::optional<std::string> exportingFolder =
      note ? std::optional(target.fold(AddTrailingBackslash(note->listsFolder, target.isLeadByte))) : std::nullopt;

  std::vector<ImportedMembers> lists;
  for (RegistrySection& key : keys) {
    // Only keys exactly two names deep are lists; "Lists" itself and keys below a list are passed
    // over.
    if (key.path.size() != 2 || target.fold(key.path[0]) != listsKey) continue;
    for (RegistryValue& value : key.values) {
      // The first value of this name decides: each path after this line ends in a break, and one
      // of another type or with an empty text leaves the list without an outcome.
      if (target.fold(value.name) != membersName) continue;
      // What the store reads: a text up to its first zero byte.
      if (value.type != kTypeText && value.type != kTypeExpandText) break;
      const std::string path = value.data.substr(0, value.data.find('\0'));
      if (path.empty()) break;
      const std::size_t separator = LastSeparator(path, "\\", target.isLeadByte);
      const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
      const std::string fileName = path.substr(nameStart);
      const bool wasCopied = copied.count(target.fold(fileName)) != 0;
      const bool inExportingFolder =
          exportingFolder ? target.fold(path.substr(0, nameStart)) == *exportingFolder : wasCopied;

      // Elsewhere stands unless a case below replaces it. So with a note, D:\Own\news.txt keeps
      // its path even when a news.txt was copied, because its folder is not the exporting one.
      ImportedMembers list{key.path[1], path, MembersTaken::Elsewhere};
      if (!wasCopied) {
        // Without a note nothing tells where it pointed.
        if (inExportingFolder || !exportingFolder) list.taken = MembersTaken::NotInFolder;
      } else if (inExportingFolder) {
        const std::string copy = target.listsDirectory + fileName;
        // A path that differs from the copy's only by folding is Kept, and its value is not
        // rewritten.
        list.taken = target.fold(copy) == target.fold(path) ? MembersTaken::Kept : MembersTaken::Moved;
        if (list.taken == MembersTaken::Moved) {
          // The outcome and the stored value must change together, as the report names
          // `membersFile`; only the stored value carries the closing zero byte.
          list.membersFile = copy;
          value.data = copy + '\0';
        }
      }
      lists.push_back(std::move(list));
      break;
    }
  }
  return lists;
}

std::string ImportSummary(const ImportReport& report, std::string_view folder) {
  const std::string files = Counted(report.memberFiles, "member file", "member files");
  if (report.settings) return "Imported the settings and " + files + " from " + Quoted(folder) + ".";
  return "Imported " + files + " from " + Quoted(folder) + "; it holds no settings file.";
}

std::vector<ReportLine> ImportReportLines(const ImportReport& report, std::string_view listsDirectory,
                                          const std::function<bool(const std::string&)>& fileExists) {
  std::vector<ReportLine> lines;
  std::size_t moved = 0;
  for (const ImportedMembers& list : report.lists) moved += list.taken == MembersTaken::Moved ? 1 : 0;
  if (moved > 0)
    lines.push_back({false, Counted(moved, "list now uses the copy of its", "lists now use the copies of their") +
                                " member file" + (moved == 1 ? "" : "s") + " in " + Quoted(listsDirectory) + "."});
  for (const ImportedMembers& list : report.lists) {
    const bool missing = !fileExists(list.membersFile);
    // A list in this state gets a warning either way, and a missing file only changes the ending.
    // One kept elsewhere is mentioned only when its file is missing, and Moved and Kept lists get
    // no line of their own.
    if (list.taken == MembersTaken::NotInFolder) {
      lines.push_back({true, "The folder holds no member file of the list " + Quoted(list.list) +
                                 "; its " + Quoted(kMembersValueName) + " still names " + Quoted(list.membersFile) +
                                 (missing ? ", which does not exist." : ".")});
    } else if (list.taken == MembersTaken::Elsewhere && missing) {
      lines.push_back({true, "The list " + Quoted(list.list) + " keeps its member file " + Quoted(list.membersFile) +
                                 " outside the lists folder it was exported from, and that file does not exist."});
    }
  }
  return lines;
}

bool IsMemberFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".txt";
  // The length test refuses a bare ".txt" and keeps the subtraction below from wrapping round on
  // shorter names. Refusing separators and colons keeps folders and drive prefixes out.
  if (name.size() <= kExtension.size() || name.find_first_of("\\/:") != std::string_view::npos) return false;
  return EqualAsciiFolded(name.substr(name.size() - kExtension.size()), kExtension);
}

}  // namespace tarq::store

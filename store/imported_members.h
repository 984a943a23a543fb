// Where the lists of an imported configuration find their member files, and what
// the import tells about it. An export names each list's member file by the full
// path "Members" holds in the install it came from; the import copies the member
// files of the export folder into this install's lists folder. A "Members" that
// named a member file of the exporting install's lists folder which the import
// copies is pointed at the copy (its file name kept); every other "Members" stays as
// it is, and the report says which lists had no member file in the folder.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unit_Common_Custom.h"
#include "store/registry_text.h"

namespace tarq::store {

// How the import took a list's "Members".
enum class MembersTaken {
  Moved,        // now names the copy in this install's lists folder
  Kept,         // named that copy already (an export of this install)
  NotInFolder,  // named a member file of the exporting lists folder that the folder lacks: unchanged
  Elsewhere,    // named a file outside the exporting lists folder: unchanged
};

struct ImportedMembers {
  std::string list;         // the name of the list's key
  std::string membersFile;  // "Members" as the import stores it
  MembersTaken taken;

  bool operator==(const ImportedMembers&) const = default;
};

// The form in which two names or paths compare equal when the system takes them for
// one (letter case ignored).
using NameFolding = std::function<std::string(std::string_view)>;

// Where an import puts its member files, and how it compares and splits paths.
struct MemberFileTarget {
  std::string listsDirectory;  // this install's, ending in a backslash
  NameFolding fold;
  LeadByteTest isLeadByte;
};

// Points the "Members" (a text value) of every list key (Lists\<name>) among the
// keys at the copy in the lists directory, where it named a member file of the
// exporting install's lists folder whose file name is among the copied files. The
// note of the export tells that folder; for the settings file of an earlier export,
// which has no note, a "Members" whose file name was copied is taken to have named
// the exporting lists folder (the export copies the whole folder), and one whose
// file name was not is reported as not in the folder. Gives each list's outcome, in
// the keys' order; lists without a "Members" text have none.
std::vector<ImportedMembers> PointMembersAtCopies(std::vector<RegistrySection>& keys,
                                                  const std::optional<ExportNote>& note,
                                                  const std::vector<std::string>& copiedFiles,
                                                  const MemberFileTarget& target);

// What an import did.
struct ImportReport {
  bool settings = false;        // the folder held a settings file, which replaced the settings
  std::size_t memberFiles = 0;  // member files copied from the folder
  std::vector<ImportedMembers> lists;
};

// "Imported the settings and 2 member files from "F"." (or only the member files,
// when the folder holds no settings file).
std::string ImportSummary(const ImportReport& report, std::string_view folder);

// One line of what an import tells besides its summary; a warning asks for a look.
struct ReportLine {
  bool warning;
  std::string text;

  bool operator==(const ReportLine&) const = default;
};

// How many lists now use the copies of their member files, then, one line each, the
// lists whose folder had no member file and the lists whose member file is kept
// elsewhere but does not exist.
std::vector<ReportLine> ImportReportLines(const ImportReport& report, std::string_view listsDirectory,
                                          const std::function<bool(const std::string&)>& fileExists);

// True for a name an export may have written beside its settings file: a file name
// without a folder ending in ".txt" (letter case ignored). A note that names
// anything else is not followed.
bool IsMemberFileName(std::string_view name);

}  // namespace tarq::store

// Importing one list from an export folder (one list's export, or a whole one, from
// which the list is taken) into this install, leaving every other list and the
// settings alone: its key replaces the key of the list of its name here, or is added
// with its name in "Lists"; its member file is copied into this install's lists
// folder, never over another list's file: over the list's own member file when the
// list is here already, else under a new name (NewMembersFileName). A "Members"
// that named a file outside the exporting lists folder stays as it is, as in a
// whole import.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/imported_members.h"
#include "store/registry_text.h"

namespace tarq::store {

// An import of one list made ready: everything it writes, worked out and checked.
struct ListImport {
  std::string name;     // the list here: as "Lists" holds it, or as the file names its key (or --as)
  bool exists = false;  // "Lists" names it here: its key and member file are replaced
  std::vector<RegistrySection> tree;  // the key as it is to stand, below the product key
  // Where the list's members are to be: the path "Members" holds afterwards. Empty
  // when the imported key names no member file (one is named at its next save).
  std::string membersFile;
  std::string copyFrom;  // the folder's member file copied to membersFile; empty when none is
  bool makeEmpty = false;  // the folder holds none, and no file is at membersFile: an empty one is made
  MembersTaken taken = MembersTaken::NotInFolder;
  bool namesMembers = false;  // the imported key names a member file at all
};

// Reads and checks the folder's settings file whole, finds the list `asked` in it
// (letter case ignored) and works out its import under `as` (or its own name) beside
// `listNames`, the lists "Lists" holds here. Throws StoreError, nothing written, when
// the folder or its settings file is missing or refused, when the file holds no
// such list (naming those it holds), or when the name cannot be a new list's here
// (ValidateListName).
ListImport PrepareListImport(const std::string& folder, const std::string& asked, const std::optional<std::string>& as,
                             const std::vector<std::string>& listNames, const std::string& listsDirectory);

// Makes the import: the list's key (all of it or nothing: ReplaceKeyTrees), then its
// member file (copied in one step, or made empty), then its name in "Lists" when it
// is new there. Throws StoreError when a step fails; the steps before it stay.
void ImportList(const ListImport& import, const std::vector<std::string>& listNames);

// The lines that follow what the import did: where the list's members are, or why it
// has none from the folder (a warning).
std::vector<ReportLine> ListImportReportLines(const ListImport& import,
                                              const std::function<bool(const std::string&)>& fileExists);

}  // namespace tarq::store

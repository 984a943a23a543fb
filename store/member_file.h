// Member files on disk: one address a line, CR LF after each. A file is read with
// other writers shut out, and replaced whole in one step: the new text goes to a
// temporary file beside the old one, which is then swapped in, so a full disk, a
// lock or a killed process leaves the previous members whole. Failures throw
// StoreError naming the file's full path and the system's reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "member_list.h"

namespace tarq::store {

// The path made full, as messages name files.
std::string FullPath(const std::string& path);

// The whole file's bytes, read with other writers shut out. Unlike a member file, a
// missing file is an error.
std::string ReadFileBytes(const std::string& path);

// The members in the file at the path; none when no file is there (a directory
// does not count). Reading stops at a NUL byte.
MemberList ReadMembersFile(const std::string& path);

// The same, telling on which line (counted from 1) a NUL byte stopped the reading;
// 0 when none did. Writing such a list back would lose every line after it.
struct MembersFileContent {
  MemberList members;
  std::size_t nulLine = 0;
};
MembersFileContent ReadMembersFileContent(const std::string& path);

// Replaces the file at the path by the members, one a line.
void WriteMembersFile(const std::string& path, const MemberList& members);

// Copies the file over the target in one step: the copy goes to a temporary file
// beside the target, which is then swapped in, so the target is always the old file
// or the whole copy. A read-only, hidden or system mark of the old target, which
// would refuse the replacement, is cleared first. Returns 0 or the system's error
// code.
unsigned long CopyFileWhole(const std::string& from, const std::string& to);

// A file a folder search found.
struct FoundFile {
  std::string name;  // without the folder
  std::uint64_t size = 0;
  std::uint64_t lastWriteTime = 0;  // as a FILETIME counts
};

// The files, whatever their attributes, matching the name pattern (such as "*.txt")
// in the folder, in the order the search finds them. Folders do not count; a missing
// folder has none.
std::vector<FoundFile> FilesMatching(const std::string& directory, const std::string& pattern);

// The lists directory (a backslash added when missing) followed by
// "<list name> (<n>).txt", with the first n from 0 up at which no file stands.
std::string NewMembersFileName(const std::string& listsDirectory, const std::string& listName);

}  // namespace tarq::store

// Member files on disk: one address a line, CR LF after each. A file is read with
// other writers shut out, and replaced whole in one step: the new text goes to a
// temporary file beside the old one, which is then swapped in (file_swap.h), so a
// full disk, a lock or a killed process leaves the previous members whole. Failures throw
// StoreError naming the file's full path and the system's reason.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_swap.h"
#include "store/member_list.h"
#include "store/member_text.h"
#include "store/registry.h"

namespace tarq::store {

// The path made full, as messages name files.
std::string FullPath(const std::string& path);

// The whole file's bytes, read with other writers shut out. Unlike a member file, a
// missing file is an error.
std::string ReadFileBytes(const std::string& path);

// The members in the file at the path; none when no file is there (a directory
// does not count). Reading stops at a NUL byte, and a file in another form than ANSI
// text (UTF-16, or UTF-8 with a byte-order mark) gives none.
MemberList ReadMembersFile(const std::string& path);

// What a read of a member file saw, so that a writer can tell, just before it swaps
// its result in, whether another program (the service, taking a join by mail) has
// changed the file since: whether it existed, its size, last write time and a hash
// of all its bytes.
struct MemberFileStamp {
  bool exists = false;
  std::uint64_t size = 0;
  std::uint64_t lastWriteTime = 0;  // as a FILETIME counts
  std::uint64_t contentHash = 0;
  bool operator==(const MemberFileStamp&) const = default;
};

// The same, telling what stopped the reading before the file's end, and where
// (writing such a list back would lose what was not read), and the file's stamp.
struct MembersFileContent {
  MemberList members;
  MemberTextStop stop;
  MemberFileStamp stamp;
};
MembersFileContent ReadMembersFileContent(const std::string& path);

// The same, once no other program has the file open for writing: a file the service
// holds is waited for as a replacement waits for it (a few seconds), then StoreError
// "Cannot open file".
MembersFileContent ReadMembersFileWhenFree(const std::string& path);

// Whether the file is still what the stamp says was read (its size, last write time
// and bytes); busy while another program has it open for writing.
enum class FileNow { AsRead, Changed, Busy };
FileNow CompareMembersFileWithRead(const std::string& path, const MemberFileStamp& read);

// Replaces the file at the path by the members, one a line; the stamp of the file
// written.
MemberFileStamp WriteMembersFile(const std::string& path, const MemberList& members);

// Replaces the file at the path by the bytes in one step, as a member file is
// replaced (a temporary file beside it, swapped in); throws StoreError "Cannot create
// file" naming the path and the reason.
void WriteFileWhole(const std::string& path, std::string_view bytes);

// The member file kept changing under a replacement: another program wrote it
// between every read and the swap that was to follow. Nothing was written.
class MembersFileChanged : public StoreError {
 public:
  explicit MembersFileChanged(const std::string& fullPath);
};

// Given the file as it is now, the members to write (valid until the call returns
// to ReplaceMembersFile's next step), or nullptr to leave the file as it is. May
// throw to give up, leaving the file; may be called again with newer content.
using MembersDecision = std::function<const MemberList*(MembersFileContent& now)>;

struct MembersReplaced {
  bool written = false;
  MemberFileStamp stamp;  // of the file as written, or as it was left
  bool backedUp = false;  // the replaced file went to the backup path
  MemberFileStamp replaced;  // of the file the replacement took the place of, as read
};

// Replaces the file by what `decide` makes of the members it holds now, and never
// over a change it has not seen: the file is read with other writers shut out, the
// result goes to a temporary file, and just before the swap the file is checked to be
// still what was read (size, last write time, content). When another program changed
// it meanwhile, the decision is made again on the new content, a few times, then
// MembersFileChanged is thrown with nothing written. A file another program has open
// (the service adding a member) is waited for, up to a few seconds; then it throws
// StoreError, as reading does ("Cannot open file") or as writing does ("Cannot
// create file").
// With `unchangedSince`, a file that is still as that stamp says is not parsed:
// `decide` then gets no members and that stamp, which tells it so. With
// `backupPath`, the file replaced is moved there in the same step (ReplaceFile's
// backup), which keeps it without a copy; a file that did not exist leaves none.
[[nodiscard]] MembersReplaced ReplaceMembersFile(const std::string& path, const MembersDecision& decide,
                                                 const MemberFileStamp* unchangedSince = nullptr,
                                                 const std::string* backupPath = nullptr);

// What fills a temporary file that is to take a member file's place: the members,
// one a line, putting into `stamp` the stamp the file will have but for its write
// time; and the bytes of another file, as they are.
FileFiller MembersFiller(const MemberList& members, MemberFileStamp& stamp);
FileFiller CopyFiller(const std::string& from);

// Copies the file over the target in one step: the copy goes to a temporary file
// beside the target, which is then swapped in, so the target is always the old file
// or the whole copy. A read-only, hidden or system mark of the old target, which
// would refuse the replacement, is cleared first. Returns 0 or the system's error
// code.
[[nodiscard]] unsigned long CopyFileWhole(const std::string& from, const std::string& to);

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

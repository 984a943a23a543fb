// One mailing list in the registry key Lists\<name> and its member file: the
// operations that move the record (records.h) between the store and the window. The
// window shows one list at a time and binds its controls to a MailingList.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/member_file.h"
#include "store/read_policy.h"
#include "store/records.h"
#include "store/save_policy.h"
#include "store/stored_values.h"

namespace tarq::store {

// Every field to its row's default: no members and no member file.
void ResetList(MailingList& list);

// What reading a list saw of its member file: what stopped the reading before the
// file's end (the members after it were not read), and the file's stamp, against
// which a later save tells whether another program changed the file.
struct MembersRead {
  MemberTextStop stop;
  MemberFileStamp stamp;
};

// Whether a reading of a list reads its member file, or only the values (the path
// of the member file among them).
enum class MembersReading { Read, Skip };

// What reading a list found: its key and the values it could not read, and what it
// saw of the member file.
struct ListRead {
  RecordRead values;
  MembersRead members;
};

// Reads the values of Lists\<name> that exist, in order, as the policy says; creates
// no key, and a missing key leaves the fields but the member file's path, which it
// empties. A missing value leaves its field, so callers reset the list first. The
// member file's path is emptied on the way to "Members"; when that value exists it
// names the member file, whose lines replace the members (with
// MembersReading::Read). A value of the wrong type (with Tolerant: named in what
// comes back instead) or a member file that cannot be read throws StoreError; the
// fields read before keep what they got. With `stored`, the values of the table that
// were read are also put there as the registry holds them (see StoredValues). The
// window reads with ReadPolicy::Lenient and the members, so that a key that is
// missing or will not open leaves the fields.
ListRead ReadList(const std::string& name, MailingList& list, ReadPolicy policy, MembersReading members,
                  StoredValues* stored = nullptr);

// What a save of a list does beside writing the record, each left out by default.
struct SaveListArgs {
  // The member file is replaced through ReplaceMembersFile, which hands `decide` the
  // file as it is at that moment (not parsed when it is still as `unchangedSince`
  // says), so that a caller can merge into what another program wrote meanwhile;
  // without it, by the record's members.
  const MembersDecision* decide = nullptr;
  const MemberFileStamp* unchangedSince = nullptr;
  // The member file replaced goes there (ReplaceMembersFile).
  const std::string* backupPath = nullptr;
  // A value among these is written back as it is here instead of from its field.
  StoredValues unchanged;
  // Receives every value of the table as it was written.
  StoredValues* written = nullptr;
};

// Writes every value of Lists\<name> in order, names a member file in the lists
// directory first when the list has none, replaces the member file by the members
// (after "Members", before the values that follow it), then (SavePolicy::OnItsOwn)
// writes the change signal. A refused write or a member file that cannot be written
// throws StoreError and writes no signal; the values before it stay written. A key
// that cannot be opened writes nothing (and gives nothing back), or throws KeyError,
// as the policy says. Gives how the file was left.
std::optional<MembersReplaced> SaveList(const std::string& name, MailingList& list,
                                        const std::string& listsDirectory, SavePolicy policy,
                                        const SaveListArgs& args = {});

// Reads the list `like` (ReadList with the policy, without its members) as the start
// of a new list made like it: every value as the key holds it, but no member file
// and no members, so that the new list's first save names a new, empty member file;
// its passwords empty, unless `withPasswords`, which keeps their stored cipher texts.
// `stored` gets the values as the registry holds them that a save is to write back
// as they are (SaveList's `unchanged`): the passwords among them only when they are
// kept.
ListRead ReadListLike(const std::string& like, MailingList& list, ReadPolicy policy, bool withPasswords,
                      StoredValues& stored);
// Whether the list holds a password (one that cannot be deciphered too), and the
// list without them: its passwords empty, and gone from `stored`.
bool HoldsPasswords(const MailingList& list);
void DropPasswords(MailingList& list, StoredValues& stored);

// Replaces the member file of the list through ReplaceMembersFile and writes nothing
// else of the list: its other values, the stored password among them, stay byte for
// byte. A list without a member file is first given one in the lists directory, and
// "Members" is written for it (a key that cannot be opened throws KeyError).
[[nodiscard]] MembersReplaced ReplaceListMembers(const std::string& name, MailingList& list,
                                                 const std::string& listsDirectory, const MembersDecision& decide,
                                                 const MemberFileStamp* unchangedSince = nullptr,
                                                 const std::string* backupPath = nullptr);

// Whether a key that was to be deleted is gone (deleted, or there was none), or stays
// because a part of it could not be deleted (a sub-key whose security forbids it).
enum class KeyRemoval { Gone, Stays };

// Removes Lists\<name> with everything below it, if it exists, and tells whether it
// is gone. The member file, the list names and the change signal are left alone.
//
// The three operations above throw StoreError for a name that is empty or holds a
// backslash: it would name the lists key itself or a key below another list.
[[nodiscard]] KeyRemoval DeleteListKey(const std::string& name);

// What the window and the console tool say of a deleted list whose key stays: the
// list left "Lists", its key is still there.
std::string ListKeyStays(const std::string& name);

// True when the registry takes the two names for one key: equal once every letter
// is upper-cased, whatever its alphabet.
bool SameListName(std::string_view a, std::string_view b);

// The message of the first rule a new list name breaks, or nothing when it may be
// added beside the existing names: the rules of ListNameProblem, and a name too
// long for its key, or for the member file it would get in the lists directory.
std::optional<std::string> ValidateListName(std::string_view name, const std::vector<std::string>& existingNames,
                                            const std::string& listsDirectory);

}  // namespace tarq::store

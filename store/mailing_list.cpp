#include "store/mailing_list.h"

#include <windows.h>

#include <array>
#include <initializer_list>

#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "common/windows_text.h"
#include "store/global_settings.h"
#include "store/list_names.h"
#include "store/member_file.h"
#include "store/registry.h"
#include "store/registry_names.h"
#include "store/value_table.h"

namespace tarq::store {
namespace {

// The key path of a list. An empty name, or one holding a backslash, would name the
// lists key itself or a key below another list: deleting list "" would take every
// list with it.
std::string ListKeyOf(const std::string& name) {
  if (!NamesOneListKey(name)) throw StoreError("Invalid list name \"" + name + "\"");
  return ListKeyPath(name);
}

}  // namespace

void ResetList(MailingList& list) { list = MailingList{}; }

ListRead ReadList(const std::string& name, MailingList& list, ReadPolicy policy, MembersReading members,
                  StoredValues* stored) {
  const auto key = OpenForReading(ListKeyOf(name), policy);
  if (!key) {
    // The path of a member file belongs to the list it was read for, also where
    // this list has no key: a save would write this list's members into it.
    list.membersFile.clear();
    return {};
  }
  ListRead read;
  read.values.keyFound = true;
  ReadExistingValues(*key, ListRowsBeforeMembers(), list, policy, read.values, stored);
  list.membersFile.clear();
  bool namesFile = key->ValueExists(kMembersValueName);
  if (namesFile) {
    try {
      list.membersFile = key->ReadText(kMembersValueName);
    } catch (const ValueError&) {
      if (policy != ReadPolicy::Tolerant) throw;
      read.values.unreadable.push_back(kMembersValueName);
      namesFile = false;
    }
  }
  if (namesFile && members == MembersReading::Read) {
    MembersFileContent content = ReadMembersFileContent(list.membersFile);
    list.members = std::move(content.members);
    read.members.stop = content.stop;
    read.members.stamp = content.stamp;
  }
  ReadExistingValues(*key, ListRowsAfterMembers(), list, policy, read.values, stored);
  return read;
}

namespace {

// Names a member file for a list that has none, and stores its path.
void NameMembersFile(RegistryKey& key, const std::string& name, MailingList& list, const std::string& listsDirectory) {
  if (list.membersFile.empty()) list.membersFile = NewMembersFileName(listsDirectory, name);
  key.WriteText(kMembersValueName, list.membersFile);
}

// Every value is encoded before the first is written, so a password that cannot be
// stored leaves the key as it was.
MembersReplaced WriteListTo(RegistryKey& key, const std::string& name, MailingList& list,
                            const std::string& listsDirectory, const SaveListArgs& args) {
  const auto before = EncodeValues(ListRowsBeforeMembers(), list, args.unchanged);
  const auto after = EncodeValues(ListRowsAfterMembers(), list, args.unchanged);
  WriteEncoded(key, before);
  NameMembersFile(key, name, list, listsDirectory);
  const MembersReplaced replaced =
      args.decide ? ReplaceMembersFile(list.membersFile, *args.decide, args.unchangedSince, args.backupPath)
                  : MembersReplaced{true, WriteMembersFile(list.membersFile, list.members), false, {}};
  WriteEncoded(key, after);
  if (args.written) {
    args.written->clear();
    for (const auto* encoded : {&before, &after})
      for (const EncodedValue& value : *encoded) args.written->push_back(AsStored(value));
  }
  return replaced;
}

// Writes the list into its key and closes it; nothing when the key could not be
// opened.
std::optional<MembersReplaced> StoreList(const std::string& name, MailingList& list,
                                         const std::string& listsDirectory, SavePolicy policy,
                                         const SaveListArgs& args) {
  auto key = OpenForWriting(ListKeyOf(name), policy);
  if (!key) return std::nullopt;
  return WriteListTo(*key, name, list, listsDirectory, args);
}

}  // namespace

std::optional<MembersReplaced> SaveList(const std::string& name, MailingList& list,
                                        const std::string& listsDirectory, SavePolicy policy,
                                        const SaveListArgs& args) {
  auto replaced = StoreList(name, list, listsDirectory, policy, args);
  if (replaced && policy == SavePolicy::OnItsOwn) SignalChange(policy);
  return replaced;
}

ListRead ReadListLike(const std::string& like, MailingList& list, ReadPolicy policy, bool withPasswords,
                      StoredValues& stored) {
  stored.clear();
  const ListRead read = ReadList(like, list, policy, MembersReading::Skip, &stored);
  list.membersFile.clear();
  list.members.Clear();
  if (!withPasswords) DropPasswords(list, stored);
  return read;
}

bool HoldsPasswords(const MailingList& list) {
  for (const auto& rows : RowGroups<MailingList>())
    for (const auto& row : rows)
      if (row.kind == ValueKind::Password && !(list.*std::get<std::string MailingList::*>(row.field)).empty()) return true;
  return false;
}

void DropPasswords(MailingList& list, StoredValues& stored) {
  for (const auto& rows : RowGroups<MailingList>()) {
    for (const auto& row : rows) {
      if (row.kind != ValueKind::Password) continue;
      SetToDefault(row, list);
      std::erase_if(stored, [&](const RegistryValue& value) { return SameRegistryName(value.name, row.name); });
    }
  }
}

MembersReplaced ReplaceListMembers(const std::string& name, MailingList& list, const std::string& listsDirectory,
                                   const MembersDecision& decide, const MemberFileStamp* unchangedSince,
                                   const std::string* backupPath) {
  if (!list.membersFile.empty()) return ReplaceMembersFile(list.membersFile, decide, unchangedSince, backupPath);
  // A new member file is named now, and its path stored only once there is
  // something to write into it.
  auto key = OpenForWriting(ListKeyOf(name), SavePolicy::StepOfAChange);
  list.membersFile = NewMembersFileName(listsDirectory, name);
  bool named = false;
  const MembersDecision nameFirst = [&](MembersFileContent& now) -> const MemberList* {
    const MemberList* members = decide(now);
    if (members && !named) {
      key->WriteText(kMembersValueName, list.membersFile);
      named = true;
    }
    return members;
  };
  MembersReplaced replaced = ReplaceMembersFile(list.membersFile, nameFirst, unchangedSince);
  if (!named) list.membersFile.clear();
  return replaced;
}

KeyRemoval DeleteListKey(const std::string& name) {
  const std::string path = ListKeyOf(name);
  if (RegistryKey::DeleteTree(path)) return KeyRemoval::Gone;
  // Nothing was deleted: there was no key, or it stays.
  return RegistryKey::TryOpen(path, KEY_READ).Status() == KeyStatus::Missing ? KeyRemoval::Gone : KeyRemoval::Stays;
}

std::string ListKeyStays(const std::string& name) {
  return "The list " + Quoted(name) + " left \"Lists\", but its key " + Quoted(FullKeyName(ListKeyPath(name))) +
         " could not be deleted";
}

bool SameListName(std::string_view a, std::string_view b) { return SameRegistryName(a, b); }

std::optional<std::string> ValidateListName(std::string_view name, const std::vector<std::string>& existingNames,
                                            const std::string& listsDirectory) {
  // The rules of the text first: a name they refuse is not measured.
  const auto problem = ListNameProblem(name, {}, SameListName);
  if (problem) return problem;
  const std::string directory = AddTrailingBackslash(listsDirectory);
  const std::string memberFile = NewMembersFileName(directory, std::string(name));
  ListNameLengths lengths;
  lengths.name = static_cast<int>(WideFromAnsi(name).size());
  lengths.listsDirectory = static_cast<int>(WideFromAnsi(directory).size());
  lengths.memberFileSuffix = static_cast<int>(memberFile.size() - directory.size() - name.size());  // ASCII
  if (auto tooLong = ListNameLengthProblem(lengths)) return tooLong;
  return ListNameProblem(name, existingNames, SameListName);
}

}  // namespace tarq::store

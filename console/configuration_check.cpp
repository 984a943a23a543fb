#include "console/configuration_check.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/windows_text.h"
#include "console/tool_support.h"
#include "store/comma_text.h"
#include "store/global_settings.h"
#include "store/history.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/password_value.h"
#include "store/records.h"
#include "store/registry.h"
#include "store/registry_names.h"
#include "store/value_table.h"

namespace tarq::console {
namespace {

using store::kListsValueName;
using store::RegistryKey;
using store::RegistryValue;

// The key opened for reading only, so that a check leaves the registry as it found
// it. Nothing when the key is missing (missing tells) or cannot be opened, which is
// reported: the check cannot look into it.
std::optional<RegistryKey> OpenForCheck(const std::string& path, ProblemList& problems, bool* missing = nullptr) {
  auto opening = RegistryKey::TryOpen(path, KEY_READ);
  if (missing) *missing = opening.Status() == store::KeyStatus::Missing;
  if (!opening && opening.Status() != store::KeyStatus::Missing)
    problems.AddUncheckable("the key " + InQuotes(store::FullKeyName(path)) + " cannot be read: " +
                            SystemErrorText(static_cast<unsigned long>(opening.Error())));
  return std::move(opening).IfOpened();
}

std::optional<RegistryValue> ValueOf(const RegistryKey& key, const std::string& name) {
  try {
    return key.RawValue(name);
  } catch (const store::StoreError&) {
    return std::nullopt;
  }
}

// The sub-keys' names; none, reported, when they cannot be read.
std::vector<std::string> SubKeysOf(const RegistryKey& key, ProblemList& problems) {
  try {
    return key.SubKeyNames();
  } catch (const store::KeyError& error) {
    problems.AddUncheckable(error.what());
    return {};
  }
}

std::vector<RegistryValue> ValuesOf(const RegistryKey& key, ProblemList& problems) {
  try {
    return key.Values();
  } catch (const store::KeyError& error) {
    problems.AddUncheckable(error.what());
    return {};
  }
}

// The text as the store reads it: up to its first zero byte.
std::string TextOf(const RegistryValue& value) { return value.data.substr(0, value.data.find('\0')); }

StoredForm FormOf(store::ValueKind kind) {
  switch (kind) {
    case store::ValueKind::Integer:
    case store::ValueKind::Boolean:
    case store::ValueKind::FlagStoredAs0: return StoredForm::Dword;
    case store::ValueKind::Text:
    case store::ValueKind::Password:
    case store::ValueKind::TextList: break;
  }
  return StoredForm::Text;
}

// Every value of the rows that exists must have its kind's type; a password must
// decipher. Missing values are read as their defaults, so they are no fault. The
// rows that passed are read into the record.
template <typename Record, typename Rows>
void CheckValues(const RegistryKey& key, const Rows& rows, const std::string& where, Record& record,
                 ProblemList& problems, std::vector<std::string>* wrongTypes = nullptr) {
  for (const auto& row : rows) {
    const auto value = ValueOf(key, row.name);
    if (!value) continue;
    const std::string name = InQuotes(row.name);
    if (const auto wrong = StoredFormProblem(FormOf(row.kind), value->type, value->data.size())) {
      problems.Add(Severity::Error, where + ": " + name + " " + *wrong);
      if (wrongTypes) wrongTypes->push_back(row.name);
      continue;
    }
    if (row.kind == store::ValueKind::Password) {
      if (const auto failure = DecipherFailure(store::DecipherPassword(TextOf(*value))))
        problems.Add(Severity::Error, where + ": " + name + " does not decipher: " + *failure);
    }
    try {
      store::ReadValue(key, row, record);
    } catch (const store::StoreError&) {
      // Its fault is reported above.
    }
  }
}

// The warning of a value or sub-key that the service does not read.
void AddUnread(const std::string& where, const std::string& what, ProblemList& problems) {
  problems.Add(Severity::Warning, where + ": " + what + " is not one the service reads");
}

// Values that no row of the key names: the service reads none of them, so they
// are most likely a misspelt name or a leftover.
template <typename RowGroups>
void CheckUnknownValues(const RegistryKey& key, const RowGroups& rowGroups, const std::vector<std::string>& alsoKnown,
                        const std::string& where, ProblemList& problems) {
  for (const RegistryValue& value : ValuesOf(key, problems)) {
    bool known = false;
    for (const auto& rows : rowGroups)
      for (const auto& row : rows) known = known || store::SameRegistryName(value.name, row.name);
    for (const std::string& name : alsoKnown) known = known || store::SameRegistryName(value.name, name);
    if (!known) AddUnread(where, "the value " + InQuotes(value.name.empty() ? "(default)" : value.name), problems);
  }
}

void CheckUnknownSubKeys(const RegistryKey& key, const std::vector<std::string>& known, const std::string& where,
                         ProblemList& problems) {
  for (const std::string& subKey : SubKeysOf(key, problems)) {
    bool isKnown = false;
    for (const std::string& name : known) isKnown = isKnown || store::SameRegistryName(subKey, name);
    if (!isKnown) AddUnread(where, "the sub-key " + InQuotes(subKey), problems);
  }
}

// The numbers outside their rows' ranges: what set, OK and Save refuse.
template <typename Record, typename Rows>
void CheckRanges(const Rows& rows, const Record& record, const std::string& where, ProblemList& problems) {
  for (const auto& row : rows) {
    if (row.kind != store::ValueKind::Integer || !row.range) continue;
    if (const auto problem = store::RangeProblem(where + ": " + InQuotes(row.name),
                                                 record.*std::get<std::string Record::*>(row.field), *row.range))
      problems.Add(Severity::Error, *problem);
  }
}

// Checks the settings key and gives the list names of "Lists": no names when the
// key or the value is missing, as the window reads it; nothing when the names
// cannot be read.
std::optional<std::vector<std::string>> CheckSettings(ProblemList& problems, bool& settingsKeyExists) {
  bool missing = false;
  const auto key = OpenForCheck(store::SettingsKeyPath(), problems, &missing);
  settingsKeyExists = !missing;
  if (!key) {
    if (missing) return std::vector<std::string>{};
    return std::nullopt;
  }
  store::GlobalSettings settings;
  store::ResetSettings(settings);
  std::vector<std::string> wrongTypes;
  CheckValues(*key, store::SettingsRows(), "settings", settings, problems, &wrongTypes);
  CheckUnknownValues(*key, store::RowGroups<store::GlobalSettings>(), {}, "settings", problems);
  CheckUnknownSubKeys(*key, {}, "settings", problems);
  // A value of the wrong type is reported once, as such.
  for (const RuleProblem& problem : SettingsRuleProblems(settings, DirectoryExists)) {
    if (std::find(wrongTypes.begin(), wrongTypes.end(), problem.valueName) == wrongTypes.end())
      problems.Add(Severity::Error, problem.text);
  }
  CheckRanges(store::SettingsRows(), settings, "settings", problems);

  const auto lists = ValueOf(*key, kListsValueName);
  if (!lists) return std::vector<std::string>{};
  if (StoredFormProblem(StoredForm::Text, lists->type, lists->data.size())) return std::nullopt;
  return store::DecodeCommaText(TextOf(*lists));
}

// The member files already met, by the form of their full path that tells two
// spellings of one file apart from two files: the first list that named each.
using SeenMemberFiles = std::map<std::string, std::string>;

// The file system folds the letters of a path as the registry folds names.
std::string FileIdentity(const std::string& path) { return store::FoldedRegistryName(store::FullPath(path)); }

// The member file "Members" names: it must be there, readable and whole, named by
// one list only and by a full path, and its members should look like mail
// addresses.
void CheckMemberFile(const RegistryKey& key, const std::string& listName, const std::string& where,
                     SeenMemberFiles& seen, ProblemList& problems) {
  const auto members = ValueOf(key, store::kMembersValueName);
  if (members) {
    if (const auto wrong = StoredFormProblem(StoredForm::Text, members->type, members->data.size())) {
      problems.Add(Severity::Error, where + ": " + InQuotes(store::kMembersValueName) + " " + *wrong);
      return;
    }
  }
  const std::string path = members ? TextOf(*members) : std::string();
  if (path.empty()) {
    // The store reads such a list as one without members and names a new file when
    // the list is next saved: nothing is lost.
    problems.Add(Severity::Warning, where + ": " + InQuotes(store::kMembersValueName) +
                                        " names no member file; one is made when the list is saved");
    return;
  }
  const std::string file = where + ": the member file " + InQuotes(path);
  if (!IsAbsolutePath(path))
    problems.Add(Severity::Error, file + " is no full path: the service, started in another folder, looks for it there");
  const auto [first, isNew] = seen.try_emplace(FileIdentity(path), listName);
  if (!isNew)
    problems.Add(Severity::Error, file + " is the member file of the list " + InQuotes(first->second) +
                                      " too: each save of one overwrites the other");
  if (DirectoryExists(path)) {
    problems.Add(Severity::Error, file + " is a directory");
    return;
  }
  if (!FileExists(path)) {
    problems.Add(Severity::Error, file + " does not exist");
    return;
  }
  try {
    const store::MembersFileContent content = store::ReadMembersFileContent(path);
    AddressWarnings warnings(problems, listName);
    for (std::size_t i = 0; i < content.members.size(); ++i) warnings.Check(i + 1, content.members[i]);
    warnings.Finish();
    if (content.stop)
      problems.Add(Severity::Error, where + ": the member file " + store::MemberTextStopText(content.stop));
  } catch (const store::StoreError& error) {
    problems.Add(Severity::Error, where + ": the member file cannot be read: " + error.what());
  }
}

void CheckList(const std::string& name, SeenMemberFiles& seen, ProblemList& problems) {
  const auto key = OpenForCheck(store::ListKeyPath(name), problems);
  if (!key) return;
  const std::string where = "list " + InQuotes(name);
  store::MailingList list;
  store::ResetList(list);
  const auto rowGroups = store::RowGroups<store::MailingList>();
  for (const auto& rows : rowGroups) CheckValues(*key, rows, where, list, problems);
  CheckUnknownValues(*key, rowGroups, {store::kMembersValueName}, where, problems);
  CheckUnknownSubKeys(*key, {}, where, problems);
  for (const auto& rows : rowGroups) CheckRanges(rows, list, where, problems);
  CheckMemberFile(*key, name, where, seen, problems);
}

// Files a save writes beside a member file before it swaps them in; one left behind
// is the remains of a save that was cut short.
void CheckStrayFiles(ProblemList& problems) {
  std::string listsDirectory;
  try {
    listsDirectory = ListsDirectory();
  } catch (const std::exception&) {
    return;
  }
  for (const store::FoundFile& file : store::FilesMatching(listsDirectory, "*.tmp")) {
    if (IsStrayTemporaryFile(file.name))
      problems.Add(Severity::Warning, "the Lists folder holds " + InQuotes(file.name) +
                                          ", left by a save that was cut short; it may be deleted");
  }
}

// A change of the history whose process ended midway may have left the
// configuration half changed, whatever each value and file says on its own.
void CheckCutOffChanges(ProblemList& problems) {
  std::vector<store::HistoryListing> cutOff;
  try {
    cutOff = store::UnsettledCutOffs(HistoryDirectory());
  } catch (const std::exception&) {
    return;
  }
  for (const store::HistoryListing& entry : cutOff)
    problems.Add(Severity::Error, "the change " + InQuotes(entry.record.what) + " (history entry " + entry.name + ", by " +
                                      (entry.record.who.empty() ? "an unknown user" : entry.record.who) + " with " +
                                      (entry.record.program.empty() ? "an unknown program" : entry.record.program) +
                                      " at " + entry.time + " UTC) was cut off before it finished and may have left "
                                      "the configuration half changed: \"" + kToolName + " restore " + entry.name +
                                      "\" brings back the configuration as it was before it, \"" + kToolName +
                                      " history accept " + entry.name + "\" leaves it as it is");
}

}  // namespace

ProblemList CheckConfiguration() {
  ProblemList problems;
  CheckCutOffChanges(problems);
  bool missing = false;
  const auto product = OpenForCheck(store::ProductKeyPath(), problems, &missing);
  if (missing) {
    problems.Add(Severity::Warning, "there is no configuration: the key " +
                                        InQuotes(store::FullKeyName(store::ProductKeyPath())) + " does not exist");
    CheckStrayFiles(problems);
    return problems;
  }
  if (!product) return problems;

  bool settingsKeyExists = false;
  const auto names = CheckSettings(problems, settingsKeyExists);
  bool listsMissing = false;
  const auto listsKey = OpenForCheck(store::ListsKeyPath(), problems, &listsMissing);
  if (!listsKey && !listsMissing) return problems;
  const std::vector<std::string> keys = listsKey ? SubKeysOf(*listsKey, problems) : std::vector<std::string>{};
  if (!settingsKeyExists && !keys.empty())
    problems.Add(Severity::Error, "the key " + InQuotes(store::FullKeyName(store::SettingsKeyPath())) +
                                      " is missing while lists have keys: no list is named, and the window shows none");
  // When the names cannot be read, every list key is looked into, and none is
  // taken for a stray.
  const std::vector<std::string> lists =
      names ? CheckListNames(*names, keys, store::FoldedRegistryName, problems) : keys;
  SeenMemberFiles seen;
  for (const std::string& name : lists) CheckList(name, seen, problems);

  CheckUnknownValues(*product, std::vector<std::span<const store::ValueRow<store::GlobalSettings>>>{},
                     {store::kChangeSignalValueName}, "the product key", problems);
  CheckUnknownSubKeys(*product, {store::kSettingsKeyName, store::kListsKeyName}, "the product key", problems);
  CheckStrayFiles(problems);
  return problems;
}

}  // namespace tarq::console

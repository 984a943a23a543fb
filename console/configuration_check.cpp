#include "configuration_check.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "comma_text.h"
#include "mailing_list.h"
#include "member_file.h"
#include "password_value.h"
#include "registry.h"
#include "unit_Common.h"
#include "value_rows.h"

namespace tarq::console {
namespace {

constexpr char kListsValueName[] = "Lists";

struct StoredValue {
  DWORD type = REG_NONE;
  std::string data;  // as the registry holds it, terminating zero included

  // The text as the store reads it: up to its first zero byte.
  std::string Text() const { return data.substr(0, data.find('\0')); }
};

// A key opened for reading only. The store opens its keys with the right to create
// them, and creates them; a check must leave the registry as it found it.
class ReadOnlyKey {
 public:
  explicit ReadOnlyKey(const std::string& path)
      : path_(path), status_(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | store::kViewFlag, &key_)) {}
  ReadOnlyKey(const ReadOnlyKey&) = delete;
  ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;
  ~ReadOnlyKey() {
    if (key_) RegCloseKey(key_);
  }

  bool IsOpen() const { return status_ == ERROR_SUCCESS; }
  bool IsMissing() const { return status_ == ERROR_FILE_NOT_FOUND; }

  // Adds an error when the key exists but cannot be opened; true when it is open.
  bool OpenOrReport(ProblemList& problems) const {
    if (!IsOpen() && !IsMissing())
      problems.Add(Severity::Error, "the key " + InQuotes("HKEY_LOCAL_MACHINE\\" + path_) + " cannot be read (error " +
                                        std::to_string(status_) + ")");
    return IsOpen();
  }

  // The value's type and bytes; nothing when it is missing.
  std::optional<StoredValue> Value(const std::string& name) const {
    StoredValue value;
    DWORD size = 0;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    value.data.resize(size);
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.data.data()),
                         &size) != ERROR_SUCCESS)
      return std::nullopt;
    value.data.resize(size);
    return value;
  }

  std::vector<std::string> SubKeyNames() const {
    std::vector<std::string> names;
    DWORD longestName = 0;
    if (RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, &longestName, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
      return names;
    std::vector<char> name(longestName + 1);
    for (DWORD index = 0;; ++index) {
      DWORD length = static_cast<DWORD>(name.size());
      if (RegEnumKeyExA(key_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name.data(), length);
    }
    return names;
  }

 private:
  HKEY key_ = nullptr;
  std::string path_;
  LONG status_;
};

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
// decipher. Missing values are read as their defaults, so they are no fault.
template <typename Rows>
void CheckValues(const ReadOnlyKey& key, const Rows& rows, const std::string& where, ProblemList& problems) {
  for (const auto& row : rows) {
    const auto value = key.Value(row.name);
    if (!value) continue;
    const std::string name = InQuotes(row.name);
    if (const auto wrong = StoredFormProblem(FormOf(row.kind), value->type, value->data.size())) {
      problems.Add(Severity::Error, where + ": " + name + " " + *wrong);
    } else if (row.kind == store::ValueKind::Password) {
      if (const auto failure = DecipherFailure(store::DecipherPassword(value->Text())))
        problems.Add(Severity::Error, where + ": " + name + " does not decipher: " + *failure);
    }
  }
}

// Checks the values of the settings key and gives the list names of "Lists": no names
// when the key or the value is missing, as the window reads it; nothing when the
// names cannot be read.
std::optional<std::vector<std::string>> CheckSettings(ProblemList& problems) {
  const ReadOnlyKey key(store::SettingsKeyPath());
  if (!key.OpenOrReport(problems)) {
    if (key.IsMissing()) return std::vector<std::string>{};
    return std::nullopt;
  }
  CheckValues(key, store::SettingsRows(), "settings", problems);
  const auto lists = key.Value(kListsValueName);
  if (!lists) return std::vector<std::string>{};
  if (StoredFormProblem(StoredForm::Text, lists->type, lists->data.size())) return std::nullopt;
  return store::DecodeCommaText(lists->Text());
}

// The member file "Members" names: it must be there and readable, and its members
// should look like mail addresses.
void CheckMemberFile(const ReadOnlyKey& key, const std::string& listName, const std::string& where,
                     ProblemList& problems) {
  const auto members = key.Value(store::kMembersValueName);
  if (members) {
    if (const auto wrong = StoredFormProblem(StoredForm::Text, members->type, members->data.size())) {
      problems.Add(Severity::Error, where + ": " + InQuotes(store::kMembersValueName) + " " + *wrong);
      return;
    }
  }
  const std::string path = members ? members->Text() : std::string();
  if (path.empty()) {
    // The store reads such a list as one without members and names a new file when
    // the list is next saved: nothing is lost.
    problems.Add(Severity::Warning, where + ": \"Members\" names no member file; one is made when the list is saved");
    return;
  }
  if (DirectoryExists(path)) {
    problems.Add(Severity::Error, where + ": the member file " + InQuotes(path) + " is a directory");
    return;
  }
  if (!FileExists(path)) {
    problems.Add(Severity::Error, where + ": the member file " + InQuotes(path) + " does not exist");
    return;
  }
  try {
    const store::MemberList list = store::ReadMembersFile(path);
    AddressWarnings warnings(problems, listName);
    for (std::size_t i = 0; i < list.size(); ++i) warnings.Check(i + 1, list[i]);
    warnings.Finish();
  } catch (const store::StoreError& error) {
    problems.Add(Severity::Error, where + ": the member file cannot be read: " + error.what());
  }
}

void CheckList(const std::string& name, ProblemList& problems) {
  const ReadOnlyKey key(store::ListKeyPath(name));
  if (!key.OpenOrReport(problems)) return;
  const std::string where = "list " + InQuotes(name);
  CheckValues(key, store::ListRowsBeforeMembers(), where, problems);
  CheckValues(key, store::ListRowsAfterMembers(), where, problems);
  CheckMemberFile(key, name, where, problems);
}

}  // namespace

ProblemList CheckConfiguration() {
  ProblemList problems;
  const ReadOnlyKey product(store::ProductKeyPath());
  if (product.IsMissing()) {
    problems.Add(Severity::Warning, "there is no configuration: the key " +
                                        InQuotes("HKEY_LOCAL_MACHINE\\" + store::ProductKeyPath()) + " does not exist");
    return problems;
  }
  if (!product.OpenOrReport(problems)) return problems;

  const auto names = CheckSettings(problems);
  const ReadOnlyKey listsKey(store::ListsKeyPath());
  if (!listsKey.OpenOrReport(problems) && !listsKey.IsMissing()) return problems;
  const std::vector<std::string> keys = listsKey.IsOpen() ? listsKey.SubKeyNames() : std::vector<std::string>{};
  // When the names cannot be read, every list key is looked into, and none is
  // taken for a stray.
  const std::vector<std::string> lists = names ? CheckListNames(*names, keys, store::SameListName, problems) : keys;
  for (const std::string& name : lists) CheckList(name, problems);
  return problems;
}

}  // namespace tarq::console

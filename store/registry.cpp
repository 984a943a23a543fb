/*
 * Wraps the ANSI registry calls for keys under HKEY_LOCAL_MACHINE. Opening or creating a key gives
 * a KeyOpening, which holds either the open key or the path and the system's error; the caller
 * then chooses whether a failure throws, counts as missing or is passed over. The open key belongs
 * to one RegistryKey, which closes it and through which values are read, written and listed.
 * Opening, creating and deleting keys pass the same kViewFlag, so that they work on the same view
 * of the registry. Each successful change is followed by TestOnlyAfterWrite.
 */
#include "store/registry.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/text_rules.h"
#include "common/windows_text.h"
#include "store/test_only_hooks.h"


namespace tarq::store {
namespace {

// The rights of KEY_READ without KEY_NOTIFY, so a key that grants reading but not notification
// still counts as existing.
constexpr REGSAM kKeyExistsRights = READ_CONTROL | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

[[noreturn]] void ThrowGetFailed(const std::string& name) { throw ValueError(FillIn(kGetDataFailed, {name})); }
[[noreturn]] void ThrowInvalidType(const std::string& name) { throw ValueError(FillIn(kInvalidDataType, {name})); }
[[noreturn]] void ThrowSetFailed(const std::string& name) { throw StoreError(FillIn(kSetDataFailed, {name})); }

// Only ERROR_FILE_NOT_FOUND counts as missing. The other errors must stay apart from it, because
// readers take a missing key for defaults.
KeyStatus StatusOf(long error) {
  switch (error) {
    case ERROR_SUCCESS: return KeyStatus::Opened;
    case ERROR_FILE_NOT_FOUND: return KeyStatus::Missing;
    case ERROR_ACCESS_DENIED: return KeyStatus::Refused;
    default: return KeyStatus::Failed;
  }
}

// Every value write ends here. The size is in bytes and must include the closing zero of a text,
// since nothing is added.
void SetValue(HKEY key, const std::string& name, DWORD type, const void* data, std::size_t size) {
  if (RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) !=
      ERROR_SUCCESS)
    ThrowSetFailed(name);
  TestOnlyAfterWrite();
}

}  // namespace

KeyError::KeyError(std::string_view action, const std::string& path, long status)
    : StoreError("Cannot " + std::string(action) + " the registry key \"" + FullKeyName(path) + "\": " +
                 SystemErrorText(static_cast<unsigned long>(status))),
      status_(status) {}

std::string TooLongValueMessage(std::string_view subject, std::size_t bytes, ByteCount count) {
  return std::string(subject) + " is too long to be stored: it would take " +
         (count == ByteCount::AtLeast ? "at least " : "") + std::to_string(bytes) +
         " bytes of the registry, where a value holds at most " + std::to_string(kMaxTextValueBytes);
}

ValueTooLong::ValueTooLong(std::string_view subject, std::size_t bytes)
    : StoreError(TooLongValueMessage(subject, bytes)) {}

// The paths leave out the root key, which the registry calls take as a separate argument;
// FullKeyName puts it back for messages.
std::string ProductKeyPath() { return std::string("Software\\") + kCompanyKeyName + "\\" + kProductKeyName; }
std::string SettingsKeyPath() { return ProductKeyPath() + "\\" + kSettingsKeyName; }
std::string ListsKeyPath() { return ProductKeyPath() + "\\" + kListsKeyName; }
std::string ListKeyPath(std::string_view listName) { return ListsKeyPath() + "\\" + std::string(listName); }
std::string FullKeyName(const std::string& path) { return "HKEY_LOCAL_MACHINE\\" + path; }

KeyOpening RegistryKey::TryOpen(const std::string& path, REGSAM rights) {
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, rights | kViewFlag, &key);
  if (result != ERROR_SUCCESS) return KeyOpening(path, result);
  return KeyOpening(RegistryKey(key, path));
}

// Opens the key when it is there already and otherwise creates it, along with any missing parents.
KeyOpening RegistryKey::TryCreate(const std::string& path) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  const LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS | kViewFlag, nullptr, &key, &disposition);
  if (result != ERROR_SUCCESS) return KeyOpening(path, result);
  // Opening a key that was already there changes nothing, so it does not count as a write.
  if (disposition == REG_CREATED_NEW_KEY) TestOnlyAfterWrite();
  return KeyOpening(RegistryKey(key, path));
}

RegistryKey RegistryKey::Create(const std::string& path) { return TryCreate(path).OrThrow("create"); }

// The registry call deletes only a key without sub-keys, so the children go first: for A with A\\B
// and A\\C the order is A\\B, A\\C, A. A key that is missing gives false.
bool RegistryKey::DeleteTree(const std::string& path) {
  std::vector<std::string> subKeys;
  // All names are gathered before anything is deleted, since deleting during the listing would
  // shift the indexes. The handle closes at the end of this block. A key that will not open is
  // still tried for deletion below.
  if (auto key = TryOpen(path, KEY_ALL_ACCESS)) {
    try {
      subKeys = key->SubKeyNames();
    } catch (const KeyError&) {
      return false;
    }
  }
  // A sub-key that stays keeps the key itself from being deleted, which the result
  // says.
  for (const std::string& subKey : subKeys) static_cast<void>(DeleteTree(path + "\\" + subKey));
  const bool deleted = RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), kViewFlag, 0) == ERROR_SUCCESS;
  if (deleted) TestOnlyAfterWrite();
  return deleted;
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), path_(std::move(other.path_)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Without this test, moving a key onto itself would close the handle and then keep the closed
  // one.
  if (this != &other) {
    if (key_) RegCloseKey(key_);
    key_ = std::exchange(other.key_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

// Passing no buffer asks only for the size, so a value of any type or length counts, an empty one
// too.
bool RegistryKey::ValueExists(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  return RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

std::string RegistryKey::ReadText(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  // A value that cannot be queried, or holds no bytes, reads as empty text before its type is
  // looked at. ReadInteger, in contrast, throws for a missing value.
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::vector<char> data(size);
  // If the value has grown since its size was asked for, the buffer is too short and the call
  // fails, which throws.
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    ThrowGetFailed(name);
  if (type != REG_SZ && type != REG_EXPAND_SZ) ThrowInvalidType(name);
  // A stored text need not end in a zero byte. Without one, find gives npos and the whole of the
  // data is taken; otherwise the text ends before the first zero.
  const std::string_view text(data.data(), std::min<std::size_t>(size, data.size()));
  return std::string(text.substr(0, text.find('\0')));
}

std::int32_t RegistryKey::ReadInteger(const std::string& name) const {
  DWORD type = 0;
  std::array<BYTE, 4> data{};
  DWORD size = static_cast<DWORD>(data.size());
  // Data longer than four bytes fails here, before the type check: the text "hello" throws as
  // unreadable, while "10", three bytes with its zero, throws as the wrong type.
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) ThrowGetFailed(name);
  if (type != REG_DWORD) ThrowInvalidType(name);
  // The lowest byte comes first: B4 00 00 00 is 180, and four FF bytes become -1 in the signed
  // result.
  const std::uint32_t pattern = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  return static_cast<std::int32_t>(pattern);
}

bool RegistryKey::ReadBoolean(const std::string& name) const { return ReadInteger(name) != 0; }

void RegistryKey::WriteText(const std::string& name, std::string_view text) {
  // A view need not be followed by a zero byte, so the text is copied to gain one. The size below
  // counts it: "abc" is stored as four bytes.
  std::string data(text);
  SetValue(key_, name, REG_SZ, data.c_str(), data.size() + 1);
}

void RegistryKey::WriteInteger(const std::string& name, std::int32_t value) {
  const auto pattern = static_cast<std::uint32_t>(value);
  const std::array<BYTE, 4> data{static_cast<BYTE>(pattern), static_cast<BYTE>(pattern >> 8),
                                 static_cast<BYTE>(pattern >> 16), static_cast<BYTE>(pattern >> 24)};
  SetValue(key_, name, REG_DWORD, data.data(), data.size());
}

void RegistryKey::WriteBoolean(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

// Takes the bytes as they are, whatever the type, with a text's closing zero still among them, so
// that WriteRawValue can put the same value back.
std::optional<RegistryValue> RegistryKey::RawValue(const std::string& name) const {
  RegistryValue value{name, REG_NONE, {}};
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  value.data.resize(size);
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data.data()), &size) !=
      ERROR_SUCCESS)
    ThrowGetFailed(name);
  // The value may have shrunk between the two calls; this drops the bytes that were not filled.
  value.data.resize(size);
  value.type = type;
  return value;
}

std::vector<RegistryValue> RegistryKey::Values() const {
  std::vector<RegistryValue> values;
  // Room for the longest value name (16383 characters) in any ANSI code page, so a
  // short buffer can only be the data buffer.
  std::vector<char> name(32768);
  std::vector<BYTE> data(1024);
  for (DWORD index = 0;;) {
    // The call overwrites both lengths with what it used, so each round must set them to the full
    // buffers again.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    const LONG status = RegEnumValueA(key_, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) return values;
    if (status == ERROR_MORE_DATA) {
      // The same index is tried again with more room. Doubling makes sure the buffer grows
      // whatever size was reported: from 1024, a report of 5000 gives 5000 and one of 1500 gives
      // 2048.
      data.resize(std::max<std::size_t>(data.size() * 2, dataSize));
      continue;
    }
    if (status != ERROR_SUCCESS) throw KeyError("read", path_, status);
    values.push_back({std::string(name.data(), nameLength), type,
                      std::string(reinterpret_cast<const char*>(data.data()), dataSize)});
    ++index;
  }
}

void RegistryKey::WriteRawValue(const RegistryValue& value) {
  SetValue(key_, value.name, value.type, value.data.data(), value.data.size());
}

void RegistryKey::DeleteValue(const std::string& name) {
  // A value that is not there fails too, so a caller that does not know must ask ValueExists
  // first.
  if (RegDeleteValueA(key_, name.c_str()) != ERROR_SUCCESS)
    throw StoreError("Cannot delete the value '" + name + "' of \"" + FullKeyName(path_) + "\"");
  TestOnlyAfterWrite();
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
  std::vector<std::string> names;
  // Key names have at most 255 characters, two bytes each in any ANSI code page.
  std::vector<char> name(512);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status = RegEnumKeyExA(key_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return names;
    if (status != ERROR_SUCCESS) throw KeyError("read", path_, status);
    names.emplace_back(name.data(), length);
  }
}

KeyStatus KeyOpening::Status() const { return StatusOf(error_); }

// Moves the key out, so the opening is used up; hence the call only on an rvalue.
RegistryKey KeyOpening::OrThrow(std::string_view action) && {
  if (!key_) throw KeyError(action, path_, error_);
  return std::move(*key_);
}

void KeyOpening::ThrowUnlessOpenedOrMissing(std::string_view action) const {
  if (!key_ && Status() != KeyStatus::Missing) throw KeyError(action, path_, error_);
}

// An empty result means one thing only, that the key is missing. Every other failure has thrown by
// then.
std::optional<RegistryKey> KeyOpening::UnlessMissing(std::string_view action) && {
  ThrowUnlessOpenedOrMissing(action);
  return std::move(key_);
}

std::optional<RegistryKey> KeyOpening::IfOpened() && { return std::move(key_); }

bool KeyError::Refused() const { return StatusOf(status_) == KeyStatus::Refused; }

// A step of a change must not be skipped unnoticed, so there a failure throws. Under any other
// policy the caller gets an empty result and no reason.
std::optional<RegistryKey> OpenForWriting(const std::string& path, SavePolicy policy) {
  if (policy == SavePolicy::StepOfAChange) return RegistryKey::Create(path);
  return RegistryKey::TryCreate(path).IfOpened();
}

std::optional<RegistryKey> OpenForReading(const std::string& path, ReadPolicy policy) {
  auto opening = RegistryKey::TryOpen(path, KEY_READ);
  // Only Lenient hides a refused key. Tolerant opens as Strict does, its leniency being for values
  // alone.
  if (policy == ReadPolicy::Lenient) return std::move(opening).IfOpened();
  return std::move(opening).UnlessMissing("read");
}

std::string FoldedRegistryName(std::string_view name) {
  std::wstring wide = WideFromAnsi(name);
  // An empty name is left out because the call rejects a length of 0. The mapping may write over
  // its own input, as plain upper-casing keeps the length, and the invariant locale keeps the
  // result independent of the user's language.
  if (!wide.empty())
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()), wide.data(),
                  static_cast<int>(wide.size()), nullptr, nullptr, 0);
  return Utf8FromWide(wide);
}

// Compares the folded forms, so "Lists" and "LISTS" are the same name.
bool SameRegistryName(std::string_view a, std::string_view b) { return FoldedRegistryName(a) == FoldedRegistryName(b); }

// False for any failure to open, so a key that exists but refuses these rights is reported as
// absent. The handle is closed at once.
bool KeyExists(const std::string& path) {
  return static_cast<bool>(RegistryKey::TryOpen(path, kKeyExistsRights));
}

}  // namespace tarq::store

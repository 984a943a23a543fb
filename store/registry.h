// Registry access of the configuration store. Every key lies below
// HKEY_LOCAL_MACHINE and is opened here, in the 32-bit view, where the 32-bit
// service reads it. Keys are move-only RAII handles. Opening gives the key or a
// status that tells a missing key from a refused one (TryOpen); read and write
// errors throw StoreError with the texts the window shows, and a key that cannot be
// opened, when the caller makes that an error, KeyError, whose text names the key
// and the system's reason.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/read_policy.h"
#include "store/registry_names.h"
#include "store/registry_text.h"
#include "store/save_policy.h"

namespace tarq::store {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a value that cannot be read or written says, its name filled in (FillIn).
inline constexpr char kInvalidDataType[] = "Invalid data type for '%s'";
inline constexpr char kGetDataFailed[] = "Failed to get data for '%s'";
inline constexpr char kSetDataFailed[] = "Failed to set data for '%s'";

// A value that cannot be read as its kind: the wrong registry type, or data that
// cannot be got (kInvalidDataType, kGetDataFailed).
class ValueError : public StoreError {
 public:
  using StoreError::StoreError;
};

// A key the registry would not open, create, read or delete.
class KeyError : public StoreError {
 public:
  // "Cannot <action> the registry key "HKEY_LOCAL_MACHINE\<path>": <reason>"
  KeyError(std::string_view action, const std::string& path, long status);
  long Status() const { return status_; }
  // The system refused the rights asked for: an unelevated program, say.
  bool Refused() const;

 private:
  long status_;
};

// The most bytes one text value may take, its terminating zero included. Windows
// documents 1 MB as the size limit of a value in the standard registry format (and
// advises a file for anything long); Wine keeps values of 256 MB and more (measured),
// so it would never show the limit: the limit is the one Windows sets.
inline constexpr std::size_t kMaxTextValueBytes = 1024 * 1024;

// A text that would take more than kMaxTextValueBytes as a value; what refuses it
// names it as the subject of the message.
class ValueTooLong : public StoreError {
 public:
  ValueTooLong(std::string_view subject, std::size_t bytes);
};
// How the bytes a message names were counted: exactly, or as the fewest the value
// can take (known before the value is made, for a text too big to make it from).
enum class ByteCount { Exactly, AtLeast };
std::string TooLongValueMessage(std::string_view subject, std::size_t bytes, ByteCount count = ByteCount::Exactly);

// Key paths below HKEY_LOCAL_MACHINE.
std::string ProductKeyPath();                        // Software\Vardel\Vardel Quorin
std::string SettingsKeyPath();                       // ...\Settings
std::string ListsKeyPath();                          // ...\Lists
std::string ListKeyPath(std::string_view listName);  // ...\Lists\<name>

// The key's name as messages and the settings file give it: HKEY_LOCAL_MACHINE\...
std::string FullKeyName(const std::string& path);

// Access rights added to every open, so 64-bit and 32-bit programs share one view.
inline constexpr REGSAM kViewFlag = KEY_WOW64_32KEY;

// What opening a key came to: opened, missing, refused the rights asked for (an
// unelevated program, a key's security), or failed for another reason.
enum class KeyStatus { Opened, Missing, Refused, Failed };

class KeyOpening;

// A key below HKEY_LOCAL_MACHINE; every key is opened here, in the 32-bit view.
class RegistryKey {
 public:
  // Opens an existing key with the rights: the key, or the status that tells a
  // missing key from a refused one. Creates nothing.
  [[nodiscard]] static KeyOpening TryOpen(const std::string& path, REGSAM rights);
  // Opens the path with KEY_ALL_ACCESS, creating every missing key on the way.
  [[nodiscard]] static KeyOpening TryCreate(const std::string& path);
  // The same, throwing KeyError when it fails.
  static RegistryKey Create(const std::string& path);
  // Deletes the key with its whole sub-tree, deepest first; true when the key itself
  // was deleted. A key whose sub-keys cannot be listed stays, with them.
  [[nodiscard]] static bool DeleteTree(const std::string& path);

  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  const std::string& Path() const { return path_; }

  bool ValueExists(const std::string& name) const;

  // A missing or empty value reads as the empty text; REG_EXPAND_SZ is taken
  // literally; the text ends at its first zero byte.
  std::string ReadText(const std::string& name) const;
  std::int32_t ReadInteger(const std::string& name) const;
  bool ReadBoolean(const std::string& name) const;

  void WriteText(const std::string& name, std::string_view text);
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteBoolean(const std::string& name, bool value);

  // Values as the registry holds them: type and bytes, terminating zeros included.
  std::optional<RegistryValue> RawValue(const std::string& name) const;
  std::vector<RegistryValue> Values() const;  // in the registry's order
  void WriteRawValue(const RegistryValue& value);
  void DeleteValue(const std::string& name);
  // The names of the key's sub-keys. Throws KeyError when they cannot be read.
  std::vector<std::string> SubKeyNames() const;

 private:
  RegistryKey(HKEY key, std::string path) : key_(key), path_(std::move(path)) {}

  HKEY key_ = nullptr;
  std::string path_;
};

// The key TryOpen or TryCreate opened, or the status that says why there is none.
class [[nodiscard]] KeyOpening {
 public:
  explicit KeyOpening(RegistryKey key) : key_(std::move(key)) {}
  KeyOpening(std::string path, long error) : path_(std::move(path)), error_(error) {}

  explicit operator bool() const { return key_.has_value(); }
  RegistryKey& operator*() { return *key_; }
  RegistryKey* operator->() { return &*key_; }
  const RegistryKey& operator*() const { return *key_; }
  const RegistryKey* operator->() const { return &*key_; }

  [[nodiscard]] KeyStatus Status() const;
  // The system's error code; ERROR_SUCCESS when the key opened.
  [[nodiscard]] long Error() const { return error_; }

  // The key; KeyError naming the action ("open", "read") when there is none.
  [[nodiscard]] RegistryKey OrThrow(std::string_view action) &&;
  // The key, or nothing when it is missing; KeyError naming the action when it
  // did not open for another reason.
  [[nodiscard]] std::optional<RegistryKey> UnlessMissing(std::string_view action) &&;
  // The same for a caller that only asks whether the registry would take a change:
  // nothing when the key opened or is missing, else KeyError.
  void ThrowUnlessOpenedOrMissing(std::string_view action) const;
  // The key, or nothing, whatever kept it from opening.
  [[nodiscard]] std::optional<RegistryKey> IfOpened() &&;

 private:
  std::optional<RegistryKey> key_;
  std::string path_;  // of a key that did not open
  long error_ = ERROR_SUCCESS;
};

// The key opened for writing, created when missing; when the registry refuses,
// nothing (SavePolicy::OnItsOwn) or KeyError (SavePolicy::StepOfAChange).
[[nodiscard]] std::optional<RegistryKey> OpenForWriting(const std::string& path, SavePolicy policy);

// The key opened for reading as the policy says; nothing when it is missing (or,
// Lenient, will not open).
[[nodiscard]] std::optional<RegistryKey> OpenForReading(const std::string& path, ReadPolicy policy);

// The name in the form the registry compares names (of keys or of values) in: every
// letter of the code page upper-cased, in UTF-8, so that names the registry takes for
// one fold to the same text. The one fold of registry names.
std::string FoldedRegistryName(std::string_view name);
// True when the registry takes the two names for one: their folds are equal.
bool SameRegistryName(std::string_view a, std::string_view b);

// True when the path opens for reading; creates nothing.
[[nodiscard]] bool KeyExists(const std::string& path);

}  // namespace tarq::store

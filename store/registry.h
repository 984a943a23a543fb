// Registry access of the configuration store. Every key lies below
// HKEY_LOCAL_MACHINE and is opened in the 32-bit view, where the 32-bit service
// reads it. Keys are move-only RAII handles; read and write errors throw StoreError
// with the texts the window shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarq::store {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Key paths below HKEY_LOCAL_MACHINE.
std::string ProductKeyPath();                        // Software\Vardel\Vardel Quorin
std::string SettingsKeyPath();                       // ...\Settings
std::string ListsKeyPath();                          // ...\Lists
std::string ListKeyPath(std::string_view listName);  // ...\Lists\<name>

// Access rights added to every open, so 64-bit and 32-bit programs share one view.
inline constexpr REGSAM kViewFlag = KEY_WOW64_32KEY;

class RegistryKey {
 public:
  // Opens the path with KEY_ALL_ACCESS, creating every missing key on the way;
  // nothing when that fails.
  static std::optional<RegistryKey> OpenOrCreate(const std::string& path);

  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  bool ValueExists(const std::string& name) const;

  // A missing or empty value reads as the empty text; REG_EXPAND_SZ is taken
  // literally; the text ends at its first zero byte.
  std::string ReadText(const std::string& name) const;
  std::int32_t ReadInteger(const std::string& name) const;
  bool ReadBoolean(const std::string& name) const;

  void WriteText(const std::string& name, std::string_view text);
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteBoolean(const std::string& name, bool value);

  HKEY Handle() const { return key_; }

 private:
  explicit RegistryKey(HKEY key) : key_(key) {}
  HKEY key_ = nullptr;
};

// True when the registry takes the two names (of keys or of values) for one: equal
// once every letter of the code page is upper-cased.
bool SameRegistryName(std::string_view a, std::string_view b);

// True when the path opens for reading; creates nothing.
bool KeyExists(const std::string& path);

// Deletes the key with its whole sub-tree, deepest first; true when the key itself
// was deleted. A sub-key whose name cannot be read is skipped.
bool DeleteKeyTree(const std::string& path);

}  // namespace tarq::store

// Test helpers: raw access to the product key (bypassing the store), a key's
// security set for a while, a key deleted for a test to start from, and a test base
// that starts every test from a missing product key.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, whose types it uses
#include <sddl.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/registry.h"

namespace tarq::store {
// Values show in test failures as name, type and bytes.
inline void PrintTo(const RegistryValue& value, std::ostream* out) {
  *out << '"' << value.name << "\" type " << value.type << " data " << ::testing::PrintToString(value.data);
}
}  // namespace tarq::store

namespace tarq::test {

struct RawValue {
  DWORD type = REG_NONE;
  std::string data;
  bool operator==(const RawValue&) const = default;
};

// The value as the registry holds it, in the 32-bit view; nothing when missing.
inline std::optional<RawValue> ReadRaw(const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return std::nullopt;
  RawValue value;
  DWORD size = 0;
  LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.data.resize(size);
    status = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.data.data()), &size);
    value.data.resize(size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

inline void WriteRaw(const std::string& keyPath, const std::string& name, DWORD type, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Removes the value from a key that must exist.
inline void DeleteValue(const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key),
            ERROR_SUCCESS);
  RegDeleteValueA(key, name.c_str());
  RegCloseKey(key);
}

inline std::string Dword(std::uint32_t value) {
  return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                     static_cast<char>(value >> 24)};
}

inline std::string SzData(const std::string& text) { return text + '\0'; }

// A REG_DWORD value as a signed number; nothing when missing or of another kind.
inline std::optional<std::int32_t> StoredInteger(const std::string& keyPath, const std::string& name) {
  const auto raw = ReadRaw(keyPath, name);
  if (!raw || raw->type != REG_DWORD || raw->data.size() != 4) return std::nullopt;
  std::int32_t value;
  std::memcpy(&value, raw->data.data(), 4);
  return value;
}

// A REG_SZ value's text up to its first zero byte; nothing when missing or of
// another kind.
inline std::optional<std::string> StoredText(const std::string& keyPath, const std::string& name) {
  const auto raw = ReadRaw(keyPath, name);
  if (!raw || raw->type != REG_SZ) return std::nullopt;
  return raw->data.substr(0, raw->data.find('\0'));
}

// Every value of the key as the registry holds it; none when the key is missing.
inline std::vector<store::RegistryValue> KeyValues(const std::string& keyPath) {
  const auto key = store::RegistryKey::TryOpen(keyPath, KEY_READ);
  return key ? key->Values() : std::vector<store::RegistryValue>{};
}

// Whether the change signal the service polls for has been written.
inline bool ChangeSignalled() { return StoredInteger(store::ProductKeyPath(), "IPC") == 999; }

// Removes the change signal, so that a test sees whether a step writes it.
inline void ClearChangeSignal() {
  if (store::KeyExists(store::ProductKeyPath())) DeleteValue(store::ProductKeyPath(), "IPC");
  ASSERT_FALSE(ReadRaw(store::ProductKeyPath(), "IPC"));
}

// The text of the store error the action throws; "<no error>" when it throws none.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const store::StoreError& error) {
    return error.what();
  }
  return "<no error>";
}

// Gives a key a DACL from an SDDL text for the object's lifetime, then one that
// lets everyone do everything again. The test is the key's owner, so it may always
// change the DACL back.
class KeySecurity {
 public:
  KeySecurity(std::string path, const char* sddl) : path_(std::move(path)) { Apply(sddl); }
  ~KeySecurity() { Apply("D:(A;OICI;KA;;;WD)"); }
  KeySecurity(const KeySecurity&) = delete;
  KeySecurity& operator=(const KeySecurity&) = delete;

 private:
  void Apply(const char* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, WRITE_DAC | KEY_WOW64_32KEY, &key), ERROR_SUCCESS)
        << path_;
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    RegCloseKey(key);
    LocalFree(descriptor);
  }
  std::string path_;
};

// Everyone may read, nobody may write: what an unelevated run meets.
inline constexpr char kReadOnlyForEveryone[] = "D:P(A;OICI;KR;;;WD)";
// Nobody may open it at all.
inline constexpr char kNoAccess[] = "D:P";

// Deletes the key with everything below it, when it is there, so that a test starts
// and ends without it; a key that stays fails the test.
inline void DeleteKeyTree(const std::string& path) {
  if (!store::RegistryKey::DeleteTree(path)) {
    EXPECT_FALSE(store::KeyExists(path)) << "cannot delete " << path;
  }
}

class CleanRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteKeyTree(store::ProductKeyPath());
    ASSERT_FALSE(store::KeyExists(store::ProductKeyPath()));
  }
  void TearDown() override { DeleteKeyTree(store::ProductKeyPath()); }
};

}  // namespace tarq::test

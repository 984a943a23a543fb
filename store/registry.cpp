#include "registry.h"

#include <array>
#include <utility>
#include <vector>

#include "unit_Common.h"

namespace tarq::store {
namespace {

constexpr char kCompanyName[] = "Vardel";
constexpr char kProductName[] = "Vardel Quorin";
constexpr REGSAM kKeyExistsRights = READ_CONTROL | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

std::string ValueError(const char* format, const std::string& name) {
  std::string text = format;
  text.replace(text.find("%s"), 2, name);
  return text;
}

[[noreturn]] void ThrowGetFailed(const std::string& name) { throw StoreError(ValueError("Failed to get data for '%s'", name)); }
[[noreturn]] void ThrowInvalidType(const std::string& name) { throw StoreError(ValueError("Invalid data type for '%s'", name)); }
[[noreturn]] void ThrowSetFailed(const std::string& name) { throw StoreError(ValueError("Failed to set data for '%s'", name)); }

void SetValue(HKEY key, const std::string& name, DWORD type, const void* data, std::size_t size) {
  if (RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) !=
      ERROR_SUCCESS)
    ThrowSetFailed(name);
}

}  // namespace

std::string ProductKeyPath() { return std::string("Software\\") + kCompanyName + "\\" + kProductName; }
std::string SettingsKeyPath() { return ProductKeyPath() + "\\Settings"; }
std::string ListsKeyPath() { return ProductKeyPath() + "\\Lists"; }
std::string ListKeyPath(std::string_view listName) { return ListsKeyPath() + "\\" + std::string(listName); }

std::optional<RegistryKey> RegistryKey::OpenOrCreate(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS | kViewFlag, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  return RegistryKey(key);
}

RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    if (key_) RegCloseKey(key_);
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

bool RegistryKey::ValueExists(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  return RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

std::string RegistryKey::ReadText(const std::string& name) const {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::vector<char> data(size);
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    ThrowGetFailed(name);
  if (type != REG_SZ && type != REG_EXPAND_SZ) ThrowInvalidType(name);
  const std::string_view text(data.data(), std::min<std::size_t>(size, data.size()));
  return std::string(text.substr(0, text.find('\0')));
}

std::int32_t RegistryKey::ReadInteger(const std::string& name) const {
  DWORD type = 0;
  std::array<BYTE, 4> data{};
  DWORD size = static_cast<DWORD>(data.size());
  if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) ThrowGetFailed(name);
  if (type != REG_DWORD) ThrowInvalidType(name);
  const std::uint32_t pattern = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  return static_cast<std::int32_t>(pattern);
}

bool RegistryKey::ReadBoolean(const std::string& name) const { return ReadInteger(name) != 0; }

void RegistryKey::WriteText(const std::string& name, std::string_view text) {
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

bool SameRegistryName(std::string_view a, std::string_view b) {
  const std::wstring wideA = WideFromAnsi(a);
  const std::wstring wideB = WideFromAnsi(b);
  return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                              static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, kKeyExistsRights | kViewFlag, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool DeleteKeyTree(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | kViewFlag, &key) == ERROR_SUCCESS) {
    DWORD subKeyCount = 0;
    DWORD longestName = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeyCount, &longestName, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      std::vector<std::string> subKeys;
      std::vector<char> name(longestName + 1);
      for (DWORD index = subKeyCount; index-- > 0;) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExA(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
          subKeys.emplace_back(name.data(), nameLength);
      }
      for (const std::string& subKey : subKeys) DeleteKeyTree(path + "\\" + subKey);
    }
    RegCloseKey(key);
  }
  return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), kViewFlag, 0) == ERROR_SUCCESS;
}

}  // namespace tarq::store

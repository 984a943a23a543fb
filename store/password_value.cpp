#include "password_value.h"

#include <windows.h>

#include <vector>

#include "TarqCommon.h"
#include "registry.h"

namespace tarq::store {

bool SurvivesRegistryText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), wideLength);
  const int backLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string back(static_cast<std::size_t>(backLength), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, back.data(), backLength, nullptr, nullptr);
  return back == text;
}

std::string EncipherPassword(const std::string& valueName, std::string_view plain,
                             const std::function<std::uint32_t()>& drawPrefix) {
  for (int attempt = 0; attempt < kPasswordDrawLimit; ++attempt) {
    std::string cipher = EncryptStringWithPrefix(plain, CipherKey(), drawPrefix());
    if (SurvivesRegistryText(cipher)) return cipher;
  }
  throw StoreError("The password for '" + valueName +
                   "' cannot be stored: its cipher text would not survive the registry");
}

std::string EncipherPassword(const std::string& valueName, std::string_view plain) {
  return EncipherPassword(valueName, plain, DrawPrefixNumber);
}

std::string DecipherPassword(std::string_view cipher) { return DecryptString(cipher, CipherKey()); }

}  // namespace tarq::store

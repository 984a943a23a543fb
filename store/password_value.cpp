#include "password_value.h"

#include <windows.h>

#include <vector>

#include "registry.h"

namespace tarq::store {
namespace {

CipherStorage StorageOfCodePage() {
  CipherStorage storage;
  storage.carriesWhole = SurvivesRegistryText;
  CPINFO info{};
  const bool doubleByte = !GetCPInfo(CP_ACP, &info) || info.MaxCharSize > 1;
  // In a single-byte code page every byte stands for itself: one that does not
  // come back alone never comes back. In a double-byte one a byte may lead a pair,
  // so only the whole text tells.
  for (int byte = 0; byte < 256; ++byte) {
    const char text[] = {static_cast<char>(byte)};
    if (byte == 0 || (!doubleByte && !SurvivesRegistryText(std::string_view(text, 1)))) storage.refusedBytes.set(byte);
  }
  return storage;
}

}  // namespace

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

const CipherStorage& RegistryTextStorage() {
  static const CipherStorage storage = StorageOfCodePage();
  return storage;
}

std::string EncipherPassword(const std::string& valueName, std::string_view plain, std::uint32_t firstNumber) {
  if (auto cipher = EncryptForStorage(plain, CipherKey(), firstNumber, RegistryTextStorage())) return std::move(*cipher);
  throw StoreError("The password for '" + valueName +
                   "' cannot be stored: its cipher text would not survive the registry. Please choose another password.");
}

std::string EncipherPassword(const std::string& valueName, std::string_view plain) {
  return EncipherPassword(valueName, plain, DrawPrefixNumber());
}

std::string DecipherPassword(std::string_view cipher) { return DecryptString(cipher, CipherKey()); }

}  // namespace tarq::store

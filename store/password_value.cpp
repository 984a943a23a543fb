#include "store/password_value.h"

#include <windows.h>

#include <vector>

#include "common/TarqCommon.h"
#include "common/cipher_storage.h"
#include "common/windows_text.h"
#include "store/registry.h"

namespace tarq::store {
namespace {

CipherStorage StorageOfCodePage(unsigned codePage) {
  CipherStorage storage;
  storage.carriesWhole = [codePage](std::string_view text) { return SurvivesRegistryText(text, codePage); };
  CPINFO info{};
  storage.doubleByte = !GetCPInfo(codePage, &info) || info.MaxCharSize > 1;
  // In a single-byte code page every byte stands for itself: one that does not
  // come back alone never comes back. In a double-byte one a byte may lead a pair,
  // so only the whole text tells.
  for (int byte = 0; byte < 256; ++byte) {
    const char text[] = {static_cast<char>(byte)};
    if (byte == 0 || (!storage.doubleByte && !SurvivesRegistryText(std::string_view(text, 1), codePage)))
      storage.refusedBytes.set(byte);
  }
  return storage;
}

}  // namespace

bool SurvivesRegistryText(std::string_view text) { return SurvivesRegistryText(text, CP_ACP); }

// The registry keeps a text in UTF-16: it survives when converting it there and back
// gives the same bytes (an invalid sequence or an unmapped byte comes back changed).
bool SurvivesRegistryText(std::string_view text, unsigned codePage) {
  if (text.find('\0') != std::string_view::npos) return false;
  return CodePageFromWide(codePage, WideFromCodePage(codePage, text)) == text;
}

const CipherStorage& RegistryTextStorage() {
  static const CipherStorage storage = StorageOfCodePage(CP_ACP);
  return storage;
}

CipherStorage RegistryTextStorage(unsigned codePage) { return StorageOfCodePage(codePage); }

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

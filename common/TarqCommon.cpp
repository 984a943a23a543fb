#include "common/TarqCommon.h"

#include <chrono>
#include <random>

#include "common/cipher_settings.h"

namespace tarq {
namespace {

unsigned char Raise(unsigned char byte, unsigned char by) { return static_cast<unsigned char>(byte + by); }
unsigned char Lower(unsigned char byte, unsigned char by) { return static_cast<unsigned char>(byte - by); }

// One generator per process, as the service's own encipherments have.
std::minstd_rand& Generator() {
  static std::minstd_rand generator;
  return generator;
}

// body[k] = text[k] op keyMaterial[k mod length], with the key material as stored.
template <typename Op>
void ApplyKeyMaterial(std::string& text, std::string_view keyMaterial, Op op) {
  // The key material must not be empty unless the text is, because its size is the divisor. With 6
  // bytes of material, text byte 7 meets material byte 1.
  for (std::size_t k = 0; k < text.size(); ++k) {
    text[k] = static_cast<char>(op(static_cast<unsigned char>(text[k]),
                                   static_cast<unsigned char>(keyMaterial[k % keyMaterial.size()])));
  }
}

}  // namespace

unsigned char KeyMaterialByte(unsigned char byte, unsigned char offset) { return Raise(byte, offset); }

std::string_view CipherKey() { return build::kCipherKey; }

unsigned char CipherOffset() { return build::kCipherOffset; }

std::uint32_t DrawPrefixNumber() {
  // The high-resolution clock stands for the performance counter.
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // The remainder plus one lies in 1 to 2147483646, exactly the states minstd_rand can hold, so
  // the engine never has to replace a zero seed.
  Generator().seed(static_cast<std::uint_fast32_t>(static_cast<std::uint64_t>(ticks) % 2147483646u + 1u));
  std::uniform_int_distribution<std::uint32_t> draw(0, kLastPrefixNumber - kFirstPrefixNumber);
  return draw(Generator()) + kFirstPrefixNumber;
}

std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber) {
  return EncryptStringWithPrefix(plain, key, prefixNumber, build::kCipherOffset);
}

std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber,
                                    unsigned char offset) {
  if (key.empty()) return std::string(kEncryptEmptyKeyError);
  const std::string digits = std::to_string(prefixNumber);
  std::string keyMaterial = digits;
  keyMaterial.append(key);
  for (char& byte : keyMaterial) byte = static_cast<char>(KeyMaterialByte(static_cast<unsigned char>(byte), offset));

  std::string body(plain);
  ApplyKeyMaterial(body, keyMaterial, Raise);

  // The length digit is written as it is, without the offset. With prefix 1970, key "ab" and
  // offset 1, the material is "2:81bc"; plain "A" becomes 0x41 + 0x32 = "s", and the result is
  // "42:81bcs".
  std::string cipher = std::to_string(digits.size());
  cipher += keyMaterial;
  cipher += body;
  return cipher;
}

std::string EncryptString(std::string_view plain, std::string_view key) {
  // Checked before the draw, so an empty key leaves the generator untouched.
  if (key.empty()) return std::string(kEncryptEmptyKeyError);
  return EncryptStringWithPrefix(plain, key, DrawPrefixNumber());
}

std::string DecryptString(std::string_view cipher, std::string_view key) {
  return DecryptString(cipher, key, build::kCipherOffset);
}

std::string DecryptString(std::string_view cipher, std::string_view key, unsigned char offset) {
  // Tested before the key, so an empty cipher text gives an empty text even under an empty key.
  if (cipher.empty()) return {};
  if (key.empty()) return std::string(kDecryptWrongKeyError);

  const unsigned char lengthDigit = static_cast<unsigned char>(cipher.front());
  if (lengthDigit < '0' || lengthDigit > '9') return std::string(kDecryptCorruptedError);
  const std::size_t digitCount = lengthDigit - '0';

  std::string_view rest = cipher.substr(1);
  // substr stops at the end of the text, so a short cipher text gives short material and an empty
  // body instead of an exception.
  const std::string_view keyMaterial = rest.substr(0, digitCount + key.size());
  const std::string_view body = rest.substr(keyMaterial.size());

  // The key travels at the end of the key material; a cut-off material is shorter
  // than the key and so never matches it.
  const std::size_t keyStart = keyMaterial.size() > key.size() ? keyMaterial.size() - key.size() : 0;
  const std::string_view travelledKey = keyMaterial.substr(keyStart);
  if (travelledKey.size() != key.size()) return std::string(kDecryptWrongKeyError);
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (Lower(static_cast<unsigned char>(travelledKey[i]), offset) != static_cast<unsigned char>(key[i]))
      return std::string(kDecryptWrongKeyError);
  }

  std::string plain(body);
  // The material is subtracted with its offset still on, just as it was added: 0x73 - 0x32 gives
  // "A" again.
  ApplyKeyMaterial(plain, keyMaterial, Lower);
  return plain;
}

bool IsDecryptError(std::string_view deciphered) {
  return deciphered == kDecryptWrongKeyError || deciphered == kDecryptCorruptedError;
}

}  // namespace tarq

// The password cipher shared with the mailing-list service.
//
// A cipher text is one length digit d, then the key material (the decimal prefix
// number followed by the key text, every byte raised by the offset), then the body
// (every plain byte raised by the key material, repeated as needed). All arithmetic
// wraps modulo 256. The service deciphers the same layout with the same key and
// offset, so both are fixed build settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarq {

inline constexpr std::string_view kEncryptEmptyKeyError = "TarqEncryptError*-*Password can't be empty";
inline constexpr std::string_view kDecryptWrongKeyError = "TarqEncryptError*-*Incorrect password";
inline constexpr std::string_view kDecryptCorruptedError = "TarqCryptError*-*String corrupted";

// Prefix numbers lie in this range, so they have 4 to 8 digits.
inline constexpr std::uint32_t kFirstPrefixNumber = 1970;
inline constexpr std::uint32_t kLastPrefixNumber = 10001968;

// The key text that every stored password is enciphered under (a build setting).
std::string_view CipherKey();

// Enciphers under a freshly drawn prefix number (the generator is re-seeded from
// the clock on every call). Returns kEncryptEmptyKeyError when the key is empty.
std::string EncryptString(std::string_view plain, std::string_view key);

// The same with a given prefix number, for a caller that has to pick it.
std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber);

// Re-seeds the process's generator from the clock and draws a prefix number.
std::uint32_t DrawPrefixNumber();

// Deciphers; never reads outside the text. Returns the plain text, the empty text
// for an empty cipher text, or one of the two decipher error texts.
std::string DecryptString(std::string_view cipher, std::string_view key);

}  // namespace tarq

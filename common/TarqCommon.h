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

// The key text that every stored password is enciphered under, and the offset that
// raises the key material (both build settings).
std::string_view CipherKey();
unsigned char CipherOffset();

// A byte of the key material: a digit of the prefix number or a byte of the key,
// raised by the offset.
unsigned char KeyMaterialByte(unsigned char byte, unsigned char offset);

// Enciphers under a freshly drawn prefix number (the generator is re-seeded from
// the clock on every call). Returns kEncryptEmptyKeyError when the key is empty.
std::string EncryptString(std::string_view plain, std::string_view key);

// The same with a given prefix number, for a caller that has to pick it; the
// second form also with a given offset, for tests of other build settings.
std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber);
std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber,
                                    unsigned char offset);

// Re-seeds the process's generator from the clock and draws a prefix number.
std::uint32_t DrawPrefixNumber();

// Deciphers; never reads outside the text. Returns the plain text, the empty text
// for an empty cipher text, or one of the two decipher error texts.
std::string DecryptString(std::string_view cipher, std::string_view key);
std::string DecryptString(std::string_view cipher, std::string_view key, unsigned char offset);

// True when DecryptString gave one of its error texts: the cipher text does not
// decipher under that key and offset.
bool IsDecryptError(std::string_view deciphered);

// What the window and the console tool say of a stored password that does not
// decipher under this build's key and offset, and why that happens.
inline constexpr char kUnreadablePasswordText[] = "cannot be read with this program's key";
inline constexpr char kUnreadablePasswordReason[] =
    "it was stored by a program built with another key or offset, typed in by hand, or damaged";

}  // namespace tarq

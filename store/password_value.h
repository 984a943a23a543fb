// Enciphering a password for the registry. A cipher text is stored as a text, which
// ends at its first zero byte and passes through the ANSI code page; the prefix
// number is searched for so that the cipher text comes back whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/TarqCommon.h"
#include "common/cipher_storage.h"


namespace tarq::store {

// True when the text holds no zero byte and the code page carries it unchanged:
// the system's ANSI code page, or the given one.
bool SurvivesRegistryText(std::string_view text);
bool SurvivesRegistryText(std::string_view text, unsigned codePage);

// What a registry text carries under the system's ANSI code page, or under the
// given one (as a program running with that code page would store it).
const CipherStorage& RegistryTextStorage();
CipherStorage RegistryTextStorage(unsigned codePage);

// A cipher text of the password under the system key that survives the registry,
// searched from the given prefix number (EncryptForStorage). Throws StoreError
// naming the value when no prefix number serves.
std::string EncipherPassword(const std::string& valueName, std::string_view plain, std::uint32_t firstNumber);
// The same from a freshly drawn prefix number.
std::string EncipherPassword(const std::string& valueName, std::string_view plain);

// The plain text; one of DecryptString's error texts (IsDecryptError) when the
// stored text does not decipher under this build's key and offset: written by a
// build with another key or offset, typed in by hand, or damaged.
std::string DecipherPassword(std::string_view cipher);

}  // namespace tarq::store

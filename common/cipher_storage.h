// Enciphering a password for a place that does not carry every byte: the search for
// a prefix number whose cipher text (TarqCommon.h) the place stores whole. A registry
// text ends at its first zero byte and passes through the ANSI code page
// (store/password_value.h describes one for the registry); no Windows here.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarq {

// What a place that stores cipher texts carries. A registry text ends at its first
// zero byte and passes through the ANSI code page: a single-byte code page carries
// each byte or not on its own (refusedBytes, the zero byte always among them); a
// double-byte one decides by the bytes around it, which only the whole text tells
// (carriesWhole, with doubleByte set).
struct CipherStorage {
  std::bitset<256> refusedBytes;
  std::function<bool(std::string_view cipher)> carriesWhole;
  bool doubleByte = false;
};

// At most this many whole texts are tried before a search gives up.
inline constexpr int kCipherSearchLimit = 1 << 16;

// A cipher text of the plain text that the storage carries whole, under the first
// prefix number when that one serves. Every number whose cipher text would hold a
// refused byte is ruled out digit by digit. Among the rest:
// - for a single-byte code page, the numbers of the first one's length from it
//   upwards, wrapping round, then the other lengths (4 to 8 digits): a number is
//   found whenever one exists;
// - for a double-byte code page, where the whole-text test decides, the tries are
//   spread: each length in turn, and within a length a stride of about 0.618 of its
//   numbers, so that every length and every leading digit comes early (a run of
//   neighbouring numbers changes only the last digits, and so only a few bytes of
//   the text). Nothing when no number serves within kCipherSearchLimit tries.
std::optional<std::string> EncryptForStorage(std::string_view plain, std::string_view key, std::uint32_t firstNumber,
                                             const CipherStorage& storage);
std::optional<std::string> EncryptForStorage(std::string_view plain, std::string_view key, std::uint32_t firstNumber,
                                             const CipherStorage& storage, unsigned char offset);

}  // namespace tarq

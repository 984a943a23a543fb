// Letter case as an ANSI code page folds it, without Windows: a byte table that
// the programs fill from the system's code page (ansi_case_folding.h) and the
// comparisons that read texts through it. Folding keeps every byte in its place,
// so texts compare byte by byte; both bytes of a double-byte character compare as
// they are.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarq {

// The lower-case form of each single-byte character, and the bytes that lead a
// double-byte character.
struct CaseFolding {
  std::array<unsigned char, 256> lower{};
  std::array<bool, 256> leadsPair{};

  // A-Z to a-z, every other byte as it is.
  static CaseFolding AsciiOnly();
};

// A-Z to a-z (and back), every other byte as it is: how names that Windows compares
// in ASCII (device names, file extensions, option words, root key names, mnemonic
// letters) compare here.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool EqualAsciiFolded(std::string_view a, std::string_view b);
std::string AsciiLowered(std::string_view text);

// The byte as it compares, given whether it follows the lead byte of a double-byte
// character; sets that for the next byte.
unsigned char FoldedByte(char c, bool& trailByte, const CaseFolding& folding);

// Whether the two texts are equal once letter case is folded.
bool EqualFolded(std::string_view a, std::string_view b, const CaseFolding& folding);

// Whether the text begins with the prefix once letter case is folded.
bool StartsWithFolded(std::string_view text, std::string_view prefix, const CaseFolding& folding);

}  // namespace tarq

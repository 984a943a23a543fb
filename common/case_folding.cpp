#include "common/case_folding.h"

#include <cstddef>

namespace tarq {

CaseFolding CaseFolding::AsciiOnly() {
  CaseFolding folding;
  // The table starts out all zero, so without this identity pass unrelated bytes would compare
  // equal.
  for (std::size_t byte = 0; byte < 256; ++byte) folding.lower[byte] = static_cast<unsigned char>(byte);
  for (std::size_t byte = 'A'; byte <= 'Z'; ++byte) folding.lower[byte] = static_cast<unsigned char>(byte - 'A' + 'a');
  return folding;
}

bool EqualAsciiFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

unsigned char FoldedByte(char c, bool& trailByte, const CaseFolding& folding) {
  const auto byte = static_cast<unsigned char>(c);
  if (trailByte) {
    trailByte = false;
    return byte;
  }
  // If 0x81 is marked as a lead byte, the 0x41 after it stays 0x41 and is not folded to 0x61.
  trailByte = folding.leadsPair[byte];
  return trailByte ? byte : folding.lower[byte];
}

bool EqualFolded(std::string_view a, std::string_view b, const CaseFolding& folding) {
  // With equal sizes, the prefix test covers the whole text.
  return a.size() == b.size() && StartsWithFolded(a, b, folding);
}

bool StartsWithFolded(std::string_view text, std::string_view prefix, const CaseFolding& folding) {
  if (text.size() < prefix.size()) return false;
  bool trailText = false;
  bool trailPrefix = false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldedByte(text[i], trailText, folding) != FoldedByte(prefix[i], trailPrefix, folding)) return false;
  }
  return true;
}

}  // namespace tarq

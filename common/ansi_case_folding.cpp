#include "common/ansi_case_folding.h"

#include <windows.h>

namespace tarq {

CaseFolding AnsiCaseFolding() {
  CaseFolding folding = CaseFolding::AsciiOnly();
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    // A lead byte alone is no character: it is marked, not folded.
    if (IsDBCSLeadByte(static_cast<BYTE>(byte))) {
      folding.leadsPair[byte] = true;
      continue;
    }
    char c = static_cast<char>(byte);
    CharLowerBuffA(&c, 1);
    folding.lower[byte] = static_cast<unsigned char>(c);
  }
  return folding;
}

}  // namespace tarq

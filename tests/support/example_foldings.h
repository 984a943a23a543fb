// Letter case of two kinds of code page, for tests of texts compared as the code
// page folds them.
#pragma once

#include "common/case_folding.h"

namespace tarq::test {

// Code page 1252: E acute, 0xC9, folds to e acute, 0xE9.
inline CaseFolding WesternFolding() {
  CaseFolding folding = CaseFolding::AsciiOnly();
  folding.lower[0xC9] = 0xE9;
  return folding;
}

// A double-byte code page in the manner of 932: the byte leads a pair whose second
// byte may be an ASCII letter's, which must not fold.
inline CaseFolding DoubleByteFolding(unsigned char lead) {
  CaseFolding folding = CaseFolding::AsciiOnly();
  folding.leadsPair[lead] = true;
  return folding;
}

}  // namespace tarq::test

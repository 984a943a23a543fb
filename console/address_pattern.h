// The patterns find looks for: an address in which "*" stands for any run of
// characters (none too) and "?" for exactly one. Characters compare as the member
// commands compare addresses: letter case folded by the code page, a double-byte
// character as one character, entries without the spaces and tabs around them.
// No Windows.
#pragma once

#include <string>
#include <string_view>

#include "case_folding.h"

namespace tarq::console {

class AddressPattern {
 public:
  // The pattern without the spaces and tabs around it. Throws UsageError when
  // nothing else is left. "*" and "?" always stand for characters: an address that
  // holds them is found through them.
  AddressPattern(std::string_view pattern, const CaseFolding& folding);

  // Whether the entry, without the spaces and tabs around it, matches the whole
  // pattern. Time grows with the entry's length times the pattern's at worst: a
  // mismatch after "*" only moves that "*" on by one character.
  bool Matches(std::string_view entry) const;

  // The pattern as it is matched.
  const std::string& Text() const { return pattern_; }

 private:
  std::string pattern_;
  CaseFolding folding_;
};

}  // namespace tarq::console

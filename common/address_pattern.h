// The patterns addresses are looked for by, in the console tool's find and the
// window's find box: an address in which "*" stands for any run of characters (none
// too) and "?" for exactly one. Characters compare as the member commands compare
// addresses: letter case folded by the code page, a double-byte character as one
// character, entries without the spaces and tabs around them. No Windows.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/case_folding.h"

namespace tarq {

class AddressPattern {
 public:
  // How a text without "*" and "?" is looked for: as the whole address (find), or as
  // a part of it anywhere (the window's find box). A text with them is always a
  // pattern of the whole address.
  enum class PlainText { WholeAddress, AnywhereInAddress };

  // The pattern without the spaces and tabs around it, which must leave something
  // (std::invalid_argument otherwise). "*" and "?" always stand for characters: an
  // address that holds them is found through them.
  AddressPattern(std::string_view pattern, const CaseFolding& folding, PlainText plain = PlainText::WholeAddress);

  // Whether the entry, without the spaces and tabs around it, matches the whole
  // pattern. Time grows with the entry's length times the pattern's at worst.
  bool Matches(std::string_view entry) const;

  // The pattern as it is matched.
  const std::string& Text() const { return pattern_; }

 private:
  // Under a code page of single bytes only, a part of the pattern between its stars,
  // folded, with how far a search for it may move on past a place it does not fit at,
  // by the folded byte under its last character (Horspool's rule).
  struct Part {
    std::string folded;
    std::array<unsigned char, 256> skip{};
    bool skips = false;  // some byte lets the search move on by more than one
  };
  bool MatchesCharacters(std::string_view text) const;
  bool MatchesBytes(std::string_view text) const;

  std::string pattern_;
  CaseFolding folding_;
  // The first part must begin the entry, the last end it, the others follow in
  // between.
  bool singleBytes_;
  std::vector<Part> parts_;
};

}  // namespace tarq

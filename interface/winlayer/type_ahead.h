// Keyboard search in a list box whose entries the program keeps: typed characters
// build a prefix, a pause starts a new one, and the caret moves to the next entry
// that begins with it, letter case folded as the code page folds it. The same
// letter typed again steps through the entries that begin with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/case_folding.h"
#include "interface/winlayer/list_items.h"

namespace tarq::ui {

class TypeAhead {
 public:
  // A pause of this many milliseconds between two characters starts a new prefix.
  static constexpr std::uint32_t kPauseMs = 1000;

  // Adds a typed character (its bytes: one, or the two of a double-byte character)
  // at the time of its message, in milliseconds (the count may wrap round).
  void Type(std::string_view character, std::uint32_t time, const CaseFolding& folding);
  // The next character starts a new prefix.
  void Reset() { prefix_.clear(); }

  const std::string& Prefix() const { return prefix_; }
  // The prefix is one character typed more than once.
  bool RepeatedLetter() const { return repeated_; }

 private:
  std::string prefix_;
  std::size_t firstLength_ = 0;  // bytes of the prefix's first character
  bool repeated_ = false;
  std::uint32_t lastTime_ = 0;
};

// The entry the search moves to: the first at or after the caret, wrapping round,
// that begins with the prefix; for a repeated letter, the first after the caret
// that begins with that letter. Nothing when no entry does. Without a caret (or
// with one past the end) the search starts at the first entry. Reads the entries
// in place, one at a time.
std::optional<std::size_t> FindTypeAheadMatch(const ListItems& items, std::optional<std::size_t> caret,
                                              std::string_view prefix, bool repeatedLetter,
                                              const CaseFolding& folding);

}  // namespace tarq::ui

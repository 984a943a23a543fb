#include "address_pattern.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "text_rules.h"

namespace tarq {
namespace {

constexpr char kAnyRun = '*';
constexpr char kAnyCharacter = '?';

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The length in bytes of the character at the index: two for a lead byte that has a
// byte after it, else one.
std::size_t CharacterLength(std::string_view text, std::size_t index, const CaseFolding& folding) {
  const bool leads = folding.leadsPair[static_cast<unsigned char>(text[index])];
  return leads && index + 1 < text.size() ? 2 : 1;
}

bool LeadsAnyPair(const CaseFolding& folding) {
  return std::find(folding.leadsPair.begin(), folding.leadsPair.end(), true) != folding.leadsPair.end();
}

}  // namespace

AddressPattern::AddressPattern(std::string_view pattern, const CaseFolding& folding, PlainText plain)
    : pattern_(TrimSpacesAndTabs(pattern)), folding_(folding), singleBytes_(!LeadsAnyPair(folding)) {
  if (pattern_.empty()) throw std::invalid_argument("The pattern is empty");
  if (plain == PlainText::AnywhereInAddress && !HasWildcard(pattern_)) pattern_ = kAnyRun + pattern_ + kAnyRun;
  if (!singleBytes_) return;
  std::string part;
  for (const char c : pattern_) {
    if (c == kAnyRun) {
      foldedParts_.push_back(std::move(part));
      part.clear();
    } else {
      part += c == kAnyCharacter ? c : static_cast<char>(folding_.lower[static_cast<unsigned char>(c)]);
    }
  }
  foldedParts_.push_back(std::move(part));
}

bool AddressPattern::Matches(std::string_view entry) const {
  const std::string_view text = TrimSpacesAndTabs(entry);
  return singleBytes_ ? MatchesBytes(text) : MatchesCharacters(text);
}

// Every character is one byte: each part between two stars is found at the first
// place it fits after the one before, which leaves the most room to those after it.
bool AddressPattern::MatchesBytes(std::string_view text) const {
  const auto fitsAt = [&](std::size_t at, const std::string& part) {
    for (std::size_t i = 0; i < part.size(); ++i)
      if (part[i] != kAnyCharacter && folding_.lower[static_cast<unsigned char>(text[at + i])] !=
                                          static_cast<unsigned char>(part[i]))
        return false;
    return true;
  };
  const std::string& first = foldedParts_.front();
  if (foldedParts_.size() == 1) return text.size() == first.size() && fitsAt(0, first);
  const std::string& last = foldedParts_.back();
  if (text.size() < first.size() + last.size()) return false;
  if (!fitsAt(0, first) || !fitsAt(text.size() - last.size(), last)) return false;
  std::size_t from = first.size();
  const std::size_t end = text.size() - last.size();
  for (std::size_t part = 1; part + 1 < foldedParts_.size(); ++part) {
    const std::string& middle = foldedParts_[part];
    for (;; ++from) {
      if (end - from < middle.size()) return false;
      if (fitsAt(from, middle)) break;
    }
    from += middle.size();
  }
  return true;
}

bool AddressPattern::MatchesCharacters(std::string_view text) const {
  const std::string_view pattern = pattern_;
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t t = 0;
  std::size_t p = 0;
  // After the last "*" met: where the pattern goes on, and where in the text the
  // run that "*" stands for ends so far. A mismatch lets that run take one more
  // character; earlier stars never need to change, since the last one can take up
  // whatever they would.
  std::size_t afterStar = kNoStar;
  std::size_t runEnd = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == kAnyRun) {
      afterStar = ++p;
      runEnd = t;
      continue;
    }
    const std::size_t textLength = CharacterLength(text, t, folding_);
    if (p < pattern.size()) {
      const std::size_t patternLength = CharacterLength(pattern, p, folding_);
      if ((patternLength == 1 && pattern[p] == kAnyCharacter) ||
          EqualFolded(text.substr(t, textLength), pattern.substr(p, patternLength), folding_)) {
        t += textLength;
        p += patternLength;
        continue;
      }
    }
    if (afterStar == kNoStar) return false;
    runEnd += CharacterLength(text, runEnd, folding_);
    t = runEnd;
    p = afterStar;
  }
  while (p < pattern.size() && pattern[p] == kAnyRun) ++p;
  return p == pattern.size();
}

}  // namespace tarq

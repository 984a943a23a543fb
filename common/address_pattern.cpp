#include "common/address_pattern.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "common/text_rules.h"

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
  const auto addPart = [&](std::string folded) {
    Part& part = parts_.emplace_back();
    // A byte that the part holds before its last character (or that its last "?"
    // before that stands for) lets the part move on only so far that they meet.
    const std::size_t length = folded.size();
    std::size_t wildcardSkip = std::min<std::size_t>(length, 255);
    for (std::size_t i = 0; i + 1 < length; ++i)
      if (folded[i] == kAnyCharacter) wildcardSkip = std::min<std::size_t>(length - 1 - i, 255);
    part.skip.fill(static_cast<unsigned char>(wildcardSkip));
    part.skips = wildcardSkip > 1;
    for (std::size_t i = 0; i + 1 < length; ++i) {
      unsigned char& skip = part.skip[static_cast<unsigned char>(folded[i])];
      skip = static_cast<unsigned char>(std::min<std::size_t>(skip, length - 1 - i));
    }
    part.folded = std::move(folded);
  };
  std::string folded;
  for (const char c : pattern_) {
    if (c == kAnyRun) {
      addPart(std::move(folded));
      folded.clear();
    } else {
      folded += c == kAnyCharacter ? c : static_cast<char>(folding_.lower[static_cast<unsigned char>(c)]);
    }
  }
  addPart(std::move(folded));
}

bool AddressPattern::Matches(std::string_view entry) const {
  const std::string_view text = TrimSpacesAndTabs(entry);
  return singleBytes_ ? MatchesBytes(text) : MatchesCharacters(text);
}

// Every character is one byte: each part between two stars is found at the first
// place it fits after the one before, which leaves the most room to those after it.
bool AddressPattern::MatchesBytes(std::string_view text) const {
  // Called for every place a part is tried: kept where the compiler can inline it.
  const auto fitsAt = [&](std::size_t at, const Part& part) {
    for (std::size_t i = 0; i < part.folded.size(); ++i)
      if (part.folded[i] != kAnyCharacter &&
          folding_.lower[static_cast<unsigned char>(text[at + i])] != static_cast<unsigned char>(part.folded[i]))
        return false;
    return true;
  };
  // The first place at or after `from` where the part fits before `end`. A move
  // never takes the part past `end`: none is longer than the part.
  const auto firstFit = [&](const Part& part, std::size_t from, std::size_t end) -> std::optional<std::size_t> {
    const std::size_t length = part.folded.size();
    if (!part.skips) {
      // One byte at a time: reading the table would only make the next place wait.
      for (; end - from >= length; ++from)
        if (fitsAt(from, part)) return from;
      return std::nullopt;
    }
    for (; end - from >= length; from += part.skip[folding_.lower[static_cast<unsigned char>(text[from + length - 1])]])
      if (fitsAt(from, part)) return from;
    return std::nullopt;
  };
  const Part& first = parts_.front();
  if (parts_.size() == 1) return text.size() == first.folded.size() && fitsAt(0, first);
  const Part& last = parts_.back();
  if (text.size() < first.folded.size() + last.folded.size()) return false;
  if (!fitsAt(0, first) || !fitsAt(text.size() - last.folded.size(), last)) return false;
  std::size_t from = first.folded.size();
  const std::size_t end = text.size() - last.folded.size();
  for (std::size_t index = 1; index + 1 < parts_.size(); ++index) {
    const auto fit = firstFit(parts_[index], from, end);
    if (!fit) return false;
    from = *fit + parts_[index].folded.size();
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

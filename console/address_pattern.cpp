#include "address_pattern.h"

#include <cstddef>

#include "command.h"
#include "member_changes.h"

namespace tarq::console {
namespace {

constexpr char kAnyRun = '*';
constexpr char kAnyCharacter = '?';

// The length in bytes of the character at the index: two for a lead byte that has a
// byte after it, else one.
std::size_t CharacterLength(std::string_view text, std::size_t index, const CaseFolding& folding) {
  const bool leads = folding.leadsPair[static_cast<unsigned char>(text[index])];
  return leads && index + 1 < text.size() ? 2 : 1;
}

}  // namespace

AddressPattern::AddressPattern(std::string_view pattern, const CaseFolding& folding)
    : pattern_(TrimSpacesAndTabs(pattern)), folding_(folding) {
  if (pattern_.empty()) throw UsageError("The pattern is empty");
}

bool AddressPattern::Matches(std::string_view entry) const {
  const std::string_view text = TrimSpacesAndTabs(entry);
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

}  // namespace tarq::console

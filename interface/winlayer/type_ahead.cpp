#include "interface/winlayer/type_ahead.h"

namespace tarq::ui {

void TypeAhead::Type(std::string_view character, std::uint32_t time, const CaseFolding& folding) {
  // Unsigned arithmetic keeps the pause right across the wrap of the message time.
  const bool paused = time - lastTime_ >= kPauseMs;
  lastTime_ = time;
  if (prefix_.empty() || paused) {
    prefix_.assign(character);
    firstLength_ = character.size();
    repeated_ = false;
    return;
  }
  const bool sameSoFar = repeated_ || prefix_.size() == firstLength_;
  repeated_ = sameSoFar && EqualFolded(character, std::string_view(prefix_).substr(0, firstLength_), folding);
  prefix_.append(character);
}

std::optional<std::size_t> FindTypeAheadMatch(const ListItems& items, std::optional<std::size_t> caret,
                                              std::string_view prefix, bool repeatedLetter,
                                              const CaseFolding& folding) {
  const std::size_t count = items.Count();
  if (count == 0 || prefix.empty()) return std::nullopt;
  const bool hasCaret = caret && *caret < count;
  std::string_view wanted = prefix;
  std::size_t start = hasCaret ? *caret : 0;
  if (repeatedLetter) {
    // The letter typed again steps past the caret to the next entry that begins with it.
    wanted = prefix.substr(0, folding.leadsPair[static_cast<unsigned char>(prefix[0])] ? 2 : 1);
    if (hasCaret) start = *caret + 1 == count ? 0 : *caret + 1;
  }
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t index = start + step < count ? start + step : start + step - count;
    if (StartsWithFolded(items.At(index), wanted, folding)) return index;
  }
  return std::nullopt;
}

}  // namespace tarq::ui

#include "common/text_rules.h"

#include <cstdint>

namespace tarq {
namespace {

// The cast keeps bytes from 128 up, negative where char is signed, from passing as control
// characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (value != values.end() && (format.compare(i, 2, "%s") == 0 || format.compare(i, 2, "%d") == 0)) {
      // A filled-in value is not scanned again. Once the values run out, placeholders stay as they
      // are: "%s of %d" with only "3" gives "3 of %d".
      text += *value++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

std::string Counted(std::size_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
  // By hand: searching for either of two characters costs more than the rest of a
  // find over a million members.
  const auto isSpaceOrTab = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpaceOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpaceOrTab(text.back())) text.remove_suffix(1);
  return text;
}

std::string UnmappableTextMessage(std::string_view subject, std::string_view shown, char32_t character,
                                  unsigned codePage) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string codePoint;
  // Digits come lowest first and go in front, and zeros pad to four: 0x151 yields 1, 5, 1, then 0,
  // hence "0151".
  for (auto rest = static_cast<std::uint32_t>(character); rest != 0 || codePoint.size() < 4; rest >>= 4)
    codePoint.insert(codePoint.begin(), kHexDigits[rest & 0xF]);
  return std::string(subject) + " (\"" + std::string(shown) + "\") holds the character U+" + codePoint +
         ", which the ANSI code page " + std::to_string(codePage) +
         " cannot hold; the configuration stores its texts in that code page";
}

}  // namespace tarq

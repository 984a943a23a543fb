/*
 * Joins a list of strings into one comma-separated string and splits such a string again. Both
 * directions share one test for blanks, so the bytes at which the decoder ends an unquoted item
 * are the ones that make the encoder quote it.
 */
#include "store/comma_text.h"

namespace tarq::store {
namespace {

bool IsSeparatorBlank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

bool NeedsQuotes(std::string_view item) {
  for (char c : item) {
    if (IsSeparatorBlank(c) || c == '"' || c == ',') return true;
  }
  return false;
}

}  // namespace

std::string EncodeCommaText(const std::vector<std::string>& items) {
  // Without the quotes, a list of one empty item would look like an empty list, which gives an
  // empty text. Two empty items need none: they become a lone comma.
  if (items.size() == 1 && items.front().empty()) return "\"\"";
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    const std::string& item = items[i];
    if (!NeedsQuotes(item)) {
      text += item;
      continue;
    }
    text += '"';
    for (char c : item) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

std::vector<std::string> DecodeCommaText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> items;
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && IsSeparatorBlank(text[pos])) ++pos;
  };

  skipBlanks();
  while (pos < text.size()) {
    std::string item;
    if (text[pos] == '"') {
      ++pos;
      while (pos < text.size()) {
        if (text[pos] == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;  // the closing quote
          break;
        }
        item += text[pos++];
      }
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && !IsSeparatorBlank(text[pos]) && text[pos] != ',') ++pos;
      item.assign(text.substr(start, pos - start));
    }
    items.push_back(std::move(item));

    skipBlanks();
    if (pos < text.size() && text[pos] == ',') {
      // A comma at the very end has an empty item after it, which the loop would not come to: "a,"
      // gives "a" and "".
      if (pos + 1 == text.size()) items.emplace_back();
      ++pos;
      skipBlanks();
    }
  }
  return items;
}

}  // namespace tarq::store

#include "common/unit_Common_Custom.h"

#include <limits>

namespace tarq {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t LastSeparator(std::string_view text, std::string_view separators, const LeadByteTest& isLeadByte) {
  std::size_t last = std::string_view::npos;
  // Scans from the front, since a byte met from the back does not tell whether it ends a two-byte
  // character. A lead byte at the very end has no partner and counts as a character of its own.
  for (std::size_t position = 0; position < text.size();) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (isLeadByte(byte) && position + 1 < text.size()) {
      position += 2;  // a two-byte character is never a separator
      continue;
    }
    if (separators.find(text[position]) != std::string_view::npos) last = position;
    ++position;
  }
  return last;
}

std::string AddTrailingBackslash(std::string_view path, const LeadByteTest& isLeadByte) {
  std::string result(path);
  // In code page 932 the bytes 0x95 0x5C are one character: LastSeparator gives npos, which
  // differs from 1, so a backslash is appended.
  if (!result.empty() && LastSeparator(result, "\\", isLeadByte) != result.size() - 1) result += '\\';
  return result;
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  const std::string_view rest = text.substr(pos);
  std::size_t prefixLength = 0;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    prefixLength = 1;
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    prefixLength = 2;
  }
  const bool hexadecimal = prefixLength > 0;
  const std::string_view digits = rest.substr(prefixLength);
  if (digits.empty()) return std::nullopt;

  // Accumulate in 64 bits and stop as soon as the value leaves what 32 bits allow.
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFull
                                          : (negative ? 2147483648ull : 2147483647ull);
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = hexadecimal ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16u : 10u) + static_cast<unsigned>(digit);
    // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication and
    // 64 bits cannot overflow, however many digits follow.
    if (value > limit) return std::nullopt;
  }

  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  // Unsigned negation wraps: "-2147483648" has the pattern 0x80000000, which is its own negative,
  // and "-$10" becomes 0xFFFFFFF0, that is -16.
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::int32_t StrToIntDefault(std::string_view text, std::int32_t defaultValue) {
  return ParseInteger(text).value_or(defaultValue);
}

}  // namespace tarq

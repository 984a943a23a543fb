// Path and number helpers that need no Windows: the trailing-backslash rule and the
// last separator of a path, read by the characters of a code page, the tolerant
// integer parser and the value of a hexadecimal digit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarq {

// Whether a byte leads a two-byte character in the code page a text is in. In the
// double-byte code pages (932, 936, 949, 950) the second byte of a character may be
// 0x5C, the backslash's byte, without the character being a backslash.
using LeadByteTest = std::function<bool(unsigned char)>;

// The path with a backslash appended when it is not empty and its last character,
// read as the code page makes characters, is not a backslash. (unit_Common.h has the
// forms for the system's code page.)
std::string AddTrailingBackslash(std::string_view path, const LeadByteTest& isLeadByte);

// Where the last character of the text that is one of the separator bytes begins,
// reading characters as the code page makes them; npos when there is none.
std::size_t LastSeparator(std::string_view text, std::string_view separators, const LeadByteTest& isLeadByte);

// The signed 32-bit number the text denotes: leading blanks, one optional sign,
// then decimal digits, or hexadecimal ones after "$", "x", "X", "0x" or "0X", and
// nothing after them. Decimal values must fit the signed range; hexadecimal ones may
// use all 32 bits as a two's-complement pattern.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// ParseInteger, or the default when the text is not such a number.
std::int32_t StrToIntDefault(std::string_view text, std::int32_t defaultValue);

// The value of a hexadecimal digit, 0-9, a-f or A-F; -1 for any other character.
int HexDigitValue(char c);

}  // namespace tarq

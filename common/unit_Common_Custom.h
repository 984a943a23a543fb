// Text helpers that need no Windows: the trailing-backslash rule, the tolerant
// integer parser, the blank test of the input checks, and the message that refuses
// a text the code page cannot carry.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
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

// The format with each "%s" or "%d" filled in turn by the next value (numbers come
// as their decimal text); the messages and hints of the programs are made this way.
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values);

// The signed 32-bit number the text denotes: leading blanks, one optional sign,
// then decimal digits, or hexadecimal ones after "$", "x", "X", "0x" or "0X", and
// nothing after them. Decimal values must fit the signed range; hexadecimal ones may
// use all 32 bits as a two's-complement pattern.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// ParseInteger, or the default when the text is not such a number.
std::int32_t StrToIntDefault(std::string_view text, std::int32_t defaultValue);

// The text without its leading and trailing bytes of code 32 or below (blanks and
// control characters), as the checks of names and addresses read it.
std::string_view TrimBlanks(std::string_view text);

// The one refusal of a text that holds a character the ANSI code page cannot carry
// exactly, for the console tool's arguments and the window's fields alike:
//   <subject> ("<shown>") holds the character U+0151, which the ANSI code page 1252
//   cannot hold; the configuration stores its texts in that code page
// `shown` is the text as the code page shows it, such characters as '?'
// (unit_Common.h finds the character and makes the shown text).
std::string UnmappableTextMessage(std::string_view subject, std::string_view shown, char32_t character,
                                  unsigned codePage);

}  // namespace tarq

// The rules of the texts a person reads and types, without Windows: filling a
// message's format, a name in quotes, a number with its noun, the blanks the input
// checks ignore and those around an address, and the one message that refuses a text
// the ANSI code page cannot carry.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarq {

// The format with each "%s" or "%d" filled in turn by the next value (numbers come
// as their decimal text); the messages and hints of the programs are made this way.
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values);

// The text in double quotes, as messages name things.
std::string Quoted(std::string_view text);

// "1 entry", "2 entries": the number and the word that goes with it.
std::string Counted(std::size_t count, std::string_view singular, std::string_view plural);

// The text without its leading and trailing bytes of code 32 or below (blanks and
// control characters), as the checks of names and addresses read it.
std::string_view TrimBlanks(std::string_view text);

// The text without the spaces and tabs around it, as member addresses compare.
std::string_view TrimSpacesAndTabs(std::string_view text);

// The one refusal of a text that holds a character the ANSI code page cannot carry
// exactly, for the console tool's arguments and the window's fields alike:
//   <subject> ("<shown>") holds the character U+0151, which the ANSI code page 1252
//   cannot hold; the configuration stores its texts in that code page
// `shown` is the text as the code page shows it, such characters as '?'
// (windows_text.h finds the character and makes the shown text).
std::string UnmappableTextMessage(std::string_view subject, std::string_view shown, char32_t character,
                                  unsigned codePage);

}  // namespace tarq

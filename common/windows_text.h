// Texts between the ANSI code page, UTF-16 and UTF-8, through the system's
// conversions: the one place the programs' ANSI texts become wide ones and back, the
// conversion without best fit and the refusal of a text the code page cannot carry
// exactly, and a system error's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarq {

// The text in UTF-16, converted from the system's ANSI code page: the one place the
// programs' ANSI texts become wide ones.
std::wstring WideFromAnsi(std::string_view text);
// And back, with the system's best fit: a character the code page has no byte for
// becomes a look-alike ("L" for "Ł") where there is one, else the default character.
// Only for texts the programs made themselves; what a person typed goes through
// AnsiFromWideWithoutBestFit and is refused when it does not fit.
std::string AnsiFromWide(std::wstring_view text);
// The same without best fit: a character with no form in the code page becomes the
// default character ('?'), not a look-alike ("L" for "Ł"), and the text is marked
// incomplete.
struct ExactAnsi {
  std::string text;
  bool complete = true;
};
ExactAnsi AnsiFromWideWithoutBestFit(std::wstring_view text);
ExactAnsi AnsiFromWideWithoutBestFit(std::wstring_view text, unsigned codePage);
// The refusal of a text that holds a character the code page cannot carry exactly
// (UnmappableTextMessage, text_rules.h), naming the first such character;
// nothing when the code page carries every one. A long text is shown as the stretch
// of its line around that character; a hidden one (a password) as a '*' for every
// character the code page carries.
enum class ShownText { AsTyped, Hidden };
std::optional<std::string> UnmappableTextRefusal(std::string_view subject, std::wstring_view text,
                                                 unsigned codePage, ShownText shown = ShownText::AsTyped);
// UTF-16 to UTF-8 and back; a malformed sequence in UTF-8 becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);
// An ANSI text in UTF-8, as JSON and UTF-8 output carry it.
std::string Utf8FromAnsi(std::string_view text);
// The same conversions for a given code page, for a text judged as a program with
// that ANSI code page would store it.
std::wstring WideFromCodePage(unsigned codePage, std::string_view text);
std::string CodePageFromWide(unsigned codePage, std::wstring_view text);

// The system's text for an error code, without the line end it comes with
// ("Access denied."); "System error <code>" when the system has none.
std::string SystemErrorText(unsigned long code);

}  // namespace tarq

// Windows helpers shared by the programs: paths (a trailing backslash in the code
// page's terms, the program's own directory, shell and system folders, whether a
// folder or file exists, making folders), the file version of the running
// executable, the conversions between the ANSI code page, UTF-16 and UTF-8 with the
// refusal of text the code page cannot carry, and a system error's text. None of
// them shows anything; a failure gives the empty text or false.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "unit_Common_Custom.h"

namespace tarq {

// AddTrailingBackslash (unit_Common_Custom.h) reading characters as the system's
// ANSI code page, or as the given code page, makes them.
std::string AddTrailingBackslash(std::string_view path);
std::string AddTrailingBackslash(std::string_view path, unsigned codePage);

// Directory of the running executable, ending in a backslash; empty if unknown.
std::string GetApplicationPath();

// Shell or system folder chosen by index (see the table in the source), ending in
// a backslash; empty when the system cannot tell.
std::string GetSpecialFolder(std::uint8_t index);

// File version of the running executable as "major.minor.release.build"; empty
// when it carries no version resource.
std::string GetFileVersionText();

}  // namespace tarq

namespace tarq {

// True when the path names an existing directory.
bool DirectoryExists(const std::string& path);

// True when the path names an existing file (a directory does not count).
bool FileExists(const std::string& path);

// Creates the directory with every missing parent; true when it exists afterwards.
// An empty path is never created.
bool ForceDirectories(const std::string& path);

}  // namespace tarq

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
// (UnmappableTextMessage, unit_Common_Custom.h), naming the first such character;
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

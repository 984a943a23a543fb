// Windows helpers shared by the programs: a trailing backslash in the code page's
// terms, the program's own directory, shell and system folders, the shell's "open",
// and the file version of the running executable. None of them shows anything; a
// failure gives the empty text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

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

// Hands the target to the shell's "open", as a double click in Explorer does: a
// document opens in its program, a web or mail address in the browser or the mail
// program, a program starts with the parameters. Nothing tells whether it worked.
void ShellOpen(HWND owner, const std::string& target, const char* parameters = nullptr, int show = SW_SHOWNORMAL);

// File version of the running executable as "major.minor.release.build"; empty
// when it carries no version resource.
std::string GetFileVersionText();

}  // namespace tarq

// The installer's reading of its command line: the first argument, split the way
// Windows programs split theirs, and whether it asks for installation. No Windows
// needed, so the rules are also tested natively.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarq::installer {

// The first argument after the program name, split by the rules of the system's
// CommandLineToArgvW: blanks and tabs separate arguments, quotes group them, and
// backslashes escape a quote only when they come right before it. Nothing when the
// command line holds the program name alone.
std::optional<std::string> FirstArgument(std::string_view commandLine);

// True when the argument is empty or holds blanks and tabs only.
bool IsBlankArgument(std::string_view argument);

// True when the argument reads "-INSTALL" after its ASCII letters are upper-cased.
bool IsInstallArgument(std::string_view argument);

}  // namespace tarq::installer

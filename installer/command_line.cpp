#include "installer/command_line.h"

#include <algorithm>

#include "common/case_folding.h"

namespace tarq::installer {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name ends at the next quote when it starts with one, otherwise at the
// first blank; backslashes mean nothing in it.
std::size_t SkipProgramName(std::string_view commandLine) {
  if (!commandLine.empty() && commandLine.front() == '"') {
    const std::size_t closing = commandLine.find('"', 1);
    return closing == std::string_view::npos ? commandLine.size() : closing + 1;
  }
  std::size_t position = 0;
  while (position < commandLine.size() && !IsBlank(commandLine[position])) ++position;
  return position;
}

}  // namespace

std::optional<std::string> FirstArgument(std::string_view commandLine) {
  std::size_t position = SkipProgramName(commandLine);
  while (position < commandLine.size() && IsBlank(commandLine[position])) ++position;
  if (position == commandLine.size()) return std::nullopt;

  std::string argument;
  bool inQuotes = false;
  std::size_t backslashes = 0;
  for (; position < commandLine.size(); ++position) {
    const char c = commandLine[position];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c != '"') {
      argument.append(backslashes, '\\');
      backslashes = 0;
      if (IsBlank(c) && !inQuotes) break;
      argument += c;
      continue;
    }
    // 2n backslashes before a quote give n backslashes and a quote that groups;
    // 2n+1 give n backslashes and a literal quote.
    argument.append(backslashes / 2, '\\');
    const bool escaped = backslashes % 2 == 1;
    backslashes = 0;
    if (escaped) {
      argument += '"';
      continue;
    }
    // A run of grouping quotes: every quote opens or closes, and each third one,
    // counting an open quote before the run, stands for a literal quote and leaves
    // the quoted part.
    int quotes = inQuotes ? 2 : 1;
    while (position + 1 < commandLine.size() && commandLine[position + 1] == '"') {
      ++position;
      if (++quotes == 3) {
        argument += '"';
        quotes = 0;
      }
    }
    inQuotes = quotes == 1;
  }
  argument.append(backslashes, '\\');
  return argument;
}

bool IsBlankArgument(std::string_view argument) {
  return std::all_of(argument.begin(), argument.end(), IsBlank);
}

bool IsInstallArgument(std::string_view argument) { return EqualAsciiFolded(argument, "-INSTALL"); }

}  // namespace tarq::installer

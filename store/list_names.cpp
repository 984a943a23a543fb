#include "store/list_names.h"

#include "common/case_folding.h"
#include "common/text_rules.h"

#include <algorithm>
#include <array>


namespace tarq::store {
namespace {

constexpr std::string_view kReservedCharacters = "\\/:*?\"<>|";

constexpr std::array<std::string_view, 22> kDeviceNames{
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsDeviceName(std::string_view name) {
  // Windows takes "CON.txt" and "con.tar.gz" for the device as well.
  const std::string_view base = name.substr(0, name.find('.'));
  for (std::string_view device : kDeviceNames) {
    if (EqualAsciiFolded(base, device)) return true;
  }
  return false;
}

// True when a registry key or a Windows file name cannot carry the name: a reserved
// character, a control character, a final dot, or a device name alone or before an
// extension, in any case.
bool IsUnstorableName(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 31 || kReservedCharacters.find(c) != std::string_view::npos) return true;
  }
  return (!name.empty() && name.back() == '.') || IsDeviceName(name);
}

}  // namespace

std::optional<std::string> ListNameProblem(std::string_view name, const std::vector<std::string>& existingNames,
                                           const SameNameTest& sameName) {
  if (TrimBlanks(name).empty()) return kListNameEmpty;
  if (name.find(' ') != std::string_view::npos) return kListNameHasSpaces;
  if (IsUnstorableName(name)) return kListNameNotStorable;
  for (const std::string& existing : existingNames) {
    if (sameName(name, existing)) return kListNameTaken;
  }
  return std::nullopt;
}

int LongestListName(const ListNameLengths& lengths) {
  return std::min({kMaxKeyNameLength, kMaxFileNameLength - lengths.memberFileSuffix,
                   kMaxPathLength - lengths.listsDirectory - lengths.memberFileSuffix});
}

std::optional<std::string> ListNameLengthProblem(const ListNameLengths& lengths) {
  const int longest = LongestListName(lengths);
  if (lengths.name <= longest) return std::nullopt;
  return FillIn(kListNameTooLong, {std::to_string(std::max(longest, 0))});
}

bool NamesOneListKey(std::string_view name) { return !name.empty() && name.find('\\') == std::string_view::npos; }

}  // namespace tarq::store

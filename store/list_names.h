// The rules a new list name must pass. A list name becomes the name of a registry key
// and part of the member file's name, so it must be something both can carry, and it
// must differ from every existing name in more than the case of its letters, since
// the registry would take the two for one key.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarq::store {

inline constexpr char kListNameEmpty[] = "The list name cannot be empty";
inline constexpr char kListNameHasSpaces[] = "Please, do not use spaces in the list name";
inline constexpr char kListNameNotStorable[] =
    "Please, do not use \\ / : * ? \" < > |, control characters, a final dot or a device name such as CON, "
    "NUL, COM1 or LPT1 in the list name";
inline constexpr char kListNameTaken[] = "This name already exists. The list name must be unique";
// Filled with the most characters a name may have in this lists directory.
inline constexpr char kListNameTooLong[] = "Please, use no more than %d characters in the list name";

// The limits a list name meets, in characters (not bytes): the registry's for a
// key name, and the file system's for a file name and for a path the ANSI file
// calls take (MAX_PATH less its terminating zero).
inline constexpr int kMaxKeyNameLength = 255;
inline constexpr int kMaxFileNameLength = 255;
inline constexpr int kMaxPathLength = 259;

// How long the name and the member file it would get are, in characters.
struct ListNameLengths {
  int name = 0;
  int memberFileSuffix = 0;  // " (0).txt" and the like
  int listsDirectory = 0;    // with its trailing backslash
};

// The most characters a name may have beside that suffix and lists directory (0 or
// less when none fits), and the message when the name has more.
int LongestListName(const ListNameLengths& lengths);
std::optional<std::string> ListNameLengthProblem(const ListNameLengths& lengths);

// True when two names are the same name to the registry.
using SameNameTest = std::function<bool(std::string_view, std::string_view)>;

// True when the name opens one list key: not empty (the lists key itself) and
// without a backslash (a key below another list). Names from an imported or
// hand-edited "Lists" may be neither; such a name must never reach a key path.
bool NamesOneListKey(std::string_view name);

// The message of the first rule the name breaks, in this order: empty once its
// blanks and control characters are trimmed; a space anywhere as typed; a character
// or form a key or file name cannot carry; equal to an existing name.
std::optional<std::string> ListNameProblem(std::string_view name, const std::vector<std::string>& existingNames,
                                           const SameNameTest& sameName);

}  // namespace tarq::store

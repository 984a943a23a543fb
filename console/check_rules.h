// The rules of the configuration check that need no Windows: the problem lines and
// their summary, the plausibility rule for member addresses, unsafe list names, how
// the names in "Lists" meet the list keys, and whether a stored value has the
// registry type its kind needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list_names.h"

namespace tarq::console {

// Errors are faults the window or the service trips over; warnings are things worth
// a look that break nothing.
enum class Severity { Error, Warning };

struct Problem {
  Severity severity;
  std::string text;  // what is wrong, without the severity
};

// The problem as one output line: "error: <text>" or "warning: <text>".
std::string ProblemLine(const Problem& problem);

// The problems in the order they were found, with the number of problems of each
// severity; one line may stand for several problems of one kind.
class ProblemList {
 public:
  void Add(Severity severity, std::string text, std::size_t count = 1);

  const std::vector<Problem>& Lines() const { return lines_; }
  std::size_t Errors() const { return errors_; }
  std::size_t Warnings() const { return warnings_; }

 private:
  std::vector<Problem> lines_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
};

// "No problems found." or "2 errors, 1 warning."
std::string SummaryLine(std::size_t errors, std::size_t warnings);

// The text in double quotes, each control byte (below 32, and 127) written \xHH, so
// that a problem stays on one line and sends nothing to the terminal.
std::string InQuotes(std::string_view text);

// A member looks like a mail address when it has exactly one "@" with something
// before it, a domain after it of at least two labels joined by single dots (no dot
// at either end), and no blank, control character (bytes 0-32 and 127) or any of
// ( ) < > [ ] , ; : \ " anywhere. Bytes above 127 pass: the code page may spell
// letters with them.
bool LooksLikeMailAddress(std::string_view member);

// Shown per list before the rest of its implausible members are only counted.
inline constexpr std::size_t kShownAddressWarnings = 10;

// Warns about the members of one list that do not look like mail addresses: the
// first kShownAddressWarnings one a line, the rest in one closing line.
class AddressWarnings {
 public:
  AddressWarnings(ProblemList& problems, std::string_view listName);

  // The member on the given line of the member file (counted from 1).
  void Check(std::size_t line, std::string_view member);
  // Adds the line counting the members not shown, if any.
  void Finish();

 private:
  ProblemList& problems_;
  std::string list_;  // the quoted list name
  std::size_t found_ = 0;
};

// The message of the list-name rule the name breaks (empty, a space, a character or
// form that no key or file name can carry), or nothing when it is safe.
std::optional<std::string> UnsafeListName(std::string_view name);

// Reports how the names in "Lists" meet the keys below Lists, compared as the
// registry compares key names: a name given again, an unsafe name, a name without a
// key, then every key that no name names. Gives the lists to look into, as "Lists"
// first spells them: those with a key.
std::vector<std::string> CheckListNames(const std::vector<std::string>& names, const std::vector<std::string>& keys,
                                        const store::SameNameTest& sameName, ProblemList& problems);

// The registry type a value kind is stored as: a text (REG_SZ; REG_EXPAND_SZ is read
// as it stands and passes too) or a REG_DWORD of 4 bytes.
enum class StoredForm { Text, Dword };

// What is wrong with a value of the type and size for the form ("is of type REG_SZ;
// it must be REG_DWORD"), or nothing.
std::optional<std::string> StoredFormProblem(StoredForm form, std::uint32_t type, std::size_t size);

// "REG_SZ", "REG_DWORD", ...; the decimal number for a type with no name.
std::string ValueTypeName(std::uint32_t type);

// When the deciphered text is one of the cipher's error texts: its reason
// ("Incorrect password", "String corrupted").
std::optional<std::string> DecipherFailure(std::string_view deciphered);

}  // namespace tarq::console

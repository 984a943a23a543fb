// The rules of the configuration check that need no Windows: the problem lines and
// their summary, the plausibility rule for member addresses, unsafe list names, how
// the names in "Lists" meet the list keys, and whether a stored value has the
// registry type its kind needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/list_names.h"
#include "store/records.h"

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
  // An error because of which part of the configuration could not be checked at all
  // (a key that cannot be read): the check is not complete.
  void AddUncheckable(std::string text);

  const std::vector<Problem>& Lines() const { return lines_; }
  std::size_t Errors() const { return errors_; }
  std::size_t Warnings() const { return warnings_; }
  bool Incomplete() const { return incomplete_; }

 private:
  std::vector<Problem> lines_;
  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  bool incomplete_ = false;
};

// The exit code of check: 3 when it could not check everything, 1 for errors, 0
// otherwise (warnings alone pass).
int CheckExitCode(const ProblemList& problems);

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

// The form of a name under which the registry takes two names for one: equal
// forms, equal names (the names with every letter upper-cased, say).
using NameKey = std::function<std::string(std::string_view)>;

// Reports how the names in "Lists" meet the keys below Lists, compared as the
// registry compares key names: a name given again, an unsafe name, a name without a
// key, then every key that no name names. Gives the lists to look into, as "Lists"
// first spells them: those with a key. Each name's key is made once and looked up
// in a table, so thousands of lists cost no more than a pass over them.
std::vector<std::string> CheckListNames(const std::vector<std::string>& names, const std::vector<std::string>& keys,
                                        const NameKey& nameKey, ProblemList& problems);

// What the configuration window's OK refuses in stored settings, by the rows' checks:
// a value it refuses when blank (with OK's message), then a folder it would make
// while its flag is on that does not exist. Each problem names the value.
struct RuleProblem {
  std::string valueName;
  std::string text;
  bool operator==(const RuleProblem&) const = default;
};
std::vector<RuleProblem> SettingsRuleProblems(const store::GlobalSettings& settings,
                                              const std::function<bool(const std::string&)>& directoryExists);

// True for a path the service finds whatever its current folder: a drive and a
// backslash ("C:\...") or a network share ("\server\...").
bool IsAbsolutePath(std::string_view path);

// True for a name GetTempFileName gives the files a save writes before it swaps
// them in ("tqm1A2B.tmp", "tqc3.tmp"): one such file left in the Lists folder is
// the remains of a save that was cut short.
bool IsStrayTemporaryFile(std::string_view name);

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

/*
 * Judges configuration data that the caller has already read, and words each finding for the
 * check's output. The folder test and the folding of names come in as functions. CheckListNames
 * and AddressWarnings put their findings straight into a ProblemList; the settings, stored-form,
 * list-name and cipher rules hand theirs back for the caller to report. The list's counts and its
 * incomplete mark then decide the summary line and the exit code. Names and member texts pass
 * through InQuotes on their way into a message.
 */
#include "console/check_rules.h"

#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/TarqCommon.h"
#include "common/case_folding.h"
#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "store/file_swap.h"
#include "store/registry_names.h"
#include "store/registry_text.h"

namespace tarq::console {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kAddressSpecials = "()<>[],;:\\\"";
// In the cipher's error texts the reason follows this mark; DecipherFailure cuts there.
constexpr std::string_view kCipherReasonSeparator = "*-*";

// The cast matters where char is signed: a byte above 127 would be negative there, and so count as
// below 32.
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// Labels joined by single dots: at least two, none empty.
bool IsDottedDomain(std::string_view domain) {
  // The empty test comes first because front() and back() need a character. A single dot at either
  // end has to be caught here, as the search for ".." misses it.
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  return domain.find('.') != std::string_view::npos && domain.find("..") == std::string_view::npos;
}


// "is of type REG_BINARY; it must be REG_SZ"
std::string WrongType(std::uint32_t type, const char* wanted) {
  return "is of type " + ValueTypeName(type) + "; it must be " + wanted;
}

}  // namespace

std::string ProblemLine(const Problem& problem) {
  return (problem.severity == Severity::Error ? "error: " : "warning: ") + problem.text;
}

// Adds one line whatever the count, so the totals can exceed the number of lines.
void ProblemList::Add(Severity severity, std::string text, std::size_t count) {
  lines_.push_back({severity, std::move(text)});
  (severity == Severity::Error ? errors_ : warnings_) += count;
}

void ProblemList::AddUncheckable(std::string text) {
  Add(Severity::Error, std::move(text));
  incomplete_ = true;
}

int CheckExitCode(const ProblemList& problems) {
  // Asked before the errors: an uncheckable part also counts as an error and would otherwise give
  // 1.
  if (problems.Incomplete()) return 3;
  return problems.Errors() == 0 ? 0 : 1;
}

std::string SummaryLine(std::size_t errors, std::size_t warnings) {
  if (errors == 0 && warnings == 0) return "No problems found.";
  return Counted(errors, "error", "errors") + ", " + Counted(warnings, "warning", "warnings") + ".";
}

std::string InQuotes(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (IsControl(c)) {
      const auto byte = static_cast<unsigned char>(c);
      quoted += "\\x";
      // The high half of the byte, then the low half: byte 27 gives 1 and 11, written \x1B.
      quoted += kHexDigits[byte >> 4];
      quoted += kHexDigits[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

bool LooksLikeMailAddress(std::string_view member) {
  for (char c : member) {
    if (IsControl(c) || c == ' ' || kAddressSpecials.find(c) != std::string_view::npos) return false;
  }
  const std::size_t at = member.find('@');
  if (at == std::string_view::npos || at == 0 || member.find('@', at + 1) != std::string_view::npos) return false;
  return IsDottedDomain(member.substr(at + 1));
}

// Keeps a reference to the problem list, which must therefore outlive this object.
AddressWarnings::AddressWarnings(ProblemList& problems, std::string_view listName)
    : problems_(problems), list_(InQuotes(listName)) {}

void AddressWarnings::Check(std::size_t line, std::string_view member) {
  if (LooksLikeMailAddress(member)) return;
  // Counts on past the limit though no more lines are added; Finish works out the rest from this
  // count.
  if (++found_ <= kShownAddressWarnings)
    problems_.Add(Severity::Warning, "list " + list_ + ", line " + std::to_string(line) + ": " + InQuotes(member) +
                                         " does not look like a mail address");
}

// Call it once, after the last Check: the count is not reset, so a second call would add the line
// again. With 13 implausible members, 10 have their own lines and this one adds 3 to the warnings,
// which makes 13.
void AddressWarnings::Finish() {
  if (found_ <= kShownAddressWarnings) return;
  const std::size_t more = found_ - kShownAddressWarnings;
  problems_.Add(Severity::Warning,
                "list " + list_ + ": ... and " + std::to_string(more) +
                    (more == 1 ? " more member that does" : " more members that do") + " not look like a mail address",
                more);
}

std::optional<std::string> UnsafeListName(std::string_view name) {
  // Compared with no other name, the rules can only find the name itself unsafe.
  return store::ListNameProblem(name, {}, [](std::string_view, std::string_view) { return false; });
}

std::vector<std::string> CheckListNames(const std::vector<std::string>& names, const std::vector<std::string>& keys,
                                        const NameKey& nameKey, ProblemList& problems) {
  std::unordered_set<std::string> keyForms;
  for (const std::string& key : keys) keyForms.insert(nameKey(key));

  std::vector<std::string> toInspect;
  // Each name's form, with the index of the name that first had it and whether its
  // repetition has been reported.
  struct FirstName {
    // An index is enough to quote the first spelling in the message, whichever spelling is
    // repeated.
    std::size_t index;
    bool repeatReported;
  };
  std::unordered_map<std::string, FirstName> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string list = InQuotes(names[i]);
    // try_emplace leaves an entry that is already there untouched. If nameKey folds case, "News",
    // "news" and "NEWS" share the entry of "News": one error quoting "News", and only "News" goes
    // on to the key lookup.
    auto [first, isNew] = seen.try_emplace(nameKey(names[i]), FirstName{i, false});
    if (!isNew) {
      // One line for each name given more than once, however often it is repeated.
      if (!first->second.repeatReported)
        problems.Add(Severity::Error, InQuotes(store::kListsValueName) + " names the list " +
                                          InQuotes(names[first->second.index]) + " more than once");
      first->second.repeatReported = true;
      continue;
    }
    // An unsafe name is reported but not dropped here; it can still be looked up and inspected.
    if (const auto unsafe = UnsafeListName(names[i]))
      problems.Add(Severity::Error, "list " + list + ": unsafe list name: " + *unsafe);
    // A name turned down here gets no key lookup, so it is neither inspected nor reported as
    // having no key.
    if (!store::NamesOneListKey(names[i])) continue;
    if (keyForms.count(first->first))
      toInspect.push_back(names[i]);
    else
      problems.Add(Severity::Error,
                   "list " + list + " is named in " + InQuotes(store::kListsValueName) + " but has no key");
  }
  for (const std::string& key : keys) {
    // The table also holds the unsafe names and those passed over above, so a key that one of them
    // names is not reported.
    if (!seen.count(nameKey(key)))
      problems.Add(Severity::Error, "key " + InQuotes(std::string(store::kListsKeyName) + "\\" + key) +
                                        " is not named in " + InQuotes(store::kListsValueName));
  }
  return toInspect;
}

std::vector<RuleProblem> SettingsRuleProblems(const store::GlobalSettings& settings,
                                              const std::function<bool(const std::string&)>& directoryExists) {
  using Settings = store::GlobalSettings;
  std::vector<RuleProblem> problems;
  // Fits only rows whose field is a text member. Both loops test atOk before calling it, so a row
  // of either kind must have a text field.
  const auto textOf = [&](const store::ValueRow<Settings>& row) -> const std::string& {
    return settings.*std::get<std::string Settings::*>(row.field);
  };
  // The values OK refuses when blank, then the folders OK would make.
  for (const auto& row : store::SettingsRows()) {
    // Trimmed first, so a value of nothing but blanks counts as empty.
    if (row.atOk == store::AtOk::RefusedWhenBlank && TrimBlanks(textOf(row)).empty())
      problems.push_back({row.name, "settings: " + InQuotes(row.name) + " is empty; the window's OK refuses it: " +
                                        InQuotes(row.refusal)});
  }
  for (const auto& row : store::SettingsRows()) {
    // Tested from left to right: the flag is read only for rows of this kind, and the folder is
    // looked for only while the flag is on.
    if (row.atOk == store::AtOk::FolderMadeWhileFlagOn && settings.*row.flag && !directoryExists(textOf(row)))
      problems.push_back({row.name, "settings: " + InQuotes(store::RowOf(row.flag)->name) + " is on, but " +
                                        row.folder + " " + InQuotes(textOf(row)) + " does not exist"});
  }
  return problems;
}

bool IsAbsolutePath(std::string_view path) {
  // "C:\" passes. "C:data" and "\data" do not, since they depend on the current folder or drive.
  // The length is tested before the characters are read.
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\';
  return drive || path.starts_with("\\\\");
}

bool IsStrayTemporaryFile(std::string_view name) {
  if (name.size() < 8 || name.size() > 11) return false;  // "tq?" + 1 to 4 hex digits + ".tmp"
  const std::string folded = AsciiLowered(name);
  if (!(folded.starts_with(store::kMemberFileSwapPrefix) || folded.starts_with(store::kCopySwapPrefix)) ||
      !folded.ends_with(".tmp"))
    return false;
  // Leaves out three characters of prefix and four of ".tmp": "tqm1A2B.tmp" has 11, so 4 remain,
  // "1a2b". The length test above keeps the subtraction from going below 1. The view points into
  // folded, which must stay a named variable.
  const std::string_view digits = std::string_view(folded).substr(3, folded.size() - 7);
  return !digits.empty() && digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<std::string> StoredFormProblem(StoredForm form, std::uint32_t type, std::size_t size) {
  if (form == StoredForm::Text) {
    if (type == store::kTypeText || type == store::kTypeExpandText) return std::nullopt;
    return WrongType(type, "REG_SZ");
  }
  // The type is judged before the size, so a value of the wrong type is reported for its type
  // alone. For texts the size plays no part.
  if (type != store::kTypeDword) return WrongType(type, "REG_DWORD");
  if (size != 4) return "holds " + Counted(size, "byte", "bytes") + "; a REG_DWORD must hold 4";
  return std::nullopt;
}

std::string ValueTypeName(std::uint32_t type) {
  // The registry's type number is the index, so the order must stay: 4 gives REG_DWORD, 11
  // REG_QWORD, and 12 falls through to the plain number.
  static constexpr const char* kNames[] = {
      "REG_NONE",
      "REG_SZ",
      "REG_EXPAND_SZ",
      "REG_BINARY",
      "REG_DWORD",
      "REG_DWORD_BIG_ENDIAN",
      "REG_LINK",
      "REG_MULTI_SZ",
      "REG_RESOURCE_LIST",
      "REG_FULL_RESOURCE_DESCRIPTOR",
      "REG_RESOURCE_REQUIREMENTS_LIST",
      "REG_QWORD",
  };
  if (type < std::size(kNames)) return kNames[type];
  return std::to_string(type);
}

std::optional<std::string> DecipherFailure(std::string_view deciphered) {
  for (std::string_view error : {kDecryptWrongKeyError, kDecryptCorruptedError}) {
    // The whole text must match; one that merely contains an error text is no failure. Both error
    // texts must hold the separator: without it, find gives npos, adding 3 wraps round to 2, and
    // the reason would start at the third character.
    if (deciphered == error)
      return std::string(error.substr(error.find(kCipherReasonSeparator) + kCipherReasonSeparator.size()));
  }
  return std::nullopt;
}

}  // namespace tarq::console

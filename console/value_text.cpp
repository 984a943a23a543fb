#include "console/value_text.h"

#include <algorithm>
#include <array>

#include "common/TarqCommon.h"
#include "common/case_folding.h"
#include "store/records.h"

namespace tarq::console {
namespace {


struct YesNoWord {
  std::string_view word;
  bool value;
  // Marks the rows ParseYesNo skips when digits are not allowed, so "0" then gives nothing instead
  // of false.
  bool isDigit;
};

constexpr std::array kYesNoWords{
    YesNoWord{"yes", true, false}, YesNoWord{"no", false, false},  YesNoWord{"true", true, false},
    YesNoWord{"false", false, false}, YesNoWord{"on", true, false}, YesNoWord{"off", false, false},
    YesNoWord{"1", true, true},    YesNoWord{"0", false, true},
};

}  // namespace

std::string ValueLine(std::string_view name, std::string_view value) {
  std::string line(name);
  line += " = ";
  line += value;
  return line;
}

std::string_view YesNoText(bool value) { return value ? "yes" : "no"; }

std::optional<bool> ParseYesNo(std::string_view text, bool digitsAllowed) {
  for (const YesNoWord& word : kYesNoWords) {
    if (word.isDigit && !digitsAllowed) continue;
    if (EqualAsciiFolded(text, word.word)) return word.value;
  }
  return std::nullopt;
}

std::string ShownPassword(std::string_view deciphered, bool reveal) {
  // This comes before the decipher check, so unless revealed, a password that cannot be read shows
  // the same asterisks as a good one.
  if (!reveal) return deciphered.empty() ? std::string() : kHiddenPassword;
  return IsDecryptError(deciphered) ? kUnreadablePassword : std::string(deciphered);
}

namespace {

template <typename Record>
void AddValuesWithin(const store::NumberRange& range, std::string& names) {
  for (const auto& rows : store::RowGroups<Record>())
    for (const auto& row : rows)
      if (row.range == &range) names.append(names.empty() ? "" : ", ").append("\"").append(row.name).append("\"");
}

}  // namespace

std::string ValuesWithin(const store::NumberRange& range) {
  std::string names;
  AddValuesWithin<store::GlobalSettings>(range, names);
  AddValuesWithin<store::MailingList>(range, names);
  return std::string(range.what) + " (" + names + ")";
}

}  // namespace tarq::console

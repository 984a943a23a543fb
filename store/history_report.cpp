/*
 * Puts a restore plan into lines of text for showing and changes nothing itself. The wording is
 * settled first from the tense and the source, then the plan is walked in a fixed order: a
 * headline when it is empty, keys, values, member files with their entries, and last what changed
 * since. Each value on the way passes through ValueForDisplay, which checks for a password before
 * it looks at the data, so a new line that shows a value must go through it too. Indentation
 * carries meaning: two blanks begin an item, four a detail of the member file above it.
 */
#include "store/history_report.h"

#include <algorithm>
#include <cstdint>

#include "common/case_folding.h"
#include "common/text_rules.h"
#include "store/records.h"

namespace tarq::store {
namespace {

// True when a row of the values' tables names the value as a password.
bool IsPasswordValue(const std::string& name) {
  // Generic over the rows, since the groups of a table may hold rows of different types. Names
  // match whatever their ASCII case, as registry value names do.
  const auto namesPassword = [&](const auto& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const auto& row) { return row.kind == ValueKind::Password && EqualAsciiFolded(row.name, name); });
  };
  const auto anyGroup = [&](const auto& rowGroups) {
    return std::any_of(rowGroups.begin(), rowGroups.end(), namesPassword);
  };
  // The key a value lies in is not known here, so a name that is a password in either table is
  // hidden wherever it occurs.
  return anyGroup(RowGroups<GlobalSettings>()) || anyGroup(RowGroups<MailingList>());
}

// A missing value reads none without quotes, which keeps it apart from a text value "none", shown
// in quotes.
std::string Optional(const std::optional<RegistryValue>& value) {
  return value ? ValueForDisplay(*value) : std::string("none");
}

// What changed since, and stays or was taken back.
std::string ChangedSinceLine(const ChangedSince& since, ReportTense tense, std::string_view forceHint) {
  const bool did = tense == ReportTense::Did;
  std::string what;
  // What `where` names depends on the kind: the key for the registry kinds, the member file for
  // the other two.
  switch (since.kind) {
    case ChangedSince::Kind::Value:
      what = Quoted(since.name) + " of " + Quoted(since.where) + " is " + Optional(since.today) +
             " now; the change made it " + Optional(since.afterwards) + ", and it was " + Optional(since.before) +
             " before";
      break;
    case ChangedSince::Kind::KeyMadeByChange:
      what = "the key " + Quoted(since.where) + ", which the change made, holds values written since";
      break;
    case ChangedSince::Kind::KeyRemovedByChange:
      what = "the key " + Quoted(since.where) + ", which the change removed, was made again since";
      break;
    case ChangedSince::Kind::KeyRemovedSince:
      what = "the key " + Quoted(since.where) + " was removed since";
      break;
    case ChangedSince::Kind::Member:
      // `from` is filled when the change edited an entry; the line then names both the old and the
      // new form, otherwise `name` alone.
      what = since.from.empty() ? "the member " + Quoted(since.name) + " of " + Quoted(since.where) +
                                      " was changed again since"
                                : "the member " + Quoted(since.from) + " of " + Quoted(since.where) +
                                      ", which the change edited to " + Quoted(since.name) + ", was changed again since";
      break;
    case ChangedSince::Kind::MemberFile:
      what = "the member file " + Quoted(since.where) +
             " was changed since, and what the change did to it cannot be taken back alone (its recorded copy, "
             "today's file or the change's record of its members is not a list of members)";
      break;
  }
  // A forced item leaves before the tense and the hint are used: the hint tells how to force,
  // which has been done here.
  if (since.forced) return std::string("  taken back all the same: ") + what;
  return std::string(did ? "  kept as it is: " : "  would be kept as it is: ") + what + std::string(forceHint);
}

}  // namespace

// The password test comes before any look at the type, so a password stored as text or as bytes is
// hidden alike.
std::string ValueForDisplay(const RegistryValue& value) {
  if (IsPasswordValue(value.name)) return "(an enciphered password)";
  if (value.type == kTypeText || value.type == kTypeExpandText) {
    // Registry text often carries its terminating null in the data. Trailing nulls are dropped
    // from a copy; one in the middle stays.
    std::string text = value.data;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return "\"" + text + "\"";
  }
  // A number whose data is not exactly four bytes falls through to the hex form, so the loop below
  // cannot read past its end.
  if (value.type == kTypeDword && value.data.size() == 4) {
    std::uint32_t number = 0;
    // The data is little-endian, so the last byte is taken first: 2c 01 00 00 gives 1, then 1 *
    // 256 + 44 = 300. The cast to unsigned char keeps bytes from 80 up from being sign-extended.
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    // Shown as signed: ff ff ff ff reads -1.
    return std::to_string(static_cast<std::int32_t>(number));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text = "hex:";
  // The bytes 01 ff give "hex:01,ff"; empty data gives "hex:" alone.
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value.data[i]);
    if (i > 0) text += ',';
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::vector<std::string> RestoreReportLines(const RestorePlan& plan, ReportTense tense, std::string_view forceHint,
                                            ReportSource source) {
  const bool did = tense == ReportTense::Did;
  const bool imported = source == ReportSource::ImportFolder;
  const std::string comesBack = imported ? (did ? "was added" : "would be added")
                                         : (did ? "came back" : "would come back");
  const std::string goes = did ? "was removed" : "would be removed";
  const std::string copy = imported ? "the folder's copy" : "its recorded copy";
  std::vector<std::string> lines;
  const std::vector<ChangedSince> changedSince = plan.AllChangedSince();
  // The reasons are tried in order, the import first, as it has no earlier change to take back.
  // The last one ends in a colon because the lines of `changedSince` come below it.
  if (plan.Empty()) {
    std::string line = did ? "Nothing changed" : imported ? "Importing it would change nothing" : "Restoring it would change nothing";
    if (imported)
      line += ": the configuration is as the folder holds it.";
    else if (plan.way == RestoreWay::AsRecorded)
      line += ": the configuration is as it recorded.";
    else if (changedSince.empty())
      line += ": nothing of the change is left to take back.";
    else
      line += ": what the change did was changed again since:";
    lines.push_back(std::move(line));
  }
  for (const std::string& key : plan.keys.keysBack) lines.push_back("  the key " + Quoted(key) + " " + comesBack);
  for (const std::string& key : plan.keys.keysGone) lines.push_back("  the key " + Quoted(key) + " " + goes);
  // A value missing today comes back, one without a result goes, and one with both changes. The
  // plan must give each change at least one of the two, or the first branch would read an empty
  // result.
  for (const ValueChange& change : plan.keys.values) {
    std::string line = "  " + Quoted(change.name) + " of " + Quoted(change.key) + ": ";
    if (!change.today)
      line += comesBack + " as " + ValueForDisplay(*change.result);
    else if (!change.result)
      line += ValueForDisplay(*change.today) + " " + goes;
    else
      line += ValueForDisplay(*change.today) + (did ? " became " : " would become ") + ValueForDisplay(*change.result);
    lines.push_back(std::move(line));
  }
  for (const PlannedMemberFile& file : plan.memberFiles) {
    // Tested before the step, so that a file the restore leaves alone is still mentioned.
    if (file.madeSince) {
      lines.push_back("  the member file " + Quoted(file.path) + " was made after it and stays");
      continue;
    }
    const MemberFilePlan& step = file.plan;
    if (step.step == MemberFilePlan::Step::None) continue;
    // The whole file comes back here, so its entries are not listed one by one.
    if (file.missingToday) {
      if (imported)
        lines.push_back("  the member file " + Quoted(file.path) + " " + comesBack + ", copied from the folder");
      else
        lines.push_back("  the member file " + Quoted(file.path) +
                        (did ? " was missing, and came back as recorded" : " is missing today, and would come back as recorded"));
      continue;
    }
    if (step.step == MemberFilePlan::Step::SwapRecorded)
      lines.push_back("  the member file " + Quoted(file.path) + (did ? " was replaced by " : " would be replaced by ") + copy);
    else
      lines.push_back("  the member file " + Quoted(file.path) +
                      (did ? " was rewritten, keeping the members who joined or left since"
                           : " would be rewritten, keeping the members who joined or left since"));
    if (step.entriesUnknown)
      lines.push_back("    (its members are not told: " + std::string(imported ? "the folder's copy" : "the recorded copy") +
                      " or today's file is not a list of members)");
    // Marked as in a diff: "-" leaves today's file, "+" returns to it.
    for (const std::string& entry : step.goes) lines.push_back("    - " + entry);
    for (const std::string& entry : step.comesBack) lines.push_back("    + " + entry);
  }
  for (const ChangedSince& since : changedSince) lines.push_back(ChangedSinceLine(since, tense, forceHint));
  return lines;
}

}  // namespace tarq::store

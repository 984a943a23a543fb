// The commands that look through every list: find the lists that hold an address
// or a pattern, and change one member's address on every list. Both read every list
// before they print or write anything, so a list that cannot be read stops them
// with nothing half done.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "address_pattern.h"
#include "address_replacement.h"
#include "command.h"
#include "every_list.h"
#include "global_settings.h"
#include "json_output.h"
#include "mailing_list.h"
#include "member_changes.h"
#include "piece_writer.h"
#include "text_rules.h"
#include "tool_support.h"

namespace tarq::console {
namespace {

constexpr char kDryRun[] = "--dry-run";

// ---- find ----

struct Match {
  std::size_t list;      // index in "Lists"
  std::size_t position;  // of the entry in its member file, from 1
  std::string entry;     // as stored
};

std::vector<Match> FindMatches(const store::GlobalSettings& settings, const AddressPattern& pattern) {
  std::vector<Match> matches;
  for (std::size_t listIndex = 0; listIndex < settings.lists.size(); ++listIndex) {
    const std::string& name = settings.lists[listIndex];
    store::MemberTextStop stop;
    const store::MailingList list = LoadExistingList(name, ListUse::Show, &stop);
    // Members that were not read cannot be searched: "not found" could be wrong.
    if (stop) throw MemberFileNotWhole(name, list.membersFile, stop, "The list cannot be searched");
    for (std::size_t i = 0; i < list.members.size(); ++i)
      if (pattern.Matches(list.members[i])) matches.push_back({listIndex, i + 1, std::string(list.members[i])});
  }
  return matches;
}

int RunFind(const Invocation& invocation, Streams& streams) {
  if (TrimSpacesAndTabs(invocation.arguments[0]).empty()) throw UsageError("The pattern is empty");
  const AddressPattern pattern(invocation.arguments[0], AnsiCaseFolding());
  const store::GlobalSettings settings = ReadSettingsForCommand();
  const std::vector<Match> matches = FindMatches(settings, pattern);
  PieceWriter writer(streams.out);
  if (invocation.Has(kJsonOption)) {
    JsonArrayStream document(writer, Json{{"pattern", Utf8Text(pattern.Text())}}, "matches");
    for (const Match& match : matches)
      document.Item(Json{{"list", Utf8Text(settings.lists[match.list])},
                         {"position", match.position},
                         {"address", Utf8Text(match.entry)}});
    document.Close();
  } else {
    for (const Match& match : matches)
      writer.Line(settings.lists[match.list] + "\t" + std::to_string(match.position) + "\t", match.entry);
  }
  return matches.empty() ? kNotFound : kSuccess;
}

// ---- replace-everywhere ----

int RunReplaceEverywhere(const Invocation& invocation, Streams& streams) {
  const std::string oldAddress = MemberAddressArgument(invocation.arguments[0], "old", AddressUse::Sought);
  const std::string newAddress = MemberAddressArgument(invocation.arguments[1], "new", AddressUse::Written);
  if (oldAddress == newAddress) throw UsageError("The old and the new address are the same");
  const CaseFolding folding = AnsiCaseFolding();
  const bool dryRun = invocation.Has(kDryRun);

  std::size_t replaced = 0;
  std::size_t removed = 0;
  bool oldFound = false;
  const EveryListResult result = ChangeEveryList<Replacement>(
      invocation, "replace-everywhere " + oldAddress + " " + newAddress, dryRun,
      [&](const store::MemberList& members) { return PlanReplacement(members, oldAddress, newAddress, folding); },
      [](const Replacement& plan) { return !plan.Empty(); },
      [&](store::MemberList& members, const Replacement& plan) { return ApplyReplacement(members, plan, newAddress); },
      [&](const std::string& list, const Replacement& plan) {
        const std::size_t replacedHere = plan.rewritten ? 1 : 0;
        streams.out << list << ": " << replacedHere << (dryRun ? " to replace, " : " replaced, ")
                    << plan.removed.size() << (dryRun ? " to remove" : " removed");
        if (plan.newAlreadyOnList)
          streams.out << " (" << Quoted(newAddress) << (dryRun ? " is" : " was") << " already on it)";
        streams.out << "\n";
        replaced += replacedHere;
        removed += plan.removed.size();
        oldFound = oldFound || plan.oldEntries > 0;
      });
  if (!oldFound) {
    streams.out << Quoted(oldAddress) << " is on no list; nothing " << (dryRun ? "would change" : "was changed")
                << ".\n";
    return kSuccess;
  }
  streams.out << (dryRun ? "Would replace " : "Replaced ") << Quoted(oldAddress) << " by " << Quoted(newAddress)
              << " on " << result.changed << " of " << Counted(result.lists, "list", "lists") << ": " << Counted(replaced, "entry", "entries")
              << (dryRun ? " to replace, " : " replaced, ") << removed << (dryRun ? " to remove" : " removed")
              << ".\n";
  return kSuccess;
}

const CommandGroup kSearchCommands{
    25,
    {
        {"find", "PATTERN", "Find the lists that hold an address, and its positions there",
         "PATTERN is an address, or one with \"*\" for any run of characters (none too) and \"?\"\n"
         "for exactly one character; a double-byte character counts as one. It must match the\n"
         "whole entry; letter case is ignored for every letter of the ANSI code page, and so\n"
         "are the spaces and tabs around PATTERN and around each entry, as the member commands\n"
         "compare addresses. \"*\" and \"?\" always stand for characters.\n"
         "Prints one line for each matching entry: the list, a tab, the entry's position in\n"
         "the member file (from 1), a tab, and the entry as stored, e.g.\n"
         "  news<TAB>3<TAB>Ann@example.org\n"
         "in the order of \"Lists\", then of the member files. Every list is read first, and\n"
         "nothing is printed when one cannot be. A list whose member file does not exist has\n"
         "no members, as for the member commands.\n"
         "With --json it prints one JSON document in UTF-8 instead:\n"
         "  {\"pattern\":\"*@example.org\",\"matches\":[{\"list\":\"news\",\"position\":3,\n"
         "   \"address\":\"Ann@example.org\"}]}\n"
         "Reading only: it runs while the configuration window is open.\n"
         "Exit codes, as grep gives them:\n"
         "  0  something was found\n"
         "  1  nothing was found (the JSON document then has no matches)\n"
         "  2  a wrong call, or a failure: a list without a key, a member file that cannot be\n"
         "     read or is not read whole (a NUL byte, UTF-16 text, a UTF-8 byte-order mark).\n"
         "     A failure never exits 1, so it cannot pass for \"not found\".\n",
         1, 1, {kJsonOutputOption, kOutputEncodingOption}, RunFind, false, kSearchFailed},
        {"replace-everywhere", "OLD NEW", "Change a member's address on every list",
         "On each list named in \"Lists\" that holds OLD, the first entry equal to OLD becomes\n"
         "NEW, in its place, and later entries equal to OLD are removed, so that NEW stands\n"
         "once. A list that already holds NEW loses its OLD entries instead, and keeps its NEW\n"
         "entries as they are; when NEW is OLD in another letter case, the first entry is\n"
         "rewritten in NEW's case. Entries compare as the member commands compare them: letter\n"
         "case ignored, without the spaces and tabs around them. NEW is written without the\n"
         "blanks around it; a blank NEW or OLD, a NEW holding a line break, and a NEW equal\n"
         "to OLD are refused (exit code 2).\n"
         "Prints, for each list, the number of entries replaced and removed, then a summary;\n"
         "OLD on no list is no error. Every list is read first: a list without a key or a\n"
         "member file that cannot be read stops the command before any list is changed. Each\n"
         "changed member file is replaced in one step, and the change signal written once at\n"
         "the end; nothing is written when nothing changes. Ctrl+C stops it between two\n"
         "lists. --dry-run prints the numbers and changes nothing.\n",
         2, 2, {{kDryRun, nullptr, "Print what would change, and change nothing"}}, RunReplaceEverywhere, true},
    }};

}  // namespace
}  // namespace tarq::console

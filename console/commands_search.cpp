// The commands that look through every list: find the lists that hold an address
// or a pattern, and change members' addresses on every list (one, those of a map,
// or those of a domain). Both read every list
// before they print or write anything, so a list that cannot be read stops them
// with nothing half done.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/address_pattern.h"
#include "common/text_rules.h"
#include "console/address_map.h"
#include "console/address_replacement.h"
#include "console/command.h"
#include "console/every_list.h"
#include "console/json_output.h"
#include "console/member_changes.h"
#include "console/piece_writer.h"
#include "console/tool_support.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/member_file.h"

namespace tarq::console {
namespace {

// Shared by the option row in the command table and the lookup in RunReplaceEverywhere, so that
// both use one spelling.
constexpr char kDryRun[] = "--dry-run";

// ---- find ----

struct Match {
  // Stays meaningful only beside the GlobalSettings that was searched: RunFind looks the name up
  // again in the same settings object.
  std::size_t list;      // index in "Lists"
  std::size_t position;  // of the entry in its member file, from 1
  // An own copy, because the MailingList it comes from is destroyed at the end of each turn of the
  // loop in FindMatches.
  std::string entry;     // as stored
};

// Walks the lists in the order of settings.lists and each list's members in file order, so the
// matches come out already sorted for printing. Any throw abandons the matches gathered so far. A
// list without members simply adds nothing.
std::vector<Match> FindMatches(const store::GlobalSettings& settings, const AddressPattern& pattern) {
  std::vector<Match> matches;
  for (std::size_t listIndex = 0; listIndex < settings.lists.size(); ++listIndex) {
    const std::string& name = settings.lists[listIndex];
    // Declared inside the loop so that each list starts with a fresh one and the test below speaks
    // of this list alone.
    store::MemberTextStop stop;
    const store::MailingList list = LoadExistingList(name, ListUse::Show, &stop);
    // Members that were not read cannot be searched: "not found" could be wrong.
    if (stop) throw MemberFileNotWhole(name, list.membersFile, stop, "The list cannot be searched");
    // The index counts from 0 and the position from 1: a match at i = 2 is reported as position 3.
    // An entry stored twice gives two matches, each with its own position.
    for (std::size_t i = 0; i < list.members.size(); ++i)
      if (pattern.Matches(list.members[i])) matches.push_back({listIndex, i + 1, std::string(list.members[i])});
  }
  return matches;
}

// Checks the pattern, reads the settings, collects every match and only then creates the writer,
// so an exception on the way leaves the output empty. The command table demands exactly one
// argument, which is why arguments[0] is read without a test.
int RunFind(const Invocation& invocation, Streams& streams) {
  // Tested on the trimmed text, so a pattern of nothing but spaces and tabs is refused too, before
  // the settings are read.
  if (TrimSpacesAndTabs(invocation.arguments[0]).empty()) throw UsageError("The pattern is empty");
  const AddressPattern pattern(invocation.arguments[0], AnsiCaseFolding());
  const store::GlobalSettings settings = ReadSettingsForCommand();
  const std::vector<Match> matches = FindMatches(settings, pattern);
  PieceWriter writer(streams.out);
  if (invocation.Has(kJsonOption)) {
    // The object is opened before the loop and closed after it, outside any test for matches, so a
    // search without a hit still prints a complete document.
    JsonArrayStream document(writer, Json{{"pattern", Utf8Text(pattern.Text())}}, "matches");
    for (const Match& match : matches)
      document.Item(Json{{"list", Utf8Text(settings.lists[match.list])},
                         {"position", match.position},
                         {"address", Utf8Text(match.entry)}});
    document.Close();
  } else {
    // The name, the position and the tabs are put together as the start of the line and the stored
    // entry follows as it is: list "news" with position 3 gives "news", a tab, "3", a tab, then
    // the entry.
    for (const Match& match : matches)
      writer.Line(settings.lists[match.list] + "\t" + std::to_string(match.position) + "\t", match.entry);
  }
  // Decided by the matches alone, so the text and the JSON form give the same exit code.
  return matches.empty() ? kNotFound : kSuccess;
}

// ---- replace-everywhere ----

constexpr char kMapOption[] = "--map";
constexpr char kDomainOption[] = "--domain";

// A domain given on the command line, without the blanks around it: refused when it
// is empty or holds an "@", a blank, a comma or a line break, which no domain does.
std::string DomainArgument(std::string_view argument, std::string_view which) {
  // Trimmed first, so that only a space or tab inside the domain reaches the refusal below: "
  // example.org " passes, "example .org" does not. A line break at either end is not trimmed and
  // is refused.
  const std::string domain(TrimSpacesAndTabs(argument));
  if (domain.empty()) throw UsageError("The " + std::string(which) + " domain is empty");
  // The length 7 is needed because the set ends in a NUL character: a view made from the bare
  // literal would stop before it and let a NUL through. Adding a character to the set means
  // raising the number too.
  if (domain.find_first_of(std::string_view("@ \t,\r\n\0", 7)) != std::string::npos)
    throw UsageError("The " + std::string(which) + " domain " + Quoted(domain) +
                     " is no domain: give it without \"@\", blanks or commas, e.g. example.org");
  return domain;
}

// The three forms of the command: one pair of addresses, the pairs of a map, or
// every address of a domain.
enum class ReplacementForm { OnePair, Map, Domain };

// Brings all three forms down to a vector of AddressPair, so that one call of ChangeEveryList
// serves them all. The callbacks plan a list's change, tell whether there is any, apply it and
// report it; they also add up the totals and mark which pairs were found, from which the summary
// is written afterwards.
int RunReplaceEverywhere(const Invocation& invocation, Streams& streams) {
  const std::string* map = invocation.Value(kMapOption);
  const bool domain = invocation.Has(kDomainOption);
  if (map && domain) throw UsageError("Give either --map or --domain, not both");
  const ReplacementForm form = map ? ReplacementForm::Map : domain ? ReplacementForm::Domain : ReplacementForm::OnePair;
  // The command table can only say 0 to 2 arguments, so the exact number is checked here: none
  // with --map, two otherwise. The reads of arguments[0] and arguments[1] below rely on it.
  if (form == ReplacementForm::Map ? !invocation.arguments.empty() : invocation.arguments.size() != 2)
    throw UsageError(form == ReplacementForm::Map ? "--map takes the addresses instead of OLD and NEW"
                     : form == ReplacementForm::Domain ? "--domain takes the OLD and the NEW domain"
                                                       : "Give OLD and NEW, or --map with the addresses");
  // One folding for reading the map, for finding a domain's members and for planning, so that all
  // of them agree on which addresses are equal.
  const CaseFolding folding = AnsiCaseFolding();
  // Holds one pair for OLD and NEW, and the map's pairs for --map. For --domain its single pair
  // holds two domains, not addresses; the planning callback turns it into address pairs list by
  // list.
  std::vector<AddressPair> pairs;
  std::string what = "replace-everywhere ";
  if (form == ReplacementForm::Map) {
    const InputText input = ReadInputText(*map, invocation, streams);
    try {
      // Only the parsing stands inside the try, so an error from ReadInputText passes on
      // unchanged, while one about the map's contents is reported together with the input it came
      // from.
      pairs = ReadAddressMap(input.text, folding);
    } catch (const std::runtime_error& error) {  // a line refused, or a NUL byte
      throw InputRefused(input, error);
    }
    // "-" is standard input and not a file name, so it is kept as it is; a real name is written
    // out as a full path, which still names the file when read from another directory.
    what += "--map " + (*map == "-" ? std::string("-") : store::FullPath(*map)) + " (" +
            Counted(pairs.size(), "address", "addresses") + ")";
  } else if (form == ReplacementForm::Domain) {
    // Braces evaluate from left to right, so when both domains are wrong the message is about the
    // old one.
    pairs.push_back({DomainArgument(invocation.arguments[0], "old"), DomainArgument(invocation.arguments[1], "new")});
    // An exact comparison: "Example.org" to "example.org" differs and goes on, so a change of
    // letter case alone can be asked for.
    if (pairs[0].oldAddress == pairs[0].newAddress) throw UsageError("The old and the new domain are the same");
    what += "--domain " + pairs[0].oldAddress + " " + pairs[0].newAddress;
  } else {
    pairs.push_back({MemberAddressArgument(invocation.arguments[0], "old", AddressUse::Sought),
                     MemberAddressArgument(invocation.arguments[1], "new", AddressUse::Written)});
    if (pairs[0].oldAddress == pairs[0].newAddress) throw UsageError("The old and the new address are the same");
    what += pairs[0].oldAddress + " " + pairs[0].newAddress;
  }
  // A reference into pairs, as are the pointers kept in notFound later: pairs must not grow or
  // shrink from here on.
  const AddressPair& given = pairs.front();
  const bool dryRun = invocation.Has(kDryRun);
  const bool json = invocation.Has(kJsonOption);

  std::size_t replaced = 0;
  std::size_t removed = 0;
  // One flag for each element of pairs, set once any list holds that pair's old address and never
  // cleared again.
  std::vector<bool> found(pairs.size());
  Json lists = Json::array();
  const EveryListResult result = ChangeEveryList<Replacement>(
      invocation, what, dryRun,
      [&](const store::MemberList& members) {
        if (form != ReplacementForm::Domain) return PlanReplacement(members, pairs, folding);
        return PlanReplacement(members, DomainPairs(members, given.oldAddress, given.newAddress, folding), folding);
      },
      [](const Replacement& plan) { return !plan.Empty(); },
      [](store::MemberList& members, const Replacement& plan) { return ApplyReplacement(members, plan); },
      [&](const std::string& list, const Replacement& plan) {
        // Only the form with one pair has a single new address to name in the note. The form is
        // tested first, so plan.pairs[0] is not touched for a domain, whose plan may hold no
        // pairs.
        const bool newAlreadyOnList = form == ReplacementForm::OnePair && plan.pairs[0].newAlreadyOnList;
        if (json) {
          // Collected rather than printed, because the lists are part of one document that also
          // carries totals known only at the end.
          lists.push_back(Json{{"list", Utf8Text(list)}, {"replaced", plan.rewritten.size()}, {"removed", plan.removed.size()}});
        } else {
          streams.out << list << ": " << plan.rewritten.size() << (dryRun ? " to replace, " : " replaced, ")
                      << plan.removed.size() << (dryRun ? " to remove" : " removed");
          if (newAlreadyOnList)
            streams.out << " (" << Quoted(given.newAddress) << (dryRun ? " is" : " was") << " already on it)";
          streams.out << "\n";
        }
        // The totals come from the plan and not from the applying step, so a dry run counts in the
        // same way as a real one.
        replaced += plan.rewritten.size();
        removed += plan.removed.size();
        // A domain's pairs are the list's own: found when it has any.
        if (form == ReplacementForm::Domain) {
          // The plan's pairs are this list's own and do not line up with found, which has just one
          // element here, so the whole domain shares flag 0.
          found[0] = found[0] || !plan.pairs.empty();
        } else {
          // Relies on plan.pairs standing in the order of pairs. The flag is written out as an
          // assignment because the elements of vector<bool> are proxies without a |= operator.
          for (std::size_t p = 0; p < plan.pairs.size(); ++p) found[p] = found[p] || plan.pairs[p].oldEntries > 0;
        }
      });

  std::vector<const AddressPair*> notFound;
  for (std::size_t p = 0; p < pairs.size(); ++p)
    if (!found[p]) notFound.push_back(&pairs[p]);
  if (json) {
    Json document{{"dryRun", dryRun}, {"lists", std::move(lists)}, {"replaced", replaced}, {"removed", removed},
                  {"listsChanged", result.changed}};
    // For a domain the key is left out altogether; for the other forms it is present even when
    // every address was found, as an empty array.
    if (form != ReplacementForm::Domain) {
      Json absent = Json::array();
      for (const AddressPair* pair : notFound) absent.push_back(Utf8Text(pair->oldAddress));
      document["notOnAnyList"] = std::move(absent);
    }
    streams.out << JsonLine(document);
    // Unlike find, an old address that is on no list still ends in success; the document tells it
    // through "notOnAnyList".
    return kSuccess;
  }
  const std::string nothing = std::string("; nothing ") + (dryRun ? "would change" : "was changed") + ".\n";
  // Shared by the three forms and appended to their own opening words, hence the leading space.
  // The second number has no noun, since "entries" before it covers both.
  const std::string outcome = " on " + std::to_string(result.changed) + " of " + Counted(result.lists, "list", "lists") +
                              ": " + Counted(replaced, "entry", "entries") + (dryRun ? " to replace, " : " replaced, ") +
                              std::to_string(removed) + (dryRun ? " to remove" : " removed") + ".\n";
  const char* verb = dryRun ? "Would replace " : "Replaced ";
  switch (form) {
    case ReplacementForm::OnePair:
      // With a single pair, notFound is either empty or holds that pair, so testing for empty is
      // enough.
      if (!notFound.empty())
        streams.out << Quoted(given.oldAddress) << " is on no list" << nothing;
      else
        streams.out << verb << Quoted(given.oldAddress) << " by " << Quoted(given.newAddress) << outcome;
      break;
    case ReplacementForm::Map:
      for (const AddressPair* pair : notFound) streams.out << Quoted(pair->oldAddress) << " is on no list.\n";
      // notFound holds each pair at most once, so the subtraction cannot wrap: 5 pairs with 2
      // absent print 3 of 5. The absent ones were named just before, one a line.
      streams.out << verb << (pairs.size() - notFound.size()) << " of " << Counted(pairs.size(), "address", "addresses")
                  << outcome;
      break;
    case ReplacementForm::Domain:
      if (!notFound.empty())
        streams.out << "No member's address is at " << Quoted(given.oldAddress) << nothing;
      else
        streams.out << verb << "the domain " << Quoted(given.oldAddress) << " by " << Quoted(given.newAddress)
                    << outcome;
      break;
  }
  return kSuccess;
}

// Must stay above the command table, which keeps only its c_str() pointer: objects in one source
// file are initialized from top to bottom, and the text must neither move nor change afterwards.
const std::string kReplaceEverywhereDetails =
    "On each list named in \"Lists\" that holds OLD, the first entry equal to OLD becomes\n"
    "NEW, in its place, and later entries equal to OLD are removed, so that NEW stands\n"
    "once. A list that already holds NEW loses its OLD entries instead, and keeps its NEW\n"
    "entries as they are; when NEW is OLD in another letter case, the first entry is\n"
    "rewritten in NEW's case. Entries compare as the member commands compare them: letter\n"
    "case ignored, without the spaces and tabs around them. NEW is written without the\n"
    "blanks around it; a blank NEW or OLD, a NEW holding a line break, and a NEW equal\n"
    "to OLD are refused (exit code 2).\n"
    "--map FILE changes many addresses so, as one change: each line of FILE (\"-\":\n"
    "standard input) holds an OLD and its NEW, separated by blanks, a tab or a comma, as\n"
    "a spreadsheet's two columns saved as text or CSV; blank lines are skipped. The lines\n"
    "take effect in their order, so that of two OLD addresses with one NEW the first\n"
    "stands where it stood. A map that names an OLD twice, or whose NEW is another line's\n"
    "OLD (a chain), is refused, naming the lines, and so is a line that does not hold two\n"
    "addresses; nothing is changed then. The file is read as the member commands read\n"
    "their input (--encoding).\n"
    "--domain OLD NEW gives every member whose address is at the domain OLD (after its last\n"
    "\"@\", letter case ignored) the domain NEW, its local part kept as it stands; the\n"
    "addresses of a subdomain of OLD are not touched unless it is given itself.\n"
    "Prints, for each list, the number of entries replaced and removed, then a summary,\n"
    "naming each OLD of a map that is on no list; OLD on no list is no error. Every list\n"
    "is read first: a list without a key or a member file that cannot be read stops the\n"
    "command before any list is changed. Each changed member file is replaced in one step,\n"
    "and the change signal written once at the end; nothing is written when nothing\n"
    "changes. The whole run is one entry of the configuration history, so one restore\n"
    "takes it back. Ctrl+C stops it between two lists. --dry-run prints the same report\n"
    "and changes nothing.\n"
    "With --json it prints one JSON document in UTF-8 instead (\"notOnAnyList\" only for\n"
    "OLD and --map):\n"
    "  {\"dryRun\":false,\"lists\":[{\"list\":\"news\",\"replaced\":1,\"removed\":0}],\"replaced\":1,\n"
    "   \"removed\":0,\"listsChanged\":1,\"notOnAnyList\":[]}\n" +
    InputEncodingHelp();

// The two numbers after each help text are the fewest and the most arguments: 1 and 1 for find, 0
// and 2 for replace-everywhere. The handlers index their arguments on the strength of them, so
// change both together.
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
        {"replace-everywhere", "OLD NEW | --map FILE|- | --domain OLD NEW",
         "Change a member's address, the addresses of a map or a domain, on every list",
         kReplaceEverywhereDetails.c_str(), 0, 2,
         {{kMapOption, "FILE|-", "Change every OLD address of the file to its NEW one, as one change"},
          {kDomainOption, nullptr, "OLD and NEW are domains: every address at OLD gets NEW"},
          {kDryRun, nullptr, "Print what would change, and change nothing"}, kInputEncodingOption, kJsonOutputOption},
         RunReplaceEverywhere, true},
    }};

}  // namespace
}  // namespace tarq::console

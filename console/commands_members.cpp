// The member commands: show a list's members, add, remove or sync them from a file
// or standard input, and remove one address from every list. A changed list's member
// file is replaced in one step, and nothing else of the list is written; the change
// signal follows once at the end; nothing is written when nothing changes. When the
// service changes a member file between the read and the swap, the change is made
// again on what the service wrote.
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "console/address_index.h"
#include "console/change_session.h"
#include "console/command.h"
#include "console/every_list.h"
#include "console/input_conversion.h"
#include "console/json_output.h"
#include "console/member_changes.h"
#include "console/piece_writer.h"
#include "console/tool_support.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/registry.h"

namespace tarq::console {
namespace {

constexpr char kDryRun[] = "--dry-run";

// The addresses given to a command, and the text they point into.
struct Input {
  std::string text;
  std::vector<std::string_view> addresses;
};

// The addresses of the file, or of standard input for "-", in the ANSI code page.
Input ReadInput(const std::string& source, const Invocation& invocation, const Streams& streams) {
  Input input;
  InputText text = ReadInputText(source, invocation, streams);
  input.text = std::move(text.text);
  try {
    input.addresses = ReadAddresses(input.text);
  } catch (const NulByteError& error) {
    throw InputRefused(text, error);
  }
  return input;
}

// " was", " were", or in a dry run " is", " are".
const char* Be(std::size_t count, bool dryRun) {
  if (count == 1) return dryRun ? " is" : " was";
  return dryRun ? " are" : " were";
}

// "+ address" for each addition and "- entry" for each removal, removals first, in
// the order they apply.
void PrintChanges(const store::MemberList& members, const MemberChanges& changes, std::ostream& out) {
  PieceWriter writer(out);
  for (const std::size_t index : changes.removed) writer.Line("- ", members[index]);
  for (const std::string_view address : changes.added) writer.Line("+ ", address);
}

enum class Change { Add, Remove, Sync };

const char* CommandName(Change change) {
  switch (change) {
    case Change::Add: return "add-members";
    case Change::Remove: return "remove-members";
    case Change::Sync: return "sync-members";
  }
  return "";
}

// "120 added", "3 removed", "1 added, 1 removed": what a change did, for the history.
std::string Outcome(const MemberChanges& changes) {
  std::string outcome;
  if (!changes.added.empty()) outcome = std::to_string(changes.added.size()) + " added";
  if (!changes.removed.empty())
    outcome += (outcome.empty() ? "" : ", ") + std::to_string(changes.removed.size()) + " removed";
  return outcome.empty() ? "no change" : outcome;
}

std::string ChangeSummary(Change change, const std::string& listName, std::size_t entriesBefore,
                    const MemberChanges& changes, bool dryRun) {
  const std::string list = Quoted(listName);
  switch (change) {
    case Change::Add: {
      std::string text = (dryRun ? "Would add " : "Added ") + Counted(changes.added.size(), "member", "members") +
                         " to " + list;
      if (changes.alreadyOnList > 0)
        text += " (" + std::to_string(changes.alreadyOnList) + Be(changes.alreadyOnList, dryRun) + " already on it)";
      return text + ".";
    }
    case Change::Remove: {
      std::string text = (dryRun ? "Would remove " : "Removed ") +
                         Counted(changes.removed.size(), "member", "members") + " from " + list;
      if (changes.notOnList > 0)
        text += " (" + std::to_string(changes.notOnList) + Be(changes.notOnList, dryRun) + " not on it)";
      return text + ".";
    }
    case Change::Sync:
      break;
  }
  const std::size_t kept = entriesBefore - changes.removed.size();
  return (dryRun ? "Would sync " : "Synced ") + list + ": " + (dryRun ? "add " : "added ") +
         std::to_string(changes.added.size()) + ", " + (dryRun ? "remove " : "removed ") +
         std::to_string(changes.removed.size()) + ", " + (dryRun ? "keep " : "kept ") + std::to_string(kept) + ".";
}

constexpr char kAllowEmpty[] = "--allow-empty";
constexpr char kMaxRemove[] = "--max-remove";

// The most entries a command may remove, from --max-remove; no limit without it.
std::size_t MaxRemove(const Invocation& invocation) {
  const std::string* text = invocation.Value(kMaxRemove);
  if (!text) return std::numeric_limits<std::size_t>::max();
  const auto number = ParseInteger(*text);
  if (!number || *number < 0) throw OptionValueRefused(kMaxRemove, "a whole number of 0 or more", *text);
  return static_cast<std::size_t>(*number);
}

int ChangeMembers(Change change, const Invocation& invocation, Streams& streams) {
  const bool dryRun = invocation.Has(kDryRun);
  const std::size_t maxRemove = MaxRemove(invocation);
  // An unknown list is named before the input is read.
  FindListName(ReadSettingsForCommand(), invocation.arguments[0]);
  const Input input =
      ReadInput(invocation.arguments.size() > 1 ? invocation.arguments[1] : "-", invocation, streams);
  // A failed export upstream (a zero-byte file, an empty pipe) must not empty a list.
  if (change == Change::Sync && input.addresses.empty() && !invocation.Has(kAllowEmpty))
    throw CommandError("The input holds no addresses: syncing would empty the list. Give --allow-empty to empty "
                       "it; nothing was changed");
  std::optional<ChangeSession> session;
  if (!dryRun) session.emplace(invocation, std::string(CommandName(change)) + " " + invocation.arguments[0]);
  const std::string name = FindListName(ReadSettingsForCommand(), invocation.arguments[0]);
  const CaseFolding folding = AnsiCaseFolding();

  MemberChanges changes;
  std::size_t entriesBefore = 0;
  // Plans the change on the members as they are; refuses what --max-remove forbids.
  const auto plan = [&](const store::MemberList& members) {
    changes = change == Change::Add      ? PlanAdd(members, input.addresses, folding)
              : change == Change::Remove ? PlanRemove(members, input.addresses, folding)
                                         : PlanSync(members, input.addresses, folding);
    entriesBefore = members.size();
    if (changes.removed.size() > maxRemove)
      throw CommandError(std::string("It would remove ") + Counted(changes.removed.size(), "member", "members") +
                         " from " + Quoted(name) + ", more than --max-remove " + std::to_string(maxRemove) +
                         " allows; nothing was changed");
  };

  if (dryRun) {
    const store::MailingList list = LoadExistingList(name, ListUse::Change);
    plan(list.members);
    PrintChanges(list.members, changes, streams.out);
  } else {
    // The change is planned on the member file as it is when it is replaced: when
    // the service changes it between the read and the swap, it is planned again on
    // what the service wrote, so that no join or leave of the service's is lost.
    store::MailingList list = LoadExistingListValues(name);
    store::MemberChange recorded;
    const store::MembersDecision decide = [&](store::MembersFileContent& now) -> const store::MemberList* {
      if (now.stop) throw MemberFileNotWhole(name, list.membersFile, now.stop, kNothingWasChanged);
      plan(now.members);
      if (changes.Empty()) return nullptr;
      session->Checkpoint();
      recorded = RecordedChange(now.members, changes);
      ApplyChanges(now.members, changes);
      return &now.members;
    };
    if (ReplaceMembers(*session, name, list, decide, recorded).written) session->Wrote();
    session->Describe(std::string(CommandName(change)) + " " + name + ": " + Outcome(changes));
    session->Finish();
  }
  streams.out << ChangeSummary(change, name, entriesBefore, changes, dryRun) << "\n";
  return kSuccess;
}

int ShowMembers(const Invocation& invocation, Streams& streams) {
  const std::string name = FindListName(ReadSettingsForCommand(), invocation.arguments[0]);
  store::MemberTextStop stop;
  const store::MailingList list = LoadExistingList(name, ListUse::Show, &stop);
  const bool json = invocation.Has(kJsonOption);
  const auto notWhole = [&] {
    const bool shown = !json && !list.members.empty();
    return MemberFileNotWhole(name, list.membersFile, stop,
                              shown ? "Only the members before the NUL byte were shown" : "No member was shown");
  };
  // A JSON document is printed whole or not at all.
  if (json && stop) throw notWhole();
  {
    PieceWriter writer(streams.out);
    if (json) {
      JsonArrayStream document(writer, Json{{"list", Utf8Text(name)}}, "members");
      for (std::size_t i = 0; i < list.members.size(); ++i) document.Text(Utf8Text(list.members[i]));
      document.Close();
    } else {
      for (std::size_t i = 0; i < list.members.size(); ++i) writer.Line({}, list.members[i]);
    }
  }
  // What came before a NUL byte is shown; that it is not all is an error, so a
  // backup taken this way is never mistaken for the whole list.
  if (stop) throw notWhole();
  return kSuccess;
}

constexpr char kFileOption[] = "--file";

// What remove-everywhere plans for one list: the entries that go, and the numbers
// of the addresses found there.
struct RemovalPlan {
  MemberChanges changes;
  std::vector<std::size_t> found;
};

// One address, or every address of a file, from every list, as one change.
int RemoveEverywhere(const Invocation& invocation, Streams& streams) {
  const std::string* file = invocation.Value(kFileOption);
  if (file ? !invocation.arguments.empty() : invocation.arguments.size() != 1)
    throw UsageError(file ? "Give either ADDRESS or --file, not both" : "Give an ADDRESS, or --file with the addresses");
  Input input;
  std::string what;
  if (file) {
    input = ReadInput(*file, invocation, streams);
    what = "remove-everywhere --file " + (*file == "-" ? std::string("-") : store::FullPath(*file));
  } else {
    input.text = MemberAddressArgument(invocation.arguments[0], "", AddressUse::Sought);
    input.addresses = {input.text};
    what = "remove-everywhere " + input.text;
  }
  const CaseFolding folding = AnsiCaseFolding();
  const AddressIndex index(input.addresses, folding);
  const bool dryRun = invocation.Has(kDryRun);
  const bool json = invocation.Has(kJsonOption);

  std::size_t total = 0;
  std::vector<bool> found(index.Distinct().size());
  Json lists = Json::array();
  const EveryListResult result = ChangeEveryList<RemovalPlan>(
      invocation, what, dryRun,
      [&](const store::MemberList& members) {
        RemovalPlan plan;
        plan.changes = PlanRemoveIndexed(members, index, &plan.found);
        return plan;
      },
      [](const RemovalPlan& plan) { return !plan.changes.Empty(); },
      [](store::MemberList& members, const RemovalPlan& plan) {
        store::MemberChange recorded = RecordedChange(members, plan.changes);
        ApplyChanges(members, plan.changes);
        return recorded;
      },
      [&](const std::string& list, const RemovalPlan& plan) {
        const std::size_t removed = plan.changes.removed.size();
        if (json)
          lists.push_back(Json{{"list", Utf8Text(list)}, {"removed", removed}});
        else
          streams.out << list << ": " << removed << (dryRun ? " to remove" : " removed") << "\n";
        total += removed;
        for (const std::size_t number : plan.found) found[number] = true;
      });

  std::vector<std::string_view> notOnAnyList;
  for (std::size_t number = 0; number < found.size(); ++number)
    if (!found[number]) notOnAnyList.push_back(index.Distinct()[number]);
  if (json) {
    Json absent = Json::array();
    for (const std::string_view address : notOnAnyList) absent.push_back(Utf8Text(address));
    streams.out << JsonLine(Json{{"dryRun", dryRun},
                                 {"lists", std::move(lists)},
                                 {"entries", total},
                                 {"listsChanged", result.changed},
                                 {"addresses", found.size()},
                                 {"notOnAnyList", std::move(absent)}});
    return kSuccess;
  }
  const std::string fromLists = " from " + std::to_string(result.changed) + " of " + Counted(result.lists, "list", "lists");
  if (!file) {
    streams.out << (dryRun ? "Would remove " : "Removed ") << Counted(total, "entry", "entries") << " of "
                << Quoted(input.text) << fromLists << ".\n";
    return kSuccess;
  }
  for (const std::string_view address : notOnAnyList) streams.out << Quoted(address) << " is on no list.\n";
  const std::size_t onAList = found.size() - notOnAnyList.size();
  streams.out << (dryRun ? "Would remove " : "Removed ") << Counted(total, "entry", "entries") << fromLists << ": "
              << onAList << " of " << Counted(found.size(), "address", "addresses")
              << (onAList == 1 ? (dryRun ? " is" : " was") : (dryRun ? " are" : " were")) << " on a list.\n";
  return kSuccess;
}

int AddMembers(const Invocation& invocation, Streams& streams) { return ChangeMembers(Change::Add, invocation, streams); }
int RemoveMembers(const Invocation& invocation, Streams& streams) {
  return ChangeMembers(Change::Remove, invocation, streams);
}
int SyncMembers(const Invocation& invocation, Streams& streams) {
  return ChangeMembers(Change::Sync, invocation, streams);
}

// What the help of the commands that read addresses says about the input.
std::string InputHelp(bool fileMayBeLeftOut) {
  return std::string("FILE is read, or standard input when FILE is \"-\"") + (fileMayBeLeftOut ? " or left out" : "") +
         ". One address a\n"
         "line; CR LF, CR and LF each end a line. Spaces and tabs before and after an address\n"
         "are dropped, and blank lines skipped.\n" +
         InputEncodingHelp() +
         "Addresses compare without regard to letter case, for every letter of the ANSI code\n"
         "page, and without the spaces and tabs around a list's entry.\n";
}

// What the help of the three commands that change one list says about its change.
const char kOneListHelp[] =
    "\nThe member file is replaced in one step and the change signal written once; when\n"
    "nothing changes, nothing is written. A member file that holds a NUL byte (it reads\n"
    "only up to there), is UTF-16 text or starts with a UTF-8 byte-order mark (the\n"
    "service reads ANSI text) is refused, naming the line, also by --dry-run.\n"
    "--dry-run prints \"- entry\" for each entry that would go and \"+ address\" for each\n"
    "address that would come, then the summary, and changes nothing.\n";

// Built before the command table below, which points at them.
const std::string kAddDetails =
    "Appends the addresses that are not on the list yet, nor earlier in the input, in\n"
    "the input's order; addresses already on the list, duplicates included, stay as they\n"
    "are.\n\n" +
    InputHelp(true) + kOneListHelp;
const std::string kRemoveDetails =
    "Removes every entry of the list that equals an address of the input: all its\n"
    "copies, whatever their letter case. With --max-remove N nothing is removed when more\n"
    "than N entries would go.\n\n" +
    InputHelp(true) + kOneListHelp;
const std::string kSyncDetails =
    "Afterwards the list holds exactly the input's addresses: entries found in the input\n"
    "stay in their place, as written on the list (the first of duplicates stays, later\n"
    "ones go); entries not in the input, blank ones included, go; addresses not on the\n"
    "list are appended in the input's order.\n"
    "An input without addresses (an empty file or pipe, as a failed export upstream\n"
    "leaves) is refused unless --allow-empty is given, which then empties the list. With\n"
    "--max-remove N nothing changes when more than N entries would go.\n\n" +
    InputHelp(false) + kOneListHelp;

const std::string kRemoveEverywhereDetails =
    "Removes every entry equal to the address, without regard to letter case and to\n"
    "the spaces and tabs around an entry, from each list named in \"Lists\", and prints\n"
    "the number removed from each list and the total. With --file it removes every\n"
    "address of the file the same way (an address given twice counts once), names each\n"
    "address that is on no list, and prints the number of addresses that were on one.\n"
    "Every list is read first: a list without a key or a member file that cannot be\n"
    "read stops the command before any list is changed. Each changed member file is\n"
    "replaced in one step, and the change signal written once at the end; the whole run\n"
    "is one entry of the configuration history, so one restore takes it back. Ctrl+C\n"
    "stops it between two lists. --dry-run prints the same report and changes nothing.\n"
    "With --json it prints one JSON document in UTF-8 instead:\n"
    "  {\"dryRun\":false,\"lists\":[{\"list\":\"news\",\"removed\":2}],\"entries\":2,\"listsChanged\":1,\n"
    "   \"addresses\":3,\"notOnAnyList\":[\"zed@example.org\"]}\n\n" +
    InputHelp(false);

const Option kDryRunOption{kDryRun, nullptr, "Print what would change, and change nothing"};
const Option kMaxRemoveOption{kMaxRemove, "N", "Refuse, changing nothing, when more than N entries would go"};

const CommandGroup kMemberCommands{
    20,
    {
        {"members", "LIST", "Show a list's members, one a line",
         "Prints every entry of the list's member file as it is stored, blanks included; an\n"
         "empty entry shows as an empty line. A member file that holds a NUL byte is read only\n"
         "up to it: the entries before it are printed, then the error (exit code 1); one that\n"
         "is UTF-16 text or starts with a UTF-8 byte-order mark prints only the error.\n"
         "With --json it prints one JSON document in UTF-8 instead, written as it goes:\n"
         "  {\"list\":\"news\",\"members\":[\"ann@example.org\",\"  bob@example.org \"]}\n"
         "A member file that is not read whole then prints nothing (exit code 1). An output that\n"
         "fails, or Ctrl+C, can leave the document cut off: the exit code is then not 0.\n",
         1, 1, {kJsonOutputOption, kOutputEncodingOption}, ShowMembers},
        {"add-members", "LIST [FILE|-]", "Add the addresses of a file to a list", kAddDetails.c_str(), 1, 2,
         {kDryRunOption, kInputEncodingOption}, AddMembers, true},
        {"remove-members", "LIST [FILE|-]", "Remove the addresses of a file from a list", kRemoveDetails.c_str(), 1, 2,
         {kDryRunOption, kMaxRemoveOption, kInputEncodingOption}, RemoveMembers, true},
        {"sync-members", "LIST FILE|-", "Make a list's members exactly the addresses of a file", kSyncDetails.c_str(),
         2, 2,
         {kDryRunOption, kMaxRemoveOption, kInputEncodingOption,
          {kAllowEmpty, nullptr, "Take an input without addresses, and empty the list"}},
         SyncMembers, true},
        {"remove-everywhere", "ADDRESS | --file FILE|-", "Remove an address, or every address of a file, from every list",
         kRemoveEverywhereDetails.c_str(), 0, 1,
         {{kFileOption, "FILE|-", "Remove every address of the file (\"-\": standard input), as one change"},
          kDryRunOption, kInputEncodingOption, kJsonOutputOption},
         RemoveEverywhere, true},
    }};

}  // namespace
}  // namespace tarq::console

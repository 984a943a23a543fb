// The configuration commands: the list names, showing and setting values by their
// registry names, adding and deleting lists as the window does, and the banned
// addresses. A command that changes something writes the change signal once, after
// its last write; reading commands, refused changes and changes to what a value
// already holds write nothing at all.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "command.h"
#include "comma_text.h"
#include "global_settings.h"
#include "list_names.h"
#include "mailing_list.h"
#include "registry.h"
#include "tool_support.h"
#include "unit_Common.h"
#include "unit_Common_Custom.h"
#include "value_rows.h"
#include "value_text.h"

namespace tarq::console {
namespace {

using store::GlobalSettings;
using store::MailingList;
using store::ValueKind;
using store::ValueRow;

constexpr char kRevealPasswords[] = "--reveal-passwords";
constexpr char kListOption[] = "--list";
constexpr char kListsValueName[] = "Lists";
constexpr char kBannedValueName[] = "Banned addresses";

// ---- Values as text ----

// The value as show prints it; set takes the same text back.
template <typename Record>
std::string ValueText(const ValueRow<Record>& row, const Record& record, bool revealPasswords) {
  switch (row.kind) {
    case ValueKind::Text:
    case ValueKind::Integer: return record.*std::get<std::string Record::*>(row.field);
    case ValueKind::Boolean:
    case ValueKind::FlagStoredAs0: return std::string(YesNoText(record.*std::get<bool Record::*>(row.field)));
    case ValueKind::Password:
      return ShownPassword(record.*std::get<std::string Record::*>(row.field), revealPasswords);
    case ValueKind::TextList:
      return store::EncodeCommaText(record.*std::get<std::vector<std::string> Record::*>(row.field));
  }
  return {};
}

// Puts the command line's text into the row's field, read as the row's kind.
// A list of texts takes one argument as comma text (what show prints), or each of
// several arguments as one item.
template <typename Record>
void TakeValue(const ValueRow<Record>& row, const std::vector<std::string>& values, Record& record) {
  const std::string name = Quoted(row.name);
  if (row.kind != ValueKind::TextList && values.size() != 1) throw UsageError(name + " takes one VALUE");
  const std::string& text = values.front();
  switch (row.kind) {
    case ValueKind::Text:
    case ValueKind::Password: record.*std::get<std::string Record::*>(row.field) = text; break;
    case ValueKind::Integer: {
      const std::optional<std::int32_t> number = ParseInteger(text);
      if (!number) throw CommandError(name + " must be a whole number, not " + Quoted(text));
      record.*std::get<std::string Record::*>(row.field) = std::to_string(*number);
      break;
    }
    case ValueKind::Boolean:
    case ValueKind::FlagStoredAs0: {
      const bool digitsAllowed = row.kind == ValueKind::Boolean;
      const std::optional<bool> flag = ParseYesNo(text, digitsAllowed);
      if (!flag)
        throw CommandError(name + " must be yes or no (or true/false, on/off" + (digitsAllowed ? ", 1/0" : "") +
                           "), not " + Quoted(text));
      record.*std::get<bool Record::*>(row.field) = *flag;
      break;
    }
    case ValueKind::TextList:
      record.*std::get<std::vector<std::string> Record::*>(row.field) =
          values.size() == 1 ? store::DecodeCommaText(text) : values;
      break;
  }
}

// The row of that registry name: spelled exactly, or else ignoring letter case as
// the registry does.
template <typename Record>
const ValueRow<Record>* FindRow(std::span<const ValueRow<Record>> rows, const std::string& name) {
  for (const auto& row : rows)
    if (name == row.name) return &row;
  for (const auto& row : rows)
    if (EqualIgnoringCase(name, row.name)) return &row;
  return nullptr;
}

std::string ChangedLine(std::string_view name, std::string_view where, const std::string& shown, bool isPassword) {
  std::string line = "Set " + Quoted(name) + std::string(where);
  if (!isPassword) line += " to " + shown;
  return line + ".\n";
}

// ---- Checks of the global settings ----

// The fields the window's OK checks, in the order it checks them, with the values
// that hold them.
struct CheckedField {
  store::SettingsField field;
  const char* valueName;
};

constexpr CheckedField kCheckedFields[]{
    {store::SettingsField::AdministratorsMail, "Administrators mail"},
    {store::SettingsField::TrashAddress, "Trash address"},
    {store::SettingsField::ArchivePath, "Archive path"},
    {store::SettingsField::SmtpHost, "SMTP Host"},
};

std::size_t CheckOrder(store::SettingsField field) {
  std::size_t order = 0;
  while (order < std::size(kCheckedFields) && kCheckedFields[order].field != field) ++order;
  return order;
}

// Runs the window's checks on the changed settings (which repairs them as OK
// does). A change is refused with the check's message when it fails the check of
// its own value, or makes a check fail that the settings passed before. The tool
// changes one value at a time, so a configuration is filled in value by value: a
// check that already failed for another value does not block the change; its
// message comes back as a warning.
std::optional<std::string> CheckSettingsChange(const GlobalSettings& before, GlobalSettings& after,
                                               const char* changedName) {
  const auto problem = store::ValidateSettings(after);
  if (!problem) return std::nullopt;
  if (kCheckedFields[CheckOrder(problem->field)].valueName == std::string_view(changedName))
    throw CommandError(problem->message);
  GlobalSettings unchanged = before;
  const auto earlier = store::ValidateSettings(unchanged);
  if (!earlier || CheckOrder(earlier->field) > CheckOrder(problem->field)) throw CommandError(problem->message);
  return problem->message;
}

// ---- Reading and writing ----

const ValueRow<GlobalSettings>& SettingsRow(const char* name) {
  return *FindRow(store::SettingsRows(), name);
}

// Writes one value of the settings key, leaving the others as they are stored.
void WriteSettingsValue(const ValueRow<GlobalSettings>& row, const GlobalSettings& settings) {
  auto key = store::RegistryKey::OpenOrCreate(store::SettingsKeyPath());
  if (!key) throw CommandError("Cannot open the registry key \"HKEY_LOCAL_MACHINE\\" + store::SettingsKeyPath() + "\"");
  store::WriteValue(*key, row, settings);
}

// The path "Members" holds for the list; empty when there is none to read.
std::string MembersFileOf(const std::string& name) {
  if (!store::NamesOneListKey(name) || !store::KeyExists(store::ListKeyPath(name))) return {};
  const auto key = store::RegistryKey::OpenOrCreate(store::ListKeyPath(name));
  try {
    if (key && key->ValueExists(store::kMembersValueName)) return key->ReadText(store::kMembersValueName);
  } catch (const store::StoreError&) {
    // A "Members" of the wrong type names no file.
  }
  return {};
}

// ---- The commands ----

int RunLists(const Invocation& invocation, Streams& streams) {
  const GlobalSettings settings = ReadSettings();
  if (!invocation.Has("--count")) {
    for (const std::string& name : settings.lists) streams.out << name << "\n";
    return kSuccess;
  }
  // Every list is counted before anything is printed, so a list that cannot be
  // read leaves no half-finished table.
  std::vector<std::size_t> counts;
  for (const std::string& name : settings.lists) counts.push_back(LoadExistingList(name).members.size());
  for (std::size_t i = 0; i < counts.size(); ++i) streams.out << settings.lists[i] << "\t" << counts[i] << "\n";
  return kSuccess;
}

int RunShow(const Invocation& invocation, Streams& streams) {
  const bool reveal = invocation.Has(kRevealPasswords);
  const GlobalSettings settings = ReadSettings();
  if (invocation.arguments.empty()) {
    for (const auto& row : store::SettingsRows()) streams.out << ValueLine(row.name, ValueText(row, settings, reveal)) << "\n";
    return kSuccess;
  }
  const MailingList list = LoadExistingList(FindListName(settings, invocation.arguments[0]));
  for (const auto& row : store::ListRowsBeforeMembers()) streams.out << ValueLine(row.name, ValueText(row, list, reveal)) << "\n";
  streams.out << ValueLine(store::kMembersValueName, list.membersFile) << "\n";
  for (const auto& row : store::ListRowsAfterMembers()) streams.out << ValueLine(row.name, ValueText(row, list, reveal)) << "\n";
  return kSuccess;
}

const char kNothingChanged[] = "; nothing was changed";

int SetSettingsValue(const std::string& valueName, const std::vector<std::string>& values, Streams& streams) {
  if (EqualIgnoringCase(valueName, kListsValueName))
    throw CommandError("\"Lists\" is changed by add-list and delete-list" + std::string(kNothingChanged));
  if (EqualIgnoringCase(valueName, kBannedValueName))
    throw CommandError("\"Banned addresses\" is changed by ban and unban" + std::string(kNothingChanged));
  const auto* row = FindRow(store::SettingsRows(), valueName);
  if (!row)
    throw CommandError("There is no value named " + Quoted(valueName) + " in the settings" + kNothingChanged +
                       ". Run \"" + kToolName + " show\" for the names.");
  const GlobalSettings before = ReadSettings();
  GlobalSettings after = before;
  TakeValue(*row, values, after);
  if (after == before) {
    streams.out << Quoted(row->name) << " already holds that value; nothing changed.\n";
    return kSuccess;
  }
  const std::optional<std::string> stillFailing = CheckSettingsChange(before, after, row->name);
  store::WriteSettings(after);
  store::SignalChange();
  streams.out << ChangedLine(row->name, "", ValueText(*row, after, false), row->kind == ValueKind::Password);
  if (stillFailing) streams.err << kToolName << ": warning: the settings are not complete yet: " << *stillFailing << "\n";
  return kSuccess;
}

int SetListValue(const std::string& asked, const std::string& valueName, const std::vector<std::string>& values,
                 Streams& streams) {
  const std::string listName = FindListName(ReadSettings(), asked);
  if (EqualIgnoringCase(valueName, store::kMembersValueName))
    throw CommandError("\"Members\" names the member file, which the tool and the window name themselves" +
                       std::string(kNothingChanged));
  const auto* row = FindRow(store::ListRowsBeforeMembers(), valueName);
  if (!row) row = FindRow(store::ListRowsAfterMembers(), valueName);
  if (!row)
    throw CommandError("There is no value named " + Quoted(valueName) + " in the list " + Quoted(listName) +
                       kNothingChanged + ". Run \"" + kToolName + " show " + listName + "\" for the names.");
  const MailingList before = LoadExistingList(listName);
  MailingList after = before;
  TakeValue(*row, values, after);
  if (after == before) {
    streams.out << Quoted(row->name) << " of the list " << Quoted(listName) << " already holds that value; nothing changed.\n";
    return kSuccess;
  }
  StoreList(listName, after);
  store::SignalChange();
  streams.out << ChangedLine(row->name, " of the list " + Quoted(listName), ValueText(*row, after, false),
                             row->kind == ValueKind::Password);
  return kSuccess;
}

int RunSet(const Invocation& invocation, Streams& streams) {
  const std::string& valueName = invocation.arguments[0];
  const std::vector<std::string> values(invocation.arguments.begin() + 1, invocation.arguments.end());
  if (const std::string* list = invocation.Value(kListOption)) return SetListValue(*list, valueName, values, streams);
  return SetSettingsValue(valueName, values, streams);
}

// Puts "Lists" back and removes the key when an added list could not be written
// whole, so that no half-made list is named. What cannot be undone stays; the
// error that ended the command is the one reported.
void UndoAddList(const std::vector<std::string>& names, const std::string& name, bool keyExisted) {
  try {
    store::WriteListNames(names);
    if (!keyExisted) store::DeleteListKey(name);
  } catch (const std::exception&) {
  }
}

int RunAddList(const Invocation& invocation, Streams& streams) {
  const std::string& name = invocation.arguments[0];
  const GlobalSettings settings = ReadSettings();
  const std::string listsDirectory = MadeListsDirectory();
  if (const auto problem = store::ValidateListName(name, settings.lists, listsDirectory))
    throw CommandError(*problem);

  MailingList list;
  store::ResetList(list);
  store::ApplyNewListTexts(list);
  std::vector<std::string> names = settings.lists;
  names.push_back(name);
  const bool keyExisted = store::KeyExists(store::ListKeyPath(name));
  // "Lists" first, then the list, as the window adds one.
  store::WriteListNames(names);
  try {
    store::WriteList(name, list, listsDirectory);
  } catch (...) {
    UndoAddList(settings.lists, name, keyExisted);
    throw;
  }
  store::SignalChange();
  streams.out << "Added the list " << Quoted(name) << "; its member file is " << list.membersFile << "\n";
  return kSuccess;
}

int RunDeleteList(const Invocation& invocation, Streams& streams) {
  const GlobalSettings settings = ReadSettings();
  const std::string name = FindListName(settings, invocation.arguments[0]);
  const std::string membersFile = MembersFileOf(name);
  std::vector<std::string> names = settings.lists;
  names.erase(std::find(names.begin(), names.end(), name));
  store::WriteListNames(names);
  if (store::NamesOneListKey(name)) store::DeleteListKey(name);
  store::SignalChange();
  streams.out << "Deleted the list " << Quoted(name) << ".";
  if (!membersFile.empty()) streams.out << " Its member file stays: " << membersFile;
  streams.out << "\n";
  return kSuccess;
}

// Addresses compare as the member commands compare them, letter case folded by the
// code page, without the blanks around them.
bool SameAddress(std::string_view a, std::string_view b, const CaseFolding& folding) {
  return EqualFolded(TrimBlanks(a), TrimBlanks(b), folding);
}

const std::string& AddressArgument(const Invocation& invocation, const char* verb) {
  const std::string& address = invocation.arguments[0];
  if (TrimBlanks(address).empty()) throw CommandError(std::string("The address to ") + verb + " cannot be empty");
  return address;
}

void WriteBanned(GlobalSettings& settings) {
  WriteSettingsValue(SettingsRow(kBannedValueName), settings);
  store::SignalChange();
}

int RunBan(const Invocation& invocation, Streams& streams) {
  const std::string& address = AddressArgument(invocation, "ban");
  GlobalSettings settings = ReadSettings();
  auto& banned = settings.bannedAddresses;
  const CaseFolding folding = AnsiCaseFolding();
  const auto found =
      std::find_if(banned.begin(), banned.end(), [&](const std::string& entry) { return SameAddress(entry, address, folding); });
  if (found != banned.end()) {
    streams.out << Quoted(*found) << " is already banned; nothing changed.\n";
    return kSuccess;
  }
  banned.push_back(address);
  WriteBanned(settings);
  streams.out << "Banned " << Quoted(address) << ".\n";
  return kSuccess;
}

int RunUnban(const Invocation& invocation, Streams& streams) {
  const std::string& address = AddressArgument(invocation, "unban");
  GlobalSettings settings = ReadSettings();
  auto& banned = settings.bannedAddresses;
  const CaseFolding folding = AnsiCaseFolding();
  const auto removed = std::erase_if(banned, [&](const std::string& entry) { return SameAddress(entry, address, folding); });
  if (removed == 0) throw CommandError(Quoted(address) + " is not banned" + kNothingChanged);
  WriteBanned(settings);
  streams.out << "Unbanned " << Quoted(address) << (removed > 1 ? " (" + std::to_string(removed) + " entries)" : "")
              << ".\n";
  return kSuccess;
}

constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

const CommandGroup kSettingsCommands{
    10,
    {
        {"lists", "", "Print the names of the mailing lists, one a line",
         "The names come in the order of the settings value \"Lists\", as the window lists them.\n"
         "With --count each line is the name, a tab and the number of members, e.g.\n"
         "  news<TAB>1234\n",
         0, 0, {{"--count", nullptr, "Add the number of members of each list after a tab"}}, RunLists},
        {"show", "[LIST]", "Print the settings, or one list's values, as \"name = value\" lines",
         "Each line is the registry value's name, \" = \" and the value; the value is everything after\n"
         "the first \" = \". Values missing from the registry show what the window would show.\n"
         "  Numbers          in decimal\n"
         "  Switches         yes or no; \"SMTP Authentication\" and \"POP Authentication\" show\n"
         "                   whether the window's box is checked (yes is stored as 0)\n"
         "  Passwords        ******** unless --reveal-passwords is given; an empty one shows empty\n"
         "  Lists of texts   as the comma text the registry holds (\"Lists\", \"Banned addresses\",\n"
         "                   \"Registration info\", \"Signature\")\n"
         "  Members          the full path of the list's member file\n"
         "Every value shown can be given back to set as it is printed.\n",
         0, 1, {{kRevealPasswords, nullptr, "Show passwords as they are"}}, RunShow},
        {"set", "NAME VALUE...", "Change one value of the settings, or of a list with --list",
         "NAME is the registry value's name as show prints it (letter case is ignored); quote it\n"
         "when it holds spaces. VALUE is read as the value's kind:\n"
         "  Numbers          a whole number, e.g. 2525, -1 or 0x1F\n"
         "  Switches         yes/no, true/false or on/off; 1/0 too, except for \"SMTP Authentication\"\n"
         "                   and \"POP Authentication\", where yes checks the window's box\n"
         "  Passwords        the plain password; it is stored enciphered\n"
         "  Lists of texts   one VALUE is read as comma text, as show prints it; several VALUEs are\n"
         "                   the items one by one (put \"--\" before NAME when an item starts with --)\n"
         "A change of the settings must pass the window's OK checks; while the settings are not\n"
         "complete yet, values can be filled in one by one and a warning names what is missing.\n"
         "\"Lists\", \"Banned addresses\" and a list's \"Members\" are changed by their own commands.\n",
         2, kAnyNumber, {{kListOption, "LIST", "Change a value of this mailing list"}}, RunSet},
        {"add-list", "NAME", "Add a mailing list, as the window's Add list does",
         "The name follows the window's rules. The new list gets the window's new-list texts (its\n"
         "registration line as one entry) and an empty member file in the Lists folder.\n",
         1, 1, {}, RunAddList},
        {"delete-list", "NAME", "Delete a mailing list; its member file stays",
         "The list leaves \"Lists\" and its registry key is removed. Its member file stays in the\n"
         "Lists folder, and its path is printed.\n",
         1, 1, {}, RunDeleteList},
        {"ban", "ADDRESS", "Add an address or server name to the banned addresses",
         "An address already banned (letter case and surrounding blanks ignored) is not added again;\n"
         "that is not an error.\n",
         1, 1, {}, RunBan},
        {"unban", "ADDRESS", "Remove an address or server name from the banned addresses",
         "Every entry equal to ADDRESS (letter case and surrounding blanks ignored) is removed. An\n"
         "address that is not banned is an error (exit code 1).\n",
         1, 1, {}, RunUnban},
    }};

}  // namespace
}  // namespace tarq::console

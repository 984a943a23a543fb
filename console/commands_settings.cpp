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
#include <string_view>
#include <vector>

#include "common/TarqCommon.h"
#include "common/case_folding.h"
#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "console/change_session.h"
#include "console/command.h"
#include "console/json_output.h"
#include "console/tool_support.h"
#include "console/value_text.h"
#include "store/comma_text.h"
#include "store/global_settings.h"
#include "store/list_names.h"
#include "store/mailing_list.h"
#include "store/member_text.h"
#include "store/records.h"
#include "store/registry.h"
#include "store/registry_names.h"
#include "store/value_table.h"

namespace tarq::console {
namespace {

using store::GlobalSettings;
using store::MailingList;
using store::ValueKind;
using store::ValueRow;

constexpr char kRevealPasswords[] = "--reveal-passwords";
constexpr char kListOption[] = "--list";
constexpr char kCommaText[] = "--comma-text";
constexpr char kAllListsOption[] = "--all-lists";
constexpr char kLikeOption[] = "--like";
constexpr char kWithPasswordsOption[] = "--with-passwords";
using store::kBannedValueName;
using store::kListsValueName;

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

// The value as a JSON value: numbers as numbers, switches as true or false, lists of
// texts as arrays, every text in UTF-8.
template <typename Record>
Json ValueJson(const ValueRow<Record>& row, const Record& record, bool revealPasswords) {
  switch (row.kind) {
    case ValueKind::Integer: {
      const std::string& text = record.*std::get<std::string Record::*>(row.field);
      if (const std::optional<std::int32_t> number = ParseInteger(text)) return *number;
      return Utf8Text(text);
    }
    case ValueKind::Boolean:
    case ValueKind::FlagStoredAs0: return record.*std::get<bool Record::*>(row.field);
    case ValueKind::TextList: {
      Json items = Json::array();
      for (const std::string& item : record.*std::get<std::vector<std::string> Record::*>(row.field))
        items.push_back(Utf8Text(item));
      return items;
    }
    case ValueKind::Password:
      // Revealed, a password that cannot be read has no text to give.
      if (revealPasswords && IsDecryptError(record.*std::get<std::string Record::*>(row.field))) return nullptr;
      break;
    case ValueKind::Text: break;
  }
  return Utf8Text(ValueText(row, record, revealPasswords));
}

// Warns of each stored password of the rows that does not decipher under this
// program's key: show cannot give it, and the tool keeps it as it is.
template <typename Record, typename Rows>
void WarnOfUnreadablePasswords(const Rows& rows, const Record& record, std::string_view where, std::ostream& err) {
  for (const auto& row : rows) {
    if (row.kind != ValueKind::Password || !IsDecryptError(record.*std::get<std::string Record::*>(row.field)))
      continue;
    err << kToolName << ": warning: the stored " << Quoted(row.name) << where << " " << kUnreadablePasswordText << " ("
        << kUnreadablePasswordReason << "); it is kept as it is until a new one is set\n";
  }
}

// Puts the command line's text into the row's field, read as the row's kind.
// A list of texts takes each argument as one item (one line); with --comma-text it
// takes one argument as comma text, which is what show prints.
template <typename Record>
void TakeValue(const ValueRow<Record>& row, const std::vector<std::string>& values, bool commaText, Record& record) {
  const std::string name = Quoted(row.name);
  if ((row.kind != ValueKind::TextList || commaText) && values.size() != 1) throw UsageError(name + " takes one VALUE");
  const std::string& text = values.front();
  switch (row.kind) {
    case ValueKind::Text:
    case ValueKind::Password: record.*std::get<std::string Record::*>(row.field) = text; break;
    case ValueKind::Integer: {
      const std::optional<std::int32_t> number = ParseInteger(text);
      if (!number) throw CommandError(name + " must be a whole number, not " + Quoted(text));
      // What check calls an error is never stored.
      if (row.range) {
        if (const auto problem = store::RangeProblem(name, text, *row.range)) throw CommandError(*problem);
      }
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
          commaText ? store::DecodeCommaText(text) : values;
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
    if (EqualAsciiFolded(name, row.name)) return &row;
  return nullptr;
}

// What set prints: the value it set (`where` names the list, " of the list \"news\"",
// or nothing for the settings), or that the value was there already.
std::string ChangedLine(std::string_view name, std::string_view where, const std::string& shown, bool isPassword) {
  std::string line = "Set " + Quoted(name) + std::string(where);
  if (!isPassword) line += " to " + shown;
  return line + ".\n";
}

std::string UnchangedLine(std::string_view name, std::string_view where) {
  return Quoted(name) + std::string(where) + " already holds that value; nothing changed.\n";
}

// ---- Checks of the global settings ----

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
  if (problem->row->name == std::string_view(changedName)) throw CommandError(problem->message);
  GlobalSettings unchanged = before;
  const auto earlier = store::ValidateSettings(unchanged);
  // The rows stand in the order OK checks them.
  if (!earlier || earlier->row > problem->row) throw CommandError(problem->message);
  return problem->message;
}

// ---- Reading and writing ----

const ValueRow<GlobalSettings>& SettingsRow(const char* name) {
  return *FindRow(store::SettingsRows(), name);
}

// Writes one value of the settings key, leaving the others as they are stored.
void WriteSettingsValue(const ValueRow<GlobalSettings>& row, const GlobalSettings& settings, ChangeSession& session) {
  store::RegistryKey key = store::RegistryKey::Create(store::SettingsKeyPath());
  session.Checkpoint();
  session.RecordKey(store::SettingsKeyPath());
  store::WriteValue(key, row, settings);
  session.Wrote();
}

bool IsAmong(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), std::string(name)) != names.end();
}

// The path "Members" holds for the list; empty when there is none to read (no key,
// one that will not open, or a "Members" of the wrong type, which names no file).
std::string MembersFileOf(const std::string& name) {
  std::vector<std::string> unreadable;
  try {
    return LoadExistingListValues(name, &unreadable).membersFile;
  } catch (const std::runtime_error&) {  // the tool's and the store's errors
    return {};
  }
}

// ---- The commands ----

// Every list with its number of members. A list whose members cannot be counted
// (no key, a member file that cannot be read or whose reading stopped short) has
// null, and a warning says why: the names are all there all the same.
Json ListsJson(const GlobalSettings& settings, std::ostream& err) {
  Json lists = Json::array();
  for (const std::string& name : settings.lists) {
    Json members;
    try {
      store::MemberTextStop stop;
      const MailingList list = LoadExistingList(name, ListUse::Show, &stop);
      if (stop)
        throw CommandError(store::MemberFileSubject(list.membersFile) + " " + store::MemberTextStopText(stop));
      members = list.members.size();
    } catch (const std::runtime_error& error) {  // the tool's and the store's errors
      err << kToolName << ": warning: cannot count the members of " << Quoted(name) << ": " << error.what() << "\n";
    }
    lists.push_back(Json{{"name", Utf8Text(name)}, {"members", std::move(members)}});
  }
  return Json{{"lists", std::move(lists)}};
}

int RunLists(const Invocation& invocation, Streams& streams) {
  const GlobalSettings settings = ReadSettingsForCommand();
  if (invocation.Has(kJsonOption)) {
    streams.out << JsonLine(ListsJson(settings, streams.err));
    return kSuccess;
  }
  if (!invocation.Has("--count")) {
    for (const std::string& name : settings.lists) streams.out << name << "\n";
    return kSuccess;
  }
  // Every list is counted before anything is printed, so a list that cannot be
  // read leaves no half-finished table. A member file whose reading stopped short
  // would be counted short: that is an error.
  std::vector<std::size_t> counts;
  for (const std::string& name : settings.lists) {
    store::MemberTextStop stop;
    const MailingList list = LoadExistingList(name, ListUse::Show, &stop);
    if (stop) throw MemberFileNotWhole(name, list.membersFile, stop, "The members cannot be counted");
    counts.push_back(list.members.size());
  }
  for (std::size_t i = 0; i < counts.size(); ++i) streams.out << settings.lists[i] << "\t" << counts[i] << "\n";
  return kSuccess;
}

// The rows' values into the JSON object, in the rows' order.
template <typename Record, typename Rows>
void AddValuesJson(const Rows& rows, const Record& record, bool reveal, Json& values) {
  for (const auto& row : rows) values[row.name] = ValueJson(row, record, reveal);
}

int RunShow(const Invocation& invocation, Streams& streams) {
  const bool reveal = invocation.Has(kRevealPasswords);
  const bool json = invocation.Has(kJsonOption);
  const GlobalSettings settings = ReadSettingsForCommand();
  if (invocation.arguments.empty()) {
    WarnOfUnreadablePasswords(store::SettingsRows(), settings, "", streams.err);
    if (json) {
      Json values = Json::object();
      AddValuesJson(store::SettingsRows(), settings, reveal, values);
      streams.out << JsonLine(Json{{"settings", std::move(values)}});
      return kSuccess;
    }
    for (const auto& row : store::SettingsRows()) streams.out << ValueLine(row.name, ValueText(row, settings, reveal)) << "\n";
    return kSuccess;
  }
  const std::string name = FindListName(settings, invocation.arguments[0]);
  const MailingList list = LoadExistingList(name, ListUse::Show);
  const std::string ofTheList = " of the list " + Quoted(name);
  for (const auto& rows : store::RowGroups<MailingList>())
    WarnOfUnreadablePasswords(rows, list, ofTheList, streams.err);
  if (json) {
    Json values = Json::object();
    AddValuesJson(store::ListRowsBeforeMembers(), list, reveal, values);
    values[store::kMembersValueName] = Utf8Text(list.membersFile);
    AddValuesJson(store::ListRowsAfterMembers(), list, reveal, values);
    streams.out << JsonLine(Json{{"list", Utf8Text(name)}, {"values", std::move(values)}});
    return kSuccess;
  }
  for (const auto& row : store::ListRowsBeforeMembers()) streams.out << ValueLine(row.name, ValueText(row, list, reveal)) << "\n";
  streams.out << ValueLine(store::kMembersValueName, list.membersFile) << "\n";
  for (const auto& row : store::ListRowsAfterMembers()) streams.out << ValueLine(row.name, ValueText(row, list, reveal)) << "\n";
  return kSuccess;
}

const char kNothingChanged[] = "; nothing was changed";

// The settings values that set leaves to the commands that change them.
struct ValueOfOtherCommands {
  const char* name;
  const char* commands;
};
constexpr ValueOfOtherCommands kValuesOfOtherCommands[]{
    {kListsValueName, "add-list and delete-list"},
    {kBannedValueName, "ban and unban"},
};

// The refusal of a name that no value of the settings (`where` "in the settings") or
// of a list ("in the list \"news\"") has; `show` is the command that shows the names.
CommandError NoValueNamed(const std::string& valueName, const std::string& where, const std::string& show) {
  return CommandError("There is no value named " + Quoted(valueName) + " " + where + kNothingChanged + ". Run \"" +
                      kToolName + " " + show + "\" for the names.");
}

int SetSettingsValue(const Invocation& invocation, const std::string& valueName, const std::vector<std::string>& values,
                     Streams& streams) {
  for (const ValueOfOtherCommands& value : kValuesOfOtherCommands) {
    if (EqualAsciiFolded(valueName, value.name))
      throw CommandError(Quoted(value.name) + " is changed by " + value.commands + kNothingChanged);
  }
  const auto* row = FindRow(store::SettingsRows(), valueName);
  if (!row) throw NoValueNamed(valueName, "in the settings", "show");
  ChangeSession session(invocation, "set " + Quoted(row->name));
  std::vector<std::string> unreadable;
  const GlobalSettings before = ReadSettingsForSet(unreadable);
  GlobalSettings after = before;
  TakeValue(*row, values, invocation.Has(kCommaText), after);
  // A stored value that cannot be read is written anew, even with the default.
  if (after == before && !IsAmong(unreadable, row->name)) {
    streams.out << UnchangedLine(row->name, "");
    return kSuccess;
  }
  const std::optional<std::string> stillFailing = CheckSettingsChange(before, after, row->name);
  WriteSettingsValue(*row, after, session);
  session.Finish();
  streams.out << ChangedLine(row->name, "", ValueText(*row, after, false), row->kind == ValueKind::Password);
  if (stillFailing) streams.err << kToolName << ": warning: the settings are not complete yet: " << *stillFailing << "\n";
  return kSuccess;
}

// The row of a list's value that set may change; nullptr for a name no row has.
// Throws CommandError for "Members".
const ValueRow<MailingList>* ListValueRow(const std::string& valueName) {
  if (EqualAsciiFolded(valueName, store::kMembersValueName))
    throw CommandError(Quoted(store::kMembersValueName) +
                       " names the member file, which the tool and the window name themselves" + kNothingChanged);
  const ValueRow<MailingList>* row = nullptr;
  for (const auto& rows : store::RowGroups<MailingList>())
    if (!row) row = FindRow(rows, valueName);
  return row;
}

// One list's value as set is to leave it: the list's values with the new one, and
// whether that changes the list (a stored value that cannot be read is written
// anew). Only the values are read: neither the member file, however big, nor the
// other values are touched. The new value is encoded here once, so that one the
// registry cannot take is refused before anything is written.
struct ListValue {
  std::string list;
  MailingList after;
  bool changes = false;
};

ListValue PlanListValue(const std::string& listName, const ValueRow<MailingList>& row,
                        const std::vector<std::string>& values, bool commaText) {
  std::vector<std::string> unreadable;
  const MailingList before = LoadExistingListValues(listName, &unreadable);
  ListValue planned{listName, before, false};
  TakeValue(row, values, commaText, planned.after);
  planned.changes = planned.after != before || IsAmong(unreadable, row.name);
  if (planned.changes) store::EncodeValue(row, planned.after);
  return planned;
}

// Writes the one value into the list's key, recorded first.
void WriteListValue(const ListValue& planned, const ValueRow<MailingList>& row, ChangeSession& session) {
  const std::string keyPath = store::ListKeyPath(planned.list);
  store::RegistryKey key = store::RegistryKey::TryOpen(keyPath, KEY_SET_VALUE).OrThrow("open");
  session.Checkpoint();
  session.RecordKey(keyPath);
  store::WriteValue(key, row, planned.after);
  session.Wrote();
}

int SetListValue(const Invocation& invocation, const std::string& asked, const std::string& valueName,
                 const std::vector<std::string>& values, Streams& streams) {
  const ValueRow<MailingList>* row = ListValueRow(valueName);
  ChangeSession session(invocation, "set --list " + asked + " " + Quoted(valueName));
  std::vector<std::string> unreadableSettings;
  const std::string listName = FindListName(ReadSettingsForSet(unreadableSettings), asked);
  if (!row) throw NoValueNamed(valueName, "in the list " + Quoted(listName), "show " + listName);
  const std::string ofTheList = " of the list " + Quoted(listName);
  const ListValue planned = PlanListValue(listName, *row, values, invocation.Has(kCommaText));
  if (!planned.changes) {
    streams.out << UnchangedLine(row->name, ofTheList);
    return kSuccess;
  }
  WriteListValue(planned, *row, session);
  session.Finish();
  streams.out << ChangedLine(row->name, ofTheList, ValueText(*row, planned.after, false),
                             row->kind == ValueKind::Password);
  return kSuccess;
}

// The value of every list named in "Lists", as one change: every list is read and
// the value checked for it before the first is written, so that a list that cannot
// be read or refuses the value stops the run with nothing written.
int SetEveryListValue(const Invocation& invocation, const std::string& valueName,
                      const std::vector<std::string>& values, Streams& streams) {
  const ValueRow<MailingList>* row = ListValueRow(valueName);
  if (!row) throw NoValueNamed(valueName, "in a list", "show LIST");
  ChangeSession session(invocation, "set --all-lists " + Quoted(row->name));
  std::vector<std::string> unreadableSettings;
  const GlobalSettings settings = ReadSettingsForSet(unreadableSettings);
  const auto refused = [](const std::string& name, const std::exception& error) {
    return CommandError("The list " + Quoted(name) + " refuses the value: " + error.what() + kNothingChanged);
  };
  std::vector<ListValue> planned;
  for (const std::string& name : settings.lists) {
    try {
      planned.push_back(PlanListValue(name, *row, values, invocation.Has(kCommaText)));
    } catch (const CommandError& error) {
      throw refused(name, error);
    } catch (const store::StoreError& error) {
      throw refused(name, error);
    }
  }
  const bool json = invocation.Has(kJsonOption);
  Json lists = Json::array();
  std::size_t changed = 0;
  for (const ListValue& list : planned) {
    if (list.changes) {
      WriteListValue(list, *row, session);
      ++changed;
    }
    if (json)
      lists.push_back(Json{{"list", Utf8Text(list.list)}, {"changed", list.changes}});
    else
      streams.out << list.list << ": " << (list.changes ? "set" : "already holds that value") << "\n";
  }
  session.Finish();
  if (json) {
    streams.out << JsonLine(Json{{"value", Utf8Text(row->name)}, {"lists", std::move(lists)}, {"listsChanged", changed}});
    return kSuccess;
  }
  streams.out << "Set " << Quoted(row->name);
  if (row->kind != ValueKind::Password && !planned.empty())
    streams.out << " to " << ValueText(*row, planned.front().after, false);
  streams.out << " on " << changed << " of " << Counted(planned.size(), "list", "lists") << ".\n";
  return kSuccess;
}

int RunSet(const Invocation& invocation, Streams& streams) {
  const std::string& valueName = invocation.arguments[0];
  const std::vector<std::string> values(invocation.arguments.begin() + 1, invocation.arguments.end());
  const std::string* list = invocation.Value(kListOption);
  const bool everyList = invocation.Has(kAllListsOption);
  if (list && everyList) throw UsageError("Give either --list or --all-lists, not both");
  if (invocation.Has(kJsonOption) && !everyList) throw UsageError("--json is given with --all-lists only");
  if (everyList) return SetEveryListValue(invocation, valueName, values, streams);
  if (list) return SetListValue(invocation, *list, valueName, values, streams);
  return SetSettingsValue(invocation, valueName, values, streams);
}

// Puts "Lists" back and removes the key when an added list could not be written
// whole, so that no half-made list is named; true when all of it was undone. What
// cannot be undone stays; the error that ended the command is the one reported.
bool UndoAddList(const std::vector<std::string>& names, const std::string& name, bool keyExisted) {
  try {
    store::SaveListNames(names, store::SavePolicy::StepOfAChange);
    return keyExisted || store::DeleteListKey(name) == store::KeyRemoval::Gone;
  } catch (const std::exception&) {
    return false;
  }
}

int RunAddList(const Invocation& invocation, Streams& streams) {
  const std::string& name = invocation.arguments[0];
  const std::string* likeAsked = invocation.Value(kLikeOption);
  const bool withPasswords = invocation.Has(kWithPasswordsOption);
  if (withPasswords && !likeAsked) throw UsageError("--with-passwords is given with --like only");
  ChangeSession session(invocation, "add-list " + name);
  const GlobalSettings settings = ReadSettingsForCommand();
  const std::string listsDirectory = MadeListsDirectory();
  if (const auto problem = store::ValidateListName(name, settings.lists, listsDirectory))
    throw CommandError(*problem);

  MailingList list;
  store::ResetList(list);
  // A list made like another takes its values as they are stored.
  store::StoredValues stored;
  std::string like;
  if (likeAsked) {
    like = FindListName(settings, *likeAsked);
    list = LoadListLike(like, withPasswords, stored);
    session.Describe("add-list " + name + " --like " + like);
  } else {
    store::ApplyNewListTexts(list);
  }
  std::vector<std::string> names = settings.lists;
  names.push_back(name);
  const bool keyExisted = store::KeyExists(store::ListKeyPath(name));
  session.Checkpoint();
  session.RecordKey(store::SettingsKeyPath());
  session.RecordKey(store::ListKeyPath(name));
  list.membersFile = store::NewMembersFileName(listsDirectory, name);
  session.RecordMemberFile(list.membersFile);
  // "Lists" first, then the list, as the window adds one: one step, never parted by
  // a break.
  store::SaveListNames(names, store::SavePolicy::StepOfAChange);
  session.Wrote();
  try {
    store::SaveList(name, list, listsDirectory, store::SavePolicy::StepOfAChange, {.unchanged = stored});
  } catch (...) {
    if (UndoAddList(settings.lists, name, keyExisted)) session.Undone();
    throw;
  }
  session.Finish();
  streams.out << "Added the list " << Quoted(name);
  if (likeAsked) streams.out << " like " << Quoted(like) << (withPasswords ? " (its passwords copied)" : " (its passwords empty)");
  streams.out << "; its member file is " << list.membersFile << "\n";
  return kSuccess;
}

int RunDeleteList(const Invocation& invocation, Streams& streams) {
  ChangeSession session(invocation, "delete-list " + invocation.arguments[0]);
  const GlobalSettings settings = ReadSettingsForCommand();
  const std::string name = FindListName(settings, invocation.arguments[0]);
  const std::string membersFile = MembersFileOf(name);
  std::vector<std::string> names = settings.lists;
  names.erase(std::find(names.begin(), names.end(), name));
  session.Checkpoint();
  session.RecordKey(store::SettingsKeyPath());
  if (store::NamesOneListKey(name)) session.RecordKey(store::ListKeyPath(name));
  store::SaveListNames(names, store::SavePolicy::StepOfAChange);
  session.Wrote();
  if (store::NamesOneListKey(name) && store::DeleteListKey(name) == store::KeyRemoval::Stays)
    throw CommandError(store::ListKeyStays(name) + ". Run \"" + kToolName + " check\" after deleting it by hand");
  session.Finish();
  streams.out << "Deleted the list " << Quoted(name) << ".";
  if (!membersFile.empty()) streams.out << " Its member file stays: " << membersFile;
  streams.out << "\n";
  return kSuccess;
}

// Banned entries compare with letter case folded by the code page, without the
// blanks and control characters around them.
bool SameBannedEntry(std::string_view a, std::string_view b, const CaseFolding& folding) {
  return EqualFolded(TrimBlanks(a), TrimBlanks(b), folding);
}

// The address or server name to ban or unban, as typed: a banned entry is stored as
// it is given. Refused when it holds nothing but blanks.
const std::string& BannedEntryArgument(const Invocation& invocation, const char* verb) {
  const std::string& entry = invocation.arguments[0];
  if (TrimBlanks(entry).empty()) throw CommandError(std::string("The address to ") + verb + " cannot be empty");
  return entry;
}

int RunBan(const Invocation& invocation, Streams& streams) {
  const std::string& address = BannedEntryArgument(invocation, "ban");
  ChangeSession session(invocation, "ban " + address);
  GlobalSettings settings = ReadSettingsForCommand();
  auto& banned = settings.bannedAddresses;
  const CaseFolding folding = AnsiCaseFolding();
  const auto found = std::find_if(banned.begin(), banned.end(),
                                  [&](const std::string& entry) { return SameBannedEntry(entry, address, folding); });
  if (found != banned.end()) {
    streams.out << Quoted(*found) << " is already banned; nothing changed.\n";
    return kSuccess;
  }
  banned.push_back(address);
  WriteSettingsValue(SettingsRow(kBannedValueName), settings, session);
  session.Finish();
  streams.out << "Banned " << Quoted(address) << ".\n";
  return kSuccess;
}

// Like ban of a banned address, unban of an address that is not banned leaves the
// configuration as asked: not an error.
int RunUnban(const Invocation& invocation, Streams& streams) {
  const std::string& address = BannedEntryArgument(invocation, "unban");
  ChangeSession session(invocation, "unban " + address);
  GlobalSettings settings = ReadSettingsForCommand();
  auto& banned = settings.bannedAddresses;
  const CaseFolding folding = AnsiCaseFolding();
  const auto removed = std::erase_if(banned, [&](const std::string& entry) { return SameBannedEntry(entry, address, folding); });
  if (removed == 0) {
    streams.out << Quoted(address) << " is not banned; nothing changed.\n";
    return kSuccess;
  }
  WriteSettingsValue(SettingsRow(kBannedValueName), settings, session);
  session.Finish();
  streams.out << "Unbanned " << Quoted(address) << (removed > 1 ? " (" + std::to_string(removed) + " entries)" : "")
              << ".\n";
  return kSuccess;
}

constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// Built before the command table below, which points at it, with the texts show
// prints for passwords.
const std::string kShowDetails =
    "Each line is the registry value's name, \" = \" and the value; the value is everything after\n"
    "the first \" = \". Values missing from the registry show what the window would show.\n"
    "  Numbers          in decimal\n"
    "  Switches         yes or no; \"SMTP Authentication\" and \"POP Authentication\" show\n"
    "                   whether the window's box is checked (yes is stored as 0)\n"
    "  Passwords        " + std::string(kHiddenPassword) +
    " unless --reveal-passwords is given; an empty one shows empty.\n"
    "                   One stored by a program built with another cipher key or offset\n"
    "                   (or typed in by hand, or damaged) cannot be read: revealed, it shows\n"
    "                   as " + kUnreadablePassword + ", and a warning says so.\n"
    "                   Such a password is kept as it is until set gives a new one.\n"
    "  Lists of texts   as the comma text the registry holds (\"Lists\", \"Banned addresses\",\n"
    "                   \"Registration info\", \"Signature\")\n"
    "  Members          the full path of the list's member file\n"
    "Every value shown can be given back to set as it is printed (a list of texts with\n"
    "--comma-text).\n"
    "With --json it prints one JSON document in UTF-8 instead, the values by their names\n"
    "in the same order: numbers as numbers, switches as true or false (as the window's\n"
    "box), lists of texts as arrays of texts, passwords hidden as in the text form (revealed,\n"
    "one that cannot be read is null):\n"
    "  {\"settings\":{\"Administrators mail\":\"admin@example.org\",...,\"SMTP Port\":25,...}}\n"
    "  {\"list\":\"news\",\"values\":{\"From\":\"news@example.org\",...,\"Members\":\"C:\\\\...\"}}\n";

// Built before the command table below, which points at it, with the values that
// keep to a range from their rows.
const std::string kSetDetails =
    "NAME is the registry value's name as show prints it (letter case is ignored); quote it\n"
    "when it holds spaces. VALUE is read as the value's kind:\n"
    "  Numbers          a whole number, e.g. 2525, -1 or 0x1F; " + ValuesWithin(store::kPortRange) + "\n"
    "                   " + store::FromLowestToHighest(store::kPortRange) +
    ": a value that check calls an error is refused\n"
    "  Switches         yes/no, true/false or on/off; 1/0 too, except for \"SMTP Authentication\"\n"
    "                   and \"POP Authentication\", where yes checks the window's box\n"
    "  Passwords        the plain password; it is stored enciphered\n"
    "  Lists of texts   each VALUE is one line (\"Signature\", \"Registration info\"); with\n"
    "                   --comma-text one VALUE is read as comma text, as show prints it (put\n"
    "                   \"--\" before NAME when a line starts with --)\n"
    "Only that one value is written; a list's member file is neither read nor written. A\n"
    "stored value of the wrong registry type is written anew. A change of the settings must\n"
    "pass the window's OK checks; while the settings are not complete yet, values can be\n"
    "filled in one by one and a warning names what is missing.\n"
    "\"Lists\", \"Banned addresses\" and a list's \"Members\" are changed by their own commands.\n"
    "--all-lists sets the value of every list named in \"Lists\", as one change: every list is\n"
    "read and the value checked for it first, and a list that cannot be read or refuses the\n"
    "value stops the run with nothing written, naming the list. It prints, for each list,\n"
    "whether the value was set or held it already, then a summary; with --json one JSON\n"
    "document in UTF-8 instead:\n"
    "  {\"value\":\"POP Host\",\"lists\":[{\"list\":\"news\",\"changed\":true}],\"listsChanged\":1}\n"
    "The run is one entry of the configuration history, so one restore takes it back.\n";

const CommandGroup kSettingsCommands{
    10,
    {
        {"lists", "", "Print the names of the mailing lists, one a line",
         "The names come in the order of the settings value \"Lists\", as the window lists them.\n"
         "With --count each line is the name, a tab and the number of members, e.g.\n"
         "  news<TAB>1234\n"
         "With --json it prints one JSON document in UTF-8 instead, always with the numbers:\n"
         "  {\"lists\":[{\"name\":\"news\",\"members\":1234},{\"name\":\"club\",\"members\":null}]}\n"
         "A list whose member file does not exist has 0 members, as for the member commands.\n"
         "A list whose members cannot be counted (no key, a member file that cannot be read,\n"
         "holds a NUL byte, is UTF-16 text or starts with a UTF-8 byte-order mark) has null,\n"
         "and a warning on standard error says why; every name is there all the same, and the\n"
         "exit code is 0. With --count such a list is an error.\n",
         0, 0,
         {{"--count", nullptr, "Add the number of members of each list after a tab"}, kJsonOutputOption,
          kOutputEncodingOption},
         RunLists},
        {"show", "[LIST]", "Print the settings, or one list's values, as \"name = value\" lines", kShowDetails.c_str(),
         0, 1, {{kRevealPasswords, nullptr, "Show passwords as they are"}, kJsonOutputOption, kOutputEncodingOption},
         RunShow},
        {"set", "NAME VALUE...", "Change one value of the settings, of a list with --list, or of every list",
         kSetDetails.c_str(), 2, kAnyNumber,
         {{kListOption, "LIST", "Change a value of this mailing list"},
          {kAllListsOption, nullptr, "Change the value of every mailing list, as one change"},
          {kCommaText, nullptr, "Read a list of texts from one VALUE in comma text, as show prints it"},
          {kJsonOption, nullptr, "With --all-lists: print one JSON document, in UTF-8, instead of text"}},
         RunSet, true},
        {"add-list", "NAME", "Add a mailing list, as the window's Add list does, or one like another",
         "The name follows the window's rules. The new list gets the window's new-list texts,\n"
         "entry for entry as the window stores them (its registration line in the lines its memo\n"
         "shows), and an empty member file in the Lists folder.\n"
         "--like LIST makes it like that list instead: every value of LIST as it is stored (its\n"
         "texts, hosts, ports and reply rules), but a new, empty member file, and empty\n"
         "passwords; --with-passwords copies LIST's stored passwords as they are.\n",
         1, 1,
         {{kLikeOption, "LIST", "Take the values of this list, without its members"},
          {kWithPasswordsOption, nullptr, "With --like: copy the list's passwords too"}},
         RunAddList, true},
        {"delete-list", "NAME", "Delete a mailing list; its member file stays",
         "The list leaves \"Lists\" and its registry key is removed. Its member file stays in the\n"
         "Lists folder, and its path is printed. A key that cannot be deleted is an error.\n",
         1, 1, {}, RunDeleteList, true},
        {"ban", "ADDRESS", "Add an address or server name to the banned addresses",
         "An address already banned (letter case and surrounding blanks ignored) is not added again;\n"
         "that is not an error.\n",
         1, 1, {}, RunBan, true},
        {"unban", "ADDRESS", "Remove an address or server name from the banned addresses",
         "Every entry equal to ADDRESS (letter case and surrounding blanks ignored) is removed. An\n"
         "address that is not banned is not an error either: nothing changes and the exit code is 0.\n",
         1, 1, {}, RunUnban, true},
    }};

}  // namespace
}  // namespace tarq::console

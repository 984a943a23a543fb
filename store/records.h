// The two records the window and the console tool edit, and the tables of their
// registry values: GlobalSettings, the values of the key Settings, and MailingList,
// the values of one key Lists\<name> with the list's member file. A record made
// anew holds every row's default. Numbers are held as the decimal text the window
// edits; they become integers only when saved. Windows-free; the registry side of
// the records is in global_settings.h and mailing_list.h.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/member_list.h"
#include "store/registry_names.h"
#include "store/value_row.h"

namespace tarq::store {

// The fields stand in the order of the key's values; each gets its default from its
// row.
struct GlobalSettings {
  GlobalSettings();

  std::string administratorsMail;
  bool adminCanBroadcast;
  std::string trashAddress;
  bool archiveLetters;
  std::string archivePath;
  std::string connectionTimeOut;
  std::string interval;
  bool log;
  std::string sleepTime;
  std::string smtpHost;
  std::string smtpPort;
  bool smtpAuthentication;  // stored inverted: 0 when on
  std::string smtpId;
  std::string smtpPassword;
  std::string smtpMailerAgent;
  std::string smtpHeloName;
  bool smtpUseEhlo;
  bool smtpPipeline;
  std::vector<std::string> lists;
  std::vector<std::string> bannedAddresses;

  bool operator==(const GlobalSettings&) const = default;
};

// The values of the key Settings, in the order the service and the window expect.
std::span<const ValueRow<GlobalSettings>> SettingsRows();

// Puts every field to its row's default except those the rows keep by a reset (the
// broadcast flag and the banned addresses), which stay as they are.
void ResetSettings(GlobalSettings& settings);

// A check of the window's OK that failed: its message and the value's row.
struct SettingsProblem {
  std::string message;
  const ValueRow<GlobalSettings>* row;
};

// Runs the checks of OK, row by row, and stops at the first failure: a value that
// must not be blank, a folder that `makeFolder` could not make while its flag is on.
// Repairs the numbers that are not numbers on the way, without a message (those
// after a failure stay as they are).
std::optional<SettingsProblem> CheckSettingsAtOk(GlobalSettings& settings,
                                                 const std::function<bool(const std::string&)>& makeFolder);

// The fields stand in the order of the key's values; each but the member file and
// the members gets its default from its row.
struct MailingList {
  MailingList();

  std::string from;
  bool autoregister;
  bool replyToList;
  std::string popHost;
  std::string popPort;
  bool popMd5;  // "POP Authentication": stored 0 when set, 2 when not
  std::string popId;
  std::string popPassword;
  std::string membersFile;  // full path of the member file; empty until one is named
  MemberList members;       // kept in the member file, one a line
  std::string joinSubject;
  std::string joinMessage;
  std::string unjoinSubject;
  std::string unjoinMessage;
  std::string messageSingleReply;
  std::vector<std::string> registrationInfo;
  std::vector<std::string> signature;
  bool replyTextDown;

  bool operator==(const MailingList&) const = default;
};

// The texts a new list starts with, from its rows: its two subjects, two messages,
// reply line, registration lines and signature; the other fields stay.
void ApplyNewListTexts(MailingList& list);

// The values of a list key before and after "Members", the member file's path, in
// the order the service and the window expect.
std::span<const ValueRow<MailingList>> ListRowsBeforeMembers();
std::span<const ValueRow<MailingList>> ListRowsAfterMembers();

// Every row of a record's key in order, in its groups: the settings are one group, a
// list's rows stand before and after "Members".
template <typename Record>
std::span<const std::span<const ValueRow<Record>>> RowGroups();
template <>
std::span<const std::span<const ValueRow<GlobalSettings>>> RowGroups<GlobalSettings>();
template <>
std::span<const std::span<const ValueRow<MailingList>>> RowGroups<MailingList>();

// The row that holds the field of either record; nullptr for the member file and the
// members, which have none.
template <typename Record>
const ValueRow<Record>* RowOf(const typename ValueRow<Record>::Field& field) {
  for (const auto& rows : RowGroups<Record>())
    for (const auto& row : rows)
      if (row.field == field) return &row;
  return nullptr;
}
template <typename Record, typename Member>
const ValueRow<Record>* RowOf(Member Record::*field) {
  return RowOf<Record>(typename ValueRow<Record>::Field(field));
}

}  // namespace tarq::store

/*
 * Describes the registry values of the settings and of a mailing list as constant tables of rows,
 * and drives the records' defaults, the reset, the checks of OK and the texts of a new list from
 * them. A row ties a value's name to a field, its default and its rules; the functions walk the
 * rows and act on those rules without naming a field themselves. A new value therefore needs both
 * a field in the record and a row here. The tables last as long as the program, so the spans and
 * row pointers handed out stay valid.
 */
#include "store/records.h"

#include <array>

#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "store/comma_text.h"
#include "store/registry_names.h"

namespace tarq::store {
namespace {

using Settings = GlobalSettings;
using List = MailingList;

// The order also decides which problem OK reports first: with both addresses blank, the
// administrator address is the one refused. A rule of OK needs a row whose field is a string,
// since the check takes the field as one.
constexpr std::array kSettingsRows{
    TextRow("Administrators mail", &Settings::administratorsMail).RefusedAtOkWhenBlank("You must enter an administrator address"),
    BooleanRow("Admin can broadcast", &Settings::adminCanBroadcast, false).KeptByReset(),
    TextRow("Trash address", &Settings::trashAddress).RefusedAtOkWhenBlank("Enter a trash address. You can enter a non-existing one"),
    BooleanRow("Archive letters", &Settings::archiveLetters, false),
    TextRow("Archive path", &Settings::archivePath)
        .FolderMadeAtOkWhile(&Settings::archiveLetters, "the archive folder",
                             "Cannot create the archive path"),
    IntegerRow("Connection time out", &Settings::connectionTimeOut, 10).RepairedAtOk(),
    IntegerRow("Interval", &Settings::interval, 180).RepairedAtOk(),
    BooleanRow("Log", &Settings::log, true),
    IntegerRow("Sleep time", &Settings::sleepTime, 1).RepairedAtOk(),
    TextRow("SMTP Host", &Settings::smtpHost).RefusedAtOkWhenBlank("Please, enter a SMTP host name"),
    IntegerRow("SMTP Port", &Settings::smtpPort, 25).Within(kPortRange).RepairedAtOk(),
    FlagStoredAs0Row("SMTP Authentication", &Settings::smtpAuthentication, 1),
    TextRow("SMTP ID", &Settings::smtpId),
    PasswordRow("SMTP Password", &Settings::smtpPassword),
    TextRow("SMTP Mailer agent", &Settings::smtpMailerAgent),
    TextRow("SMTP Helo name", &Settings::smtpHeloName),
    BooleanRow("SMTP Use Ehlo", &Settings::smtpUseEhlo, true),
    BooleanRow("SMTP Pipeline", &Settings::smtpPipeline, true),
    TextListRow(kListsValueName, &Settings::lists),
    TextListRow(kBannedValueName, &Settings::bannedAddresses).KeptByReset(),
};

// "Members", the member file's path, stands between the two groups.
constexpr std::array kListRowsBeforeMembers{
    TextRow("From", &List::from),
    BooleanRow("Autoregister", &List::autoregister, false),
    BooleanRow("Reply to list", &List::replyToList, true),
    TextRow("POP Host", &List::popHost),
    IntegerRow("POP Port", &List::popPort, 110).Within(kPortRange),
    FlagStoredAs0Row("POP Authentication", &List::popMd5, 2),
    TextRow("POP ID", &List::popId),
    PasswordRow("POP Password", &List::popPassword),
};

// The lines of a new list's registration info and signature are comma text with
// every line quoted. The registration line is wider than the window's memo: it
// stands here in the lines the memo shows it in (at its width, in the window's font),
// so that the window and the console tool store the same entries, and the memo shows
// them as they are stored.
constexpr std::array kListRowsAfterMembers{
    TextRow("Join subject", &List::joinSubject).NewListText("You have been added to the list"),
    TextRow("Join message", &List::joinMessage).NewListText("Thank you for joining the list."),
    TextRow("Unjoin subject", &List::unjoinSubject).NewListText("You have been deleted from the list"),
    TextRow("Unjoin message", &List::unjoinMessage)
        .NewListText("Thank you for using this list. You are welcome to join it again in the future."),
    TextRow("Message single reply", &List::messageSingleReply)
        .NewListText("To reply to the original sender and not to the list, reply to %s"),
    TextListRow("Registration info", &List::registrationInfo)
        .NewListText("\" \",\"~~ \",\"To automatically join/unjoin this list, send a message with \","
                     "\"the subject #REGISTER# or #UNREGISTER#\""),
    TextListRow("Signature", &List::signature).NewListText("\" \",\"-- \",\"Have a nice day\""),
    BooleanRow("Reply text down", &List::replyTextDown, false),
};

constexpr std::array<std::span<const ValueRow<Settings>>, 1> kSettingsRowGroups{kSettingsRows};
// Walking the groups in turn gives the rows in key order, and the step from the first group to the
// second is where "Members" belongs.
constexpr std::array<std::span<const ValueRow<List>>, 2> kListRowGroups{kListRowsBeforeMembers, kListRowsAfterMembers};

}  // namespace

// The flags have no initialiser of their own, so a flag without a row would be left with an
// indeterminate value.
GlobalSettings::GlobalSettings() {
  for (const auto& row : kSettingsRows) SetToDefault(row, *this);
}

std::span<const ValueRow<GlobalSettings>> SettingsRows() { return kSettingsRows; }

void ResetSettings(GlobalSettings& settings) {
  // The list names go back to their default with the rest, as their row is not marked to be kept.
  for (const auto& row : kSettingsRows)
    if (!row.keptByReset) SetToDefault(row, settings);
}

// Changes the settings even when it fails. With the interval "abc" and a blank SMTP host, the
// interval becomes "180" before the host is refused, while a port that is no number stays as
// typed, its row coming later.
std::optional<SettingsProblem> CheckSettingsAtOk(GlobalSettings& settings,
                                                 const std::function<bool(const std::string&)>& makeFolder) {
  for (const auto& row : kSettingsRows) {
    switch (row.atOk) {
      case AtOk::Nothing: break;
      case AtOk::RefusedWhenBlank:
        // A text of blanks alone counts as blank. The trimming serves the test only; the field
        // keeps its blanks.
        if (TrimBlanks(settings.*std::get<std::string Settings::*>(row.field)).empty())
          return SettingsProblem{row.refusal, &row};
        break;
      case AtOk::RepairedToDefault: {
        // A reference, so that the repair lands in the settings themselves. Text that parses is
        // left exactly as typed.
        std::string& number = settings.*std::get<std::string Settings::*>(row.field);
        if (!ParseInteger(number)) number = std::to_string(row.number);
        break;
      }
      case AtOk::FolderMadeWhileFlagOn:
        // The flag is tested first, so with archiving off makeFolder is not called and the path
        // cannot fail the check.
        if (settings.*row.flag && !makeFolder(settings.*std::get<std::string Settings::*>(row.field)))
          return SettingsProblem{row.refusal, &row};
        break;
    }
  }
  return std::nullopt;
}

// The member file and the members have no row and start as their own constructors leave them.
MailingList::MailingList() {
  for (const auto& rows : kListRowGroups)
    for (const auto& row : rows) SetToDefault(row, *this);
}

// Replaces whatever the fields hold, so calling it on a list that already has texts of its own
// loses them. Rows without a new-list text are passed over.
void ApplyNewListTexts(MailingList& list) {
  for (const auto& rows : kListRowGroups) {
    for (const auto& row : rows) {
      if (!row.newListText) continue;
      // Such a field holds separate lines, so its text is decoded first: the signature becomes the
      // three lines " ", "-- " and "Have a nice day". The quotes keep the blank at the end of "--
      // ".
      if (row.kind == ValueKind::TextList)
        list.*std::get<std::vector<std::string> List::*>(row.field) = DecodeCommaText(row.newListText);
      else
        list.*std::get<std::string List::*>(row.field) = row.newListText;
    }
  }
}

std::span<const ValueRow<MailingList>> ListRowsBeforeMembers() { return kListRowsBeforeMembers; }
std::span<const ValueRow<MailingList>> ListRowsAfterMembers() { return kListRowsAfterMembers; }

// This and the next specialisation are what RowOf searches, so a row missing from the groups
// cannot be found by its field.
template <>
std::span<const std::span<const ValueRow<GlobalSettings>>> RowGroups<GlobalSettings>() {
  return kSettingsRowGroups;
}

template <>
std::span<const std::span<const ValueRow<MailingList>>> RowGroups<MailingList>() {
  return kListRowGroups;
}

}  // namespace tarq::store

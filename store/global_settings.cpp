#include "global_settings.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "file_system.h"
#include "registry.h"
#include "settings_messages.h"
#include "text_rules.h"
#include "unit_Common_Custom.h"
#include "value_rows.h"

namespace tarq::store {
namespace {

using Row = ValueRow<GlobalSettings>;

// The values of the key Settings, in the order the service and the window expect.
const std::array<Row, 20> kSettingsRows{{
    {"Administrators mail", ValueKind::Text, &GlobalSettings::administratorsMail},
    {"Admin can broadcast", ValueKind::Boolean, &GlobalSettings::adminCanBroadcast},
    {"Trash address", ValueKind::Text, &GlobalSettings::trashAddress},
    {"Archive letters", ValueKind::Boolean, &GlobalSettings::archiveLetters},
    {"Archive path", ValueKind::Text, &GlobalSettings::archivePath},
    {"Connection time out", ValueKind::Integer, &GlobalSettings::connectionTimeOut, 10},
    {"Interval", ValueKind::Integer, &GlobalSettings::interval, 180},
    {"Log", ValueKind::Boolean, &GlobalSettings::log},
    {"Sleep time", ValueKind::Integer, &GlobalSettings::sleepTime, 1},
    {"SMTP Host", ValueKind::Text, &GlobalSettings::smtpHost},
    {"SMTP Port", ValueKind::Integer, &GlobalSettings::smtpPort, 25, &kPortRange},
    {"SMTP Authentication", ValueKind::FlagStoredAs0, &GlobalSettings::smtpAuthentication, 1},
    {"SMTP ID", ValueKind::Text, &GlobalSettings::smtpId},
    {"SMTP Password", ValueKind::Password, &GlobalSettings::smtpPassword},
    {"SMTP Mailer agent", ValueKind::Text, &GlobalSettings::smtpMailerAgent},
    {"SMTP Helo name", ValueKind::Text, &GlobalSettings::smtpHeloName},
    {"SMTP Use Ehlo", ValueKind::Boolean, &GlobalSettings::smtpUseEhlo},
    {"SMTP Pipeline", ValueKind::Boolean, &GlobalSettings::smtpPipeline},
    {"Lists", ValueKind::TextList, &GlobalSettings::lists},
    {"Banned addresses", ValueKind::TextList, &GlobalSettings::bannedAddresses},
}};

const Row& RowNamed(std::string_view name) {
  for (const Row& row : kSettingsRows)
    if (name == row.name) return row;
  throw std::logic_error("No settings value is named " + std::string(name));
}

// Replaces a numeric field that is not an integer by its default.
void RepairNumber(std::string& field, std::int32_t defaultValue) {
  if (!ParseInteger(field)) field = std::to_string(defaultValue);
}

}  // namespace

std::span<const ValueRow<GlobalSettings>> SettingsRows() { return kSettingsRows; }

void ResetSettings(GlobalSettings& settings) {
  GlobalSettings defaults;
  defaults.adminCanBroadcast = settings.adminCanBroadcast;
  defaults.bannedAddresses = std::move(settings.bannedAddresses);
  settings = std::move(defaults);
}

RecordRead ReadSettings(GlobalSettings& settings, ReadPolicy policy, StoredValues* stored) {
  ResetSettings(settings);
  RecordRead read;
  const auto key = OpenForReading(SettingsKeyPath(), policy);
  if (!key) return read;
  read.keyFound = true;
  ReadExistingValues(*key, kSettingsRows, settings, policy, read, stored);
  return read;
}

void LoadSettings(GlobalSettings& settings, StoredValues* stored) { ReadSettings(settings, ReadPolicy::Lenient, stored); }

std::optional<SettingsProblem> ValidateSettings(GlobalSettings& settings) {
  if (TrimBlanks(settings.administratorsMail).empty())
    return SettingsProblem{kNoAdministratorsMail, SettingsField::AdministratorsMail};
  if (TrimBlanks(settings.trashAddress).empty())
    return SettingsProblem{kNoTrashAddress, SettingsField::TrashAddress};
  if (settings.archiveLetters && !ForceDirectories(settings.archivePath))
    return SettingsProblem{kArchivePathNotCreated, SettingsField::ArchivePath};
  RepairNumber(settings.connectionTimeOut, 10);
  RepairNumber(settings.interval, 180);
  RepairNumber(settings.sleepTime, 1);
  if (TrimBlanks(settings.smtpHost).empty())
    return SettingsProblem{kNoSmtpHost, SettingsField::SmtpHost};
  RepairNumber(settings.smtpPort, 25);
  return std::nullopt;
}

namespace {

// Writes the rows into the settings key; false when the key could not be opened.
template <typename Rows>
bool WriteSettingsRows(const Rows& rows, const GlobalSettings& settings, WhenRefused whenRefused,
                       const StoredValues& unchanged = {}) {
  auto key = OpenForWriting(SettingsKeyPath(), whenRefused);
  if (!key) return false;
  WriteValues(*key, rows, settings, unchanged);
  return true;
}

std::span<const Row> ListsRowOnly() { return {&RowNamed("Lists"), 1}; }

GlobalSettings WithListNames(const std::vector<std::string>& listNames) {
  GlobalSettings names;
  names.lists = listNames;
  return names;
}

}  // namespace

void SaveSettings(const GlobalSettings& settings, const StoredValues& unchanged) {
  if (WriteSettingsRows(kSettingsRows, settings, WhenRefused::EndSilently, unchanged)) SignalChange();
}

void WriteSettings(const GlobalSettings& settings) {
  WriteSettingsRows(kSettingsRows, settings, WhenRefused::Throw);
}

void SaveListNames(const std::vector<std::string>& listNames) {
  if (WriteSettingsRows(ListsRowOnly(), WithListNames(listNames), WhenRefused::EndSilently)) SignalChange();
}

void WriteListNames(const std::vector<std::string>& listNames) {
  WriteSettingsRows(ListsRowOnly(), WithListNames(listNames), WhenRefused::Throw);
}

void SignalChange() {
  if (auto key = RegistryKey::TryCreate(ProductKeyPath())) key->WriteInteger("IPC", 999);
}

void WriteChangeSignal() { RegistryKey::Create(ProductKeyPath()).WriteInteger("IPC", 999); }

void CheckChangeSignalWritable() {
  RegistryKey::TryOpen(ProductKeyPath(), KEY_SET_VALUE).UnlessMissing("write");
}

}  // namespace tarq::store

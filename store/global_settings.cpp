/*
 * Moves the settings record between memory and the registry by way of a table of rows, each with a
 * value's name. Reading resets the record and then takes the values the key has. Saving writes the
 * rows into the settings key and, for a save on its own, the change signal under the product key.
 * Saving the list names alone takes the same path with a table of one row.
 */
#include "store/global_settings.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/file_system.h"
#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "store/registry.h"
#include "store/registry_names.h"
#include "store/value_table.h"

namespace tarq::store {
namespace {

using Row = ValueRow<GlobalSettings>;

// The reference points into the table, and ListsRowOnly hands it on as a span, so the table must
// outlive its use.
const Row& RowNamed(std::string_view name) {
  for (const Row& row : SettingsRows())
    if (name == row.name) return row;
  throw std::logic_error("No settings value is named " + std::string(name));
}

}  // namespace

RecordRead ReadSettings(GlobalSettings& settings, ReadPolicy policy, StoredValues* stored) {
  ResetSettings(settings);
  RecordRead read;
  const auto key = OpenForReading(SettingsKeyPath(), policy);
  if (!key) return read;
  read.keyFound = true;
  ReadExistingValues(*key, SettingsRows(), settings, policy, read, stored);
  return read;
}

std::optional<SettingsProblem> ValidateSettings(GlobalSettings& settings) {
  return CheckSettingsAtOk(settings, [](const std::string& folder) { return ForceDirectories(folder); });
}

namespace {

// Writes the rows into the settings key and closes it; false when the key could not
// be opened.
template <typename Rows>
bool WriteSettingsRows(const Rows& rows, const GlobalSettings& settings, SavePolicy policy,
                       const StoredValues& unchanged = {}) {
  auto key = OpenForWriting(SettingsKeyPath(), policy);
  if (!key) return false;
  WriteValues(*key, rows, settings, unchanged);
  return true;
}

// The rows written, then the change signal when the save is one of its own.
template <typename Rows>
void SaveSettingsRows(const Rows& rows, const GlobalSettings& settings, SavePolicy policy,
                      const StoredValues& unchanged = {}) {
  // The signal comes after the values, so that whoever notices it finds them written. With
  // SavePolicy::StepOfAChange none is written here, and the caller has to call SignalChange
  // itself.
  if (WriteSettingsRows(rows, settings, policy, unchanged) && policy == SavePolicy::OnItsOwn) SignalChange(policy);
}

std::span<const Row> ListsRowOnly() { return {&RowNamed(kListsValueName), 1}; }

// The other fields keep their defaults, which must not reach the registry: use this record with
// ListsRowOnly, not with the full table.
GlobalSettings WithListNames(const std::vector<std::string>& listNames) {
  GlobalSettings names;
  names.lists = listNames;
  return names;
}

}  // namespace

void SaveSettings(const GlobalSettings& settings, SavePolicy policy, const StoredValues& unchanged) {
  SaveSettingsRows(SettingsRows(), settings, policy, unchanged);
}

void SaveListNames(const std::vector<std::string>& listNames, SavePolicy policy) {
  SaveSettingsRows(ListsRowOnly(), WithListNames(listNames), policy);
}

void SignalChange(SavePolicy policy) {
  if (auto key = OpenForWriting(ProductKeyPath(), policy))
    key->WriteInteger(kChangeSignalValueName, kChangeSignalValue);
}

void CheckChangeSignalWritable() {
  // The key is opened for writing and let go again; no value is written.
  RegistryKey::TryOpen(ProductKeyPath(), KEY_SET_VALUE).ThrowUnlessOpenedOrMissing("write");
}

}  // namespace tarq::store

// The service-wide settings in the registry key Settings: loading, checking and
// saving the record (records.h), the list names and the change signal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/read_policy.h"
#include "store/records.h"
#include "store/save_policy.h"
#include "store/stored_values.h"

namespace tarq::store {

// Resets, then reads every value of the settings key that exists, in the table's
// order, as the policy says; creates no key. A missing key leaves the defaults. A
// value of the wrong type throws ValueError (with Tolerant, it is named in what comes
// back); the fields read before it keep what they got. With `stored`, the values read
// are also put there as the registry holds them (see StoredValues). The window reads
// with ReadPolicy::Lenient, so that a key that is missing or will not open leaves the
// defaults.
RecordRead ReadSettings(GlobalSettings& settings, ReadPolicy policy, StoredValues* stored = nullptr);

// The checks of OK (CheckSettingsAtOk), making a missing archive folder with every
// missing parent while "Archive letters" is on.
std::optional<SettingsProblem> ValidateSettings(GlobalSettings& settings);

// Writes every value of the table in order, then (SavePolicy::OnItsOwn) the change
// signal; a value among `unchanged` is written back as it is there instead of from
// its field. A key that cannot be opened writes nothing, or throws KeyError, as the
// policy says; a refused write throws StoreError and writes no signal.
void SaveSettings(const GlobalSettings& settings, SavePolicy policy, const StoredValues& unchanged = {});

// Writes only "Lists", as SaveSettings writes.
void SaveListNames(const std::vector<std::string>& listNames, SavePolicy policy);

// Writes "IPC" = 999 under the product key for the service to notice. When the key
// cannot be opened: nothing (SavePolicy::OnItsOwn, as the window's saves end), or
// KeyError (SavePolicy::StepOfAChange, for a change that must not stay unsignalled).
void SignalChange(SavePolicy policy);

// Throws KeyError when the product key exists and refuses writing, so that a writer
// that could not signal its change finds out before it makes one.
void CheckChangeSignalWritable();

}  // namespace tarq::store

// The service-wide settings in the registry key Settings: loading, checking and
// saving the record (records.h), the list names and the change signal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "read_policy.h"
#include "records.h"
#include "stored_values.h"

namespace tarq::store {

// Resets, then reads every value of the settings key that exists, in the table's
// order, as the policy says; creates no key. A missing key leaves the defaults. A
// value of the wrong type throws ValueError (with Tolerant, it is named in what comes
// back); the fields read before it keep what they got. With `stored`, the values read
// are also put there as the registry holds them (see StoredValues).
RecordRead ReadSettings(GlobalSettings& settings, ReadPolicy policy, StoredValues* stored = nullptr);

// The window's load: ReadSettings with ReadPolicy::Lenient, so that a key that is
// missing or will not open leaves the defaults.
void LoadSettings(GlobalSettings& settings, StoredValues* stored = nullptr);

// The checks of OK (CheckSettingsAtOk), making a missing archive folder with every
// missing parent while "Archive letters" is on.
std::optional<SettingsProblem> ValidateSettings(GlobalSettings& settings);

// Writes every value of the table in order, then the change signal; a value among
// `unchanged` is written back as it is there instead of from its field. A key that
// cannot be opened writes nothing; a refused write throws StoreError and writes no
// signal.
void SaveSettings(const GlobalSettings& settings, const StoredValues& unchanged = {});

// Writes only "Lists", then the change signal.
void SaveListNames(const std::vector<std::string>& listNames);

// As SaveSettings and SaveListNames, without the change signal, for callers that
// make several changes and signal once at the end. A settings key that cannot be
// opened throws KeyError instead of writing nothing.
void WriteSettings(const GlobalSettings& settings);
void WriteListNames(const std::vector<std::string>& listNames);

// Writes "IPC" = 999 under the product key for the service to notice; nothing when
// the key cannot be opened, as the window's saves end.
void SignalChange();

// The same for a writer that must not leave a change unsignalled: throws KeyError
// when the product key cannot be opened for writing.
void WriteChangeSignal();

// Throws KeyError when the product key exists and refuses writing, so that a writer
// that could not signal its change finds out before it makes one.
void CheckChangeSignalWritable();

}  // namespace tarq::store

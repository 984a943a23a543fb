// The names of the configuration's keys below HKEY_LOCAL_MACHINE, and of the values
// that more than one part of the code names, as the service reads them: the product
// key with its change signal, its keys Settings and Lists\<name>, the settings' list
// names and banned addresses, and a list's member file. Every other value is named
// once, in its row (records.cpp). Windows-free.
#pragma once

#include <cstdint>

namespace tarq::store {

// The product key, Software\<company>\<product>.
inline constexpr char kCompanyKeyName[] = "Vardel";
inline constexpr char kProductKeyName[] = "Vardel Quorin";

// The value of the product key that the service polls for a change (999 tells it to
// read the configuration anew).
inline constexpr char kChangeSignalValueName[] = "IPC";
inline constexpr std::int32_t kChangeSignalValue = 999;

// The keys below the product key: the settings, and one key of each list below Lists.
inline constexpr char kSettingsKeyName[] = "Settings";
inline constexpr char kListsKeyName[] = "Lists";

// The values of the settings that name the lists and the banned addresses.
inline constexpr char kListsValueName[] = "Lists";
inline constexpr char kBannedValueName[] = "Banned addresses";

// The value of a list's key that holds the path of its member file.
inline constexpr char kMembersValueName[] = "Members";

}  // namespace tarq::store

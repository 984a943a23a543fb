// The value tables of the two records, for code that works value by value (the
// console tool shows, sets and checks values by their registry names).
#pragma once

#include <span>

#include "global_settings.h"
#include "mailing_list.h"
#include "value_table.h"

namespace tarq::store {

// The twenty values of the key Settings, in order.
std::span<const ValueRow<GlobalSettings>> SettingsRows();

// The values of a list key before and after "Members", the member file's path.
std::span<const ValueRow<MailingList>> ListRowsBeforeMembers();
std::span<const ValueRow<MailingList>> ListRowsAfterMembers();
inline constexpr char kMembersValueName[] = "Members";

}  // namespace tarq::store

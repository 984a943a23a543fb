// What a restore of a history entry changes, in the words both programs show it in:
// the console tool's `restore`, `--dry-run` and `history show`, and the window's
// history dialog, before it asks and after it restored. Without Windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/registry_text.h"
#include "store/restore_plan.h"

namespace tarq::store {

// A value as the report shows it: a text quoted, a number in decimal, other data as
// hex bytes; a stored password only as such.
std::string ValueForDisplay(const RegistryValue& value);

enum class ReportTense { Would, Did };

// Where what the plan brings comes from: a history entry's record (a restore), or an
// export folder (an import, planned as a restore of the folder's configuration).
enum class ReportSource { Record, ImportFolder };

// The report's lines: what comes back, goes and changes, key by key, value by value
// and member by member, then what changed since and stays (or, forced, was taken
// back all the same). `forceHint` follows each line of what stays, telling how to
// take it back all the same (" (--force takes it back)"); empty for none. From an
// import folder, what comes back is what the import adds, and the copies are the
// folder's.
std::vector<std::string> RestoreReportLines(const RestorePlan& plan, ReportTense tense, std::string_view forceHint,
                                            ReportSource source = ReportSource::Record);

}  // namespace tarq::store

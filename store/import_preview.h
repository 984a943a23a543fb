// What an import would change against today's configuration, told as a restore
// tells what it would change (history_report.h, ReportSource::ImportFolder): the
// plan of a restore "as recorded" whose record is the export folder, key by key,
// value by value (the change signal aside, which an import leaves as it is) and
// member by member for each member file the import writes. Nothing is written.
#pragma once

#include <string>
#include <vector>

#include "store/list_import.h"
#include "store/restore_plan.h"
#include "store/settings_file.h"

namespace tarq::store {

// The whole configuration's import.
RestorePlan PlanImport(const PreparedImport& prepared, const std::string& folder, const std::string& listsDirectory);

// One list's import beside the lists "Lists" holds today.
RestorePlan PlanImport(const ListImport& import, const std::vector<std::string>& listNames);

}  // namespace tarq::store

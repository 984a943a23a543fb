// The whole configuration checked at once: the settings, the list names, every list
// key and member file. Reading only: no key, value or file is created or changed.
#pragma once

#include "console/check_rules.h"

namespace tarq::console {

// Every problem found, in this order: a change of the configuration history that was
// cut off midway, the settings' values, the list names against the list keys, then
// each list named in "Lists": its values, its member file and its members. A missing
// value is no fault: the window reads it as its default.
ProblemList CheckConfiguration();

}  // namespace tarq::console

// Letter case as the system's ANSI code page folds it.
#pragma once

#include "common/case_folding.h"

namespace tarq {

// The folding of the code page the programs' texts are in: CharLowerBuffA's lower
// case for each single-byte character, and the code page's lead bytes.
CaseFolding AnsiCaseFolding();

}  // namespace tarq

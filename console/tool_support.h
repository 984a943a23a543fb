// What the console tool's commands share: where the member files live, and finding
// a list the way the window does.
#pragma once

#include <string>
#include <string_view>

#include "global_settings.h"
#include "mailing_list.h"
#include "member_changes.h"

namespace tarq::console {

// The text in double quotes, as messages name things.
std::string Quoted(std::string_view text);

// Letter case as the ANSI code page folds it, for comparing addresses.
CaseFolding AnsiCaseFolding();

// The folder of the member files: "Lists\" in the program's folder, as for the
// configuration window installed beside the tool. Ends in a backslash.
std::string ListsDirectory();

// ListsDirectory, created when missing. Throws CommandError when it cannot be.
std::string MadeListsDirectory();

// Writes the list's values and member file, without the change signal; a list
// without a member file is given a new one.
void StoreList(const std::string& name, store::MailingList& list);

// The global settings as the window loads them. When the settings key is missing the
// defaults come back and, unlike LoadSettings, no key is created: reading never
// writes.
store::GlobalSettings ReadSettings();

// The list's name as "Lists" holds it, found ignoring letter case as the registry
// does. Throws CommandError when no list has that name.
std::string FindListName(const store::GlobalSettings& settings, const std::string& asked);

// The list's values and members, for a name as "Lists" holds it. Unlike the window,
// which creates a missing key, throws CommandError when the list has no key, so that
// reading never writes.
store::MailingList LoadExistingList(const std::string& name);

}  // namespace tarq::console

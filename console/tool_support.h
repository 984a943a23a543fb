// What the console tool's commands share: where the member files and the history
// live, ANSI texts in UTF-8 for JSON, reading the settings and a list with the tool's
// read policies and finding a list the way the window does, replacing a list's member
// file with its history record, and the errors that name what a list or key holds
// that the tool cannot take.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ansi_case_folding.h"
#include "console/command.h"
#include "console/member_changes.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/registry.h"

namespace tarq::console {

// An ANSI text as JSON documents carry it: in UTF-8.
std::string Utf8Text(std::string_view ansi);

using tarq::AnsiCaseFolding;

// The folder of the member files: "Lists\" in the program's folder, as for the
// configuration window installed beside the tool. Ends in a backslash.
std::string ListsDirectory();

// The folder of the configuration history: "History\" in the program's folder.
std::string HistoryDirectory();

// ListsDirectory, created when missing. Throws CommandError when it cannot be.
std::string MadeListsDirectory();

// Replaces the list's member file by what `decide` makes of the members it holds at
// that moment, through the store's checked replacement (never over a change the
// decision has not seen), and writes nothing else of the list: its other values, the
// stored password among them, stay as they are. A list without a member file is
// given a new one, as when the window saves it. No change signal.
// The list's key and the file it replaces are recorded in the session's history
// first, and with them what the change did to the entries: `change`, which the
// decision fills in (for the last members it decided on).
class ChangeSession;
store::MembersReplaced ReplaceMembers(ChangeSession& session, const std::string& name, store::MailingList& list,
                                      const store::MembersDecision& decide, const store::MemberChange& change,
                                      const store::MemberFileStamp* unchangedSince = nullptr);

// --encoding of the commands that read a file or standard input, and what their
// help says of it.
inline constexpr Option kInputEncodingOption{kEncodingOption, "ansi|utf8|utf16",
                                             "How the input is written; without it, told from its bytes"};
std::string InputEncodingHelp();

// The text of a file, or of standard input for "-", in the ANSI code page, as the
// member commands read their input: --encoding says how a file or a pipe is
// written, else its bytes tell (input_conversion.h); typed at a console, it comes as
// typed. `named` names it for messages ("The file "C:\in.txt"", "Standard input").
// Throws CommandError, with "nothing was changed", when it cannot be read or
// converted.
struct InputText {
  std::string named;
  std::string text;
};
InputText ReadInputText(const std::string& source, const Invocation& invocation, const Streams& streams);
// The refusal of an input whose text is wrong: its name, then the error's text.
CommandError InputRefused(const InputText& input, const std::exception& error);

// The global settings as a command reads them: through the store's read path with
// ReadPolicy::Strict. A missing settings key gives the defaults, and no key is
// created; a key the system refuses to open throws KeyError; a value of the wrong
// type throws CommandError naming the value and the key.
store::GlobalSettings ReadSettingsForCommand();

// The same with ReadPolicy::Tolerant, for set: a value that cannot be read keeps
// its default and is named in `unreadable`, so that set can write it anew instead
// of being blocked by it.
store::GlobalSettings ReadSettingsForSet(std::vector<std::string>& unreadable);

// The list's name as "Lists" holds it, found ignoring letter case as the registry
// does. Throws CommandError when no list has that name.
std::string FindListName(const store::GlobalSettings& settings, const std::string& asked);

// What a list is read for. A member file whose reading stopped short (at a NUL byte,
// or at once for UTF-16 text or a UTF-8 byte-order mark) can be shown up to there,
// but never written back: every member not read would be lost.
enum class ListUse { Show, Change };

// The list's values and members, for a name as "Lists" holds it, read through the
// store's read path with ReadPolicy::Strict. Unlike the window, which shows the
// defaults, throws CommandError when the list has no key; for a change, also when
// the reading of its member file stopped short. For showing, `stop` (when given)
// tells what stopped it, if anything did. The member file's stamp goes to `stamp`
// when given.
store::MailingList LoadExistingList(const std::string& name, ListUse use, store::MemberTextStop* stop = nullptr,
                                    store::MemberFileStamp* stamp = nullptr);

// The same without reading the member file: the values, its path among them. With
// `unreadable` (for set), read with ReadPolicy::Tolerant: a value that cannot be
// read keeps its default and is named there.
store::MailingList LoadExistingListValues(const std::string& name, std::vector<std::string>* unreadable = nullptr);

// The start of a new list made like the list of that name (store::ReadListLike, with
// ReadPolicy::Strict): its values, `stored` those a write takes as they are stored.
// Throws CommandError when the list has no key or a value cannot be read.
store::MailingList LoadListLike(const std::string& name, bool withPasswords, store::StoredValues& stored);

// The error for the list's member file at the path, whose reading stopped short:
// what stopped it, then the outcome (kNothingWasChanged for a change) and what to do.
inline constexpr char kNothingWasChanged[] = "Nothing was changed";
CommandError MemberFileNotWhole(const std::string& listName, const std::string& path,
                                const store::MemberTextStop& stop, std::string_view outcome);

// A value of the wrong type met while reading a key: the store's message, the key,
// and what to do about it.
CommandError UnreadableValue(const std::exception& error, const std::string& keyPath);

}  // namespace tarq::console

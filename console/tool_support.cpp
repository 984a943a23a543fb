#include "console/tool_support.h"

#include <windows.h>

#include <algorithm>
#include <istream>

#include "common/file_system.h"
#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "common/windows_text.h"
#include "console/change_session.h"
#include "console/command.h"
#include "console/input_conversion.h"
#include "store/list_names.h"
#include "store/member_text.h"
#include "store/registry.h"

namespace tarq::console {

std::string Utf8Text(std::string_view ansi) {
  // ASCII reads the same in every ANSI code page and in UTF-8: a million plain
  // addresses need no conversion.
  const bool ascii = std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::string(ansi) : Utf8FromAnsi(ansi);
}

namespace {

// The folder of the program, ending in a backslash. Never the current directory
// instead: member files would be read and written wherever the tool happened to be
// started.
std::string ProgramFolder() {
  const std::string programFolder = GetApplicationPath();
  if (programFolder.empty()) throw CommandError("Cannot tell the folder this program runs from");
  return programFolder;
}

}  // namespace

std::string ListsDirectory() { return ProgramFolder() + "Lists\\"; }

std::string HistoryDirectory() { return store::HistoryDirectory(ProgramFolder()); }

std::string MadeListsDirectory() {
  const std::string directory = ListsDirectory();
  if (!ForceDirectories(directory)) throw CommandError("Cannot create the folder of the member files " + Quoted(directory));
  return directory;
}

store::MembersReplaced ReplaceMembers(ChangeSession& session, const std::string& name, store::MailingList& list,
                                      const store::MembersDecision& decide, const store::MemberChange& change,
                                      const store::MemberFileStamp* unchangedSince) {
  // The key names the member file, which is how a restore knows the file is the list's.
  session.RecordKey(store::ListKeyPath(name));
  // A list without a member file gets a new one in the folder, as when the window
  // saves it, and its key the file's path.
  if (list.membersFile.empty()) return store::ReplaceListMembers(name, list, MadeListsDirectory(), decide, unchangedSince);
  // The file replaced goes into the history as it is, without a copy.
  const auto backup = session.BackupFor(list.membersFile);
  const store::MembersReplaced replaced = store::ReplaceListMembers(name, list, ListsDirectory(), decide,
                                                                    unchangedSince, backup ? &*backup : nullptr);
  if (backup) session.BackupTaken(list.membersFile, replaced, change);
  return replaced;
}

namespace {

std::string ReadStreamBytes(std::istream& in) {
  constexpr std::size_t kPieceBytes = 1024 * 1024;
  std::string bytes;
  std::vector<char> piece(kPieceBytes);
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
    bytes.append(piece.data(), static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// How the input is written: what --encoding says, else what its bytes show.
InputEncoding GivenInputEncoding(const Invocation& invocation) {
  const std::string* text = invocation.Value(kEncodingOption);
  if (!text) return InputEncoding::Detect;
  const auto encoding = ParseInputEncoding(*text);
  if (!encoding) throw OptionValueRefused(kEncodingOption, "ansi, utf8 or utf16", *text);
  return *encoding;
}

}  // namespace

std::string InputEncodingHelp() {
  return "The input may be written as Windows tools write text: a byte-order mark tells UTF-8,\n"
         "UTF-16LE (Windows PowerShell's \">\" and Out-File) or UTF-16BE; without one, bytes that\n"
         "are valid UTF-8 and go beyond ASCII are read as UTF-8, others as ANSI text.\n"
         "--encoding ansi|utf8|utf16 says it outright. Addresses are stored in the ANSI code\n"
         "page, as the service reads them: a line with a character the code page cannot hold\n"
         "is refused, naming the line, and so is a NUL character; nothing is changed then.\n";
}

InputText ReadInputText(const std::string& source, const Invocation& invocation, const Streams& streams) {
  const bool standardInput = source == "-";
  const InputEncoding given = GivenInputEncoding(invocation);
  // Typed at a console, the input comes as typed, whatever --encoding says of files and pipes.
  const InputEncoding encoding = standardInput && streams.typedInput ? InputEncoding::Utf8 : given;
  InputText input;
  input.named = standardInput ? std::string("Standard input") : "The file " + Quoted(store::FullPath(source));
  const std::string bytes = standardInput ? ReadStreamBytes(streams.in) : store::ReadFileBytes(source);
  try {
    input.text = AnsiInputText(bytes, encoding);
  } catch (const InputTextError& error) {
    throw InputRefused(input, error);
  }
  return input;
}

CommandError InputRefused(const InputText& input, const std::exception& error) {
  return CommandError(input.named + " " + error.what() + "; nothing was changed");
}

store::GlobalSettings ReadSettingsForCommand() {
  store::GlobalSettings settings;
  try {
    store::ReadSettings(settings, store::ReadPolicy::Strict);
  } catch (const store::ValueError& error) {
    throw UnreadableValue(error, store::SettingsKeyPath());
  }
  return settings;
}

store::GlobalSettings ReadSettingsForSet(std::vector<std::string>& unreadable) {
  store::GlobalSettings settings;
  unreadable = store::ReadSettings(settings, store::ReadPolicy::Tolerant).unreadable;
  return settings;
}

CommandError UnreadableValue(const std::exception& error, const std::string& keyPath) {
  return CommandError(std::string(error.what()) + " in the key " + Quoted(store::FullKeyName(keyPath)) + ". Run \"" +
                      kToolName + " check\" to see every problem; \"" + kToolName +
                      " set\" writes a value anew.");
}

CommandError MemberFileNotWhole(const std::string& listName, const std::string& path,
                                const store::MemberTextStop& stop, std::string_view outcome) {
  return CommandError(
      store::MemberTextStopMessage(store::MemberFileSubject(path) + " of the list " + Quoted(listName), stop, outcome));
}

std::string FindListName(const store::GlobalSettings& settings, const std::string& asked) {
  for (const std::string& name : settings.lists)
    if (store::SameListName(name, asked)) return name;
  throw CommandError("There is no list named \"" + asked + "\"");
}

namespace {

// The list read by `read`, which ReadList or ReadListLike does; an error when it
// has no key.
template <typename Read>
store::MailingList ReadExistingList(const std::string& name, store::ListRead& read, const Read& readList) {
  store::MailingList list;
  store::ResetList(list);
  // A name that cannot be one list's key (held in "Lists" all the same) has none.
  if (store::NamesOneListKey(name)) {
    try {
      read = readList(list);
    } catch (const store::ValueError& error) {
      throw UnreadableValue(error, store::ListKeyPath(name));
    }
  }
  if (!read.values.keyFound) throw CommandError("The list \"" + name + "\" has no key in the registry");
  return list;
}

store::MailingList ReadExistingList(const std::string& name, store::ReadPolicy policy, store::MembersReading reading,
                                    store::ListRead& read) {
  return ReadExistingList(name, read,
                          [&](store::MailingList& list) { return store::ReadList(name, list, policy, reading); });
}

}  // namespace

store::MailingList LoadExistingList(const std::string& name, ListUse use, store::MemberTextStop* stop,
                                    store::MemberFileStamp* stamp) {
  store::ListRead read;
  store::MailingList list = ReadExistingList(name, store::ReadPolicy::Strict, store::MembersReading::Read, read);
  if (read.members.stop && use == ListUse::Change)
    throw MemberFileNotWhole(name, list.membersFile, read.members.stop, kNothingWasChanged);
  if (stop) *stop = read.members.stop;
  if (stamp) *stamp = read.members.stamp;
  return list;
}

store::MailingList LoadListLike(const std::string& name, bool withPasswords, store::StoredValues& stored) {
  store::ListRead read;
  return ReadExistingList(name, read, [&](store::MailingList& list) {
    return store::ReadListLike(name, list, store::ReadPolicy::Strict, withPasswords, stored);
  });
}

store::MailingList LoadExistingListValues(const std::string& name, std::vector<std::string>* unreadable) {
  store::ListRead read;
  const auto policy = unreadable ? store::ReadPolicy::Tolerant : store::ReadPolicy::Strict;
  store::MailingList list = ReadExistingList(name, policy, store::MembersReading::Skip, read);
  if (unreadable) *unreadable = std::move(read.values.unreadable);
  return list;
}

}  // namespace tarq::console

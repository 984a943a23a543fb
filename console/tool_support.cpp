#include "tool_support.h"

#include <windows.h>

#include <algorithm>

#include "change_session.h"
#include "command.h"
#include "list_names.h"
#include "registry.h"
#include "unit_Common.h"

namespace tarq::console {

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '"').append(text).append(1, '"');
  return quoted;
}

std::string Counted(std::size_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string Utf8Text(std::string_view ansi) {
  // ASCII reads the same in every ANSI code page and in UTF-8: a million plain
  // addresses need no conversion.
  const bool ascii = std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::string(ansi) : Utf8FromAnsi(ansi);
}

std::string ListsDirectory() {
  // Never fall back to the current directory: member files would be read and
  // written wherever the tool happened to be started.
  const std::string programFolder = GetApplicationPath();
  if (programFolder.empty()) throw CommandError("Cannot tell the folder this program runs from");
  return programFolder + "Lists\\";
}

std::string HistoryDirectory() {
  const std::string programFolder = GetApplicationPath();
  if (programFolder.empty()) throw CommandError("Cannot tell the folder this program runs from");
  return store::HistoryDirectory(programFolder);
}

std::string MadeListsDirectory() {
  const std::string directory = ListsDirectory();
  if (!ForceDirectories(directory)) throw CommandError("Cannot create the folder of the member files " + Quoted(directory));
  return directory;
}

store::MembersReplaced ReplaceMembers(ChangeSession& session, const std::string& name, store::MailingList& list,
                                      const store::MembersDecision& decide,
                                      const store::MemberFileStamp* unchangedSince) {
  // A list without a member file gets a new one in the folder, as when the window
  // saves it, and its key the file's path.
  if (list.membersFile.empty()) {
    session.RecordKey(store::ListKeyPath(name));
    return store::ReplaceListMembers(name, list, MadeListsDirectory(), decide, unchangedSince);
  }
  // The file replaced goes into the history as it is, without a copy.
  const auto backup = session.BackupFor(list.membersFile);
  const store::MembersReplaced replaced = store::ReplaceListMembers(name, list, ListsDirectory(), decide,
                                                                    unchangedSince, backup ? &*backup : nullptr);
  if (backup) session.BackupTaken(list.membersFile, replaced);
  return replaced;
}

std::optional<store::RegistryKey> OpenSettingsForReading() {
  long status = ERROR_SUCCESS;
  auto key = store::RegistryKey::Open(store::SettingsKeyPath(), KEY_READ, &status);
  if (!key && status != ERROR_FILE_NOT_FOUND) throw store::KeyError("read", store::SettingsKeyPath(), status);
  return key;
}

store::GlobalSettings ReadSettings() {
  store::GlobalSettings settings;
  store::ResetSettings(settings);
  const auto key = OpenSettingsForReading();
  if (!key) return settings;
  try {
    store::ReadSettings(*key, settings);
  } catch (const store::ValueError& error) {
    throw UnreadableValue(error, store::SettingsKeyPath());
  }
  return settings;
}

CommandError UnreadableValue(const std::exception& error, const std::string& keyPath) {
  return CommandError(std::string(error.what()) + " in the key " + Quoted(store::FullKeyName(keyPath)) + ". Run \"" +
                      kToolName + " check\" to see every problem; \"" + kToolName +
                      " set\" writes a value anew.");
}

CommandError MemberFileNotWhole(const std::string& listName, const std::string& path,
                                const store::MemberTextStop& stop, std::string_view outcome) {
  return CommandError(store::MemberTextStopMessage(
      "The member file " + Quoted(path) + " of the list " + Quoted(listName), stop, outcome));
}

std::string FindListName(const store::GlobalSettings& settings, const std::string& asked) {
  for (const std::string& name : settings.lists)
    if (store::SameListName(name, asked)) return name;
  throw CommandError("There is no list named \"" + asked + "\"");
}

namespace {

store::MailingList ReadExistingList(const std::string& name, store::MembersReading reading, store::MembersRead& read) {
  const std::string path = store::ListKeyPath(name);
  long status = ERROR_FILE_NOT_FOUND;
  const auto key = store::NamesOneListKey(name) ? store::RegistryKey::Open(path, KEY_READ, &status) : std::nullopt;
  if (!key) {
    if (status == ERROR_FILE_NOT_FOUND) throw CommandError("The list \"" + name + "\" has no key in the registry");
    throw store::KeyError("read", path, status);
  }
  store::MailingList list;
  store::ResetList(list);
  try {
    read = store::ReadListKey(*key, list, reading);
  } catch (const store::ValueError& error) {
    throw UnreadableValue(error, path);
  }
  return list;
}

}  // namespace

store::MailingList LoadExistingList(const std::string& name, ListUse use, store::MemberTextStop* stop,
                                    store::MemberFileStamp* stamp) {
  store::MembersRead read;
  store::MailingList list = ReadExistingList(name, store::MembersReading::Read, read);
  if (read.stop && use == ListUse::Change)
    throw MemberFileNotWhole(name, list.membersFile, read.stop, kNothingWasChanged);
  if (stop) *stop = read.stop;
  if (stamp) *stamp = read.stamp;
  return list;
}

store::MailingList LoadExistingListValues(const std::string& name) {
  store::MembersRead read;
  return ReadExistingList(name, store::MembersReading::Skip, read);
}

}  // namespace tarq::console

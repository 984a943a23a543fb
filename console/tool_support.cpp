#include "tool_support.h"

#include <windows.h>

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

CaseFolding AnsiCaseFolding() {
  CaseFolding folding = CaseFolding::AsciiOnly();
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    // A lead byte alone is no character: it is marked, not folded.
    if (IsDBCSLeadByte(static_cast<BYTE>(byte))) {
      folding.leadsPair[byte] = true;
      continue;
    }
    char c = static_cast<char>(byte);
    CharLowerBuffA(&c, 1);
    folding.lower[byte] = static_cast<unsigned char>(c);
  }
  return folding;
}

std::string ListsDirectory() {
  // Never fall back to the current directory: member files would be read and
  // written wherever the tool happened to be started.
  const std::string programFolder = GetApplicationPath();
  if (programFolder.empty()) throw CommandError("Cannot tell the folder this program runs from");
  return programFolder + "Lists\\";
}

std::string MadeListsDirectory() {
  const std::string directory = ListsDirectory();
  if (!ForceDirectories(directory)) throw CommandError("Cannot create the folder of the member files " + Quoted(directory));
  return directory;
}

void StoreList(const std::string& name, store::MailingList& list) {
  // A list without a member file gets a new one in the folder, as when the window
  // saves it.
  store::WriteList(name, list, list.membersFile.empty() ? MadeListsDirectory() : ListsDirectory());
}

store::GlobalSettings ReadSettings() {
  store::GlobalSettings settings;
  if (store::KeyExists(store::SettingsKeyPath())) {
    store::LoadSettings(settings);
  } else {
    store::ResetSettings(settings);
  }
  return settings;
}

std::string FindListName(const store::GlobalSettings& settings, const std::string& asked) {
  for (const std::string& name : settings.lists)
    if (store::SameListName(name, asked)) return name;
  throw CommandError("There is no list named \"" + asked + "\"");
}

store::MailingList LoadExistingList(const std::string& name) {
  if (!store::NamesOneListKey(name) || !store::KeyExists(store::ListKeyPath(name)))
    throw CommandError("The list \"" + name + "\" has no key in the registry");
  store::MailingList list;
  store::ResetList(list);
  store::LoadList(name, list);
  return list;
}

}  // namespace tarq::console

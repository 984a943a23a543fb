// Export and import of the whole configuration, as the window's commands do them:
// the product key goes into the settings file of a folder and the member files are
// copied beside it, and back; and of one list, its key and its member file. Unlike
// the window, the tool tells a script when there was nothing to import, and shows
// what an import would change before it changes anything.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "common/file_system.h"
#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "console/change_session.h"
#include "console/command.h"
#include "console/json_output.h"
#include "console/tool_support.h"
#include "store/global_settings.h"
#include "store/history_report.h"
#include "store/import_preview.h"
#include "store/list_import.h"
#include "store/member_file.h"
#include "store/registry.h"
#include "store/settings_file.h"

namespace tarq::console {
namespace {

// Size and last write time of a member file: a copy takes both from its source, so
// they change when an import replaces the file by a different one.
using FileStamp = std::pair<std::uint64_t, std::uint64_t>;

// The member files of a folder (kMemberFilePattern) by name.
std::map<std::string, FileStamp> MemberFiles(const std::string& folder) {
  std::map<std::string, FileStamp> files;
  for (const store::FoundFile& file : store::FilesMatching(folder, store::kMemberFilePattern))
    files[file.name] = {file.size, file.lastWriteTime};
  return files;
}

// The import's refusal of a folder that is not there.
CommandError NoSuchFolder(const std::string& folder) {
  return CommandError("The folder " + Quoted(folder) + " does not exist; nothing was imported");
}

constexpr char kListOption[] = "--list";
constexpr char kAsOption[] = "--as";
constexpr char kDryRun[] = "--dry-run";

int RunExport(const Invocation& invocation, Streams& streams) {
  const std::string& folder = invocation.arguments[0];
  const std::string listsDirectory = ListsDirectory();
  const std::string* list = invocation.Value(kListOption);
  const std::string name = list ? FindListName(ReadSettingsForCommand(), *list) : std::string();
  const bool hasSettings = store::KeyExists(store::ProductKeyPath());
  const store::ExportResult result =
      list ? store::ExportList(folder, name, listsDirectory) : store::ExportSettings(folder, listsDirectory);
  if (result.outcome == store::ExportOutcome::CannotCreateFolder)
    throw CommandError(std::string(store::kCannotCreateExportFolder) + ": " + folder);
  const std::string memberFiles = Counted(result.memberFiles.size(), "member file", "member files");
  if (list)
    streams.out << "Exported the list " << Quoted(name) << " and " << memberFiles << " to " << Quoted(folder) << ".\n";
  else if (hasSettings)
    streams.out << "Exported the settings and " << memberFiles << " to " << Quoted(folder) << ".\n";
  else
    streams.out << "Exported " << memberFiles << " to " << Quoted(folder) << "; there are no settings to export.\n";
  if (!result.removedMemberFiles.empty()) {
    streams.out << "Removed " << Counted(result.removedMemberFiles.size(), "member file", "member files")
                << " of an earlier export that " << (list ? "this export does not write" : "the Lists folder no longer holds")
                << ":";
    for (std::size_t i = 0; i < result.removedMemberFiles.size(); ++i)
      streams.out << (i == 0 ? " " : ", ") << result.removedMemberFiles[i];
    streams.out << ".\n";
  }
  return kSuccess;
}

void PrintReportLines(const std::vector<store::ReportLine>& lines, Streams& streams) {
  for (const store::ReportLine& line : lines) {
    if (line.warning)
      streams.err << kToolName << ": warning: " << line.text << "\n";
    else
      streams.out << line.text << "\n";
  }
}

// What an import would change, as restore --dry-run tells it, or as a JSON document.
void PrintImportPlan(const store::RestorePlan& plan, const std::string& what, bool json, Streams& streams) {
  if (json) {
    const auto value = [](const std::optional<store::RegistryValue>& stored) {
      return stored ? Json(Utf8Text(store::ValueForDisplay(*stored))) : Json();
    };
    const auto texts = [](const std::vector<std::string>& items) {
      Json array = Json::array();
      for (const std::string& item : items) array.push_back(Utf8Text(item));
      return array;
    };
    Json values = Json::array();
    for (const store::ValueChange& change : plan.keys.values)
      values.push_back(Json{{"key", Utf8Text(change.key)},
                            {"name", Utf8Text(change.name)},
                            {"today", value(change.today)},
                            {"imported", value(change.result)}});
    Json files = Json::array();
    for (const store::PlannedMemberFile& file : plan.memberFiles)
      files.push_back(Json{{"path", Utf8Text(file.path)},
                           {"new", file.missingToday},
                           {"added", texts(file.plan.comesBack)},
                           {"removed", texts(file.plan.goes)}});
    streams.out << JsonLine(Json{{"keysAdded", texts(plan.keys.keysBack)},
                                 {"keysRemoved", texts(plan.keys.keysGone)},
                                 {"values", std::move(values)},
                                 {"memberFiles", std::move(files)}});
    return;
  }
  if (plan.Empty()) {
    streams.out << "Importing " << what << " would change nothing: the configuration is as the folder holds it.\n";
    return;
  }
  streams.out << "Importing " << what << " would change:\n";
  for (const std::string& line :
       store::RestoreReportLines(plan, store::ReportTense::Would, "", store::ReportSource::ImportFolder))
    streams.out << line << "\n";
}

// One list of the folder (one list's export, or a whole one) into this install.
int ImportOneList(const Invocation& invocation, const std::string& folder, const std::string& asked, Streams& streams) {
  const std::string* as = invocation.Value(kAsOption);
  const bool dryRun = invocation.Has(kDryRun);
  std::optional<ChangeSession> session;
  if (!dryRun) session.emplace(invocation, "import " + folder + " --list " + asked + (as ? " --as " + *as : ""));
  const store::GlobalSettings settings = ReadSettingsForCommand();
  const std::string listsDirectory = dryRun ? ListsDirectory() : MadeListsDirectory();
  const store::ListImport import =
      store::PrepareListImport(folder, asked, as ? std::optional(*as) : std::nullopt, settings.lists, listsDirectory);
  const store::RestorePlan plan = store::PlanImport(import, settings.lists);
  const std::string what = "the list " + Quoted(import.name) + " from " + Quoted(folder);
  if (dryRun) {
    PrintImportPlan(plan, what, invocation.Has(kJsonOption), streams);
    return kSuccess;
  }
  if (plan.Empty() && !import.makeEmpty) {
    streams.out << "The list " << Quoted(import.name) << " is as " << Quoted(folder) << " holds it; nothing changed.\n";
    return kSuccess;
  }
  session->Checkpoint();
  if (!import.exists) session->RecordKey(store::SettingsKeyPath());
  session->RecordKey(store::ListKeyPath(import.name));
  if (!import.copyFrom.empty() || import.makeEmpty) session->RecordMemberFile(import.membersFile);
  // One step, as the whole import: a break waits for its end. The change signal
  // follows what was written, also when a later step failed.
  try {
    store::ImportList(import, settings.lists);
  } catch (...) {
    session->Wrote();
    throw;
  }
  session->Wrote();
  session->Finish();
  streams.out << (import.exists ? "Replaced the list " : "Added the list ") << Quoted(import.name) << " from "
              << Quoted(folder) << ".\n";
  PrintReportLines(store::ListImportReportLines(import, FileExists), streams);
  return kSuccess;
}

int RunImport(const Invocation& invocation, Streams& streams) {
  const std::string& folder = invocation.arguments[0];
  const std::string* list = invocation.Value(kListOption);
  const bool dryRun = invocation.Has(kDryRun);
  if (invocation.Value(kAsOption) && !list) throw UsageError("--as is given with --list only");
  if (invocation.Has(kJsonOption) && !dryRun) throw UsageError("--json is given with --dry-run only");
  const std::string source = AddTrailingBackslash(folder);
  if (folder.empty() || !DirectoryExists(source))
    throw NoSuchFolder(folder);
  // A folder without a settings file is no export: copying its text files into the
  // Lists folder would only replace member files with strangers.
  if (!FileExists(source + store::SettingsFileName()))
    throw CommandError("The folder " + Quoted(folder) + " holds no settings file " + Quoted(store::SettingsFileName()) +
                       "; nothing was imported");
  if (list) return ImportOneList(invocation, folder, *list, streams);
  // One list's export is no configuration: importing it whole would remove every
  // other list and the settings.
  const auto exportedList = [&]() -> std::optional<std::string> {
    try {
      return store::ExportedListOf(store::ReadFolderSettings(folder).keys);
    } catch (const store::StoreError&) {
      return std::nullopt;  // refused below, as the import refuses it
    }
  }();
  if (exportedList)
    throw CommandError("The folder " + Quoted(folder) + " holds the export of the list " + Quoted(*exportedList) +
                       " alone; import it with --list " + *exportedList + ". Nothing was imported");
  if (dryRun) {
    const std::optional<store::PreparedImport> prepared = store::PrepareImport(folder, ListsDirectory());
    if (!prepared) throw NoSuchFolder(folder);
    PrintImportPlan(store::PlanImport(*prepared, folder, ListsDirectory()), Quoted(folder), invocation.Has(kJsonOption),
                    streams);
    return kSuccess;
  }
  ChangeSession session(invocation, "import " + folder);
  const std::string listsDirectory = MadeListsDirectory();
  // The whole configuration and every member file the import replaces.
  session.RecordKey(store::ProductKeyPath());
  for (const auto& [name, stamp] : MemberFiles(source)) session.RecordMemberFile(listsDirectory + name);

  // The change signal follows whatever the import changed, also when an error
  // ended it after the settings or some member files were replaced.
  const auto keyBefore = store::ReadProductKeyTree();
  const auto filesBefore = MemberFiles(listsDirectory);
  const auto changed = [&] {
    return store::ReadProductKeyTree() != keyBefore || MemberFiles(listsDirectory) != filesBefore;
  };
  session.Checkpoint();
  // One step: the settings and the member files are replaced together, and a break
  // waits for the end of it.
  std::optional<store::ImportReport> report;
  try {
    report = store::ImportSettings(folder, listsDirectory);
  } catch (...) {
    bool signal = true;
    try {
      signal = changed();
    } catch (const std::exception&) {
      // When the outcome cannot be read, the service is told to look.
    }
    if (signal) session.Wrote();
    throw;
  }
  if (!report) throw NoSuchFolder(folder);
  // What the service is to be told comes first, then what the person is.
  const bool anyChange = changed();
  if (anyChange) {
    session.Wrote();
    session.Finish();
    streams.out << store::ImportSummary(*report, folder) << "\n";
  } else {
    streams.out << "The settings and " << Counted(report->memberFiles, "member file", "member files") << " in " << Quoted(folder)
                << " are those in use; nothing changed.\n";
  }
  PrintReportLines(store::ImportReportLines(*report, listsDirectory, FileExists), streams);
  return kSuccess;
}

const CommandGroup kTransferCommands{
    30,
    {
        {"export", "FOLDER", "Copy the whole configuration, or one list, into a folder",
         "Writes the settings of every list and of the service into the settings file\n"
         "\"Vardel Quorin.reg\" in FOLDER, and copies the member files (*.txt) of the Lists folder\n"
         "beside it, replacing files of the same names. FOLDER is created when missing.\n"
         "The settings file notes the Lists folder and the member files the export wrote. Member\n"
         "files that an earlier export into FOLDER wrote and the Lists folder no longer holds are\n"
         "removed, and named, so that no import brings them back; no other file is touched.\n"
         "--list NAME exports that list alone: its key into the settings file, in the same form,\n"
         "and its member file beside it (one kept outside the Lists folder stays named by its\n"
         "path), for another install's import --list or for keeping one list's settings under\n"
         "version control; a member file an earlier export of the list wrote and this one does\n"
         "not is removed. A folder that holds an export of the whole configuration or of another\n"
         "list is refused, and so is a whole export into a folder that holds one list's export:\n"
         "neither loses what the folder keeps.\n",
         1, 1, {{kListOption, "NAME", "Export this list alone, with its member file"}}, RunExport},
        {"import", "FOLDER", "Replace the configuration, or one list, by one exported into a folder",
         "FOLDER must hold the settings file \"Vardel Quorin.reg\" written by export; it is checked\n"
         "whole (its last line counts its keys and values) before anything changes. The settings\n"
         "then replace the ones in use, key by key, the change signal \"IPC\" left as it is; the\n"
         "member files (*.txt) of FOLDER are copied into the Lists folder, replacing files of the\n"
         "same names, each through a temporary file swapped in whole; other member files stay.\n"
         "A missing folder or settings file is an error. The change signal follows what changed.\n"
         "A list whose \"Members\" named a member file in the Lists folder of the install that\n"
         "exported it, and which FOLDER holds, now names the copy in this Lists folder (the file\n"
         "name kept); for a settings file of an earlier version, which does not note its Lists\n"
         "folder, any \"Members\" whose file name FOLDER holds. Other paths stay as they are. A\n"
         "warning names each list whose member file FOLDER does not hold, and each member file\n"
         "kept elsewhere that does not exist.\n"
         "--list NAME imports that list alone, from one list's export or a whole one, and leaves\n"
         "every other list and the settings as they are: its key replaces the key of the list of\n"
         "its name here, or is added with its name in \"Lists\"; its member file is copied over\n"
         "that list's own member file, or into a new one of the Lists folder, never over another\n"
         "list's. --as NEW imports it under that name. One list's export is imported only so.\n"
         "--dry-run prints what the import would change against today, key by key, value by\n"
         "value and member by member, as restore --dry-run tells it, and changes nothing; with\n"
         "--json one JSON document in UTF-8 instead:\n"
         "  {\"keysAdded\":[...],\"keysRemoved\":[...],\"values\":[{\"key\":\"...\",\"name\":\"POP Host\",\n"
         "   \"today\":\"\\\"pop.example.org\\\"\",\"imported\":\"\\\"pop2.example.org\\\"\"}],\n"
         "   \"memberFiles\":[{\"path\":\"...\",\"new\":false,\"added\":[...],\"removed\":[...]}]}\n",
         1, 1,
         {{kListOption, "NAME", "Import this list alone, leaving the others and the settings"},
          {kAsOption, "NEW", "With --list: import the list under this name"},
          {kDryRun, nullptr, "Print what would change, and change nothing"},
          {kJsonOption, nullptr, "With --dry-run: print one JSON document, in UTF-8, instead of text"}},
         RunImport, true},
    }};

}  // namespace
}  // namespace tarq::console

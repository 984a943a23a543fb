// Export and import of the whole configuration, as the window's commands do them:
// the product key goes into the settings file of a folder and the member files are
// copied beside it, and back. Unlike the window, the tool tells a script when there
// was nothing to import.
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "change_session.h"
#include "command.h"
#include "file_system.h"
#include "global_settings.h"
#include "member_file.h"
#include "registry.h"
#include "settings_file.h"
#include "text_rules.h"
#include "tool_support.h"
#include "unit_Common.h"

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

int RunExport(const Invocation& invocation, Streams& streams) {
  const std::string& folder = invocation.arguments[0];
  const std::string listsDirectory = ListsDirectory();
  const bool hasSettings = store::KeyExists(store::ProductKeyPath());
  const store::ExportResult result = store::ExportSettings(folder, listsDirectory);
  if (result.outcome == store::ExportOutcome::CannotCreateFolder)
    throw CommandError(std::string(store::kCannotCreateExportFolder) + ": " + folder);
  const std::string memberFiles = Counted(MemberFiles(listsDirectory).size(), "member file", "member files");
  if (hasSettings)
    streams.out << "Exported the settings and " << memberFiles << " to " << Quoted(folder) << ".\n";
  else
    streams.out << "Exported " << memberFiles << " to " << Quoted(folder) << "; there are no settings to export.\n";
  if (!result.removedMemberFiles.empty()) {
    streams.out << "Removed " << Counted(result.removedMemberFiles.size(), "member file", "member files")
                << " of an earlier export that the Lists folder no longer holds:";
    for (std::size_t i = 0; i < result.removedMemberFiles.size(); ++i)
      streams.out << (i == 0 ? " " : ", ") << result.removedMemberFiles[i];
    streams.out << ".\n";
  }
  return kSuccess;
}

int RunImport(const Invocation& invocation, Streams& streams) {
  const std::string& folder = invocation.arguments[0];
  const std::string source = AddTrailingBackslash(folder);
  if (folder.empty() || !DirectoryExists(source))
    throw NoSuchFolder(folder);
  // A folder without a settings file is no export: copying its text files into the
  // Lists folder would only replace member files with strangers.
  if (!FileExists(source + store::SettingsFileName()))
    throw CommandError("The folder " + Quoted(folder) + " holds no settings file " + Quoted(store::SettingsFileName()) +
                       "; nothing was imported");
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
  for (const store::ReportLine& line : store::ImportReportLines(*report, listsDirectory, FileExists)) {
    if (line.warning)
      streams.err << kToolName << ": warning: " << line.text << "\n";
    else
      streams.out << line.text << "\n";
  }
  return kSuccess;
}

const CommandGroup kTransferCommands{
    30,
    {
        {"export", "FOLDER", "Copy the whole configuration into a folder",
         "Writes the settings of every list and of the service into the settings file\n"
         "\"Vardel Quorin.reg\" in FOLDER, and copies the member files (*.txt) of the Lists folder\n"
         "beside it, replacing files of the same names. FOLDER is created when missing.\n"
         "The settings file notes the Lists folder and the member files the export wrote. Member\n"
         "files that an earlier export into FOLDER wrote and the Lists folder no longer holds are\n"
         "removed, and named, so that no import brings them back; no other file is touched.\n",
         1, 1, {}, RunExport},
        {"import", "FOLDER", "Replace the configuration by one exported into a folder",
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
         "kept elsewhere that does not exist.\n",
         1, 1, {}, RunImport, true},
    }};

}  // namespace
}  // namespace tarq::console

// Export and import of the whole configuration from the main window. Their buttons
// are created hidden; the commands exist all the same.
#include <optional>

#include "common/file_system.h"
#include "interface/unit_Interface_Main.h"
#include "store/member_file.h"
#include "store/registry.h"
#include "store/settings_file.h"

namespace tarq::ui {

void Tform_MainForm::ExportSettings(const std::string& folder) {
  if (store::ExportSettings(folder, ListsDirectory).outcome == store::ExportOutcome::CannotCreateFolder)
    dialogs_->ShowMessage(store::kCannotCreateExportFolder);
}

void Tform_MainForm::ImportSettings(const std::string& folder) {
  // The whole configuration and every member file the import replaces; a folder that
  // does not exist imports nothing.
  std::optional<store::HistoryEntry> history;
  if (DirectoryExists(folder)) {
    history.emplace(BeginHistory("Import the settings from " + folder));
    history->RecordKey(store::ProductKeyPath());
    for (const store::FoundFile& file : store::FilesMatching(folder, store::kMemberFilePattern))
      history->RecordMemberFile(ListsDirectory + file.name);
  }
  std::optional<store::ImportReport> report;
  try {
    report = store::ImportSettings(folder, ListsDirectory);
    if (history) history->Commit();
  } catch (...) {
    // The window shows what the registry holds afterwards, also when a member file
    // could not be copied after the settings were replaced.
    Reload();
    throw;
  }
  Reload();
  if (!report) return;
  // What the import did, and which lists it could not give their member files.
  std::string message = store::ImportSummary(*report, folder);
  for (const store::ReportLine& line : store::ImportReportLines(*report, ListsDirectory, FileExists))
    message += "\n\n" + line.text;
  dialogs_->ShowMessage(message);
}

}  // namespace tarq::ui

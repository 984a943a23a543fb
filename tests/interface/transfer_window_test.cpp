// Export and import from the main window: the folder browser they ask, the export's
// one message, and what the window shows after an import.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/unit_Common.h"
#include "interface/unit_Interface_Main.h"
#include "store/global_settings.h"
#include "store/registry.h"
#include "store/settings_file.h"
#include "tests/support/console_tool.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::test::ClickListEntry;
using tarq::test::DeleteValue;
using tarq::test::PumpFor;
using tarq::test::ReadRaw;
using tarq::test::SzData;
using tarq::test::WriteRaw;

// One prompt serves both commands: the cancel test expects this same text from the export button
// and from the import button.
constexpr char kPrompt[] = "Directory where you want to store your settings";

// Binary mode keeps each "\r\n" as written, and an existing file is replaced, which lets a loop
// over cases reuse one path. The folder must exist already, since a file stream creates none. A
// failed ASSERT here ends this helper but not the test that called it.
void PutFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  ASSERT_TRUE(file << content) << path;
}

// A file that cannot be opened gives nullopt, an empty file an empty string. Binary mode keeps the
// line ends, so contents compare byte for byte.
std::optional<std::string> FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Name -> content of every file of a folder.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  // A folder that does not exist gives the same empty map as an empty one; a test that must tell
  // them apart asks DirectoryExists.
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    // Skips "." and ".." along with real subfolders, which are not entered. A file that cannot be
    // read still gets its entry, with empty content, so the count of names stays right.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      files[entry.cFileName] = FileText(folder + "\\" + entry.cFileName).value_or("");
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return files;
}

// Two configurations that differ in every field the window shows.
tarq::store::GlobalSettings FirstConfiguration() {
  tarq::store::GlobalSettings settings;
  settings.administratorsMail = "admin@example.org";
  settings.adminCanBroadcast = true;
  settings.trashAddress = "trash@example.org";
  settings.archiveLetters = true;
  settings.archivePath = "C:\\archive\\";
  settings.interval = "60";
  settings.log = false;
  settings.smtpHost = "smtp.example.org";
  settings.smtpAuthentication = true;
  settings.smtpId = "mailer";
  // A quote and a backslash are the characters a .reg file has to escape, so this password comes
  // back whole from an export and import only if both sides treat them alike.
  settings.smtpPassword = "se\"cr\\et";
  // The import test gives a member file to "news" but not to "talk", so its export holds one
  // member file for two lists.
  settings.lists = {"news", "talk"};
  settings.bannedAddresses = {"spam@example.com", "bad.example.net"};
  return settings;
}

// Fields not set here keep the defaults of GlobalSettings. The list "only" is not in the first
// configuration, so if an import merged the lists instead of replacing them, it would show.
tarq::store::GlobalSettings SecondConfiguration() {
  tarq::store::GlobalSettings settings;
  settings.administratorsMail = "other@example.net";
  settings.trashAddress = "bin@example.net";
  settings.smtpHost = "relay.example.net";
  settings.lists = {"only"};
  settings.bannedAddresses = {"x@example.net"};
  return settings;
}

// Stores the settings with a list key, without the change signal that saving writes.
void StoreConfiguration(const tarq::store::GlobalSettings& settings) {
  tarq::store::SaveSettings(settings, tarq::store::SavePolicy::OnItsOwn);
  for (const std::string& list : settings.lists) WriteRaw(ListKeyPath(list), "From", REG_SZ, SzData(list + "@example.org"));
  // Has to come after the save, which writes the value. With it gone, a test that finds "IPC"
  // later knows that something after this setup wrote it.
  DeleteValue(ProductKeyPath(), "IPC");
}

class TransferWindowTest : public tarq::test::MainFormTest<> {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    listsFolder = appFolder.Path() + "\\Lists";
    // Made before a window opens, because the tests put member files here first and PutFile does
    // not create folders.
    ASSERT_TRUE(tarq::ForceDirectories(listsFolder));
  }

  // Chooses the folder in the next folder browser and presses the hidden button.
  void PressChoosing(Button& button, std::optional<std::string> folder) {
    // The answer has to be queued before the click, because the command asks for its folder while
    // the click is handled. nullopt is the person pressing Cancel.
    dialogs.browseAnswers.push_back(std::move(folder));
    tarq::test::ReportClick(button);
  }

  void ExpectShows(const tarq::store::GlobalSettings& settings) {
    EXPECT_EQ(form->ShownSettings(), settings);
  }

  // The state a reload leaves. The lists box is asked for its one index, where -1 is none, and the
  // banned box for a count.
  void ExpectNothingSelected() {
    EXPECT_EQ(form->lb_Lists->ItemIndex(), -1);
    EXPECT_EQ(form->lb_Banned->SelectedCount(), 0);
    EXPECT_FALSE(form->pc_List->Visible()) << "the list pages show only for a selected list";
  }

  // Unsaved edits and selections, by keyboard, that a reload throws away.
  void EditWithoutSaving() {
    form->e_Admin->SetText("unsaved@example.org");
    form->lb_Lists->SelectByKeyboard(0);
    form->lb_Banned->SetSelectedByPerson(0, true);
    ASSERT_TRUE(form->pc_List->Visible());
  }

  // The folder to export to and import from, apart from the program's own folder so that the files
  // of the two can be compared separately.
  tarq::test::TempFolder exchange;
  std::string listsFolder;
};

TEST_F(TransferWindowTest, HiddenButtonsAskForAFolderFromTheDocumentsFolderAndCancelDoesNothing) {
  StoreConfiguration(FirstConfiguration());
  PutFile(listsFolder + "\\news (0).txt", "a@example.org\r\n");
  auto& f = Open();
  EXPECT_FALSE(f.b_Export->Visible());
  EXPECT_FALSE(f.b_Import->Visible());
  EXPECT_EQ(f.b_Export->Text(), "Export settings");
  EXPECT_EQ(f.b_Import->Text(), "&Import settings");
  EXPECT_EQ(f.b_Export->Hint(), "Export the program settings");
  EXPECT_EQ(f.b_Import->Hint(), "Import the program settings");
  const std::string documents = tarq::GetSpecialFolder(2);
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(documents.back(), '\\');

  // Taken once the window is open, so that the comparisons in the loop cover what the two commands
  // do and not what opening does.
  const auto registry = tarq::store::ReadProductKeyTree();
  const auto members = FolderFiles(listsFolder);
  for (Button* button : {f.b_Export, f.b_Import}) {
    SCOPED_TRACE(button->Name());
    // Without this the second button's count of calls would include the first button's.
    dialogs.calls.clear();
    EditWithoutSaving();
    PressChoosing(*button, std::nullopt);

    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "browse");
    EXPECT_EQ(dialogs.calls[0].text, kPrompt);
    EXPECT_EQ(dialogs.calls[0].initial, documents);
    EXPECT_EQ(f.e_Admin->Text(), "unsaved@example.org") << "a cancelled command does not reload";
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 0);
    EXPECT_EQ(tarq::store::ReadProductKeyTree(), registry);
    EXPECT_EQ(FolderFiles(listsFolder), members);
    EXPECT_TRUE(FolderFiles(exchange.Path()).empty());
  }
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(TransferWindowTest, ExportCreatesTheChosenFolderOrSaysItCannot) {
  StoreConfiguration(FirstConfiguration());
  PutFile(listsFolder + "\\news (0).txt", "a@example.org\r\n");
  // A plain file where a folder would have to be: nothing can be created below it, so the second
  // case fails whatever rights the test runs with.
  PutFile(exchange.Path() + "\\a file", "in the way");
  struct Case {
    const char* what;
    std::string folder;
    bool created;
  };
  // In the first case neither "new" nor "settings" exists, so the export has to create the parent
  // as well.
  const Case cases[] = {
      {"a folder two levels below one that does not exist", exchange.Path() + "\\new\\settings", true},
      {"a folder below a file", exchange.Path() + "\\a file\\settings", false},
  };
  auto& f = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.calls.clear();
    PressChoosing(*f.b_Export, c.folder);

    if (c.created) {
      EXPECT_TRUE(dialogs.Messages().empty());
      const auto files = FolderFiles(c.folder);
      // The settings file and the one member file; "talk" has no member file and adds none.
      EXPECT_EQ(files.size(), 2u);
      EXPECT_EQ(files.count("Vardel Quorin.reg"), 1u);
      EXPECT_EQ(files.count("news (0).txt"), 1u);
    } else {
      // The failure is told in a message box, not through the error texts, which stay empty to the
      // end of the test.
      EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Cannot create the exporting directory"});
      EXPECT_FALSE(tarq::DirectoryExists(c.folder));
    }
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC")) << "export writes no change signal";
  }
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(TransferWindowTest, ImportShowsTheImportedSettingsWithNothingSelectedAndWritesNoSignal) {
  const auto exported = FirstConfiguration();
  StoreConfiguration(exported);
  PutFile(listsFolder + "\\news (0).txt", "a@example.org\r\nb@example.org\r\n");
  PressChoosing(*Open().b_Export, exchange.Path());
  // Stops here if the export wrote no settings file, before the stored configuration is deleted
  // below.
  ASSERT_TRUE(tarq::FileExists(exchange.Path() + "\\Vardel Quorin.reg"));
  // The tree as exported; the import has to bring back exactly this.
  const auto registry = tarq::store::ReadProductKeyTree();

  // Clears the first configuration away, so what the window shows after the import can only have
  // come from the exported files.
  tarq::test::DeleteKeyTree(ProductKeyPath());
  StoreConfiguration(SecondConfiguration());
  DeleteFileA((listsFolder + "\\news (0).txt").c_str());
  PutFile(listsFolder + "\\only (0).txt", "o@example.net\r\n");
  // A new window, to read the second configuration; the check that follows proves that the import
  // has something to change.
  auto& f = Open();
  ExpectShows(SecondConfiguration());
  EditWithoutSaving();
  dialogs.calls.clear();

  PressChoosing(*f.b_Import, exchange.Path());

  ExpectShows(exported);
  EXPECT_EQ(f.e_SMTPPassword->Text(), "se\"cr\\et");
  ExpectNothingSelected();
  EXPECT_EQ(f.pc_Main->ActivePageIndex(), 0);
  // The first configuration turns on archiving and SMTP authentication, which the second does not
  // set; these fields are enabled only if the reload also updates the controls that depend on the
  // check boxes.
  EXPECT_TRUE(f.e_ArchivePath->Enabled()) << "the control states follow the imported check boxes";
  EXPECT_TRUE(f.e_SMTPID->Enabled());
  // Equality of the whole tree also shows that the key of the list "only" is gone: the import
  // replaces the settings and does not merge them.
  EXPECT_EQ(tarq::store::ReadProductKeyTree(), registry);
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC")) << "import writes no change signal";
  // Member files are treated differently from the registry: the imported one is added, and "only
  // (0).txt" stays although its list is gone.
  EXPECT_EQ(FolderFiles(listsFolder),
            (std::map<std::string, std::string>{{"news (0).txt", "a@example.org\r\nb@example.org\r\n"},
                                                {"only (0).txt", "o@example.net\r\n"}}));
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{"Imported the settings and 1 member file from \"" + exchange.Path() + "\"."});
  EXPECT_TRUE(errors.texts.empty());
}

// Exported by the console tool of another install, whose folder is gone since:
// imported in the window, the lists name the copies of their member files in this
// install's Lists folder and show their members, and a message tells what the import
// did and which list the folder held no member file of.
TEST_F(TransferWindowTest, AnImportFromAnotherInstallPointsTheListsAtTheCopiesAndTellsWhatItDid) {
  const std::string otherInstall = exchange.Path() + "\\other install";
  ASSERT_TRUE(tarq::ForceDirectories(otherInstall));
  const std::string tool = otherInstall + "\\TarqQuorinCmd.exe";
  // The tool keeps its Lists folder beside its own program file, so running a copy from here makes
  // this folder an install of its own.
  ASSERT_TRUE(CopyFileA(tarq::test::BuiltTool().c_str(), tool.c_str(), FALSE));
  // Runs one command of the copied tool, with the input on its standard input. A bad exit code is
  // recorded with the tool's error output, and the test goes on.
  const auto run = [&tool](const std::vector<std::string>& arguments, const std::string& input = {}) {
    const tarq::test::ToolRun done = tarq::test::RunProgram(tool, arguments, input);
    EXPECT_EQ(done.exitCode, 0) << done.err;
  };
  run({"add-list", "news"});
  run({"add-list", "talk"});
  run({"add-members", "news"}, "ann@example.org\r\nbob@example.org\r\n");
  const std::string lost = otherInstall + "\\Lists\\talk (0).txt";
  // The assertion also shows that add-list had made the file, though no member was added. Deleted
  // before the export, it leaves the backup with a member file for "news" alone.
  ASSERT_TRUE(DeleteFileA(lost.c_str()));
  const std::string backup = exchange.Path() + "\\backup";
  run({"export", backup});
  // From here on just the backup is left, and the member file paths in it lead to a folder that no
  // longer exists.
  tarq::test::RemoveTree(otherInstall);
  tarq::test::DeleteKeyTree(ProductKeyPath());

  auto& f = Open();
  PressChoosing(*f.b_Import, backup);

  EXPECT_TRUE(errors.texts.empty());
  // Three parts with a blank line between them: what was copied, how many lists were pointed at
  // their copies, and the list whose path stays as it was because there was no copy to point it
  // at.
  EXPECT_EQ(dialogs.Messages(),
            std::vector<std::string>{"Imported the settings and 1 member file from \"" + backup + "\".\n\n"
                                     "1 list now uses the copy of its member file in \"" + (listsFolder + "\\") +
                                     "\".\n\nThe folder holds no member file of the list \"talk\"; its \"Members\" "
                                     "still names \"" + lost + "\", which does not exist."});
  EXPECT_EQ(f.lb_Lists->Items(), (std::vector<std::string>{"news", "talk"}));
  f.pc_Main->SelectPage(1);
  // Lets the window handle the page change before a real click is aimed at the list box.
  PumpFor(50);
  ClickListEntry(f.lb_Lists->Handle(), 0);
  EXPECT_EQ(f.MembersFile(), (listsFolder + "\\") + "news (0).txt");
  EXPECT_EQ(f.lb_Members->Items(), (std::vector<std::string>{"ann@example.org", "bob@example.org"}));
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(TransferWindowTest, ImportFromAFolderThatDoesNotExistChangesNothingAndReloads) {
  StoreConfiguration(FirstConfiguration());
  PutFile(listsFolder + "\\news (0).txt", "a@example.org\r\n");
  auto& f = Open();
  EditWithoutSaving();
  const auto registry = tarq::store::ReadProductKeyTree();
  const auto members = FolderFiles(listsFolder);

  PressChoosing(*f.b_Import, exchange.Path() + "\\no such folder");

  // Unlike Cancel, choosing a folder leads to a reload even when nothing could be imported, so the
  // unsaved edits are gone.
  ExpectShows(FirstConfiguration());
  ExpectNothingSelected();
  EXPECT_EQ(tarq::store::ReadProductKeyTree(), registry);
  EXPECT_EQ(FolderFiles(listsFolder), members);
  // Export creates the folder it is given; import must not.
  EXPECT_FALSE(tarq::DirectoryExists(exchange.Path() + "\\no such folder"));
  EXPECT_TRUE(dialogs.Messages().empty());
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(TransferWindowTest, ABadSettingsFileShowsItsErrorChangesNothingAndReloads) {
  const std::string productKey = "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin]\r\n";
  struct Case {
    const char* what;
    std::string content;
  };
  // The first file has the header of another .reg format, the second names the product key's
  // parent, which lies outside what an import may write.
  const Case cases[] = {
      {"wrong header", "Windows Registry Editor Version 5.00\r\n\r\n" + productKey},
      {"a key above the product key", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vardel]\r\n\"a\"=\"b\"\r\n"},
  };
  StoreConfiguration(FirstConfiguration());
  PutFile(listsFolder + "\\news (0).txt", "current@example.org\r\n");
  // Same name as the current member file but other content: if member files were copied before the
  // settings file was checked, the comparison of the Lists folder would show it.
  PutFile(exchange.Path() + "\\news (0).txt", "imported@example.org\r\n");
  const std::string settingsFile = exchange.Path() + "\\Vardel Quorin.reg";
  const auto registry = tarq::store::ReadProductKeyTree();
  const auto members = FolderFiles(listsFolder);
  auto& f = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.texts.clear();
    PutFile(settingsFile, c.content);
    EditWithoutSaving();

    PressChoosing(*f.b_Import, exchange.Path());

    ASSERT_EQ(errors.texts.size(), 1u);
    // rfind with position 0 matches at the start only, so this tests the beginning of the text.
    // The line number and the reason between beginning and end differ by case and are left open.
    EXPECT_EQ(errors.texts[0].rfind("Cannot import \"" + settingsFile + "\", line ", 0), 0u) << errors.texts[0];
    EXPECT_TRUE(errors.texts[0].ends_with(". Nothing was changed.")) << errors.texts[0];
    EXPECT_EQ(tarq::store::ReadProductKeyTree(), registry);
    EXPECT_EQ(FolderFiles(listsFolder), members);
    ExpectShows(FirstConfiguration());
    ExpectNothingSelected();
    EXPECT_TRUE(f.Window().Visible()) << "the window goes on";
  }
}

// Settings files edited by hand, with an end line that counts what they hold: the
// window shows what the file holds, or the error, with nothing changed.
TEST_F(TransferWindowTest, AHandEditedSettingsFileImportsWhatItHoldsOrNothing) {
  // Left without its closing bracket, so that each case can add a subkey and then close it.
  const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin";
  const std::string settingsFile = exchange.Path() + "\\Vardel Quorin.reg";
  const auto first = FirstConfiguration();
  struct Case {
    const char* what;
    std::string file;
    // Shown afterwards: the administrator's and trash addresses, the lists, and
    // the first list's address once it is selected.
    std::string admin;
    std::string trash;
    std::vector<std::string> lists;
    std::string from;
    std::string error;  // or the refusal
  };
  const Case cases[] = {
      {"a list key without the Lists key above it",
       "REGEDIT4\r\n\r\n" + key + "\\Settings]\r\n\"Lists\"=\"news\"\r\n\"Trash address\"=\"bin@example.org\"\r\n\r\n" +
           key + "\\Lists\\news]\r\n\"From\"=\"news@example.org\"\r\n; end: 2 keys, 3 values\r\n",
       "", "bin@example.org", {"news"}, "news@example.org", ""},
      {"the settings key in two sections, the second in capitals",
       "REGEDIT4\r\n\r\n" + key + "\\Settings]\r\n\"Administrators mail\"=\"admin@example.org\"\r\n\r\n" + key +
           "\\SETTINGS]\r\n\"Trash address\"=\"trash@example.org\"\r\n; end: 2 keys, 2 values\r\n",
       "admin@example.org", "trash@example.org", {}, "", ""},
      {"a value given twice",
       "REGEDIT4\r\n\r\n" + key + "\\Settings]\r\n\"Administrators mail\"=\"admin@example.org\"\r\n\r\n" + key +
           "\\SETTINGS]\r\n\"ADMINISTRATORS MAIL\"=\"other@example.org\"\r\n; end: 2 keys, 2 values\r\n",
       first.administratorsMail, first.trashAddress, first.lists, "news@example.org",
       "line 7: the key " + key + "\\Settings] is given the value \"ADMINISTRATORS MAIL\" a second time (first on line "
       "4): only one of them could be stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases before may have imported other settings, so each one starts again from the first
    // configuration with a window of its own.
    tarq::test::DeleteKeyTree(ProductKeyPath());
    StoreConfiguration(first);
    PutFile(settingsFile, c.file);
    const auto registry = tarq::store::ReadProductKeyTree();
    auto& f = Open();
    errors.texts.clear();

    PressChoosing(*f.b_Import, exchange.Path());

    if (c.error.empty()) {
      EXPECT_TRUE(errors.texts.empty());
      // The setup stored a key for "talk", so its absence shows that the import removed what the
      // file does not hold.
      EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("talk"))) << "the file holds no such list";
    } else {
      EXPECT_EQ(errors.texts,
                std::vector<std::string>{"Cannot import \"" + settingsFile + "\", " + c.error + ". Nothing was changed."});
      EXPECT_EQ(tarq::store::ReadProductKeyTree(), registry);
    }
    ExpectNothingSelected();
    // For the refused file the expected values are those of the first configuration, so the same
    // checks cover both outcomes.
    EXPECT_EQ(f.e_Admin->Text(), c.admin);
    EXPECT_EQ(f.e_Trash->Text(), c.trash);
    EXPECT_EQ(f.lb_Lists->Items(), c.lists);
    // An empty address marks the case without lists, where there is no entry to click.
    if (!c.from.empty()) {
      f.pc_Main->SelectPage(1);
      PumpFor(50);
      ClickListEntry(f.lb_Lists->Handle(), 0);
      EXPECT_EQ(f.e_From->Text(), c.from) << "the list key keeps the file's values";
    }
  }
}

}  // namespace

// Export and import of the real tool on Wine's real registry and real files: an
// export imported again gives back the whole product key and the member files byte
// for byte; an import that cannot be done changes nothing and writes no change
// signal.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "store/member_file.h"
#include "tests/support/settings_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::ConfigToolTest;
using tarq::test::Dword;
using tarq::test::FileBytes;
using tarq::test::ProductTree;
using tarq::test::SzData;
using tarq::test::TempFolder;
using tarq::test::ToolRun;
using tarq::test::WriteFileBytes;
using tarq::test::WriteRaw;
using Lines = std::vector<std::string>;

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const tarq::store::FoundFile& file : tarq::store::FilesMatching(folder, "*"))
    files[file.name] = FileBytes(folder + "\\" + file.name).value_or("?");
  return files;
}

class TransferToolTest : public ConfigToolTest {
 protected:
  // Two lists with members, settings of every kind, and values the store never
  // writes, so that a copy must carry the key tree as it is, not as the store
  // would rewrite it.
  void BuildConfiguration() {
    WriteCompleteSettings();
    RunOk({"add-list", "news"});
    RunOk({"add-list", "sports"});
    RunOk({"set", "SMTP Password", "s3cret"});
    RunOk({"set", "--list", "news", "POP Port", "995"});
    RunOk({"ban", "spam.example"});
    tarq::store::WriteMembersFile(ListsDirectory() + "news (0).txt", {"a@example.org", " b@example.org", ""});
    WriteRaw(ListKeyPath("news"), "Extra binary", REG_BINARY, std::string("\x00\x01\xff", 3));
    WriteRaw(ListKeyPath("news") + "\\Below", "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    WriteRaw(SettingsKeyPath(), "Odd \"name\" %", REG_EXPAND_SZ, SzData("%PATH%;\x01\xe9"));
    WriteRaw(SettingsKeyPath(), "Big", REG_DWORD, Dword(0xFFFFFFFF));
  }

  std::string ExportFolder() const { return exportRoot.Path() + "\\backups\\today"; }

  TempFolder exportRoot;
};

TEST_F(TransferToolTest, AnExportImportedAgainGivesBackTheConfigurationByteForByte) {
  BuildConfiguration();
  ClearChangeSignal();
  const auto tree = ProductTree();
  const auto members = FilesIn(folder.Path() + "\\Lists");
  ASSERT_EQ(members.size(), 2u);

  // The folder is created with its parents; export changes nothing and signals nothing.
  const ToolRun exported = RunOk({"export", ExportFolder()});
  EXPECT_EQ(exported.OutLines(), Lines{"Exported the settings and 2 member files to \"" + ExportFolder() + "\"."});
  EXPECT_EQ(ProductTree(), tree);
  EXPECT_FALSE(ChangeSignalled());
  auto inFolder = FilesIn(ExportFolder());
  EXPECT_EQ(inFolder.erase("Vardel Quorin.reg"), 1u);
  EXPECT_EQ(inFolder, members);

  // Everything changes...
  RunOk({"delete-list", "sports"});
  RunOk({"set", "SMTP Port", "1"});
  RunOk({"unban", "spam.example"});
  RunOk({"add-list", "fresh"});
  tarq::store::WriteMembersFile(ListsDirectory() + "news (0).txt", {"other@example.org"});
  ASSERT_NE(ProductTree(), tree);
  ClearChangeSignal();

  // ...and comes back whole. Member files only the Lists folder has stay.
  const ToolRun imported = RunOk({"import", ExportFolder()});
  EXPECT_EQ(imported.OutLines(), Lines{"Imported the settings and 2 member files from \"" + ExportFolder() + "\"."});
  EXPECT_TRUE(ChangeSignalled());
  ClearChangeSignal();
  EXPECT_EQ(ProductTree(), tree);
  auto after = FilesIn(folder.Path() + "\\Lists");
  EXPECT_EQ(after.erase("fresh (0).txt"), 1u);
  EXPECT_EQ(after, members);

  // Importing what is in use already is no change.
  EXPECT_EQ(RunOk({"import", ExportFolder()}).OutLines(),
            Lines{"The settings and 2 member files in \"" + ExportFolder() + "\" are those in use; nothing changed."});
  EXPECT_FALSE(ChangeSignalled());
}

TEST_F(TransferToolTest, ExportWithoutSettingsCopiesTheMemberFilesAndAFolderThatCannotBeMadeIsAnError) {
  ASSERT_TRUE(CreateDirectoryA(ListsDirectory().c_str(), nullptr));
  WriteFileBytes(ListsDirectory() + "old (0).txt", "x@example.org\r\n");
  EXPECT_EQ(RunOk({"export", ExportFolder()}).OutLines(),
            Lines{"Exported 1 member file to \"" + ExportFolder() + "\"; there are no settings to export."});
  EXPECT_EQ(FilesIn(ExportFolder()), (std::map<std::string, std::string>{{"old (0).txt", "x@example.org\r\n"}}));
  EXPECT_FALSE(tarq::store::KeyExists(ProductKeyPath()));

  // A file stands where a folder of the path should be.
  WriteFileBytes(exportRoot.Path() + "\\file", "x");
  ExpectRefused({"export", exportRoot.Path() + "\\file\\backup"}, 1,
                "Cannot create the exporting directory: " + exportRoot.Path() + "\\file\\backup");
}

TEST_F(TransferToolTest, AnImportThatCannotBeDoneChangesNothing) {
  BuildConfiguration();
  const auto members = FilesIn(folder.Path() + "\\Lists");
  ASSERT_TRUE(tarq::ForceDirectories(ExportFolder()));
  const std::string settingsFile = ExportFolder() + "\\Vardel Quorin.reg";

  // A folder of text files without a settings file is no export.
  WriteFileBytes(ExportFolder() + "\\news (0).txt", "stranger@example.org\r\n");
  ExpectRefused({"import", ExportFolder()}, 1,
                "The folder \"" + ExportFolder() + "\" holds no settings file \"Vardel Quorin.reg\"; nothing was "
                "imported");
  ExpectRefused({"import", exportRoot.Path() + "\\missing"}, 1,
                "The folder \"" + exportRoot.Path() + "\\missing\" does not exist; nothing was imported");
  // A settings file that is not one: checked whole before anything changes.
  WriteFileBytes(settingsFile, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n");
  ClearChangeSignal();
  const ToolRun broken = Run({"import", ExportFolder()});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.err.rfind("TarqQuorinCmd: Cannot import \"" + settingsFile + "\"", 0), 0u) << broken.err;
  EXPECT_NE(broken.err.find("Nothing was changed."), std::string::npos) << broken.err;
  EXPECT_FALSE(ChangeSignalled());
  EXPECT_EQ(FilesIn(folder.Path() + "\\Lists"), members);

  // A real export cut off at a line end: its end line is missing.
  RunOk({"export", ExportFolder()});
  const std::string whole = FileBytes(settingsFile).value_or("");
  WriteFileBytes(settingsFile, whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1));
  WriteFileBytes(ExportFolder() + "\\news (0).txt", "stranger@example.org\r\n");
  const auto tree = ProductTree();
  ClearChangeSignal();
  const ToolRun cut = Run({"import", ExportFolder()});
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_NE(cut.err.find("the file has no end line"), std::string::npos) << cut.err;
  EXPECT_FALSE(ChangeSignalled());
  EXPECT_EQ(FilesIn(folder.Path() + "\\Lists"), members);
  EXPECT_EQ(ProductTree(), tree);
}

// Key path below the product key ("" for the key itself) -> value name -> type and
// data: a tree compared without regard to the order the registry lists it in.
using TreeMap = std::map<std::string, std::map<std::string, std::pair<std::uint32_t, std::string>>>;

TreeMap MapOf(const std::vector<tarq::store::RegistrySection>& tree) {
  TreeMap map;
  for (const auto& section : tree) {
    std::string path;
    for (const std::string& name : section.path) path += (path.empty() ? "" : "\\") + name;
    auto& values = map[path];
    for (const auto& value : section.values) values[value.name] = {value.type, value.data};
  }
  return map;
}

// Settings files edited by hand, with an end line that counts what they hold.
TEST_F(TransferToolTest, AHandEditedSettingsFileImportsWhatItHoldsOrNothing) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin";
  const auto text = [](std::uint32_t type, const std::string& data) { return std::make_pair(type, data); };
  struct Case {
    const char* what;
    std::string file;
    TreeMap expected;   // the product key afterwards, the change signal included
    std::string error;  // or the refusal
  };
  const Case cases[] = {
      {"a list key without the Lists key above it",
       "REGEDIT4\r\n\r\n" + key + "\\Settings]\r\n\"Lists\"=\"news\"\r\n\"SMTP Host\"=\"smtp.example.org\"\r\n\r\n" + key +
           "\\Lists\\news]\r\n\"From\"=\"news@example.org\"\r\n\"POP Port\"=dword:0000006e\r\n; end: 2 keys, 4 values\r\n",
       {{"", {{"IPC", text(REG_DWORD, Dword(999))}}},
        {"Settings", {{"Lists", text(REG_SZ, SzData("news"))}, {"SMTP Host", text(REG_SZ, SzData("smtp.example.org"))}}},
        {"Lists", {}},
        {"Lists\\news", {{"From", text(REG_SZ, SzData("news@example.org"))}, {"POP Port", text(REG_DWORD, Dword(110))}}}},
       ""},
      {"the settings key in two sections, the second in capitals",
       "REGEDIT4\r\n\r\n" + key + "\\Settings]\r\n\"Administrators mail\"=\"admin@example.org\"\r\n\r\n" + key +
           "\\Lists]\r\n\r\n" + key + "\\SETTINGS]\r\n\"Trash address\"=\"trash@example.org\"\r\n" +
           "; end: 3 keys, 2 values\r\n",
       {{"", {{"IPC", text(REG_DWORD, Dword(999))}}},
        {"Settings",
         {{"Administrators mail", text(REG_SZ, SzData("admin@example.org"))},
          {"Trash address", text(REG_SZ, SzData("trash@example.org"))}}},
        {"Lists", {}}},
       ""},
      {"a value given twice",
       "REGEDIT4\r\n\r\n" + key + "\\Settings]\r\n\"Log\"=dword:00000001\r\n\r\n" + key +
           "\\SETTINGS]\r\n\"LOG\"=dword:00000000\r\n; end: 2 keys, 2 values\r\n",
       {},
       "line 7: the key " + key + "\\Settings] is given the value \"LOG\" a second time (first on line 4): only one of "
       "them could be stored"},
  };
  const std::string settingsFile = ExportFolder() + "\\Vardel Quorin.reg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tarq::test::DeleteKeyTree(ProductKeyPath());
    BuildConfiguration();
    ClearChangeSignal();
    const auto members = FilesIn(folder.Path() + "\\Lists");
    ASSERT_TRUE(tarq::ForceDirectories(ExportFolder()));
    WriteFileBytes(settingsFile, c.file);

    if (c.error.empty()) {
      EXPECT_EQ(RunOk({"import", ExportFolder()}).OutLines(),
                Lines{"Imported the settings and 0 member files from \"" + ExportFolder() + "\"."});
      const auto tree = ProductTree();
      ASSERT_TRUE(tree);
      EXPECT_EQ(MapOf(*tree), c.expected);
    } else {
      ExpectRefused({"import", ExportFolder()}, 1,
                    "Cannot import \"" + settingsFile + "\", " + c.error + ". Nothing was changed.");
    }
    EXPECT_EQ(FilesIn(folder.Path() + "\\Lists"), members);
  }
}

// Another install: the tool copied into a folder of its own, with its own Lists folder,
// on the same registry (as after moving to a new server).
class SecondInstall {
 public:
  SecondInstall() : program_(folder_.Path() + "\\TarqQuorinCmd.exe") {
    EXPECT_TRUE(CopyFileA(tarq::test::BuiltTool().c_str(), program_.c_str(), FALSE));
  }
  ToolRun Run(const Lines& arguments, const std::string& input = {}) const {
    return tarq::test::RunProgram(program_, arguments, input);
  }
  std::string ListsDirectory() const { return folder_.Path() + "\\Lists\\"; }

 private:
  TempFolder folder_;
  std::string program_;
};

// The settings file as an earlier version wrote it: without the export's note.
void RemoveTheNote(const std::string& settingsFile) {
  std::string text = FileBytes(settingsFile).value_or("");
  for (std::size_t line; (line = text.find("\r\n; lists folder: ")) != std::string::npos ||
                         (line = text.find("\r\n; member file: ")) != std::string::npos;)
    text.erase(line + 2, text.find("\r\n", line + 2) - line);
  WriteFileBytes(settingsFile, text);
}

// Exported on one install and imported on a second one whose first is gone: each
// list whose member file was in the first install's Lists folder now names the copy
// in the second's, and the tool finds its members; the lists without a member file
// in the folder are named.
TEST_F(TransferToolTest, AnImportIntoAnotherInstallPointsTheListsAtTheCopiesOfTheirMemberFiles) {
  struct Case {
    const char* what;
    bool noted;  // the settings file notes the exporting Lists folder, as exports now do
    Lines warnings;
  };
  const std::string elsewhere = exportRoot.Path() + "\\shared.txt";
  const std::string lostFile = ListsDirectory() + "talk (0).txt";
  const Case cases[] = {
      {"an export of this version", true,
       {"TarqQuorinCmd: warning: The folder holds no member file of the list \"talk\"; its \"Members\" still names "
        "\"" + lostFile + "\", which does not exist."}},
      // Without the note the import cannot tell that "shared" named a file elsewhere.
      // The lists come in the order of their keys.
      {"an export of an earlier version", false,
       {"TarqQuorinCmd: warning: The folder holds no member file of the list \"shared\"; its \"Members\" still "
        "names \"" + elsewhere + "\".",
        "TarqQuorinCmd: warning: The folder holds no member file of the list \"talk\"; its \"Members\" still names "
        "\"" + lostFile + "\", which does not exist."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tarq::test::DeleteKeyTree(ProductKeyPath());
    tarq::test::RemoveTree(folder.Path() + "\\Lists");
    WriteCompleteSettings();
    for (const char* list : {"news", "talk", "shared"}) RunOk({"add-list", list});
    RunOk({"add-members", "news"}, "ann@example.org\r\nbob@example.org\r\n");
    // A list whose member file is kept outside the Lists folder, and one whose
    // member file is lost.
    WriteFileBytes(elsewhere, "carol@example.org\r\n");
    WriteRaw(ListKeyPath("shared"), "Members", REG_SZ, SzData(elsewhere));
    ASSERT_TRUE(DeleteFileA(lostFile.c_str()));
    RunOk({"export", ExportFolder()});
    if (!c.noted) RemoveTheNote(ExportFolder() + "\\Vardel Quorin.reg");

    // The new server: the first install's folder is gone.
    tarq::test::RemoveTree(folder.Path() + "\\Lists");
    tarq::test::DeleteKeyTree(ProductKeyPath());
    const SecondInstall second;
    const ToolRun imported = second.Run({"import", ExportFolder()});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.OutLines(),
              (Lines{"Imported the settings and 2 member files from \"" + ExportFolder() + "\".",
                     "1 list now uses the copy of its member file in \"" + second.ListsDirectory() + "\"."}));
    EXPECT_EQ(imported.ErrLines(), c.warnings);

    const std::string copy = second.ListsDirectory() + "news (0).txt";
    EXPECT_EQ(tarq::test::StoredText(ListKeyPath("news"), "Members"), copy);
    EXPECT_EQ(tarq::test::StoredText(ListKeyPath("talk"), "Members"), lostFile) << "no copy: left as it was";
    EXPECT_EQ(tarq::test::StoredText(ListKeyPath("shared"), "Members"), elsewhere);
    EXPECT_EQ(second.Run({"members", "news"}).OutLines(), (Lines{"ann@example.org", "bob@example.org"}));
    EXPECT_EQ(second.Run({"members", "shared"}).OutLines(), Lines{"carol@example.org"});
    // What the second install changes goes to its own copy.
    EXPECT_EQ(second.Run({"add-members", "news"}, "dave@example.org\r\n").exitCode, 0);
    EXPECT_EQ(FileBytes(copy), "ann@example.org\r\nbob@example.org\r\ndave@example.org\r\n");
    // Without the list whose member file is lost, find looks into every list.
    EXPECT_EQ(second.Run({"delete-list", "talk"}).exitCode, 0);
    const ToolRun found = second.Run({"find", "*@example.org"});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.OutLines(), (Lines{"news\t1\tann@example.org", "news\t2\tbob@example.org",
                                       "news\t3\tdave@example.org", "shared\t1\tcarol@example.org"}));
  }
}

// An export into a folder that holds an earlier one: the member files the earlier
// export wrote there and the Lists folder no longer holds are removed, so that an
// import does not bring them back; every other file of the folder stays.
TEST_F(TransferToolTest, AnExportOverAnEarlierOneRemovesOnlyTheEarlierExportsOwnMemberFiles) {
  WriteCompleteSettings();
  for (const char* list : {"news", "talk"}) RunOk({"add-list", list});
  RunOk({"export", ExportFolder()});
  // Files of the person's own, one of them a text file as member files are.
  WriteFileBytes(ExportFolder() + "\\notes.txt", "keep me\r\n");
  WriteFileBytes(ExportFolder() + "\\readme.doc", "keep me too");
  // The list "talk" goes with its member file; "sports" comes.
  RunOk({"delete-list", "talk"});
  ASSERT_TRUE(DeleteFileA((ListsDirectory() + "talk (0).txt").c_str()));
  RunOk({"add-list", "sports"});

  EXPECT_EQ(RunOk({"export", ExportFolder()}).OutLines(),
            (Lines{"Exported the settings and 2 member files to \"" + ExportFolder() + "\".",
                   "Removed 1 member file of an earlier export that the Lists folder no longer holds: talk (0).txt."}));
  auto inFolder = FilesIn(ExportFolder());
  EXPECT_EQ(inFolder.erase("Vardel Quorin.reg"), 1u);
  EXPECT_EQ(inFolder, (std::map<std::string, std::string>{{"news (0).txt", ""},
                                                          {"notes.txt", "keep me\r\n"},
                                                          {"readme.doc", "keep me too"},
                                                          {"sports (0).txt", ""}}));
  // Once more: nothing of the earlier export is gone, and the person's files stay.
  EXPECT_EQ(RunOk({"export", ExportFolder()}).OutLines(),
            Lines{"Exported the settings and 2 member files to \"" + ExportFolder() + "\"."});
  EXPECT_EQ(FilesIn(ExportFolder()).size(), 5u);

  // Imported elsewhere, the gone list's member file does not come back.
  tarq::test::DeleteKeyTree(ProductKeyPath());
  const SecondInstall second;
  EXPECT_EQ(second.Run({"import", ExportFolder()}).exitCode, 0);
  const std::string secondLists = second.ListsDirectory();
  EXPECT_EQ(FilesIn(secondLists.substr(0, secondLists.size() - 1)),
            (std::map<std::string, std::string>{{"news (0).txt", ""}, {"notes.txt", "keep me\r\n"},
                                                {"sports (0).txt", ""}}));

  // A folder whose settings file an earlier version wrote does not tell what its
  // export wrote: nothing is removed.
  RemoveTheNote(ExportFolder() + "\\Vardel Quorin.reg");
  WriteFileBytes(ExportFolder() + "\\talk (0).txt", "");
  EXPECT_EQ(RunOk({"export", ExportFolder()}).OutLines(),
            Lines{"Exported the settings and 2 member files to \"" + ExportFolder() + "\"."});
  EXPECT_EQ(FilesIn(ExportFolder()).count("talk (0).txt"), 1u);
}

TEST_F(TransferToolTest, AnImportEndedByAMemberFileThatCannotBeCopiedStillSignalsWhatItChanged) {
  BuildConfiguration();
  ClearChangeSignal();
  const auto tree = ProductTree();
  RunOk({"export", ExportFolder()});
  WriteFileBytes(ExportFolder() + "\\blocked.txt", "x@example.org\r\n");
  RunOk({"set", "SMTP Port", "1"});
  // A folder where the copy should go.
  ASSERT_TRUE(CreateDirectoryA((ListsDirectory() + "blocked.txt").c_str(), nullptr));
  ClearChangeSignal();

  const ToolRun imported = Run({"import", ExportFolder()});
  EXPECT_EQ(imported.exitCode, 1);
  EXPECT_NE(imported.err.find("blocked.txt"), std::string::npos) << imported.err;
  // The settings were replaced before the copies: the service is told.
  EXPECT_TRUE(ChangeSignalled());
  EXPECT_EQ(tarq::test::StoredInteger(SettingsKeyPath(), "SMTP Port"), 25);
  ClearChangeSignal();
  EXPECT_EQ(ProductTree(), tree);
}

}  // namespace

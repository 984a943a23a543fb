// Export and import of the whole configuration, on Wine's real registry (32-bit
// view) and real files in the prefix's temporary folder.
#include "common/file_system.h"
#include "store/settings_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/TarqCommon.h"
#include "common/unit_Common.h"
#include "store/comma_text.h"
#include "store/global_settings.h"
#include "store/password_value.h"
#include "store/registry.h"
#include "tests/support/registry_fixture.h"

namespace {

using tarq::test::ErrorOf;
using tarq::test::WriteRaw;

using tarq::store::ExportOutcome;
using tarq::store::ExportSettings;
using tarq::store::ImportSettings;
using tarq::store::KeyExists;
using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::store::RegistryKey;
using tarq::store::SettingsKeyPath;
using tarq::store::StoreError;

// ---- The registry, read with the raw calls -------------------------------------

struct StoredValue {
  DWORD type = REG_NONE;
  std::string data;
  bool operator==(const StoredValue&) const = default;
};
// Key path below the product key ("" for the key itself) -> value name -> value.
using RegistryDump = std::map<std::string, std::map<std::string, StoredValue>>;

void DumpKey(const std::string& relative, RegistryDump& dump) {
  const std::string path = relative.empty() ? ProductKeyPath() : ProductKeyPath() + "\\" + relative;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key), ERROR_SUCCESS)
      << path;
  DWORD subKeys = 0, longestSubKey = 0, values = 0, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey, nullptr, &values, &longestName,
                             &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  auto& dumped = dump[relative];
  for (DWORD i = 0; i < values; ++i) {
    std::string name(longestName + 1, '\0');
    std::string data(longestData + 1, '\0');
    DWORD nameLength = longestName + 1;
    DWORD dataSize = longestData + 1;
    DWORD type = 0;
    ASSERT_EQ(RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                            &dataSize),
              ERROR_SUCCESS);
    dumped[name.substr(0, nameLength)] = {type, data.substr(0, dataSize)};
  }
  std::vector<std::string> children;
  for (DWORD i = 0; i < subKeys; ++i) {
    std::string name(longestSubKey + 1, '\0');
    DWORD nameLength = longestSubKey + 1;
    ASSERT_EQ(RegEnumKeyExA(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    children.push_back(name.substr(0, nameLength));
  }
  RegCloseKey(key);
  for (const std::string& child : children) DumpKey(relative.empty() ? child : relative + "\\" + child, dump);
}

// Everything below the product key; nothing when the key does not exist.
std::optional<RegistryDump> Dump() {
  if (!KeyExists(ProductKeyPath())) return std::nullopt;
  RegistryDump dump;
  DumpKey("", dump);
  return dump;
}

// ---- Files -----------------------------------------------------------------------

void RemoveTree(const std::string& directory) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((directory + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(directory + name + "\\");
      } else {
        SetFileAttributesA((directory + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA((directory + name).c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(directory.c_str());
}

void PutFile(const std::string& path, const std::string& content, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, content.size());
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes));
}

std::string FileContent(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
  std::string content;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  CloseHandle(file);
  return content;
}

// Name -> content of every entry of a folder; directories show as "<folder>".
std::map<std::string, std::string> FolderContents(const std::string& directory) {
  std::map<std::string, std::string> contents;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((tarq::AddTrailingBackslash(directory) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return contents;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    contents[name] = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                         ? "<folder>"
                         : FileContent(tarq::AddTrailingBackslash(directory) + name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return contents;
}

// Holds a file open without sharing, so the platform refuses to replace it.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(file_, INVALID_HANDLE_VALUE) << path;
  }
  ~FileLock() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  HANDLE file_;
};


// ---- The configuration ---------------------------------------------------------------

// Accented letters: a printable ASCII password never makes control bytes.
const std::string kPassword = "s3cr\xe8t p\xe0ss";

// A cipher text of the password that holds control bytes but no zero byte, so the
// settings store reads it back whole.
std::string CipherWithControlBytes() {
  for (std::uint32_t prefix = tarq::kFirstPrefixNumber; prefix < tarq::kFirstPrefixNumber + 100000; ++prefix) {
    const std::string cipher = tarq::EncryptStringWithPrefix(kPassword, tarq::CipherKey(), prefix);
    const bool control = std::any_of(cipher.begin(), cipher.end(),
                                     [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 32; });
    if (control && tarq::store::SurvivesRegistryText(cipher)) return cipher;
  }
  ADD_FAILURE() << "no prefix gives a cipher text with control bytes";
  return {};
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    root_ = tarq::AddTrailingBackslash(temp) + "settings file test\\";
    lists_ = root_ + "Lists\\";
    folder_ = root_ + "Export folder\\nested\\deeper";
    settingsFile_ = folder_ + "\\Vardel Quorin.reg";
    Reset();
  }
  void TearDown() override {
    tarq::test::DeleteKeyTree(ProductKeyPath());
    RemoveTree(root_);
  }

  void Reset() {
    tarq::test::DeleteKeyTree(ProductKeyPath());
    ASSERT_FALSE(KeyExists(ProductKeyPath()));
    RemoveTree(root_);
    ASSERT_TRUE(tarq::ForceDirectories(lists_));
  }

  // Two lists with members and passwords, banned addresses, and values of every
  // kind that the window never writes, added by hand. No change signal.
  void WriteConfiguration() {
    const std::string cipher = CipherWithControlBytes();
    {
      auto settings = RegistryKey::TryCreate(SettingsKeyPath());
      ASSERT_TRUE(settings);
      settings->WriteText("Administrators mail", "admin@example.org");
      settings->WriteText("Archive path", "C:\\Quorin\\Archive\\");
      settings->WriteInteger("Interval", -5);
      settings->WriteBoolean("Log", true);
      settings->WriteText("SMTP Password", cipher);
      settings->WriteText("Lists", tarq::store::EncodeCommaText({"news", "talk"}));
      settings->WriteText("Banned addresses", tarq::store::EncodeCommaText({"spam@example.com", "bad.example.net"}));
    }
    for (const char* list : {"news", "talk"}) {
      auto key = RegistryKey::TryCreate(ListKeyPath(list));
      ASSERT_TRUE(key);
      key->WriteText("POP Host", "pop.example.org");
      key->WriteInteger("POP Port", 110);
      key->WriteText("POP Password", cipher);
      key->WriteText("Members", lists_ + list + " (0).txt");
    }
    const std::string news = ListKeyPath("news");
    WriteRaw(news, "Raw", REG_BINARY, std::string("\x00\x01\xff", 3));
    WriteRaw(news, "Lines", REG_MULTI_SZ, std::string("first\0second line\0\0", 20));
    WriteRaw(news, "Path", REG_EXPAND_SZ, std::string("%TEMP%\\quorin\0", 14));
    WriteRaw(news, "Empty", REG_SZ, std::string(1, '\0'));
    WriteRaw(news, "Nothing", REG_SZ, "");
    WriteRaw(news, "We\"ird\\ 100%0a\tname", REG_DWORD, std::string("\x01\x00\x00\x80", 4));
    WriteRaw(ListKeyPath("talk"), "", REG_SZ, std::string("default\0", 8));
    WriteRaw(news + "\\Archive\\2024", "Count", REG_DWORD, std::string("\x07\x00\x00\x00", 4));
  }

  std::string root_, lists_, folder_, settingsFile_;
};

// ---- Export ---------------------------------------------------------------------------

TEST_F(SettingsFileTest, ExportCreatesTheNestedFolderAndCopiesMemberFilesOfEveryAttribute) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "a@example.org\r\nb@example.org\r\n");
  PutFile(lists_ + "talk (0).txt", "c@example.org\r\n", FILE_ATTRIBUTE_READONLY);
  PutFile(lists_ + "hidden (0).txt", "h@example.org\r\n", FILE_ATTRIBUTE_HIDDEN);
  PutFile(lists_ + "system (0).txt", "s@example.org\r\n", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
  PutFile(lists_ + "notes.doc", "not a member file");
  ASSERT_TRUE(CreateDirectoryA((lists_ + "folder.txt").c_str(), nullptr));
  ASSERT_FALSE(tarq::DirectoryExists(root_ + "Export folder"));

  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);

  auto exported = FolderContents(folder_);
  ASSERT_TRUE(exported.count("Vardel Quorin.reg"));
  const std::string settingsText = exported["Vardel Quorin.reg"];
  exported.erase("Vardel Quorin.reg");
  EXPECT_EQ(exported, (std::map<std::string, std::string>{{"news (0).txt", "a@example.org\r\nb@example.org\r\n"},
                                                          {"talk (0).txt", "c@example.org\r\n"},
                                                          {"hidden (0).txt", "h@example.org\r\n"},
                                                          {"system (0).txt", "s@example.org\r\n"}}))
      << "only the member files besides the settings file, and no temporary file";
  EXPECT_TRUE(settingsText.starts_with("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin]\r\n"));
  EXPECT_NE(settingsText.find("\r\n\"Administrators mail\"=\"admin@example.org\"\r\n"), std::string::npos);
  EXPECT_NE(settingsText.find("\r\n\"SMTP Password\"=hex(1):"), std::string::npos)
      << "the cipher text holds control bytes";
}

TEST_F(SettingsFileTest, ExportWritesOnlyWhatThereIs) {
  struct Case {
    const char* what;
    bool productKey;
    bool memberFile;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"empty lists directory", true, false, {"Vardel Quorin.reg"}},
      {"no product key", false, true, {"news (0).txt"}},
      {"neither", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.productKey) WriteConfiguration();
    if (c.memberFile) PutFile(lists_ + "news (0).txt", "a@example.org\r\n");

    ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);

    std::vector<std::string> names;
    for (const auto& [name, content] : FolderContents(folder_)) names.push_back(name);
    EXPECT_EQ(names, c.expected);
    EXPECT_TRUE(tarq::DirectoryExists(folder_));
    EXPECT_EQ(KeyExists(ProductKeyPath()), c.productKey) << "export creates no key";
  }
}

// The settings file notes what the export wrote, so that the next export removes
// the member files gone from the lists directory, marked ones included, and nothing
// else.
TEST_F(SettingsFileTest, SecondExportReplacesMemberFilesAndRemovesOnlyTheFirstOnesStaleOnes) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "old@example.org\r\n");
  PutFile(lists_ + "talk (0).txt", "talk@example.org\r\n", FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  EXPECT_NE(FileContent(settingsFile_).find("\r\n; lists folder: " + lists_ + "\r\n"), std::string::npos);
  PutFile(folder_ + "\\mine.txt", "a file of the person's own");

  PutFile(lists_ + "news (0).txt", "new@example.org\r\n");
  SetFileAttributesA((lists_ + "talk (0).txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(DeleteFileA((lists_ + "talk (0).txt").c_str()));
  RegistryKey::TryCreate(SettingsKeyPath())->WriteInteger("Interval", 300);
  const auto second = ExportSettings(folder_ + "\\", lists_);
  ASSERT_EQ(second.outcome, ExportOutcome::Exported);
  EXPECT_EQ(second.removedMemberFiles, std::vector<std::string>{"talk (0).txt"});

  const auto exported = FolderContents(folder_);
  EXPECT_EQ(exported.size(), 3u);
  EXPECT_EQ(exported.at("news (0).txt"), "new@example.org\r\n");
  EXPECT_EQ(exported.at("mine.txt"), "a file of the person's own");
  EXPECT_NE(exported.at("Vardel Quorin.reg").find("\r\n\"Interval\"=dword:0000012c\r\n"), std::string::npos);
  EXPECT_NE(exported.at("Vardel Quorin.reg").find("\r\n; member file: news (0).txt\r\n; end: "), std::string::npos);

  // A note that names a path outside the folder, as a hand-edited file may, is not
  // followed.
  const std::string outside = root_ + "outside.txt";
  PutFile(outside, "not the export's");
  std::string text = FileContent(settingsFile_);
  text.insert(text.find("; end: "), "; member file: ..\\outside.txt\r\n");
  PutFile(settingsFile_, text);
  EXPECT_TRUE(ExportSettings(folder_, lists_).removedMemberFiles.empty());
  EXPECT_EQ(FileContent(outside), "not the export's");
}

TEST_F(SettingsFileTest, CopiesMarkedReadOnlyOrHiddenAreReplacedByTheNextExportAndImport) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "first@example.org\r\n");
  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  // A backup tool, or a person, marks the copies.
  SetFileAttributesA((folder_ + "\\news (0).txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(settingsFile_.c_str(), FILE_ATTRIBUTE_READONLY);
  PutFile(lists_ + "news (0).txt", "second@example.org\r\n");
  RegistryKey::TryCreate(SettingsKeyPath())->WriteInteger("Interval", 300);

  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  EXPECT_EQ(FileContent(folder_ + "\\news (0).txt"), "second@example.org\r\n");
  EXPECT_NE(FileContent(settingsFile_).find("\"Interval\"=dword:0000012c"), std::string::npos);

  // And back: a marked member file in the lists directory is replaced as well.
  SetFileAttributesA((lists_ + "news (0).txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  PutFile(folder_ + "\\news (0).txt", "imported@example.org\r\n");
  (void)ImportSettings(folder_, lists_);
  EXPECT_EQ(FileContent(lists_ + "news (0).txt"), "imported@example.org\r\n");
  EXPECT_EQ(FolderContents(lists_).size(), 1u) << "no temporary file left";
}

TEST_F(SettingsFileTest, ExportIntoAFolderThatCannotBeCreatedWritesNothing) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "a@example.org\r\n");
  PutFile(root_ + "plain file", "a file, not a folder");
  const auto before = FolderContents(root_);

  for (const std::string& folder : {std::string(), root_ + "plain file\\export"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(ExportSettings(folder, lists_).outcome, ExportOutcome::CannotCreateFolder);
    EXPECT_EQ(FolderContents(root_), before);
  }
  EXPECT_EQ(tarq::store::kCannotCreateExportFolder, "Cannot create the exporting directory");
}

TEST_F(SettingsFileTest, ASettingsFileThatCannotBeReplacedStaysWholeAndTheFailureIsReported) {
  WriteConfiguration();
  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  const auto before = FolderContents(folder_);
  RegistryKey::TryCreate(SettingsKeyPath())->WriteText("Administrators mail", "changed@example.org");

  {
    FileLock lock(settingsFile_);
    EXPECT_EQ(ErrorOf([&] { (void)ExportSettings(folder_, lists_); }),
              "Cannot write the settings file \"" + settingsFile_ + "\"");
  }
  EXPECT_EQ(FolderContents(folder_), before) << "the earlier file unchanged, no temporary file left";
}

TEST_F(SettingsFileTest, AMemberFileThatCannotBeCopiedIsReportedAfterTheOthersAreCopied) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) PutFile(lists_ + name, std::string("new ") + name);
  ASSERT_TRUE(tarq::ForceDirectories(folder_));
  PutFile(folder_ + "\\b.txt", "old b.txt");

  {
    FileLock lock(folder_ + "\\b.txt");
    EXPECT_EQ(ErrorOf([&] { (void)ExportSettings(folder_, lists_); }),
              "Cannot copy these member files into \"" + folder_ + "\": b.txt");
  }
  EXPECT_EQ(FolderContents(folder_), (std::map<std::string, std::string>{
                                         {"a.txt", "new a.txt"}, {"b.txt", "old b.txt"}, {"c.txt", "new c.txt"}}));
}

// ---- Import -----------------------------------------------------------------------------

TEST_F(SettingsFileTest, RoundTripGivesBackEveryKeyAndValueByteForByte) {
  WriteConfiguration();
  const auto before = Dump();
  ASSERT_TRUE(before);
  ASSERT_TRUE(before->count("Lists\\news\\Archive\\2024")) << "a key three levels down";
  ASSERT_EQ(before->at("Lists\\news").at("Nothing"), (StoredValue{REG_SZ, ""}));

  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  EXPECT_EQ(Dump(), before) << "export changes nothing in the registry";
  tarq::test::DeleteKeyTree(ProductKeyPath());
  ASSERT_FALSE(KeyExists(ProductKeyPath()));

  (void)ImportSettings(folder_, lists_);

  EXPECT_EQ(Dump(), before);
  EXPECT_FALSE(RegistryKey::TryCreate(ProductKeyPath())->ValueExists("IPC")) << "import writes no change signal";
  tarq::store::GlobalSettings settings;
  tarq::store::ReadSettings(settings, tarq::store::ReadPolicy::Lenient);
  EXPECT_EQ(settings.smtpPassword, kPassword);
  EXPECT_EQ(settings.lists, (std::vector<std::string>{"news", "talk"}));
  EXPECT_EQ(settings.bannedAddresses, (std::vector<std::string>{"spam@example.com", "bad.example.net"}));
  EXPECT_EQ(settings.interval, "-5");
}

TEST_F(SettingsFileTest, ImportRemovesKeysAndValuesThatTheFileDoesNotHold) {
  WriteConfiguration();
  const auto exported = Dump();
  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);

  WriteRaw(ListKeyPath("extra"), "POP Host", REG_SZ, std::string("x\0", 2));
  WriteRaw(SettingsKeyPath(), "Extra", REG_DWORD, std::string(4, '\0'));
  WriteRaw(SettingsKeyPath(), "Interval", REG_DWORD, std::string("\x2c\x01\x00\x00", 4));
  WriteRaw(ProductKeyPath(), "IPC", REG_DWORD, std::string("\xe7\x03\x00\x00", 4));
  tarq::test::DeleteKeyTree(ListKeyPath("talk"));

  (void)ImportSettings(folder_, lists_);

  // The change signal is the service's: the import leaves it as it found it.
  auto expected = *exported;
  expected[""]["IPC"] = {REG_DWORD, std::string("\xe7\x03\x00\x00", 4)};
  EXPECT_EQ(Dump(), expected);
}

TEST_F(SettingsFileTest, ImportLeavesTheChangeSignalExactlyAsItIs) {
  WriteConfiguration();
  WriteRaw(ProductKeyPath(), "IPC", REG_DWORD, std::string("\xe7\x03\x00\x00", 4));
  // A value of that name in a list key is the list's own, imported like any other.
  const StoredValue listValue{REG_DWORD, std::string("\x07\x00\x00\x00", 4)};
  WriteRaw(ListKeyPath("news"), "IPC", listValue.type, listValue.data);
  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  const std::string exported = FileContent(settingsFile_);
  const std::string signalLine = "\"IPC\"=dword:000003e7";
  ASSERT_NE(exported.find(signalLine), std::string::npos);
  const struct {
    const char* what;
    std::string fileName;  // of the product key's value in the file
    std::optional<StoredValue> signal;
  } cases[] = {
      {"no signal", "IPC", std::nullopt},
      {"another number", "IPC", StoredValue{REG_DWORD, std::string("\x05\x00\x00\x00", 4)}},
      {"the file's signal in small letters, no signal", "ipc", std::nullopt},
      {"the file's signal in small letters, another number", "ipc",
       StoredValue{REG_DWORD, std::string("\x05\x00\x00\x00", 4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = exported;
    file.replace(file.find(signalLine), 5, "\"" + c.fileName + "\"");
    PutFile(settingsFile_, file);
    if (auto key = RegistryKey::TryCreate(ProductKeyPath()); key->ValueExists("IPC")) key->DeleteValue("IPC");
    if (c.signal) WriteRaw(ProductKeyPath(), "IPC", c.signal->type, c.signal->data);
    WriteRaw(ListKeyPath("news"), "IPC", REG_DWORD, std::string(4, '\0'));

    (void)ImportSettings(folder_, lists_);

    const auto dump = Dump();
    ASSERT_TRUE(dump);
    const auto& productValues = dump->at("");
    if (c.signal)
      EXPECT_EQ(productValues, (std::map<std::string, StoredValue>{{"IPC", *c.signal}}));
    else
      EXPECT_TRUE(productValues.empty()) << "the file's signal is not written";
    EXPECT_EQ(dump->at("Lists\\news").at("IPC"), listValue);
  }
}

TEST_F(SettingsFileTest, AFileCutOffAtALineEndIsRefusedWithNothingChanged) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "current@example.org\r\n");
  ASSERT_EQ(ExportSettings(folder_, lists_).outcome, ExportOutcome::Exported);
  const std::string whole = FileContent(settingsFile_);
  // Somebody changes the configuration after the export; a cut-off copy must not
  // take it back, nor delete the keys after the cut.
  RegistryKey::TryCreate(SettingsKeyPath())->WriteText("Administrators mail", "later@example.org");
  WriteRaw(ListKeyPath("later"), "POP Host", REG_SZ, std::string("pop\0", 4));
  PutFile(folder_ + "\\news (0).txt", "imported@example.org\r\n");
  const auto registry = Dump();
  const auto members = FolderContents(lists_);

  int cuts = 0;
  for (std::size_t end = whole.find('\n'); end + 1 < whole.size(); end = whole.find('\n', end + 1)) {
    SCOPED_TRACE("cut after byte " + std::to_string(end + 1));
    PutFile(settingsFile_, whole.substr(0, end + 1));
    const std::string error = ErrorOf([&] { (void)ImportSettings(folder_, lists_); });
    EXPECT_TRUE(error.starts_with("Cannot import \"" + settingsFile_ + "\", line ")) << error;
    EXPECT_TRUE(error.ends_with(". Nothing was changed.")) << error;
    EXPECT_EQ(Dump(), registry);
    EXPECT_EQ(FolderContents(lists_), members);
    ++cuts;
  }
  EXPECT_GT(cuts, 20);

  PutFile(settingsFile_, whole);
  (void)ImportSettings(folder_, lists_);
  EXPECT_FALSE(KeyExists(ListKeyPath("later"))) << "the whole file imports";
  EXPECT_EQ(FileContent(lists_ + "news (0).txt"), "imported@example.org\r\n");
}

TEST_F(SettingsFileTest, ImportWithoutSettingsFileOnlyCopiesMemberFiles) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "old@example.org\r\n");
  PutFile(lists_ + "only here (0).txt", "kept@example.org\r\n");
  ASSERT_TRUE(tarq::ForceDirectories(folder_));
  PutFile(folder_ + "\\news (0).txt", "imported@example.org\r\n");
  PutFile(folder_ + "\\hidden (0).txt", "h@example.org\r\n", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  PutFile(folder_ + "\\readme.rtf", "not a member file");
  const auto before = Dump();

  (void)ImportSettings(folder_, lists_);

  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(FolderContents(lists_), (std::map<std::string, std::string>{{"news (0).txt", "imported@example.org\r\n"},
                                                                        {"only here (0).txt", "kept@example.org\r\n"},
                                                                        {"hidden (0).txt", "h@example.org\r\n"}}));
}

TEST_F(SettingsFileTest, ImportFromAFolderThatDoesNotExistChangesNothing) {
  WriteConfiguration();
  PutFile(lists_ + "news (0).txt", "a@example.org\r\n");
  const auto registry = Dump();
  const auto members = FolderContents(lists_);

  (void)ImportSettings(root_ + "no such folder", lists_);

  EXPECT_EQ(Dump(), registry);
  EXPECT_EQ(FolderContents(lists_), members);
}

TEST_F(SettingsFileTest, ABadSettingsFileChangesNeitherTheRegistryNorTheMemberFiles) {
  const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin";
  struct Case {
    const char* what;
    std::string content;
    std::string problem;
  };
  const Case cases[] = {
      {"wrong header", "Windows Registry Editor Version 5.00\r\n\r\n" + root + "]\r\n",
       "line 1: the file does not start with the line \"REGEDIT4\""},
      {"truncated line",
       "REGEDIT4\r\n\r\n" + root + "]\r\n\"IPC\"=dword:000003e7\r\n\r\n" + root + "\\Settings]\r\n\"Log\"=dwo",
       "line 7: the line has no line end: the file is cut off"},
      {"bad hex", "REGEDIT4\r\n\r\n" + root + "]\r\n\"Raw\"=hex:00,0x\r\n",
       "line 4: bad hex byte \"0x\" (two hexadecimal digits expected)"},
      {"a key outside the product key",
       "REGEDIT4\r\n\r\n" + root + "]\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"a\"=\"b\"\r\n",
       "line 5: the key lies outside HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin"},
      {"a key above the product key", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vardel]\r\n\"a\"=\"b\"\r\n",
       "line 3: the key lies outside HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin"},
      {"a value before any key", "REGEDIT4\r\n\"IPC\"=dword:000003e7\r\n" + root + "]\r\n",
       "line 2: a value comes before the first key line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    WriteConfiguration();
    PutFile(lists_ + "news (0).txt", "current@example.org\r\n");
    ASSERT_TRUE(tarq::ForceDirectories(folder_));
    PutFile(settingsFile_, c.content);
    PutFile(folder_ + "\\news (0).txt", "imported@example.org\r\n");
    PutFile(folder_ + "\\new (0).txt", "new@example.org\r\n");
    const auto registry = Dump();
    const auto members = FolderContents(lists_);

    EXPECT_EQ(ErrorOf([&] { (void)ImportSettings(folder_, lists_); }),
              "Cannot import \"" + settingsFile_ + "\", " + c.problem + ". Nothing was changed.");
    EXPECT_EQ(Dump(), registry);
    EXPECT_EQ(FolderContents(lists_), members);
  }
}

TEST_F(SettingsFileTest, AnImportThatTheRegistryRefusesPutsThePreviousSettingsBack) {
  // In the format, but a key name longer than the registry allows: the refusal
  // comes after the product key has been emptied and partly refilled.
  const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin";
  const std::string content = "REGEDIT4\r\n\r\n" + root + "]\r\n\"IPC\"=dword:000003e7\r\n\r\n" + root +
                              "\\Settings]\r\n\"Log\"=dword:00000000\r\n\r\n" + root + "\\Lists\\" +
                              std::string(300, 'k') + "]\r\n; end: 3 keys, 2 values\r\n";
  for (const bool configured : {true, false}) {
    SCOPED_TRACE(configured ? "with a configuration" : "without a product key");
    Reset();
    if (configured) WriteConfiguration();
    PutFile(lists_ + "news (0).txt", "current@example.org\r\n");
    ASSERT_TRUE(tarq::ForceDirectories(folder_));
    PutFile(settingsFile_, content);
    PutFile(folder_ + "\\news (0).txt", "imported@example.org\r\n");
    const auto registry = Dump();
    const auto members = FolderContents(lists_);

    const std::string error = ErrorOf([&] { (void)ImportSettings(folder_, lists_); });
    EXPECT_TRUE(
        error.starts_with("Cannot create the registry key \"HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel "
                          "Quorin\\Lists\\kkkk"))
        << error;
    EXPECT_TRUE(error.ends_with(". The previous settings were put back.")) << error;
    EXPECT_EQ(Dump(), registry);
    EXPECT_EQ(FolderContents(lists_), members);
  }
}

}  // namespace

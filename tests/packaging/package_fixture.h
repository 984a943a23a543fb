// What the tests of the Windows Installer packages share: msiexec and the installed
// programs run as an administrator's script runs them, the product's entry under
// Apps and Features, its Start menu shortcut, the system PATH, and the data the
// programs keep (files and registry) read byte for byte. Each test starts and ends
// with the product removed and its data gone.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, whose types they use
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <userenv.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/interface_window.h"
#include "store/registry.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/start_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace tarq::test {

inline constexpr char kProductName[] = "Vardel Quorin";
inline constexpr char kPublisher[] = "Vardel";
// Where the package remembers the program folder of the installed version.
inline constexpr char kRememberedFolderKey[] = "Software\\Vardel\\Vardel Quorin Package";
inline constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kSystemEnvironmentKey[] = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr const char* kPrograms[] = {"TarqQuorinI.exe", "TarqQuorinCmd.exe", "TarqQuorinSetup.exe"};
inline constexpr const char* kServiceFiles[] = {"TarqQuorinS.exe", "TarqNT.dll"};
// A failed installation: Windows Installer's code, and Wine's when a custom action
// fails (measured: Wine 8 ends msiexec with ERROR_FUNCTION_FAILED then).
inline constexpr DWORD kFailureCodes[] = {ERROR_INSTALL_FAILURE, ERROR_FUNCTION_FAILED};

// A built file as a Windows path: the build tree is on drive Z:.
inline std::string WindowsPath(std::string path) {
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The program as the build made it.
inline std::string BuiltProgram(const std::string& name) {
  for (const char* built : {TARQ_INTERFACE_EXE, TARQ_CONSOLE_EXE, TARQ_INSTALLER_EXE}) {
    const std::string path = WindowsPath(built);
    if (path.substr(path.find_last_of('\\') + 1) == name) return path;
  }
  return {};
}

inline bool SamePath(const std::string& left, const std::string& right) {
  return lstrcmpiA(left.c_str(), right.c_str()) == 0;
}

inline std::string WithBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

inline std::string WithoutBackslash(std::string folder) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

inline std::string SystemFolder() {
  char folder[MAX_PATH]{};
  GetSystemDirectoryA(folder, MAX_PATH);
  return WithBackslash(folder);
}

// "C:\Program Files\Vardel Quorin\", where the package installs by default.
inline std::string DefaultProgramFolder() {
  char folder[MAX_PATH]{};
  SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder);
  return WithBackslash(folder) + kProductName + "\\";
}

inline bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// ---------------------------------------------------------------------------------
// Running programs.

struct ProgramRun {
  DWORD exitCode = STILL_ACTIVE;
  std::string output;  // standard output and error together
};

// A started program, ended by the test if it is still running at the end. With an
// output handle, its standard output and error go there.
class StartedProgram {
 public:
  StartedProgram(const std::string& commandLine, const std::string& directory = {}, void* environment = nullptr,
                 DWORD flags = 0, HANDLE output = nullptr) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (output != nullptr) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      startup.hStdOutput = output;
      startup.hStdError = output;
    }
    if (!StartProcess(nullptr, commandLine, output != nullptr, flags, directory.empty() ? nullptr : directory.c_str(),
                      startup, process_, environment))
      process_ = {};
  }
  ~StartedProgram() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  DWORD Id() const { return process_.dwProcessId; }
  bool Ended(DWORD timeoutMs) const { return WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0; }
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

inline constexpr DWORD kRunLimitMs = 180000;

// Runs a command line to its end, three minutes at most (then ends it); without a
// directory, in the test's own. With the output wanted, standard output and error
// are read together.
inline ProgramRun RunProgram(const std::string& commandLine, const std::string& directory = {},
                             void* environment = nullptr, DWORD flags = 0) {
  ProgramRun run;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // Reads until the last writer lets the pipe go: the program, ended at the latest
  // when its object goes.
  std::thread reader([&] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
  });
  {
    StartedProgram program(commandLine, directory, environment, flags, writeEnd);
    CloseHandle(writeEnd);
    if (!program.Started()) run.output = "could not start: " + commandLine;
    else if (program.Ended(kRunLimitMs)) run.exitCode = program.ExitCode();
  }
  reader.join();
  CloseHandle(readEnd);
  return run;
}

inline std::string Msiexec() { return "\"" + SystemFolder() + "msiexec.exe\""; }

// ---------------------------------------------------------------------------------
// The product as the system shows it.

struct UninstallEntry {
  std::string productCode;  // the entry's key
  std::string displayName;
  std::string publisher;
  std::string displayVersion;
  std::string uninstallString;
};

inline std::string TextValue(HKEY key, const char* name) {
  char text[1024]{};
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  return std::string(text, strnlen(text, size));
}

// The product's entries under Apps and Features (Programs and Features); Windows
// Installer writes them in the registry's native view.
inline std::vector<UninstallEntry> ProductEntries() {
  std::vector<UninstallEntry> entries;
  HKEY uninstall = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, &uninstall) != ERROR_SUCCESS)
    return entries;
  char name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY entry = nullptr;
    if (RegOpenKeyExA(uninstall, name, 0, KEY_READ | KEY_WOW64_64KEY, &entry) != ERROR_SUCCESS) continue;
    UninstallEntry found{name, TextValue(entry, "DisplayName"), TextValue(entry, "Publisher"),
                         TextValue(entry, "DisplayVersion"), TextValue(entry, "UninstallString")};
    RegCloseKey(entry);
    if (found.displayName == kProductName) entries.push_back(found);
  }
  RegCloseKey(uninstall);
  return entries;
}

// The version a program's version resource carries, "1.2.3.4"; empty without one.
inline std::string FileVersion(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr)
    return {};
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

// The system PATH's entries, as a new logon reads them.
inline std::vector<std::string> SystemPathEntries() {
  const auto raw = ReadRaw(kSystemEnvironmentKey, "PATH");
  std::vector<std::string> entries;
  if (!raw) return entries;
  const std::string text = raw->data.substr(0, raw->data.find('\0'));
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    if (end > start) entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

inline bool OnSystemPath(const std::string& folder) {
  const auto entries = SystemPathEntries();
  return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
    return lstrcmpiA(WithBackslash(entry).c_str(), WithBackslash(folder).c_str()) == 0;
  });
}

// Where the installation put the Start menu's programs: the folder its log names
// (under Wine a per-machine package's shortcuts go to the user's Start menu, under
// Windows to the one of all users).
inline std::string ProgramMenuFolder(const std::string& installLog) {
  const std::string text = FileBytes(installLog).value_or("");
  const std::string marker = "Property(S): ProgramMenuFolder = ";
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return WithBackslash(text.substr(start, text.find_first_of("\r\n", start) - start));
}

struct ShortcutFacts {
  std::string target;
  std::string workingDirectory;
};

// What a shortcut file starts, read through the shell as Explorer reads it.
inline std::optional<ShortcutFacts> ReadShortcut(const std::string& path) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return std::nullopt;
  std::optional<ShortcutFacts> facts;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    const std::wstring widePath(path.begin(), path.end());
    char target[MAX_PATH]{};
    char directory[MAX_PATH]{};
    if (SUCCEEDED(file->Load(widePath.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) &&
        SUCCEEDED(link->GetWorkingDirectory(directory, MAX_PATH)))
      facts = ShortcutFacts{target, WithBackslash(directory)};
    file->Release();
  }
  link->Release();
  return facts;
}

// ---------------------------------------------------------------------------------
// The data the programs keep: the member files, the history and the archive in the
// program folder, and the configuration in the registry.

using Snapshot = std::map<std::string, std::string>;  // what, and its bytes

inline void AddFolder(Snapshot& snapshot, const std::string& folder, const std::string& relative) {
  snapshot[relative + "\\"] = "(folder)";
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + relative + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string child = relative + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      AddFolder(snapshot, folder, child);
    } else {
      snapshot[child] = FileBytes(folder + child).value_or("(unreadable)");
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

// Every file and folder below the data folders of a program folder, with its bytes.
inline Snapshot DataFiles(const std::string& programFolder) {
  Snapshot snapshot;
  for (const char* folder : {"Lists", "History", "Archive"})
    if (FolderExists(programFolder + folder)) AddFolder(snapshot, programFolder, folder);
  return snapshot;
}

inline void AddKey(Snapshot& snapshot, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return;
  snapshot[path + "\\"] = "(key)";
  std::vector<std::string> subkeys;
  char name[16384];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const auto value = ReadRaw(path, name);
    snapshot[path + "\\" + name] = value ? std::to_string(value->type) + ":" + value->data : "(unreadable)";
  }
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.push_back(path + "\\" + name);
  }
  RegCloseKey(key);
  for (const std::string& subkey : subkeys) AddKey(snapshot, subkey);
}

// Every key and value of the configuration, with its type and bytes.
inline Snapshot Configuration() {
  Snapshot snapshot;
  AddKey(snapshot, store::ProductKeyPath());
  return snapshot;
}

// ---------------------------------------------------------------------------------
// The tests' base: the product removed before and after each test.

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    RemoveEverything();
    path_ = ReadRaw(kSystemEnvironmentKey, "PATH");
  }
  // Wine 8 takes the folder off PATH at a removal but leaves its separator, and its
  // cmd finds nothing past an empty entry: the prefix gets its PATH back as it was.
  void TearDown() override {
    RemoveEverything();
    if (path_) WriteRaw(kSystemEnvironmentKey, "PATH", path_->type, path_->data);
    CoUninitialize();
  }

  // The folders a test installs into besides the default one, removed with it.
  void AlsoInstallsInto(const std::string& folder) {
    folders_.push_back(folder);
    RemoveTree(WithoutBackslash(folder));
  }

  std::string LogPath(const std::string& name) const { return temp_.Path() + "\\" + name + ".log"; }

  // msiexec with the arguments, logging verbosely to the named log: its exit code.
  DWORD RunMsiexec(const std::string& arguments, const std::string& logName) const {
    StartedProgram msiexec(Msiexec() + " " + arguments + " /l*v \"" + LogPath(logName) + "\"");
    return msiexec.Started() && msiexec.Ended(kRunLimitMs) ? msiexec.ExitCode() : STILL_ACTIVE;
  }

  // Runs the installed console tool in the program folder; the test fails unless it
  // succeeds.
  void RunTool(const std::string& programFolder, const std::string& arguments) const {
    const auto run = RunProgram("\"" + programFolder + "TarqQuorinCmd.exe\" " + arguments, programFolder);
    EXPECT_EQ(run.exitCode, 0u) << "TarqQuorinCmd " << arguments << "\n" << run.output;
  }

  // A configuration made with the installed console tool, each change recorded in
  // the history: a list with members, settings with an enciphered password, a banned
  // address. Then a letter in the archive, as the service keeps it.
  void Configure(const std::string& programFolder) const {
    const std::string members = temp_.Path() + "\\members.txt";
    WriteFileBytes(members, "ann@example.org\r\nbob@example.org\r\ncyd@example.org\r\n");
    RunTool(programFolder, "add-list news");
    RunTool(programFolder, "add-members news \"" + members + "\"");
    RunTool(programFolder, "set \"SMTP Host\" smtp.example.org");
    RunTool(programFolder, "set \"SMTP Password\" \"pass word\"");
    RunTool(programFolder, "ban spam@example.com");
    CreateDirectoryA((programFolder + "Archive").c_str(), nullptr);
    WriteFileBytes(programFolder + "Archive\\news-0001.eml", "From: ann@example.org\r\nSubject: hello\r\n\r\nhi\r\n");
    const Snapshot files = DataFiles(programFolder);
    ASSERT_EQ(files.count("Lists\\news (0).txt"), 1u);
    ASSERT_EQ(std::count_if(files.begin(), files.end(),
                            [](const auto& file) { return file.first.ends_with("\\entry.txt"); }),
              5)
        << "one history entry for each change";
  }

  TempFolder temp_;

 private:
  void RemoveEverything() {
    for (const UninstallEntry& entry : ProductEntries()) RunMsiexec("/x " + entry.productCode + " /qn", "cleanup");
    EXPECT_TRUE(ProductEntries().empty()) << "the product stays installed";
    for (const std::string& folder : folders_) RemoveTree(WithoutBackslash(folder));
    tarq::test::DeleteKeyTree(store::ProductKeyPath());
    tarq::test::DeleteKeyTree(kRememberedFolderKey);
  }

  std::vector<std::string> folders_{DefaultProgramFolder()};
  std::optional<RawValue> path_;
};

}  // namespace tarq::test

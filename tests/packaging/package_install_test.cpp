// The package of the desktop tools, installed and removed under Wine with the
// system's msiexec, silently, as a deployment script runs it: the programs, the
// Start menu shortcut, the entry under Apps and Features and the PATH entry come and
// go; the data the programs keep stays.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/packaging/package_fixture.h"

namespace {

using namespace tarq::test;

std::string Package() { return WindowsPath(TARQ_PACKAGE); }

class DesktopToolsPackage : public PackageTest {
 protected:
  // Starts the configuration window as a person does, from its shortcut, and ends it
  // with the quit message the service installer sends. The window's program is the
  // one in the folder, and it makes its data folders there.
  void ExpectWindowStartsFrom(const std::string& shortcut, const std::string& folder) {
    SHELLEXECUTEINFOA open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    open.lpVerb = "open";
    open.lpFile = shortcut.c_str();
    open.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteExA(&open)) << shortcut;
    if (open.hProcess != nullptr) CloseHandle(open.hProcess);
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      window = FindWindowA(tarq::kInterfaceWindowClass, tarq::kInterfaceTitle);
      return window != nullptr && IsWindowVisible(window);
    }, 20000)) << "no window after starting " << shortcut;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId);
    ASSERT_NE(process, nullptr);
    char image[MAX_PATH]{};
    DWORD size = MAX_PATH;
    EXPECT_TRUE(QueryFullProcessImageNameA(process, 0, image, &size));
    EXPECT_TRUE(SamePath(image, folder + "TarqQuorinI.exe")) << image;
    PostMessageA(window, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "the window did not end";
    CloseHandle(process);
    EXPECT_TRUE(FolderExists(folder + "Lists"));
    EXPECT_TRUE(FolderExists(folder + "Archive"));
  }

  // A console opened after the installation gets the environment of a new logon,
  // and finds the console tool through PATH from any folder. The tool that runs keeps
  // the member file of the list it adds beside itself: the installed one.
  void ExpectToolRunsFromANewConsole(const std::string& folder) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE, &token));
    void* environment = nullptr;
    ASSERT_TRUE(CreateEnvironmentBlock(&environment, token, FALSE));
    CloseHandle(token);
    const auto run = RunProgram("\"" + SystemFolder() + "cmd.exe\" /c TarqQuorinCmd add-list pathcheck", temp_.Path(),
                                environment, CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT);
    DestroyEnvironmentBlock(environment);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find(folder + "Lists\\pathcheck"), std::string::npos) << run.output;
  }
};

TEST_F(DesktopToolsPackage, InstallsSilentlyWithShortcutEntryAndPathAndItsEntryRemovesItAgain) {
  const std::string folder = DefaultProgramFolder();
  ASSERT_EQ(RunMsiexec("/i \"" + Package() + "\" /qn", "install"), 0u);
  EXPECT_NE(FileBytes(LogPath("install")).value_or("").find("INSTALL"), std::string::npos) << "no log";

  for (const char* program : kPrograms) {
    EXPECT_EQ(FileBytes(folder + program), FileBytes(BuiltProgram(program))) << program;
    EXPECT_EQ(FileVersion(folder + program), TARQ_VERSION) << program;
  }
  for (const char* file : kServiceFiles) EXPECT_FALSE(FileExists(folder + file)) << file;

  const auto entries = ProductEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].publisher, kPublisher);
  EXPECT_EQ(entries[0].displayVersion, FileVersion(folder + "TarqQuorinI.exe"));

  const std::string shortcut = ProgramMenuFolder(LogPath("install")) + "Vardel Quorin.lnk";
  const auto link = ReadShortcut(shortcut);
  ASSERT_TRUE(link) << shortcut;
  EXPECT_TRUE(SamePath(link->target, folder + "TarqQuorinI.exe")) << link->target;
  EXPECT_TRUE(SamePath(link->workingDirectory, folder)) << link->workingDirectory;
  ExpectWindowStartsFrom(shortcut, folder);

  EXPECT_TRUE(OnSystemPath(folder));
  ExpectToolRunsFromANewConsole(folder);

  // The removal Apps and Features runs, made silent as a script makes it.
  const std::string removeLog = LogPath("remove");
  StartedProgram remove(entries[0].uninstallString + " /qn /l*v \"" + removeLog + "\"");
  ASSERT_TRUE(remove.Started()) << entries[0].uninstallString;
  ASSERT_TRUE(remove.Ended(kRunLimitMs));
  EXPECT_EQ(remove.ExitCode(), 0u);
  EXPECT_NE(FileBytes(removeLog).value_or("").find("INSTALL"), std::string::npos) << "no log";
  EXPECT_TRUE(ProductEntries().empty());
  for (const char* program : kPrograms) EXPECT_FALSE(FileExists(folder + program)) << program;
  EXPECT_FALSE(FileExists(shortcut));
  EXPECT_FALSE(OnSystemPath(folder));
  EXPECT_TRUE(FolderExists(folder + "Lists")) << "the data folders stay";
  EXPECT_TRUE(FileExists(folder + "Lists\\pathcheck (0).txt"));
}

// The folder given on the command line, and the PATH entry left out as Windows
// Installer offers: only the programs' feature added, or every feature but the
// PATH's (REMOVE alone on a first installation adds nothing).
struct LeftOutCase {
  const char* name;
  const char* features;
};
const LeftOutCase kPathLeftOut[] = {
    {"only_the_programs_added", "ADDLOCAL=Programs"},
    {"all_but_the_path_added", "ADDLOCAL=ALL REMOVE=ConsoleOnPath"},
};

TEST_F(DesktopToolsPackage, InstallsIntoTheFolderGivenAndLeavesThePathAloneWhenItsFeatureIsLeftOut) {
  const std::string folder = "C:\\Quorin Test\\Programs\\";
  AlsoInstallsInto("C:\\Quorin Test\\");
  for (const LeftOutCase& c : kPathLeftOut) {
    SCOPED_TRACE(c.name);
    const auto pathBefore = ReadRaw(kSystemEnvironmentKey, "PATH");
    ASSERT_EQ(RunMsiexec("/i \"" + Package() + "\" INSTALLDIR=\"" + folder + "\" " + c.features + " /qn", c.name), 0u);
    for (const char* program : kPrograms) {
      EXPECT_TRUE(FileExists(folder + program)) << program;
      EXPECT_FALSE(FileExists(DefaultProgramFolder() + program)) << program;
    }
    EXPECT_EQ(ReadRaw(kSystemEnvironmentKey, "PATH"), pathBefore);
    const auto link = ReadShortcut(ProgramMenuFolder(LogPath(c.name)) + "Vardel Quorin.lnk");
    ASSERT_TRUE(link);
    EXPECT_TRUE(SamePath(link->target, folder + "TarqQuorinI.exe")) << link->target;

    // Removed by the package alone: it finds the programs where they were put.
    ASSERT_EQ(RunMsiexec("/x \"" + Package() + "\" /qn", std::string(c.name) + "-remove"), 0u);
    for (const char* program : kPrograms) EXPECT_FALSE(FileExists(folder + program)) << program;
    EXPECT_TRUE(ProductEntries().empty());
    EXPECT_EQ(ReadRaw(kSystemEnvironmentKey, "PATH"), pathBefore);
  }
}

TEST_F(DesktopToolsPackage, RemovingLeavesTheMemberFilesTheHistoryTheArchiveAndTheConfiguration) {
  const std::string folder = DefaultProgramFolder();
  ASSERT_EQ(RunMsiexec("/i \"" + Package() + "\" /qn", "install"), 0u);
  Configure(folder);
  const Snapshot files = DataFiles(folder);
  const Snapshot configuration = Configuration();

  ASSERT_EQ(RunMsiexec("/x \"" + Package() + "\" /qn", "remove"), 0u);
  for (const char* program : kPrograms) EXPECT_FALSE(FileExists(folder + program)) << program;
  EXPECT_EQ(DataFiles(folder), files);
  EXPECT_EQ(Configuration(), configuration);
}

}  // namespace

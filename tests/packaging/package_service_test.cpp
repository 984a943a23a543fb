// The packages that carry the service's files (here the stand-ins of
// tests/fixtures), installed, upgraded and removed under Wine with the system's
// msiexec: the last step of installing runs the installed TarqQuorinSetup -INSTALL,
// the first of removing runs its remove direction, a failure of the step rolls the
// installation back, and an upgrade replaces the programs and keeps the data.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/stand_in_log.h"
#include "tests/packaging/package_fixture.h"

namespace {

using tarq::fixtures::LogEntries;

using namespace tarq::test;

std::string Package(const char* built) { return "\"" + WindowsPath(built) + "\""; }
const std::string kWithStandIns = Package(TARQ_PACKAGE_WITH_STAND_INS);
const std::string kWithFailingStandIn = Package(TARQ_PACKAGE_WITH_FAILING_STAND_IN);
const std::string kHigherWithStandIns = Package(TARQ_HIGHER_PACKAGE_WITH_STAND_INS);

// The service program's runs: their arguments.
std::vector<std::string> ServiceProgramRuns(const std::string& folder) {
  std::vector<std::string> runs;
  for (const std::string& entry : LogEntries(folder + "TarqQuorinS.log")) runs.push_back(entry.substr(0, entry.find('\t')));
  return runs;
}

// The library's calls, without its loading and releasing.
std::vector<std::string> LibraryCalls(const std::string& folder) {
  std::vector<std::string> calls;
  for (const std::string& entry : LogEntries(folder + "TarqNT.log"))
    if (entry.rfind("StartAService", 0) == 0 || entry.rfind("StopAService", 0) == 0) calls.push_back(entry);
  return calls;
}

constexpr char kInstalled[] = "-install -silent";
constexpr char kRemoved[] = "-uninstall -silent";
constexpr char kStarted[] = "StartAService\tTarqQuorin\t0";
constexpr char kStopped[] = "StopAService\tTarqQuorin";

using ServicePackage = PackageTest;

TEST_F(ServicePackage, InstallingRegistersAndStartsTheServiceAndRemovingClosesTheWindowAndRemovesIt) {
  const std::string folder = DefaultProgramFolder();
  ASSERT_EQ(RunMsiexec("/i " + kWithStandIns + " /qn", "install"), 0u);
  for (const char* file : kServiceFiles) EXPECT_TRUE(FileExists(folder + file)) << file;
  // Run by the installed TarqQuorinSetup, which finds both beside itself.
  EXPECT_EQ(ServiceProgramRuns(folder), std::vector<std::string>{kInstalled});
  EXPECT_EQ(LibraryCalls(folder), std::vector<std::string>{kStarted});
  ASSERT_EQ(ProductEntries().size(), 1u);

  // A configuration window open at the removal: the remove step ends it before the
  // programs go.
  StartedProgram window("\"" + folder + "TarqQuorinI.exe\"", folder);
  ASSERT_TRUE(window.Started());
  ASSERT_TRUE(WaitFor([] { return FindWindowA(tarq::kInterfaceWindowClass, tarq::kInterfaceTitle) != nullptr; }, 20000));

  ASSERT_EQ(RunMsiexec("/x " + kWithStandIns + " /qn", "remove"), 0u);
  EXPECT_TRUE(window.Ended(0)) << "the window was not closed";
  EXPECT_EQ(window.ExitCode(), 0u);
  EXPECT_EQ(ServiceProgramRuns(folder), (std::vector<std::string>{kInstalled, kRemoved}));
  EXPECT_EQ(LibraryCalls(folder), (std::vector<std::string>{kStarted, kStopped}));
  for (const char* program : kPrograms) EXPECT_FALSE(FileExists(folder + program)) << program;
  for (const char* file : kServiceFiles) EXPECT_FALSE(FileExists(folder + file)) << file;
  EXPECT_TRUE(ProductEntries().empty());
}

// The last "Action ended" line the log has for the action: Windows Installer ends
// it with "Return value 1." when it succeeded.
std::string ActionEnd(const std::string& log, const std::string& action) {
  const std::string marker = ": " + action + ". Return value ";
  const std::size_t at = log.rfind(marker);
  if (at == std::string::npos) return {};
  return log.substr(at + 2, log.find_first_of("\r\n", at) - at - 2);
}

TEST_F(ServicePackage, AFailedServiceStepRollsTheInstallationBackAndTheLogNamesIt) {
  const std::string folder = DefaultProgramFolder();
  const auto pathBefore = ReadRaw(kSystemEnvironmentKey, "PATH");
  const DWORD exitCode = RunMsiexec("/i " + kWithFailingStandIn + " /qn", "install");
  EXPECT_NE(std::find(std::begin(kFailureCodes), std::end(kFailureCodes), exitCode), std::end(kFailureCodes))
      << exitCode;

  // The step ran and failed: the installer ended in the library's start.
  EXPECT_EQ(ServiceProgramRuns(folder), std::vector<std::string>{kInstalled});
  EXPECT_EQ(LibraryCalls(folder), std::vector<std::string>{kStarted});
  const std::string log = FileBytes(LogPath("install")).value_or("");
  EXPECT_NE(log.find("TarqQuorinSetupInstall. Registering and starting the service: TarqQuorinSetup -INSTALL"),
            std::string::npos);
  const std::string end = ActionEnd(log, "TarqQuorinSetupInstall");
  EXPECT_FALSE(end.empty());
  EXPECT_NE(end, "TarqQuorinSetupInstall. Return value 1.") << "the log shows the step as done";

  // Nothing left installed: no file of the package, no entry, no shortcut, no PATH
  // entry, no remembered folder.
  for (const char* program : kPrograms) EXPECT_FALSE(FileExists(folder + program)) << program;
  for (const char* file : kServiceFiles) EXPECT_FALSE(FileExists(folder + file)) << file;
  EXPECT_TRUE(ProductEntries().empty());
  EXPECT_FALSE(FileExists(ProgramMenuFolder(LogPath("install")) + "Vardel Quorin.lnk"));
  EXPECT_FALSE(OnSystemPath(folder));
  EXPECT_FALSE(ReadRaw(kRememberedFolderKey, "InstallDir"));
}

// The message box a person gets who starts the lower version's package over the
// higher one: its text, after which the test presses OK. Empty when none appears.
std::string RefusalShownBy(const StartedProgram& msiexec) {
  struct Search {
    DWORD processId;
    HWND found = nullptr;
  } search{msiexec.Id()};
  const bool shown = WaitFor([&] {
    EnumWindows([](HWND window, LPARAM parameter) -> BOOL {
      auto& state = *reinterpret_cast<Search*>(parameter);
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      char windowClass[16]{};
      GetClassNameA(window, windowClass, sizeof windowClass);
      if (owner != state.processId || std::string(windowClass) != "#32770" || !IsWindowVisible(window)) return TRUE;
      state.found = window;
      return FALSE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, 20000);
  if (!shown) return {};
  std::string text;
  for (HWND child = GetWindow(search.found, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char part[512]{};
    GetWindowTextA(child, part, sizeof part);
    text += std::string(part) + "\n";
  }
  PostMessageA(search.found, WM_COMMAND, IDOK, 0);
  return text;
}

TEST_F(ServicePackage, AHigherVersionReplacesTheProgramsInTheirFolderKeepingTheDataAndALowerOneIsRefused) {
  const std::string folder = "C:\\Quorin Upgrade\\";
  AlsoInstallsInto(folder);
  ASSERT_EQ(RunMsiexec("/i " + kWithStandIns + " INSTALLDIR=\"" + folder + "\" /qn", "lower"), 0u);
  Configure(folder);
  const Snapshot files = DataFiles(folder);
  const Snapshot configuration = Configuration();

  ASSERT_EQ(RunMsiexec("/i " + kHigherWithStandIns + " /qn", "higher"), 0u);
  auto entries = ProductEntries();
  ASSERT_EQ(entries.size(), 1u) << "the lower version stays installed beside the higher";
  EXPECT_EQ(entries[0].displayVersion, TARQ_HIGHER_VERSION);
  for (const char* program : kPrograms) {
    EXPECT_EQ(FileBytes(folder + program), FileBytes(BuiltProgram(program))) << program;
    EXPECT_FALSE(FileExists(DefaultProgramFolder() + program)) << program;
  }
  EXPECT_EQ(DataFiles(folder), files);
  EXPECT_EQ(Configuration(), configuration);
  // The lower version's removal stopped and removed the service before its files
  // went; the higher one installed and started it again.
  EXPECT_EQ(ServiceProgramRuns(folder), (std::vector<std::string>{kInstalled, kRemoved, kInstalled}));
  EXPECT_EQ(LibraryCalls(folder), (std::vector<std::string>{kStarted, kStopped, kStarted}));

  // The lower version over the higher: refused, silently with the installer's
  // failure, and with a message where a person sees one.
  EXPECT_EQ(RunMsiexec("/i " + kWithStandIns + " /qn", "lower-again"), static_cast<DWORD>(ERROR_INSTALL_FAILURE));
  {
    StartedProgram shown(Msiexec() + " /i " + kWithStandIns + " /qb");
    ASSERT_TRUE(shown.Started());
    EXPECT_NE(RefusalShownBy(shown).find("A newer version of Vardel Quorin is already installed."), std::string::npos);
    ASSERT_TRUE(shown.Ended(20000));
    EXPECT_EQ(shown.ExitCode(), static_cast<DWORD>(ERROR_INSTALL_FAILURE));
  }
  entries = ProductEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].displayVersion, TARQ_HIGHER_VERSION);
  for (const char* program : kPrograms) EXPECT_TRUE(FileExists(folder + program)) << program;
  EXPECT_EQ(ServiceProgramRuns(folder).size(), 3u) << "the refused package ran a service step";

  ASSERT_EQ(RunMsiexec("/x " + kHigherWithStandIns + " /qn", "remove"), 0u);
  for (const char* program : kPrograms) EXPECT_FALSE(FileExists(folder + program)) << program;
  EXPECT_EQ(DataFiles(folder), files);
  EXPECT_EQ(Configuration(), configuration);
}

}  // namespace

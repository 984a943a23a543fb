// The real TarqQuorinI.exe, copied into a folder of its own and driven from outside
// the way the installer and the system do it.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "registry_fixture.h"
#include "start_process.h"
#include "temp_folder.h"
#include "unit_Common.h"

namespace {

using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;

// The built program, as a Windows path (the build tree is on drive Z:).
std::string BuiltProgram() {
  std::string path = "Z:" TARQ_INTERFACE_EXE;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct TopWindow {
  DWORD process;
  HWND found = nullptr;
};

HWND WaitForWindowOf(DWORD process, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, nullptr, "Vardel Quorin")) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == process && IsWindowVisible(window)) return window;
    }
    Sleep(20);
  }
  return nullptr;
}

class ProgramTest : public tarq::test::CleanRegistryTest {
 protected:
  void SetUp() override {
    CleanRegistryTest::SetUp();
    program = folder.Path() + "\\TarqQuorinI.exe";
    ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), program.c_str(), FALSE)) << BuiltProgram();
  }
  void TearDown() override {
    if (process.hProcess) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    CleanRegistryTest::TearDown();
  }
  HWND Start() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\"";
    if (!tarq::test::StartProcess(program.c_str(), commandLine, FALSE, 0, folder.Path().c_str(), startup, process))
      return nullptr;
    return WaitForWindowOf(process.dwProcessId, 15000);
  }

  tarq::test::TempFolder folder;
  std::string program;
  PROCESS_INFORMATION process{};
};

TEST_F(ProgramTest, RefusesToCloseAndEndsAtOnceOnAQuitMessageWithoutSaving) {
  const HWND window = Start();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(tarq::DirectoryExists(folder.Path() + "\\Archive"));
  EXPECT_TRUE(tarq::DirectoryExists(folder.Path() + "\\Lists"));
  // The installer finds it by its title.
  EXPECT_EQ(FindWindowA(nullptr, "Vardel Quorin"), window);

  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD_PTR answer = 1;
  ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(IsWindowVisible(window));

  ASSERT_TRUE(PostMessageA(window, WM_QUIT, 0, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(tarq::test::ReadRaw(ProductKeyPath(), "IPC"));
  EXPECT_FALSE(tarq::test::ReadRaw(SettingsKeyPath(), "Administrators mail"));
}

TEST_F(ProgramTest, CarriesItsVersionAndTheCommonControlsManifest) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string buffer(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, buffer.data()));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  char root[] = "\\";
  ASSERT_TRUE(VerQueryValueA(buffer.data(), root, reinterpret_cast<void**>(&info), &length));
  EXPECT_EQ(info->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(info->dwFileVersionLS, 0u);

  HMODULE image = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  HRSRC manifest = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                         SizeofResource(image, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("6.0.0.0"), std::string::npos);
  // Unelevated, a 32-bit program's writes below HKEY_LOCAL_MACHINE would be
  // virtualised where the service never looks.
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"requireAdministrator\""), std::string::npos) << text;
  FreeLibrary(image);
}

}  // namespace

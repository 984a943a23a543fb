// What the tests of the tool in scripts share: a running window of the
// configuration's class, the tool's mutex held by another run, a standard output
// that cannot be written, and Ctrl+C sent to a run. A key whose security refuses
// writing, as HKEY_LOCAL_MACHINE refuses an unelevated run, is a KeySecurity
// (registry_fixture.h).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/change_session.h"
#include "store/settings_file.h"
#include "tests/console/members_fixture.h"
#include "tests/support/console_tool.h"
#include "tests/support/start_process.h"

namespace tarq::test {

// A running program with a top-level window titled "Vardel Quorin", of the
// configuration window's class or of another one.
class RunningWindow {
 public:
  explicit RunningWindow(const std::string& windowClass = {}) {
    std::string program = "Z:" TARQ_FAKE_INTERFACE;
    for (char& c : program)
      if (c == '/') c = '\\';
    std::string commandLine = "\"" + program + "\"";
    if (!windowClass.empty()) commandLine += " " + windowClass;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!StartProcess(program.c_str(), commandLine, FALSE, 0, nullptr, startup, process_)) {
      ADD_FAILURE() << "cannot start " << program;
      return;
    }
    for (int waited = 0; waited < 15000 && !Shows(); waited += 20) Sleep(20);
    EXPECT_TRUE(Shows()) << "the window did not appear";
  }
  ~RunningWindow() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  RunningWindow(const RunningWindow&) = delete;
  RunningWindow& operator=(const RunningWindow&) = delete;

 private:
  bool Shows() const {
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, nullptr, "Vardel Quorin"));) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == process_.dwProcessId) return true;
    }
    return false;
  }
  PROCESS_INFORMATION process_{};
};

// Holds the tool's mutex, as another run that is changing the configuration does,
// on a thread of its own (a mutex is released by the thread that owns it).
class OtherRun {
 public:
  OtherRun()
      : thread_([this] {
          const HANDLE mutex = CreateMutexA(nullptr, FALSE, console::kChangeMutexName);
          WaitForSingleObject(mutex, INFINITE);
          SetEvent(held_);
          WaitForSingleObject(release_, INFINITE);
          ReleaseMutex(mutex);
          CloseHandle(mutex);
        }) {
    WaitForSingleObject(held_, 10000);
  }
  ~OtherRun() { Release(); }
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;

  void Release() {
    SetEvent(release_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  HANDLE held_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread thread_;
};

// How a run is ended from outside.
enum class Ending {
  CtrlC,         // a person presses Ctrl+C at the console
  ConsoleClosed, // a person closes the console window
  LogOff,        // the user logs off (or the system shuts down)
};

inline BOOL WINAPI IgnoreBreak(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

inline const char* Named(Ending ending) {
  switch (ending) {
    case Ending::CtrlC: return "Ctrl+C";
    case Ending::ConsoleClosed: return "the console closed";
    case Ending::LogOff: return "log-off";
  }
  return "";
}

class ScriptsTest : public MembersTest {
 protected:
  static std::optional<std::vector<store::RegistrySection>> ProductTree() { return store::ReadProductKeyTree(); }

  // Runs the tool with a standard output whose reader has gone: every write fails.
  ToolRun RunWithBrokenOutput(const std::vector<std::string>& arguments) const {
    RunOptions options;
    options.brokenOutput = true;
    return Run(arguments, {}, options);
  }

  // Runs the tool in a console of its own and ends it once `moment` returns, as a
  // person or the system does.
  ToolRun RunAndEnd(const std::vector<std::string>& arguments, Ending ending, std::function<void()> moment) const {
    RunOptions options;
    options.ownConsole = true;
    options.whileRunning = [ending, moment](const PROCESS_INFORMATION& process) {
      moment();
      switch (ending) {
        case Ending::CtrlC:
          // Into the tool's console for the key press; this test ignores it itself.
          // Into the tool's console for the key press. This test takes it with a
          // handler of its own: ignoring Ctrl+C outright would be inherited by every
          // tool it starts later, which would then never hear of one.
          FreeConsole();
          if (AttachConsole(process.dwProcessId)) {
            SetConsoleCtrlHandler(IgnoreBreak, TRUE);
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            FreeConsole();
          }
          break;
        case Ending::ConsoleClosed: {
          // As the system tells a program that its console was closed: a thread
          // started in it at kernel32's CtrlRoutine (at one address in every process)
          // with CTRL_CLOSE_EVENT. Wine's console does not send it itself.
          const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
              reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CtrlRoutine")));
          ASSERT_NE(routine, nullptr);
          const HANDLE thread = CreateRemoteThread(process.hProcess, nullptr, 0, routine,
                                                   reinterpret_cast<void*>(std::uintptr_t{CTRL_CLOSE_EVENT}), 0, nullptr);
          if (thread) CloseHandle(thread);
          break;
        }
        case Ending::LogOff:
          // As the system tells a program with windows: WM_QUERYENDSESSION, then
          // WM_ENDSESSION, to its top-level windows.
          for (HWND window = nullptr;
               (window = FindWindowExA(nullptr, window, console::kSessionEndWindowClass, nullptr));) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != process.dwProcessId) continue;
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 5000, &answer);
            EXPECT_NE(answer, 0u) << "the tool must not hold up the log-off";
            SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer);
          }
          break;
      }
    };
    return Run(arguments, {}, options);
  }
};

}  // namespace tarq::test

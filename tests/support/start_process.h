// Starts a program for a test. Under Wine, and only under load, a start now and
// then fails with ERROR_INTERNAL_ERROR: the new process ends while Wine is still
// setting it up, before any of the program's own code has run. That failure is
// the test machine's, not the program's, so such a start is tried again (and
// said on standard error, so a run that needed it shows it); any other failure
// is returned at once. RunningProgram owns what such a start gives.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "common/resource_owners.h"

namespace tarq::test {

inline BOOL StartProcess(const char* application, std::string commandLine, BOOL inheritHandles, DWORD flags,
                         const char* directory, STARTUPINFOA& startup, PROCESS_INFORMATION& process,
                         void* environment = nullptr) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    // CreateProcessA may write into the command line, so each attempt gets its own copy.
    std::string line = commandLine;
    if (CreateProcessA(application, line.data(), nullptr, nullptr, inheritHandles, flags, environment, directory,
                       &startup, &process))
      return TRUE;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) {
      SetLastError(error);
      return FALSE;
    }
    std::fprintf(stderr, "Starting again after error %lu: %s\n", static_cast<unsigned long>(error),
                 commandLine.c_str());
    Sleep(200);
  }
}

// A program started for a test: its process and thread handles owned, and the
// program ended when the owner goes, if it still runs then.
class RunningProgram {
 public:
  RunningProgram() = default;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() {
    if (!process_) return;
    if (Running()) TerminateProcess(process_.Get(), 1);
    WaitForSingleObject(process_.Get(), 5000);
  }

  // In the folder, on the named desktop (nullptr: the test's own).
  bool Start(const std::string& commandLine, const std::string& directory, const char* desktop = nullptr) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string desktopName = desktop != nullptr ? desktop : "";
    startup.lpDesktop = desktop != nullptr ? desktopName.data() : nullptr;
    PROCESS_INFORMATION started{};
    if (!StartProcess(nullptr, commandLine, FALSE, 0, directory.c_str(), startup, started)) return false;
    process_ = UniqueHandle(started.hProcess);
    thread_ = UniqueHandle(started.hThread);
    id_ = started.dwProcessId;
    return true;
  }
  bool Started() const { return static_cast<bool>(process_); }
  bool Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
  bool WaitForEnd(DWORD milliseconds) const {
    return WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
  }
  void Terminate() const {
    TerminateProcess(process_.Get(), 1);
    WaitForEnd(5000);
  }
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.Get(), &code);
    return code;
  }
  DWORD Id() const { return id_; }

 private:
  UniqueHandle process_;
  UniqueHandle thread_;
  DWORD id_ = 0;
};

}  // namespace tarq::test

// Starts a program for a test. Under Wine, and only under load, a start now and
// then fails with ERROR_INTERNAL_ERROR: the new process ends while Wine is still
// setting it up, before any of the program's own code has run. That failure is
// the test machine's, not the program's, so such a start is tried again (and
// said on standard error, so a run that needed it shows it); any other failure
// is returned at once.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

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

}  // namespace tarq::test

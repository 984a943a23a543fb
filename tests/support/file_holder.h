// A second program that holds a file open for as long as the object lives: the
// real sharing rules between processes, as the service or an editor meets them.
// The test target defines FILE_HOLDER as the built fixture's path (see
// tarq_use_file_holder).
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/start_process.h"

namespace tarq::test {

class HeldFile {
 public:
  enum class Mode { Writer, Reader, Exclusive };

  HeldFile(const std::string& path, Mode mode) {
    static int serial = 0;
    const std::string eventName =
        "tarq-file-holder-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    std::string program = "Z:" FILE_HOLDER;
    for (char& c : program)
      if (c == '/') c = '\\';
    const char* modeName = mode == Mode::Writer ? "writer" : mode == Mode::Reader ? "reader" : "exclusive";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    const std::string commandLine = "\"" + program + "\" " + modeName + " \"" + path + "\" " + eventName;
    if (!StartProcess(program.c_str(), commandLine, FALSE, CREATE_NO_WINDOW, nullptr, startup, process_)) {
      CloseHandle(ready);
      throw std::runtime_error("cannot start " + program);
    }
    const HANDLE waits[] = {ready, process_.hProcess};
    const DWORD outcome = WaitForMultipleObjects(2, waits, FALSE, 15000);
    CloseHandle(ready);
    if (outcome != WAIT_OBJECT_0) {
      Release();
      throw std::runtime_error("the file holder could not open " + path);
    }
  }
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Ends the holder; the file is free once this returns.
  void Release() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
  }

 private:
  PROCESS_INFORMATION process_{};
};

}  // namespace tarq::test

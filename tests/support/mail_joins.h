// A second program that changes a member file as the service does when members join
// and leave by mail (tests/fixtures/mail_joins.cpp). The test target defines
// MAIL_JOINS as the built fixture's path (see tarq_use_second_programs).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/start_process.h"

namespace tarq::test {

// Runs the fixture on the file with changes such as "+joined@example.org" (a join)
// and "-left@example.org" (a leave), and waits for it; its exit code (0: done).
inline DWORD MailJoinsAndLeaves(const std::string& file, const std::vector<std::string>& changes) {
  std::string program = "Z:" MAIL_JOINS;
  for (char& c : program)
    if (c == '/') c = '\\';
  std::string commandLine = "\"" + program + "\" \"" + file + "\"";
  for (const std::string& change : changes) commandLine += " \"" + change + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!StartProcess(program.c_str(), commandLine, FALSE, CREATE_NO_WINDOW, nullptr, startup, process)) return 99;
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 98;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

}  // namespace tarq::test

// Runs the real TarqQuorinCmd.exe, copied into a folder of its own (so its member
// files go to that folder's "Lists"), with arguments, standard input, and its
// output and exit code collected.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/registry_fixture.h"
#include "tests/support/start_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace tarq::test {

struct ToolRun {
  int exitCode = -1;
  std::string out;  // as written: lines end in CR LF
  std::string err;

  // The output's lines without their ends.
  std::vector<std::string> OutLines() const { return SplitLines(out); }
  std::vector<std::string> ErrLines() const { return SplitLines(err); }

  static std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
};

// One argument as the C runtime splits a command line back into arguments.
inline std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// The built program, as a Windows path (the build tree is on drive Z:).
inline std::string BuiltTool() {
  std::string path = "Z:" TARQ_CONSOLE_EXE;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

inline std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// Runs the program at the path; the test fails when it does not end within a minute.
// How a program is run besides its arguments and standard input.
struct RunOptions {
  // Standard output is a pipe whose reader is gone, as a closed pipe or a lost share
  // leaves it: every write fails.
  bool brokenOutput = false;
  // The program gets a console of its own (as one started from a console window
  // has), for Ctrl+C; its standard handles are the pipes all the same.
  bool ownConsole = false;
  // Called while the program runs, with its process.
  std::function<void(const PROCESS_INFORMATION&)> whileRunning;
};

// Runs the program at the path; the test fails when it does not end within a minute.
inline ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input = {}, const RunOptions& options = {}) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
  CreatePipe(&inRead, &inWrite, &inheritable, 0);
  CreatePipe(&outRead, &outWrite, &inheritable, 0);
  CreatePipe(&errRead, &errWrite, &inheritable, 0);
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  if (options.brokenOutput) {
    CloseHandle(outRead);
    outRead = nullptr;
  }

  std::string commandLine = QuoteArgument(program);
  for (const std::string& argument : arguments) commandLine.append(1, ' ').append(QuoteArgument(argument));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  const DWORD flags = options.ownConsole ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW;
  const BOOL started = StartProcess(program.c_str(), commandLine, TRUE, flags, nullptr, startup, process);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  ToolRun run;
  if (!started) {
    ADD_FAILURE() << "Cannot start " << program << ": error " << GetLastError();
    CloseHandle(inWrite);
    if (outRead) CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
  }
  std::thread writer([&] {
    std::size_t written = 0;
    DWORD put = 0;
    while (written < input.size() &&
           WriteFile(inWrite, input.data() + written, static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 65536)),
                     &put, nullptr))
      written += put;
    CloseHandle(inWrite);
  });
  std::thread errReader([&] { run.err = ReadAll(errRead); });
  std::thread outReader([&] {
    if (outRead) run.out = ReadAll(outRead);
  });
  if (options.whileRunning) options.whileRunning(process);
  outReader.join();
  errReader.join();
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "The program did not end: " << commandLine;
    TerminateProcess(process.hProcess, 99);
  }
  writer.join();
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  run.exitCode = static_cast<int>(code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  if (outRead) CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}

// Each test starts from a missing product key and a fresh copy of the tool.
class ToolTest : public CleanRegistryTest {
 protected:
  void SetUp() override {
    CleanRegistryTest::SetUp();
    program = folder.Path() + "\\TarqQuorinCmd.exe";
    ASSERT_TRUE(CopyFileA(BuiltTool().c_str(), program.c_str(), FALSE)) << BuiltTool();
  }

  ToolRun Run(const std::vector<std::string>& arguments, const std::string& input = {},
              const RunOptions& options = {}) const {
    return RunProgram(program, arguments, input, options);
  }

  // Where the tool keeps member files, ending in a backslash.
  std::string ListsDirectory() const { return folder.Path() + "\\Lists\\"; }

  TempFolder folder;
  std::string program;
};

}  // namespace tarq::test

// TarqQuorinCmd: the configuration from the command line. The commands work on texts
// of the ANSI code page, as the registry and the member files hold them; arguments
// are taken from the wide command line and converted without best fit, so that an
// address the code page cannot hold is refused instead of becoming another one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/windows_text.h"
#include "console/change_session.h"
#include "console/command.h"
#include "console/standard_output.h"
#include "store/registry.h"

namespace {

using tarq::console::Command;

// A refused key is what an unelevated run meets: the message says what to do.
std::vector<Command> WithElevationHint(std::vector<Command> commands) {
  for (Command& command : commands) {
    command.run = [run = command.run](const tarq::console::Invocation& invocation, tarq::console::Streams& streams) {
      try {
        return run(invocation, streams);
      } catch (const tarq::store::KeyError& error) {
        if (!error.Refused()) throw;
        throw tarq::console::CommandError(std::string(error.what()) + " Run " + tarq::console::kToolName +
                                          " from an elevated command prompt (\"Run as administrator\").");
      }
    };
  }
  return commands;
}

// A changing run tells first of any change that was cut off midway, whose entry a
// restore takes back; a dry run changes nothing, and says nothing of it.
std::vector<Command> WithCutOffNotice(std::vector<Command> commands) {
  for (Command& command : commands) {
    if (!command.changes) continue;
    command.run = [run = command.run, restore = std::string_view(command.name) == "restore"](
                      const tarq::console::Invocation& invocation, tarq::console::Streams& streams) {
      if (!invocation.Has("--dry-run"))
        tarq::console::WarnOfCutOffChanges(streams.err, restore ? invocation.arguments[0] : std::string());
      return run(invocation, streams);
    };
  }
  return commands;
}

// The program's arguments in the ANSI code page, or the refusal of the first that
// the code page cannot hold.
struct Arguments {
  std::vector<std::string> texts;
  std::optional<std::string> refusal;
};

Arguments AnsiArguments() {
  Arguments arguments;
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  for (int i = 1; wide && i < count; ++i) {
    const std::wstring_view argument(wide.get()[i]);
    if (!arguments.refusal)
      arguments.refusal = tarq::UnmappableTextRefusal("argument " + std::to_string(i), argument, GetACP());
    arguments.texts.push_back(tarq::AnsiFromWideWithoutBestFit(argument).text);
  }
  return arguments;
}

}  // namespace

int main() {
  tarq::console::InstallBreakHandling();
  // Member lists come in on standard input as bytes.
  _setmode(_fileno(stdin), _O_BINARY);
  std::ios::sync_with_stdio(false);

  tarq::console::HandleOutput output(GetStdHandle(STD_OUTPUT_HANDLE));
  tarq::console::HandleOutput errorOutput(GetStdHandle(STD_ERROR_HANDLE));
  std::ostream out(&output);
  std::ostream err(&errorOutput);
  err << std::unitbuf;
  // Typed addresses come from the console as typed; redirected ones as bytes.
  const HANDLE standardInput = GetStdHandle(STD_INPUT_HANDLE);
  tarq::console::ConsoleInput consoleInput(standardInput);
  std::istream typedInput(&consoleInput);
  const bool typed = tarq::console::ConsoleInput::IsConsole(standardInput);
  tarq::console::Streams streams{typed ? typedInput : std::cin, out, err,
                                 [&output](tarq::console::OutputText text) { output.Carry(text); }, typed};

  const Arguments arguments = AnsiArguments();
  int code = tarq::console::kUsage;
  if (arguments.refusal) {
    err << tarq::console::kToolName << ": " << *arguments.refusal << "\n";
  } else {
    code = tarq::console::RunTool(WithElevationHint(WithCutOffNotice(tarq::console::RegisteredCommands())),
                                  arguments.texts, streams);
  }
  out.flush();
  // A cut-off output must not pass for a whole one: a script would take it for the
  // whole list of members.
  if (output.Failure() != 0) {
    err << tarq::console::kToolName << ": cannot write standard output: " << tarq::SystemErrorText(output.Failure())
        << "\n";
    if (code == tarq::console::kSuccess) code = tarq::console::kFailure;
  }
  err.flush();
  return code;
}

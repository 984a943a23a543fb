// TarqQuorinCmd: the configuration from the command line. Arguments arrive in the
// ANSI code page, as the registry and the member files hold their texts.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "change_session.h"
#include "command.h"
#include "registry.h"
#include "standard_output.h"
#include "unit_Common.h"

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

}  // namespace

int main(int argc, char** argv) {
  tarq::console::InstallBreakHandling();
  // Member lists come in on standard input as bytes.
  _setmode(_fileno(stdin), _O_BINARY);
  std::ios::sync_with_stdio(false);

  tarq::console::HandleOutput output(GetStdHandle(STD_OUTPUT_HANDLE));
  std::ostream out(&output);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tarq::console::Streams streams{std::cin, out, std::cerr};
  int code = tarq::console::RunTool(WithElevationHint(tarq::console::RegisteredCommands()), arguments, streams);
  out.flush();
  // A cut-off output must not pass for a whole one: a script would take it for the
  // whole list of members.
  if (output.Failure() != 0) {
    std::cerr << tarq::console::kToolName << ": cannot write standard output: "
              << tarq::SystemErrorText(output.Failure()) << "\n";
    if (code == tarq::console::kSuccess) code = tarq::console::kFailure;
  }
  std::cerr.flush();
  return code;
}

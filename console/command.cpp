/*
 * Turns the tool's arguments into one command's run and its outcome into an exit code. Command
 * groups enter a shared table before main, and RegisteredCommands flattens it into the list that
 * RunTool works on. RunTool finds the command, answers requests for help, has the remaining
 * arguments parsed against the command's own options, declares the output's encoding and only then
 * runs the command. Errors travel as exceptions up to RunTool, which alone words them for standard
 * error. Help and parsing read the same Command entries, so an option added there appears in both.
 */
#include "console/command.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <optional>
#include <ostream>
#include <utility>

#include "common/text_rules.h"
#include "console/input_text.h"

namespace tarq::console {
namespace {

// The order decides the group's place in the help, the lowest first.
struct Group {
  int order;
  std::vector<Command> commands;
};

// Filled before main by the groups' registration objects; a function-local table,
// so that it exists whichever source file registers first.
std::vector<Group>& Groups() {
  static std::vector<Group> groups;
  return groups;
}

bool IsHelpRequest(std::string_view argument) { return argument == "--help" || argument == "-h" || argument == "/?"; }

std::string UsageLine(const Command& command) {
  std::string line = std::string("Usage: ") + kToolName + " " + command.name;
  // Tested by its first character, so a command without arguments must give an empty text, not a
  // null pointer.
  if (*command.usage) line += std::string(" ") + command.usage;
  if (!command.options.empty()) line += " [OPTIONS]";
  return line + "\n";
}

// Rows of two columns, the second starting at one column for all rows.
std::string Columns(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string text;
  for (const auto& row : rows) {
    text += "  " + row.first;
    // The longest first column gets two blanks and shorter ones are filled up to it: beside an
    // 11-letter name, "find" gets 11 - 4 + 2 = 9. As width is the maximum, the subtraction cannot
    // wrap.
    text.append(width - row.first.size() + 2, ' ');
    text += row.second + "\n";
  }
  return text;
}

// The name must match in full and in case. The result points into the given vector and holds only
// while that stays unchanged.
const Command* FindCommand(const std::vector<Command>& commands, std::string_view name) {
  for (const Command& command : commands)
    if (name == command.name) return &command;
  return nullptr;
}

const Option* FindOption(const Command& command, std::string_view name) {
  for (const Option& option : command.options)
    if (name == option.name) return &option;
  return nullptr;
}

// The command is null when the error came before one was found; the advice then points to the list
// of commands.
void ShowUsageError(const std::string& message, const Command* command, std::ostream& err) {
  err << kToolName << ": " << message << "\n";
  if (command) {
    err << UsageLine(*command);
    err << "Run \"" << kToolName << " " << command->name << " --help\" for its arguments and options.\n";
  } else {
    err << "Run \"" << kToolName << " --help\" for the list of commands.\n";
  }
}

}  // namespace

const std::vector<Option> kChangeOptions{
    {kForceOption, nullptr, "Change the configuration even while the configuration window is open"},
    {kWaitOption, "SECONDS", "Wait up to SECONDS for another run of the tool, and for an open window, to finish"},
    {kNoHistoryOption, nullptr, "Make the change without recording it in the configuration history"},
};

CommandGroup::CommandGroup(int order, std::vector<Command> commands) {
  for (Command& command : commands) {
    if (command.changes) command.options.insert(command.options.end(), kChangeOptions.begin(), kChangeOptions.end());
  }
  auto& groups = Groups();
  // Stops at the first group of a higher order, so the new one goes behind those of its own order.
  // With 10, 20 and 30 in place, another 20 lands before the 30. Groups of equal order thus stand
  // in the order they registered.
  const auto place = std::find_if(groups.begin(), groups.end(), [order](const Group& g) { return g.order > order; });
  groups.insert(place, Group{order, std::move(commands)});
}

// Gives copies. A call before main could miss groups that have yet to register.
std::vector<Command> RegisteredCommands() {
  std::vector<Command> commands;
  for (const Group& group : Groups()) commands.insert(commands.end(), group.commands.begin(), group.commands.end());
  return commands;
}

std::string ToolHelp(const std::vector<Command>& commands) {
  std::string text = std::string("Usage: ") + kToolName + " COMMAND [ARGUMENTS] [OPTIONS]\n\n" +
                     "Reads and changes the Vardel Quorin configuration: the settings, the mailing lists,\n"
                     "their members and the banned addresses.\n\nCommands:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Command& command : commands) rows.emplace_back(command.name, command.summary);
  text += Columns(rows);
  // Fixed text, not built from the constants RunTool returns: when an exit code, a time limit or a
  // number of tries changes, this must be changed by hand.
  text += std::string("\nRun \"") + kToolName + " COMMAND --help\" for a command's arguments and options.\n" +
          "Exit codes: 0 done, 1 failed (or check found problems), 2 wrong arguments, 3 check could not\n"
          "check, 130 interrupted by Ctrl+C; find gives 0 found, 1 nothing found, 2 wrong arguments or\n"
          "failed.\n"
          "Changes beside the window, the service and other runs:\n"
          "  A command that changes the configuration refuses while the configuration window is open,\n"
          "  in this session or any other (--force changes it all the same: the window's OK would\n"
          "  then write its own copy back), and while another run of the tool is changing it;\n"
          "  --wait SECONDS waits for both. It refuses before anything when it could not write the\n"
          "  change signal for the service.\n"
          "  A member command replaces the member file in one step and writes nothing else of the\n"
          "  list. When the service changes the file (a join or a leave by mail) between the read\n"
          "  and the replacement, the change is made again on what the service wrote, up to five\n"
          "  times, then it fails with nothing written; a file the service holds open is waited\n"
          "  for, up to three seconds.\n"
          "  Ctrl+C, closing the console, logging off and shutting down stop it between two whole\n"
          "  steps; the change signal follows what was written.\n"
          "Texts are stored in the ANSI code page. A console shows them as typed; redirected output\n"
          "is ANSI unless --encoding utf8 is given. Address files may be ANSI, UTF-8 or UTF-16.\n";
  return text;
}

std::string CommandHelp(const Command& command) {
  std::string text = UsageLine(command) + "\n" + command.summary + "\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Option& option : command.options) {
    std::string form = option.name;
    if (option.valueName) form += std::string(" ") + option.valueName;
    rows.emplace_back(form, option.help);
  }
  // Added by hand because no command lists it among its options: RunTool answers it before the
  // parsing.
  rows.emplace_back("--help", "Show this help");
  text += "\nOptions:\n" + Columns(rows);
  if (*command.details) text += std::string("\n") + command.details;
  return text;
}

// Takes the arguments behind the command's name. Plain arguments and options may be mixed;
// whatever does not fit the command is thrown as a UsageError.
Invocation ParseInvocation(const Command& command, const std::vector<std::string>& arguments) {
  Invocation invocation;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only a leading "--" makes an option: "-", "-5" and an empty argument are plain arguments.
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      invocation.arguments.push_back(argument);
      continue;
    }
    if (argument == "--") {
      // The marker itself is dropped. All that follows is plain, so "--force" can then be an
      // argument, and so can a second "--".
      optionsEnded = true;
      continue;
    }
    // Only the first "=" divides, so a value may hold more of them: "--wait=5" gives "--wait" and
    // "5". Without one, find gives npos and substr takes the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const Option* option = FindOption(command, name);
    if (!option) throw UsageError("Unknown option \"" + name + "\" for " + command.name);
    if (!option->valueName) {
      if (equals != std::string::npos) throw UsageError("The option " + name + " takes no value");
      invocation.flags.insert(name);
    } else if (equals != std::string::npos) {
      // An option given again replaces its earlier value. "--wait=" counts as given, with an empty
      // value.
      invocation.optionValues[name] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like, even one starting with "--", and steps
      // over it so that the loop does not read it again.
      invocation.optionValues[name] = arguments[++i];
    } else {
      throw UsageError("The option " + name + " needs a value (" + option->valueName + ")");
    }
  }
  // Counted only after the whole line is parsed, so a wrong option is reported ahead of a wrong
  // number of arguments.
  if (invocation.arguments.size() < command.minArguments) throw UsageError("Too few arguments for " + std::string(command.name));
  if (invocation.arguments.size() > command.maxArguments) throw UsageError("Too many arguments for " + std::string(command.name));
  return invocation;
}

// Only builds the error; the caller throws it.
UsageError OptionValueRefused(std::string_view option, std::string_view takes, std::string_view given) {
  return UsageError(std::string(option) + " takes " + std::string(takes) + ", not " + Quoted(given));
}

namespace {

// Tells standard output what the command is to write: JSON is UTF-8; a reading
// command's --encoding utf8 asks for its ANSI texts in UTF-8.
void DeclareOutput(const Command& command, const Invocation& invocation, Streams& streams) {
  // Stays empty when the command line asks for nothing particular, and then nothing is declared.
  std::optional<OutputText> text;
  // JSON goes first: with it, an --encoding value is not even looked at here. For a changing
  // command the option is passed over as well.
  if (invocation.Has(kJsonOption)) {
    text = OutputText::Utf8;
  } else if (const std::string* encoding = invocation.Value(kEncodingOption); encoding && !command.changes) {
    const auto given = ParseInputEncoding(*encoding);
    if (given == InputEncoding::Ansi) {
      text = OutputText::Ansi;
    } else if (given == InputEncoding::Utf8) {
      text = OutputText::AnsiToUtf8;
    } else {
      // Any other encoding ends here, including one the parser knows for input files.
      throw OptionValueRefused(kEncodingOption, "ansi or utf8", *encoding);
    }
  }
  // The callback may be unset. The encoding has been checked by then, so a wrong one fails either
  // way.
  if (text && streams.declareOutput) streams.declareOutput(*text);
}

}  // namespace

int RunTool(const std::vector<Command>& commands, const std::vector<std::string>& arguments, Streams& streams) {
  // Declared outside the try so that the handlers can see how far things got: null means that no
  // command had been found yet.
  const Command* command = nullptr;
  try {
    if (arguments.empty()) {
      // Goes to standard error with the usage code, so a script that left out the command does not
      // take the help for an answer.
      streams.err << ToolHelp(commands);
      return kUsage;
    }
    if (IsHelpRequest(arguments[0]) || arguments[0] == "help") {
      // Only the word "help" takes a command's name behind it; "--help" in first place shows the
      // general help whatever follows.
      if (arguments[0] == "help" && arguments.size() > 1) {
        const Command* asked = FindCommand(commands, arguments[1]);
        if (!asked) throw UsageError("Unknown command \"" + arguments[1] + "\"");
        streams.out << CommandHelp(*asked);
      } else {
        streams.out << ToolHelp(commands);
      }
      return kSuccess;
    }
    command = FindCommand(commands, arguments[0]);
    if (!command) throw UsageError("Unknown command \"" + arguments[0] + "\"");
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // Looked for before the parsing, so help appears even when other arguments are missing or
    // wrong. The search ends at "--", behind which everything is plain. "-h" and "/?" count only
    // directly behind the command; further on they are ordinary arguments.
    for (std::size_t i = 0; i < rest.size() && rest[i] != "--"; ++i) {
      if (rest[i] == "--help" || (i == 0 && IsHelpRequest(rest[i]))) {
        streams.out << CommandHelp(*command);
        return kSuccess;
      }
    }
    const Invocation invocation = ParseInvocation(*command, rest);
    // Must come before the run, as the command may write as soon as it starts.
    DeclareOutput(*command, invocation, streams);
    const int code = command->run(invocation, streams);
    // Pushes out what is still buffered, so that a failed write shows in the test below.
    streams.out.flush();
    // An answer that did not reach standard output is no answer, whatever the
    // command found: find's "nothing found" must not stand for it. The caller says why.
    if (streams.out.bad()) return command->failureExitCode;
    return code;
  } catch (const Interrupted& error) {
    // Flushed before the message, here and in the other handlers, so that what the command has
    // already written comes ahead of it.
    streams.out.flush();
    streams.err << kToolName << ": interrupted: " << error.what() << "\n";
    return kInterrupted;
  } catch (const UsageError& error) {
    streams.out.flush();
    ShowUsageError(error.what(), command, streams.err);
    return kUsage;
  } catch (const std::exception& error) {
    // Handlers are tried in order, so this general one must stay behind the two special ones.
    streams.out.flush();
    streams.err << kToolName << ": " << error.what() << "\n";
    // The command chooses its own failure code because 1 can be an answer: for find it means
    // nothing found, and a failure gives 2.
    return command ? command->failureExitCode : kFailure;
  } catch (...) {
    streams.out.flush();
    streams.err << kToolName << ": An unexpected error ended the command\n";
    return command ? command->failureExitCode : kFailure;
  }
}

}  // namespace tarq::console

// The console tool's commands as a table: each command names itself, its arguments
// and options, and the function that does its work. Groups of commands register
// themselves from their own source files; the tool's help lists them in group order.
// Parsing and dispatch need no Windows.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarq::console {

inline constexpr char kToolName[] = "TarqQuorinCmd";

// Exit codes of the tool.
enum ExitCode : int {
  kSuccess = 0,
  kFailure = 1,       // the command could not do its work, or check found problems
  kUsage = 2,         // the tool was called wrongly
  kCannotCheck = 3,   // check could not read what it had to check
  kNotFound = 1,      // find: no entry matched
  kSearchFailed = 2,  // find could not search every list: never 1, which would say "not found"
  kInterrupted = 130, // Ctrl+C or Ctrl+Break ended the command
};

// The tool was called wrongly: the message, the command's usage and a pointer to
// its help go to standard error, exit code kUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command could not do its work: the message goes to standard error, exit code
// kFailure. Errors of the store (StoreError) are shown the same way.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ctrl+C or Ctrl+Break ended the command at a point where nothing is half done.
class Interrupted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Option {
  const char* name;       // "--dry-run"
  const char* valueName;  // "LIST" for an option that takes a value; nullptr for a flag
  const char* help;
};

// What the command line gave a command once its options are taken out.
struct Invocation {
  std::vector<std::string> arguments;               // the positional arguments, in order
  std::map<std::string, std::string> optionValues;  // "--list" -> "news"
  std::set<std::string> flags;                      // "--dry-run"

  bool Has(std::string_view flag) const { return flags.count(std::string(flag)) != 0; }
  // The option's value, or nullptr when it was not given.
  const std::string* Value(std::string_view option) const {
    const auto found = optionValues.find(std::string(option));
    return found == optionValues.end() ? nullptr : &found->second;
  }
};

// What the bytes a command writes to standard output are.
enum class OutputText {
  Ansi,        // texts of the ANSI code page, as the registry and member files hold them
  Utf8,        // UTF-8 already (JSON documents)
  AnsiToUtf8,  // ANSI texts that are to leave the tool in UTF-8
};

struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // Told before the command runs what its standard output will carry, so that the
  // output can show it on a console or convert it; may be empty (tests).
  std::function<void(OutputText)> declareOutput = {};
  // Standard input is a console: what a person types there comes as characters
  // (ConsoleInput hands them on in UTF-8), so --encoding, which says how a file or
  // a pipe is written, does not apply to it.
  bool typedInput = false;
};

// The option of the commands that can print one JSON document instead of text.
inline constexpr char kJsonOption[] = "--json";
// A command that changes nothing reads --encoding as its output's: ansi (as the
// texts are stored) or utf8. On a console the characters show as they are either way.
inline constexpr char kEncodingOption[] = "--encoding";
inline constexpr Option kOutputEncodingOption{kEncodingOption, "ansi|utf8",
                                              "Redirected output: ansi (default) or utf8; a console shows text as typed"};
inline constexpr Option kJsonOutputOption{kJsonOption, nullptr, "Print one JSON document, in UTF-8, instead of text"};

struct Command {
  const char* name;     // "add-members"
  const char* usage;    // what follows the name: "LIST [FILE|-]"
  const char* summary;  // one line for the tool's help
  const char* details;  // the rest of the command's help: lines ending in '\n', or ""
  std::size_t minArguments;
  std::size_t maxArguments;
  std::vector<Option> options;
  std::function<int(const Invocation&, Streams&)> run;
  // A command that can change the configuration: it takes the common options
  // --force and --wait (kChangeOptions) besides its own.
  bool changes = false;
  // The exit code when the command fails: one whose other codes carry an answer
  // (find: 0 found, 1 not found) must not let a failure pass for an answer.
  int failureExitCode = kFailure;
};

// The options every changing command takes; --no-history makes the change without a
// history entry.
inline constexpr char kForceOption[] = "--force";
inline constexpr char kWaitOption[] = "--wait";
inline constexpr char kNoHistoryOption[] = "--no-history";
extern const std::vector<Option> kChangeOptions;

// The refusal of an option's value, with what the option takes:
// "--wait takes a number of seconds from 0 to 86400, not "soon"".
UsageError OptionValueRefused(std::string_view option, std::string_view takes, std::string_view given);

// Adds the commands to the tool's table; made by a namespace-scope object in each
// group's source file. Groups are listed by their order, lowest first.
class CommandGroup {
 public:
  CommandGroup(int order, std::vector<Command> commands);
};

// Every registered command, in group order, then in the order each group gives.
std::vector<Command> RegisteredCommands();

// The tool's help: usage, the commands with their summaries, the common options.
std::string ToolHelp(const std::vector<Command>& commands);
// One command's help: usage, summary, options, details.
std::string CommandHelp(const Command& command);

// Splits the arguments after the command's name into positional arguments, flags
// and option values. "--name=value" and "--name value" both give a value; "--"
// ends the options; "-" alone is an argument (standard input). Throws UsageError
// for an option the command does not know, a missing value or a wrong number of
// arguments.
Invocation ParseInvocation(const Command& command, const std::vector<std::string>& arguments);

// Runs the tool on its arguments (the program's name left out): finds the command,
// shows help for "--help" anywhere before "--", or for "-h" or "/?" alone or as the
// first argument after the command (elsewhere they are values, such as a list named
// "-h"), runs the command and turns every error into a message on standard error
// and an exit code; standard output that could not be written fails the command
// with its failure exit code. No exception leaves it.
int RunTool(const std::vector<Command>& commands, const std::vector<std::string>& arguments, Streams& streams);

}  // namespace tarq::console

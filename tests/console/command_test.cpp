// Parsing and dispatch of the console tool's commands, with a small table of
// commands that record what they were given.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "console/command.h"

namespace {

using tarq::console::Command;
using tarq::console::Invocation;
using tarq::console::ParseInvocation;
using tarq::console::RunTool;
using tarq::console::Streams;
using tarq::console::UsageError;

// An output whose every write fails, as a closed pipe's.
class FailingOutput : public std::streambuf {
 protected:
  // The buffer sets up no put area, so a character written to it ends up here, and the eof makes
  // the stream around it set its bad bit. Nothing is thrown and flushing alone does not fail, so
  // the failure shows only in the stream's state, once something has been written.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Googletest builds a new fixture for each test, so the table is fresh and `seen` is empty at the
// start of each one.
class ToolTable : public ::testing::Test {
 protected:
  ToolTable() {
    // The fields are filled by position. For add-members, 1 and 2 are the fewest and most
    // arguments: none is "Too few", three are "Too many". An option with nullptr in the middle
    // takes no value; a text there names the value in the help and in the error for a missing one.
    commands = {
        {"add-members", "LIST [FILE|-]", "Adds members", "Reads one address a line.\n", 1, 2,
         {{"--dry-run", nullptr, "Print what would change"}, {"--list", "LIST", "The list"}},
         [this](const Invocation& invocation, Streams& streams) {
           // Copied into the fixture so that a test can look at it after RunTool has returned. A
           // call refused before it gets here leaves the value of the earlier run.
           seen = invocation;
           streams.out << "added\n";
           return 0;
         }},
        {"fail", "", "Fails", "", 0, 0, {},
         [](const Invocation&, Streams& streams) -> int {
           // Written before the throw, so that a test can tell whether output made ahead of a
           // failure is kept.
           streams.out << "partial\n";
           throw std::runtime_error("Cannot open file \"x\". Access denied.");
         }},
        // Answers with its exit code (0 found, 1 not found); fails with 2.
        {"search", "ANSWER", "Answers", "", 1, 1, {},
         [](const Invocation& invocation, Streams& streams) -> int {
           // The table's minimum of one argument lets this index without a check: "search" alone
           // is turned away before the handler runs.
           if (invocation.arguments[0] == "fail") throw std::runtime_error("Cannot read the list");
           streams.out << "answer\n";
           return invocation.arguments[0] == "found" ? 0 : 1;
         },
         false, 2},
    };
  }

  // The arguments begin with the command's name, without the program's. Standard input is empty,
  // and both outputs are collected as text.
  Outcome Run(const std::vector<std::string>& arguments) {
    std::istringstream in;
    std::ostringstream out, err;
    Streams streams{in, out, err};
    const int code = RunTool(commands, arguments, streams);
    return {code, out.str(), err.str()};
  }

  // The exit code when standard output cannot be written.
  int RunWithFailingOutput(const std::vector<std::string>& arguments) {
    std::istringstream in;
    // Declared before the stream that points to it, so that it is destroyed after it.
    FailingOutput failing;
    std::ostream out(&failing);
    std::ostringstream err;
    Streams streams{in, out, err};
    return RunTool(commands, arguments, streams);
  }

  // The order counts: the parsing test takes add-members as commands[0], and the list of commands
  // is expected in table order.
  std::vector<Command> commands;
  Invocation seen;
};

TEST_F(ToolTable, OptionsMayStandAnywhereAndTakeTheirValueEitherWay) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> positional;
    bool dryRun;
    std::string list;
  } cases[] = {
      {{"news", "file.txt", "--dry-run"}, {"news", "file.txt"}, true, ""},
      {{"--dry-run", "news"}, {"news"}, true, ""},
      {{"news", "--list=a=b"}, {"news"}, false, "a=b"},
      {{"news", "--list", "x y"}, {"news"}, false, "x y"},
      {{"news", "-"}, {"news", "-"}, false, ""},                          // standard input
      {{"--", "--dry-run", "-h"}, {"--dry-run", "-h"}, false, ""},        // "--" ends the options
  };
  for (const Case& c : cases) {
    // ParseInvocation gets only the words after the command's name. In "--list=a=b" the first "="
    // ends the option's name, so the value is "a=b".
    const Invocation invocation = ParseInvocation(commands[0], c.arguments);
    EXPECT_EQ(invocation.arguments, c.positional) << c.arguments[0];
    EXPECT_EQ(invocation.Has("--dry-run"), c.dryRun) << c.arguments[0];
    const std::string* list = invocation.Value("--list");
    // Value gives a null pointer for an option that was not given, which the table of cases writes
    // as "".
    EXPECT_EQ(list ? *list : "", c.list) << c.arguments[0];
  }
}

// The empty output shows that the handler did not run. "a --force" would be within the limit of
// two arguments if "--force" were taken as one, so that case also proves that an unknown option is
// not passed on as an argument.
TEST_F(ToolTable, WrongCallsAreUsageErrorsWithTheCommandsUsage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"add-members"}, "Too few arguments for add-members"},
      {{"add-members", "a", "b", "c"}, "Too many arguments for add-members"},
      {{"add-members", "a", "--force"}, "Unknown option \"--force\" for add-members"},
      {{"add-members", "a", "--list"}, "The option --list needs a value (LIST)"},
      {{"add-members", "a", "--dry-run=yes"}, "The option --dry-run takes no value"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "TarqQuorinCmd: " + c.message +
                               "\nUsage: TarqQuorinCmd add-members LIST [FILE|-] [OPTIONS]\n"
                               "Run \"TarqQuorinCmd add-members --help\" for its arguments and options.\n");
  }
}

TEST_F(ToolTable, UnknownOrMissingCommand) {
  const Outcome unknown = Run({"frobnicate"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_EQ(unknown.err, "TarqQuorinCmd: Unknown command \"frobnicate\"\n"
                         "Run \"TarqQuorinCmd --help\" for the list of commands.\n");
  const Outcome none = Run({});
  EXPECT_EQ(none.code, 2);
  // Names are padded to the longest shown, "add-members" with 11 letters, plus two blanks: "fail"
  // is followed by 7 + 2 = 9.
  EXPECT_NE(none.err.find("  add-members  Adds members\n  fail         Fails\n"), std::string::npos) << none.err;
}

TEST_F(ToolTable, HelpForTheToolAndForEachCommand) {
  // Naming the vector type in the first element settles the type of the whole list; the bare
  // braces after it could not be deduced by themselves.
  for (const auto& asked : {std::vector<std::string>{"--help"}, {"-h"}, {"/?"}, {"help"}}) {
    const Outcome outcome = Run(asked);
    EXPECT_EQ(outcome.code, 0);
    // rfind with position 0 can match only at the very start, so this tests how the output begins.
    EXPECT_EQ(outcome.out.rfind("Usage: TarqQuorinCmd COMMAND [ARGUMENTS] [OPTIONS]\n", 0), 0u) << outcome.out;
  }
  const std::string commandHelp =
      "Usage: TarqQuorinCmd add-members LIST [FILE|-] [OPTIONS]\n\nAdds members\n\nOptions:\n"
      "  --dry-run  Print what would change\n  --list LIST  The list\n  --help  Show this help\n"
      "\nReads one address a line.\n";
  // Help wins over missing arguments and unknown options; "-h" and "/?" are help only
  // right after the command, and after "--" "--help" is an argument too.
  for (const auto& asked : {std::vector<std::string>{"add-members", "--help"}, {"add-members", "-h", "--bogus"},
                            {"add-members", "/?"}, {"add-members", "--bogus", "--help"}, {"help", "add-members"}}) {
    const Outcome outcome = Run(asked);
    EXPECT_EQ(outcome.code, 0) << asked[1];
    // Both texts are cut before the first option, so usage, summary and heading must match
    // exactly, while the layout of the options is left open. The closing text is looked for
    // separately below.
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find("  --dry-run")),
              commandHelp.substr(0, commandHelp.find("  --dry-run")));
    EXPECT_NE(outcome.out.find("Reads one address a line.\n"), std::string::npos);
  }
  EXPECT_EQ(Run({"add-members", "--", "-h"}).out, "added\n");
  EXPECT_EQ(seen.arguments, std::vector<std::string>{"-h"});
  // Elsewhere they are values: a file named "-h", a list named "/?".
  EXPECT_EQ(Run({"add-members", "news", "-h"}).out, "added\n");
  EXPECT_EQ(seen.arguments, (std::vector<std::string>{"news", "-h"}));
  // "--dry-run" takes no value, so "/?" is not swallowed by it, and as it no longer directly
  // follows the command it is an argument, not a call for help.
  EXPECT_EQ(Run({"add-members", "--dry-run", "/?"}).out, "added\n");
  EXPECT_EQ(seen.arguments, std::vector<std::string>{"/?"});
}

TEST_F(ToolTable, AFailingCommandKeepsItsOutputAndReportsTheErrorOnce) {
  const Outcome outcome = Run({"fail"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out, "partial\n");
  EXPECT_EQ(outcome.err, "TarqQuorinCmd: Cannot open file \"x\". Access denied.\n");
}

// A command whose exit codes carry an answer fails with its own code, never with
// one of its answers: not when it throws, and not when its answer cannot be written.
TEST_F(ToolTable, AFailureNeverPassesForAnAnswer) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    int codeWithFailingOutput;
  };
  // With a failing output, "found" turns from 0 and "none" from 1 into 2, the code that search
  // sets for failures, while add-members turns from 0 into the ordinary 1. "search" alone is a
  // usage error and gives 2 either way.
  const Case cases[] = {
      {{"search", "found"}, 0, 2},
      {{"search", "none"}, 1, 2},
      {{"search", "fail"}, 2, 2},
      {{"search"}, 2, 2},
      {{"add-members", "news"}, 0, 1},
      {{"fail"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
    EXPECT_EQ(Run(c.arguments).code, c.code);
    EXPECT_EQ(RunWithFailingOutput(c.arguments), c.codeWithFailingOutput);
  }
  EXPECT_EQ(Run({"search", "fail"}).err, "TarqQuorinCmd: Cannot read the list\n");
}

}  // namespace

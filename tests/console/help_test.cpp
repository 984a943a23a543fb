// The real program's help, and how it reports being called wrongly.
#include <gtest/gtest.h>

#include "tests/support/console_tool.h"

namespace {

using tarq::test::ToolRun;
using tarq::test::ToolTest;

// The command names the tool's help lists, in its order.
std::vector<std::string> ListedCommands(const ToolRun& help) {
  // Collects names only between the "Commands:" line and the next empty line; help without that
  // heading gives an empty vector, which the caller has to check for.
  std::vector<std::string> names;
  bool inCommands = false;
  for (const std::string& line : help.OutLines()) {
    if (line == "Commands:") {
      inCommands = true;
    } else if (inCommands && line.empty()) {
      break;
    } else if (inCommands) {
      // A name starts after the two-space indent and runs to the next space: in "  ban ADDRESS"
      // the search finds 5, so 3 characters from position 2 give "ban". Where no space follows,
      // npos minus 2 is still longer than the line, and substr takes the rest.
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return names;
}

TEST_F(ToolTest, EveryListedCommandHasItsOwnHelp) {
  const ToolRun help = Run({"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: TarqQuorinCmd COMMAND [ARGUMENTS] [OPTIONS]\r\n", 0), 0u) << help.out;
  const std::vector<std::string> names = ListedCommands(help);
  // An empty list would let the loop below pass without having checked a single command.
  EXPECT_FALSE(names.empty()) << help.out;
  for (const std::string& name : names) {
    const ToolRun commandHelp = Run({name, "--help"});
    EXPECT_EQ(commandHelp.exitCode, 0) << name;
    EXPECT_EQ(commandHelp.out.rfind("Usage: TarqQuorinCmd " + name, 0), 0u) << commandHelp.out;
    EXPECT_NE(commandHelp.out.find("  --help"), std::string::npos) << commandHelp.out;
  }
  // Asking for help changes nothing.
  EXPECT_FALSE(tarq::store::KeyExists(tarq::store::ProductKeyPath()));
}

TEST_F(ToolTest, WrongCallsGoToStandardErrorWithExitCode2) {
  const ToolRun unknown = Run({"frobnicate", "x y"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.ErrLines(), (std::vector<std::string>{"TarqQuorinCmd: Unknown command \"frobnicate\"",
                                                          "Run \"TarqQuorinCmd --help\" for the list of commands."}));
  const ToolRun none = Run({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.out, "");
  // Without a command the list of commands is printed as well, but on standard error, because the
  // call counts as wrong.
  EXPECT_NE(none.err.find("Commands:"), std::string::npos);
}

}  // namespace

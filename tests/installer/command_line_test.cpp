// How the installer reads its command line: which first argument it sees, and which
// of them ask for installation.
#include "installer/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarq::installer {
namespace {

struct SplitCase {
  const char* commandLine;
  std::optional<std::string> firstArgument;
};

class FirstArgumentTest : public testing::TestWithParam<SplitCase> {};

TEST_P(FirstArgumentTest, SplitsLikeWindowsPrograms) {
  EXPECT_EQ(FirstArgument(GetParam().commandLine), GetParam().firstArgument) << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, FirstArgumentTest,
    testing::Values(
        // Program name alone: no argument, however it is written.
        SplitCase{"", std::nullopt}, SplitCase{"setup.exe", std::nullopt}, SplitCase{"setup.exe  \t ", std::nullopt},
        SplitCase{"\"C:\\Program Files\\Setup\\setup.exe\"", std::nullopt},
        SplitCase{"\"C:\\Program Files\\Setup\\setup.exe\"   ", std::nullopt},
        // A quoted program name may hold blanks and ends at its closing quote;
        // backslashes in it escape nothing.
        SplitCase{"\"C:\\Program Files\\setup.exe\" -INSTALL", "-INSTALL"},
        SplitCase{"\"C:\\dir\\\" -INSTALL", "-INSTALL"}, SplitCase{"\"C:\\a b\"c.exe -INSTALL", "c.exe"},
        // Only the first argument counts; blanks and tabs both separate.
        SplitCase{"setup.exe -INSTALL other", "-INSTALL"}, SplitCase{"setup.exe other -INSTALL", "other"},
        SplitCase{"setup.exe\t-install\tx", "-install"}, SplitCase{"setup.exe    -Install", "-Install"},
        // Quotes group and disappear; an empty quoted argument is still an argument.
        SplitCase{"setup.exe \"-INSTALL x\"", "-INSTALL x"}, SplitCase{"setup.exe \"-INSTALL\"", "-INSTALL"},
        SplitCase{"setup.exe -IN\"STA\"LL", "-INSTALL"}, SplitCase{"setup.exe \"\" -INSTALL", ""},
        SplitCase{"setup.exe \"-INSTALL", "-INSTALL"},
        // Backslashes are literal unless a quote follows them.
        SplitCase{"setup.exe a\\b\\\\c", "a\\b\\\\c"}, SplitCase{"setup.exe a\\\\\"b c\"", "a\\b c"},
        SplitCase{"setup.exe a\\\"b c", "a\"b"}, SplitCase{"setup.exe a\\\\\\\"b", "a\\\"b"},
        SplitCase{"setup.exe a\\", "a\\"},
        // Doubled quotes: inside a quoted part one stands for a literal quote and
        // ends the part; a tripled quote outside gives a literal quote.
        SplitCase{"setup.exe \"a\"\"b c\"", "a\"b"}, SplitCase{"setup.exe \"\"\"a\" b", "\"a b"},
        SplitCase{"setup.exe \"\"\"\" x", "\" x"}));

struct InstallCase {
  const char* argument;
  bool installs;
};

class IsInstallArgumentTest : public testing::TestWithParam<InstallCase> {};

TEST_P(IsInstallArgumentTest, MatchesOnlyTheWholeWordInAnyAsciiCase) {
  EXPECT_EQ(IsInstallArgument(GetParam().argument), GetParam().installs) << GetParam().argument;
}

INSTANTIATE_TEST_SUITE_P(Arguments, IsInstallArgumentTest,
                         testing::Values(InstallCase{"-INSTALL", true}, InstallCase{"-install", true},
                                         InstallCase{"-Install", true}, InstallCase{"-iNsTaLl", true},
                                         InstallCase{"/install", false}, InstallCase{"install", false},
                                         InstallCase{"-INSTALL ", false}, InstallCase{" -INSTALL", false},
                                         InstallCase{"-INSTALLX", false}, InstallCase{"-INSTAL", false},
                                         InstallCase{"--INSTALL", false}, InstallCase{"", false}));

TEST(BlankArgument, IsEmptyOrBlanksAndTabsOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"", true}, {" ", true}, {" \t ", true}, {"x", false}, {" -INSTALL", false}, {"\"\"", false},
  };
  for (const auto& [argument, blank] : cases) EXPECT_EQ(IsBlankArgument(argument), blank) << "[" << argument << "]";
}

}  // namespace
}  // namespace tarq::installer

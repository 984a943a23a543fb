// What the tests of the configuration commands share: the whole product key as it
// stands, and the check that a refused command changed nothing.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "store/global_settings.h"
#include "store/settings_file.h"
#include "tests/support/console_tool.h"
#include "tests/support/registry_fixture.h"

namespace tarq::test {

// The product key with everything below it; nothing when it does not exist.
inline std::optional<std::vector<store::RegistrySection>> ProductTree() { return store::ReadProductKeyTree(); }

class ConfigToolTest : public ToolTest {
 protected:
  // Runs a command that must succeed, without a word on standard error.
  ToolRun RunOk(const std::vector<std::string>& arguments, const std::string& input = {}) const {
    ToolRun run = Run(arguments, input);
    EXPECT_EQ(run.exitCode, 0) << QuoteAll(arguments) << "\n" << run.err;
    EXPECT_EQ(run.err, "") << QuoteAll(arguments);
    return run;
  }

  // Runs a command that must fail with this exit code and error line, and checks
  // that it changed nothing in the registry and wrote no change signal.
  void ExpectRefused(const std::vector<std::string>& arguments, int exitCode, const std::string& firstErrorLine) {
    ClearChangeSignal();
    const auto before = ProductTree();
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, exitCode) << QuoteAll(arguments);
    const auto lines = run.ErrLines();
    EXPECT_EQ(lines.empty() ? "" : lines[0], "TarqQuorinCmd: " + firstErrorLine) << QuoteAll(arguments);
    EXPECT_EQ(ProductTree(), before) << QuoteAll(arguments);
    EXPECT_FALSE(ReadRaw(store::ProductKeyPath(), "IPC")) << QuoteAll(arguments);
  }

  // Settings that pass the window's checks, written without the change signal.
  static void WriteCompleteSettings(store::GlobalSettings settings = {}) {
    settings.administratorsMail = "admin@example.org";
    settings.trashAddress = "trash@example.org";
    settings.smtpHost = "smtp.example.org";
    store::SaveSettings(settings, store::SavePolicy::StepOfAChange);
  }

  static std::string QuoteAll(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text.append(1, ' ').append(QuoteArgument(argument));
    return text;
  }
};

}  // namespace tarq::test

// CONTRIBUTING.md shows how to add a control, a stored value and a console command
// with code quoted from the sources: each quoted line ends in, or stands in a block
// with, a comment naming the file it is quoted from, and must stand there as it is.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(Trimmed(line));
  return lines;
}

// A quoted line without the comment that names its file; the file's name, if any.
struct Quoted {
  std::string code;
  std::string file;
};

Quoted Split(const std::string& line) {
  const auto marker = line.rfind("  // ");
  if (marker != std::string::npos) {
    const std::string file = Trimmed(line.substr(marker + 5));
    if (file.find('/') != std::string::npos && file.find(' ') == std::string::npos)
      return {Trimmed(line.substr(0, marker)), file};
  }
  return {Trimmed(line), {}};
}

// The code blocks (lines indented by four blanks) of the section under the heading.
std::vector<std::vector<std::string>> BlocksOf(const std::vector<std::string>& document, const std::string& heading) {
  std::vector<std::vector<std::string>> blocks;
  bool inSection = false;
  bool inBlock = false;
  for (const std::string& line : document) {
    if (line.rfind("## ", 0) == 0) {
      inSection = line == "## " + heading;
      inBlock = false;
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("    ", 0) == 0) {
      if (!inBlock) blocks.emplace_back();
      blocks.back().push_back(line.substr(4));
      inBlock = true;
    } else if (!line.empty()) {
      inBlock = false;
    }
  }
  return blocks;
}

TEST(ContributingExamples, EveryQuotedLineStandsInTheFileItNames) {
  std::vector<std::string> document;
  {
    std::ifstream file(std::string(TARQ_SOURCE_DIR) + "/CONTRIBUTING.md");
    ASSERT_TRUE(file) << "CONTRIBUTING.md";
    for (std::string line; std::getline(file, line);) document.push_back(line);
  }
  for (const char* heading : {"Adding a control to the main window", "Adding a stored value", "Adding a console command"}) {
    SCOPED_TRACE(heading);
    const auto blocks = BlocksOf(document, heading);
    std::size_t checked = 0;
    for (const auto& block : blocks) {
      std::set<std::string> files;
      for (const std::string& line : block)
        if (const Quoted quoted = Split(line); !quoted.file.empty()) files.insert(quoted.file);
      if (files.empty()) continue;  // an example of use, not quoted code
      std::vector<std::string> source;
      for (const std::string& file : files) {
        const auto lines = LinesOf(std::string(TARQ_SOURCE_DIR) + "/" + file);
        EXPECT_FALSE(lines.empty()) << file << " is not in the source tree";
        source.insert(source.end(), lines.begin(), lines.end());
      }
      for (const std::string& line : block) {
        const std::string code = Split(line).code;
        if (code.empty() || code == "...") continue;
        EXPECT_NE(std::find(source.begin(), source.end(), code), source.end()) << code;
        ++checked;
      }
    }
    EXPECT_GT(checked, 0u) << "the section quotes no code";
  }
}

}  // namespace

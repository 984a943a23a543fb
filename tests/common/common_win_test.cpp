#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "common/file_system.h"
#include "common/unit_Common.h"
#include "common/windows_text.h"
#include "tests/support/start_process.h"
#include "tests/support/temp_folder.h"

namespace {

using tarq::GetSpecialFolder;

std::string EnvironmentText(const char* name) {
  std::array<char, 512> buffer{};
  const DWORD length = GetEnvironmentVariableA(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::string(buffer.data(), length);
}

// Runs a program and returns what it printed.
std::string OutputOf(const std::string& commandLine) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "<no pipe>";
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  const BOOL started = tarq::test::StartProcess(nullptr, commandLine, TRUE, 0, nullptr, startup, process);
  CloseHandle(writeEnd);
  std::string output;
  if (started) {
    std::array<char, 256> chunk;
    DWORD read = 0;
    while (ReadFile(readEnd, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0)
      output.append(chunk.data(), read);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  return started ? output : "<not started>";
}

TEST(ApplicationPath, IsTheFolderOfTheRunningProgramWithABackslash) {
  const std::string path = tarq::GetApplicationPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '\\');
  EXPECT_TRUE(tarq::FileExists(path + "common_win_tests.exe")) << path;
}

// Through the system's own tables of the double-byte code pages: a folder whose
// name ends in a character whose second byte is 0x5C still gets its separator.
TEST(TrailingBackslash, ReadsCharactersOfTheGivenCodePage) {
  struct Case {
    unsigned codePage;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {932, "C:\\\x95\x5C", "C:\\\x95\x5C\\"},          // a folder named with the kanji for "table"
      {932, "C:\\Lists\\\x83\x5C", "C:\\Lists\\\x83\x5C\\"},  // katakana so
      {932, "C:\\\x95\x5C\\", "C:\\\x95\x5C\\"},
      {936, "C:\\\xC4\x5C", "C:\\\xC4\x5C\\"},
      {950, "C:\\\xA5\x5C", "C:\\\xA5\x5C\\"},
      {1252, "C:\\\x95\x5C", "C:\\\x95\x5C"},  // a single-byte code page: two characters
  };
  for (const Case& c : cases) EXPECT_EQ(tarq::AddTrailingBackslash(c.path, c.codePage), c.expected) << c.codePage;
  EXPECT_EQ(tarq::AddTrailingBackslash("C:\\dir"), "C:\\dir\\") << "the system's code page, 1252 here";
}

// The one refusal of a text the code page cannot carry: it names the first such
// character by its code point and shows the stretch of its line around it, with '?'
// where the code page has no character; never a look-alike ("o" for "\u0151").
TEST(UnmappableText, IsRefusedNamingTheFirstSuchCharacterAndShowingItsStretch) {
  const std::string tail = " cannot hold; the configuration stores its texts in that code page";
  const std::wstring longLine = std::wstring(40, L'b') + L"\u0151" + std::wstring(40, L'c');
  const struct {
    unsigned codePage;
    std::wstring text;
    tarq::ShownText shown;
    std::optional<std::string> refusal;
  } cases[] = {
      {1252, L"Zo\u00EB \u00E9t\u00E9 \u20AC", tarq::ShownText::AsTyped, std::nullopt},
      {1252, L"\u0141ukasz \u0151", tarq::ShownText::AsTyped,
       "argument 2 (\"?ukasz ?\") holds the character U+0141, which the ANSI code page 1252" + tail},
      {1252, L"a\U0001F600b", tarq::ShownText::AsTyped,
       "argument 2 (\"a?b\") holds the character U+1F600, which the ANSI code page 1252" + tail},
      {1252, L"first line\r\n" + longLine + L"\r\nlast line", tarq::ShownText::AsTyped,
       "argument 2 (\"..." + std::string(30, 'b') + "?" + std::string(30, 'c') +
           "...\") holds the character U+0151, which the ANSI code page 1252" + tail},
      {1252, L"g\u00E9heim\u0151", tarq::ShownText::Hidden,
       "argument 2 (\"******?\") holds the character U+0151, which the ANSI code page 1252" + tail},
      {932, L"\u65E5\u672C", tarq::ShownText::AsTyped, std::nullopt},
      {932, L"\u65E5\u672C Zo\u00EB", tarq::ShownText::AsTyped,
       "argument 2 (\"\x93\xFA\x96\x7B Zo?\") holds the character U+00EB, which the ANSI code page 932" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << tarq::Utf8FromWide(c.text));
    EXPECT_EQ(tarq::UnmappableTextRefusal("argument 2", c.text, c.codePage, c.shown), c.refusal);
    EXPECT_EQ(tarq::AnsiFromWideWithoutBestFit(c.text, c.codePage).complete, !c.refusal);
  }
}

TEST(SpecialFolder, IndexTable) {
  const std::string profile = "C:\\users\\" + EnvironmentText("USERNAME") + "\\";
  const std::pair<std::uint8_t, std::string> cases[] = {
      {0, profile + "Desktop\\"},
      {1, "C:\\windows\\Fonts\\"},
      {2, profile + "Documents\\"},
      {17, profile + "AppData\\Roaming\\"},
      {18, "C:\\windows\\"},
      {19, "C:\\windows\\system32\\"},
  };
  for (const auto& [index, expected] : cases) EXPECT_EQ(_stricmp(GetSpecialFolder(index).c_str(), expected.c_str()), 0)
      << int(index) << ": " << GetSpecialFolder(index);

  // Cookies and the Internet cache come in the table's order, not the shell's.
  EXPECT_NE(GetSpecialFolder(9).find("Cookies"), std::string::npos) << GetSpecialFolder(9);
  std::string cache = GetSpecialFolder(10);
  CharLowerA(cache.data());
  EXPECT_NE(cache.find("inet"), std::string::npos) << cache;
}

TEST(SpecialFolder, EveryFolderEndsInExactlyOneBackslash) {
  for (int index = 0; index <= 21; ++index) {
    const std::string path = GetSpecialFolder(static_cast<std::uint8_t>(index));
    if (path.empty()) continue;
    EXPECT_EQ(path.back(), '\\') << index;
    EXPECT_NE(path.substr(path.size() - 2), "\\\\") << index << ": " << path;
  }
  EXPECT_FALSE(GetSpecialFolder(20).empty());
}

TEST(SpecialFolder, IndicesPastTheTableGiveTheDesktop) {
  const std::string desktop = GetSpecialFolder(21);
  ASSERT_FALSE(desktop.empty());
  for (int index : {22, 100, 254, 255}) EXPECT_EQ(GetSpecialFolder(static_cast<std::uint8_t>(index)), desktop);
}

TEST(FileVersion, EmptyWithoutAVersionResource) { EXPECT_EQ(tarq::GetFileVersionText(), ""); }

TEST(FileVersion, FourNumbersOfTheVersionResource) {
  std::string commandLine = tarq::GetApplicationPath();
  commandLine.insert(0, 1, '"').append(VERSION_PROBE).push_back('"');
  EXPECT_EQ(OutputOf(commandLine), "7.20.301.4005");
}

class ForceDirectoriesTest : public ::testing::Test {
 protected:
  tarq::test::TempFolder folder_;
  const std::string& root_ = folder_.Path();
};

TEST_F(ForceDirectoriesTest, CreatesEveryMissingParent) {
  const std::string nested = root_ + "\\a\\b\\c\\";
  EXPECT_TRUE(tarq::ForceDirectories(nested));
  EXPECT_TRUE(tarq::DirectoryExists(nested));
  EXPECT_TRUE(tarq::ForceDirectories(nested)) << "an existing directory counts as created";
}

TEST_F(ForceDirectoriesTest, RefusesEmptyPathsAndPathsThroughAFile) {
  ASSERT_TRUE(tarq::ForceDirectories(root_));
  const std::string file = root_ + "\\file";
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);

  EXPECT_FALSE(tarq::ForceDirectories(""));
  EXPECT_FALSE(tarq::ForceDirectories(file + "\\sub"));
  EXPECT_FALSE(tarq::DirectoryExists(file));
  EXPECT_TRUE(tarq::FileExists(file));
  EXPECT_FALSE(tarq::FileExists(root_)) << "a directory is not a file";
}

}  // namespace

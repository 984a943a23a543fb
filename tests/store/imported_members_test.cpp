// Where imported lists find their member files, without Windows: the "Members"
// values an import points at the copies in this install's lists folder, the ones it
// leaves, and what it tells about them.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/imported_members.h"

namespace {

using tarq::store::ExportNote;
using tarq::store::ImportedMembers;
using tarq::store::ImportReport;
using tarq::store::MemberFileTarget;
using tarq::store::MembersTaken;
using tarq::store::RegistrySection;
using tarq::store::RegistryValue;
using tarq::store::ReportLine;

constexpr std::uint32_t kText = tarq::store::kTypeText;
constexpr std::uint32_t kExpandText = tarq::store::kTypeExpandText;
constexpr std::uint32_t kDword = tarq::store::kTypeDword;

// Names compared without regard to the case of ASCII letters.
std::string FoldAscii(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return folded;
}

// 0x81 leads a two-byte character, as in code page 932; its second byte may be a
// backslash's.
const MemberFileTarget kTarget{"D:\\B\\Lists\\", FoldAscii, [](unsigned char byte) { return byte == 0x81; }};

RegistryValue Text(const std::string& name, const std::string& text, std::uint32_t type = kText) {
  return {name, type, text + '\0'};
}

// A list key with its "Members" and a value the import leaves alone.
RegistrySection List(const std::string& name, std::vector<RegistryValue> values) {
  values.insert(values.begin(), Text("From", name + "@example.org"));
  return {{"Lists", name}, std::move(values)};
}

TEST(ImportedMembers, MembersInTheExportingListsFolderNameTheirCopies) {
  std::vector<RegistrySection> keys{
      {{}, {Text("Members", "C:\\A\\Lists\\x.txt")}},  // not a list key
      {{"Settings"}, {Text("Lists", "news,talk")}},
      {{"Lists"}, {}},
      List("news", {Text("Members", "C:\\A\\Lists\\news (0).txt")}),
      List("talk", {Text("Members", "C:\\A\\Lists\\talk (0).txt")}),
      List("shared", {Text("Members", "E:\\shared\\shared.txt")}),
      // A file name the folder holds, but a member file of another folder.
      List("odd", {Text("Members", "E:\\shared\\news (0).txt")}),
      // Letter case as the system ignores it: the key, the value, the folder, the file.
      {{"LISTS", "loud"}, {Text("MEMBERS", "c:\\a\\lists\\LOUD (1).TXT")}},
      List("expand", {Text("Members", "C:\\A\\Lists\\expand.txt", kExpandText)}),
      // A name whose last byte pair is one character of the code page.
      List("wide", {Text("Members", "C:\\A\\Lists\\\x81\\.txt")}),
      List("number", {{"Members", kDword, std::string(4, '\0')}}),
      List("empty", {Text("Members", "")}),
      List("none", {}),
      {{"Lists", "news", "Below"}, {Text("Members", "C:\\A\\Lists\\news (0).txt")}},
  };
  std::vector<RegistrySection> expected = keys;
  expected[3].values[1] = Text("Members", "D:\\B\\Lists\\news (0).txt");
  expected[7].values[0] = Text("MEMBERS", "D:\\B\\Lists\\LOUD (1).TXT");
  expected[8].values[1] = Text("Members", "D:\\B\\Lists\\expand.txt", kExpandText);
  expected[9].values[1] = Text("Members", "D:\\B\\Lists\\\x81\\.txt");
  const std::vector<std::string> copied{"news (0).txt", "loud (1).txt", "expand.txt", "\x81\\.txt", "extra.txt"};
  const ExportNote note{"C:\\A\\Lists", {}};  // a folder without its backslash is the same folder

  const auto lists = PointMembersAtCopies(keys, note, copied, kTarget);

  EXPECT_EQ(keys, expected);
  EXPECT_EQ(lists, (std::vector<ImportedMembers>{
                       {"news", "D:\\B\\Lists\\news (0).txt", MembersTaken::Moved},
                       {"talk", "C:\\A\\Lists\\talk (0).txt", MembersTaken::NotInFolder},
                       {"shared", "E:\\shared\\shared.txt", MembersTaken::Elsewhere},
                       {"odd", "E:\\shared\\news (0).txt", MembersTaken::Elsewhere},
                       {"loud", "D:\\B\\Lists\\LOUD (1).TXT", MembersTaken::Moved},
                       {"expand", "D:\\B\\Lists\\expand.txt", MembersTaken::Moved},
                       {"wide", "D:\\B\\Lists\\\x81\\.txt", MembersTaken::Moved},
                   }));
}

TEST(ImportedMembers, AnExportOfThisInstallKeepsItsPathsByteForByte) {
  std::vector<RegistrySection> keys{List("news", {Text("Members", "d:\\b\\LISTS\\news (0).txt")})};
  const std::vector<RegistrySection> before = keys;
  const auto lists = PointMembersAtCopies(keys, ExportNote{"d:\\b\\LISTS\\", {"news (0).txt"}}, {"news (0).txt"},
                                          kTarget);
  EXPECT_EQ(keys, before);
  EXPECT_EQ(lists, (std::vector<ImportedMembers>{{"news", "d:\\b\\LISTS\\news (0).txt", MembersTaken::Kept}}));
}

// A settings file of an earlier export does not note its lists folder: a "Members"
// whose file the folder holds came from there, as the export copied the whole folder.
TEST(ImportedMembers, WithoutANoteTheCopiedFileNamesTellTheExportingFolder) {
  std::vector<RegistrySection> keys{
      List("news", {Text("Members", "C:\\A\\Lists\\news (0).txt")}),
      List("talk", {Text("Members", "C:\\A\\Lists\\talk (0).txt")}),
      List("relative", {Text("Members", "club.txt")}),
  };
  const auto lists = PointMembersAtCopies(keys, std::nullopt, {"news (0).txt", "club.txt"}, kTarget);
  EXPECT_EQ(lists, (std::vector<ImportedMembers>{
                       {"news", "D:\\B\\Lists\\news (0).txt", MembersTaken::Moved},
                       {"talk", "C:\\A\\Lists\\talk (0).txt", MembersTaken::NotInFolder},
                       {"relative", "D:\\B\\Lists\\club.txt", MembersTaken::Moved},
                   }));
  EXPECT_EQ(keys[1].values[1], Text("Members", "C:\\A\\Lists\\talk (0).txt"));
}

TEST(ImportedMembers, TheReportNamesTheListsWithoutAMemberFileInTheFolder) {
  ImportReport report;
  report.settings = true;
  report.memberFiles = 3;
  report.lists = {
      {"news", "D:\\B\\Lists\\news (0).txt", MembersTaken::Moved},
      {"sports", "D:\\B\\Lists\\sports (0).txt", MembersTaken::Moved},
      {"same", "D:\\B\\Lists\\same (0).txt", MembersTaken::Kept},
      {"talk", "C:\\A\\Lists\\talk (0).txt", MembersTaken::NotInFolder},
      {"old", "C:\\A\\Lists\\old (0).txt", MembersTaken::NotInFolder},
      {"shared", "E:\\shared\\shared.txt", MembersTaken::Elsewhere},
      {"gone", "E:\\gone\\gone.txt", MembersTaken::Elsewhere},
  };
  const std::set<std::string> existing{"D:\\B\\Lists\\news (0).txt", "D:\\B\\Lists\\sports (0).txt",
                                       "C:\\A\\Lists\\old (0).txt", "E:\\shared\\shared.txt"};
  const auto exists = [&](const std::string& path) { return existing.count(path) != 0; };

  EXPECT_EQ(tarq::store::ImportSummary(report, "F:\\backup"),
            "Imported the settings and 3 member files from \"F:\\backup\".");
  EXPECT_EQ(tarq::store::ImportReportLines(report, "D:\\B\\Lists\\", exists),
            (std::vector<ReportLine>{
                {false, "2 lists now use the copies of their member files in \"D:\\B\\Lists\\\"."},
                {true, "The folder holds no member file of the list \"talk\"; its \"Members\" still names "
                       "\"C:\\A\\Lists\\talk (0).txt\", which does not exist."},
                {true, "The folder holds no member file of the list \"old\"; its \"Members\" still names "
                       "\"C:\\A\\Lists\\old (0).txt\"."},
                {true, "The list \"gone\" keeps its member file \"E:\\gone\\gone.txt\" outside the lists folder it "
                       "was exported from, and that file does not exist."},
            }));

  report.lists.resize(1);
  report.settings = false;
  report.memberFiles = 1;
  EXPECT_EQ(tarq::store::ImportSummary(report, "F:\\backup"),
            "Imported 1 member file from \"F:\\backup\"; it holds no settings file.");
  EXPECT_EQ(tarq::store::ImportReportLines(report, "D:\\B\\Lists\\", exists),
            (std::vector<ReportLine>{{false, "1 list now uses the copy of its member file in \"D:\\B\\Lists\\\"."}}));
}

TEST(ImportedMembers, OnlyFileNamesEndingInTxtAreMemberFileNames) {
  const std::pair<const char*, bool> names[] = {
      {"news (0).txt", true}, {"NEWS.TXT", true},       {"a.Txt", true},        {".txt", false},
      {"news.txt.bak", false}, {"..\\x.txt", false},    {"C:x.txt", false},     {"sub/x.txt", false},
      {"Vardel Quorin.reg", false}, {"", false},
  };
  for (const auto& [name, memberFile] : names) EXPECT_EQ(tarq::store::IsMemberFileName(name), memberFile) << name;
}

}  // namespace

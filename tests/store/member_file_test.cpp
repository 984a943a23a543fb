/*
 * Runs member file saves, loads and replacements on real files in the test's lists folder and
 * checks the error text, the registry values and the bytes left on disk. The first tests put a
 * fault on the file, do the work inside ErrorOf and lift the fault before looking at the result.
 * Others cut long lines near likely read sizes and kill a child process while it saves. The last
 * group gives ReplaceMembersFile a callback that may change the file itself, so the replacement
 * has to notice and ask again.
 */
#include <windows.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/unit_Common.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "tests/support/list_fixture.h"
#include "tests/support/mail_joins.h"
#include "tests/support/start_process.h"
#include "tests/support/system_text.h"

namespace {

using tarq::test::ErrorOf;
using tarq::test::SystemText;

using namespace tarq::store;
using tarq::test::FileBytes;
using tarq::test::FolderEntries;
using tarq::test::ListStoreTest;
using tarq::test::MemberFileBytes;
using tarq::test::NumberedMembers;
using tarq::test::ReadRaw;
using tarq::test::SzData;
using tarq::test::WriteFileBytes;
using Entries = std::vector<std::string>;

const std::string kNews = "news";
const std::string kOldBytes = "old@example.org\r\nolder@example.org\r\n";

// Splits "<action> "<path>". <reason>" and checks the reason is the system's text
// for one of the codes.
void ExpectFileError(const std::string& error, const std::string& action, const std::string& path,
                     std::initializer_list<DWORD> codes) {
  // What follows the quoted path, a full stop and a space is taken as the reason. A failed
  // ASSERT_EQ leaves only this helper, so the calling test goes on.
  const std::string prefix = action + " \"" + path + "\". ";
  ASSERT_EQ(error.substr(0, prefix.size()), prefix) << error;
  const std::string reason = error.substr(prefix.size());
  bool known = false;
  for (DWORD code : codes) known = known || reason == SystemText(code);
  EXPECT_TRUE(known) << "reason: " << reason;
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos);
}

// Holds the file open in a given way for as long as it lives.
class OpenHolder {
 public:
  OpenHolder(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  ~OpenHolder() { CloseHandle(handle_); }
  OpenHolder(const OpenHolder&) = delete;
  OpenHolder& operator=(const OpenHolder&) = delete;

 private:
  HANDLE handle_;
};

// Keeps the file read-only for as long as it lives. Without the reset in the destructor, later
// writes to the file would be refused.
class ReadOnlyMark {
 public:
  explicit ReadOnlyMark(std::string path) : path_(std::move(path)) {
    EXPECT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
  }
  ~ReadOnlyMark() { SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL); }
  ReadOnlyMark(const ReadOnlyMark&) = delete;
  ReadOnlyMark& operator=(const ReadOnlyMark&) = delete;

 private:
  std::string path_;
};

// Without sharing, no second open for reading or writing succeeds. The reader admits other readers
// but no writer. The writer shares both, yet still collides with an open that does not share
// writing in return. None of the three shares deletion, so the file cannot be renamed over
// meanwhile.
enum class Fault { HeldWithoutSharing, HeldByAReader, HeldByAWriter, ReadOnly };

// Keeps the fault on the file until the returned object goes.
std::shared_ptr<void> Apply(Fault fault, const std::string& path) {
  // A shared_ptr<void> from make_shared remembers the real type, so dropping it runs the
  // OpenHolder or ReadOnlyMark destructor, which lifts the fault.
  switch (fault) {
    case Fault::HeldWithoutSharing: return std::make_shared<OpenHolder>(path, GENERIC_READ, 0);
    case Fault::HeldByAReader: return std::make_shared<OpenHolder>(path, GENERIC_READ, FILE_SHARE_READ);
    case Fault::HeldByAWriter:
      return std::make_shared<OpenHolder>(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    case Fault::ReadOnly: return std::make_shared<ReadOnlyMark>(path);
  }
  return nullptr;
}

struct SaveFaultCase {
  const char* what;
  Fault fault;
};

// The registry shows how far a failing save gets: "POP Host" and "Members" are already written,
// while "Join subject" and "IPC" stay absent. A caller that sees this error has a partly saved
// list beside an untouched member file.
TEST_F(ListStoreTest, SavingOverAHeldOrReadOnlyFileFailsAndLeavesTheOldMembers) {
  const SaveFaultCase cases[] = {
      {"held open without sharing", Fault::HeldWithoutSharing},
      {"held by a reader that shuts writers out", Fault::HeldByAReader},
      {"held by a writer", Fault::HeldByAWriter},
      {"read-only", Fault::ReadOnly},
  };
  const std::string path = ListsDirectory() + "news (0).txt";
  for (const auto& c : cases) {
    // Values left by the case before would satisfy the checks below, so each case starts without
    // the keys.
    tarq::test::DeleteKeyTree(ProductKeyPath());
    WriteFileBytes(path, kOldBytes);
    MailingList list;
    list.popHost = "new host";
    list.joinSubject = "new subject";
    list.membersFile = path;
    list.members = {"new@example.org"};
    std::string error;
    {
      // The fault must end with this block: a file held without sharing could not be read back
      // below, nor rewritten for the next case.
      const auto fault = Apply(c.fault, path);
      error = ErrorOf([&] { SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn); });
    }
    ExpectFileError(error, "Cannot create file", path, {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION});
    EXPECT_EQ(ReadRaw(ListKeyPath(kNews), "POP Host")->data, SzData("new host")) << c.what;
    EXPECT_EQ(ReadRaw(ListKeyPath(kNews), "Members")->data, SzData(path)) << c.what;
    EXPECT_FALSE(ReadRaw(ListKeyPath(kNews), "Join subject")) << c.what;
    EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC")) << c.what;
    EXPECT_EQ(FileBytes(path), kOldBytes) << c.what;
    // No temporary file is left beside it.
    EXPECT_EQ(FolderEntries(ListsDirectory()), (Entries{"news (0).txt"})) << c.what;
  }
}

// Saving must not create the missing folder, so the lists folder stays empty. A relative path has
// to appear in the error joined to the current directory.
TEST_F(ListStoreTest, SavingIntoAMissingFolderNamesTheFullPath) {
  MailingList list;
  list.membersFile = ListsDirectory() + "gone\\news (0).txt";
  ExpectFileError(ErrorOf([&] { SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn); }),
                  "Cannot create file", list.membersFile, {ERROR_PATH_NOT_FOUND});
  EXPECT_TRUE(FolderEntries(ListsDirectory()).empty());
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));

  std::array<char, MAX_PATH> current{};
  GetCurrentDirectoryA(static_cast<DWORD>(current.size()), current.data());
  const std::string relative = "no such folder here\\x.txt";
  ExpectFileError(ErrorOf([&] { WriteMembersFile(relative, MemberList{"a"}); }), "Cannot create file",
                  tarq::AddTrailingBackslash(current.data()) + relative,
                  {ERROR_PATH_NOT_FOUND});
}

// A folder occupies the member file's name; the save must neither remove it nor leave a temporary
// file beside it.
TEST_F(ListStoreTest, SavingOverAFolderFailsAndKeepsIt) {
  const std::string folder = ListsDirectory() + "news (0).txt";
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteFileBytes(folder + "\\inside.txt", "inside");
  MailingList list;
  list.membersFile = folder;
  ExpectFileError(ErrorOf([&] { SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn); }),
                  "Cannot create file", folder, {ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS});
  EXPECT_EQ(FileBytes(folder + "\\inside.txt"), "inside");
  EXPECT_EQ(FolderEntries(ListsDirectory()), (Entries{"news (0).txt"}));
}

struct LoadFaultCase {
  const char* what;
  Fault fault;
  bool loads;
};

// Loading fails beside a writer, even one that shares reading, because the load does not share
// writing in return. Values ahead of the member file, such as from, are filled in before the
// failure, so the caller is left with a partly read list.
TEST_F(ListStoreTest, LoadingShutsOutWritersButNotReaders) {
  const LoadFaultCase cases[] = {
      {"held open without sharing", Fault::HeldWithoutSharing, false},
      {"held by a writer", Fault::HeldByAWriter, false},
      {"held by a reader", Fault::HeldByAReader, true},
      {"read-only", Fault::ReadOnly, true},
  };
  const std::string path = ListsDirectory() + "news (0).txt";
  MailingList stored;
  stored.from = "news@example.org";
  stored.joinSubject = "stored subject";
  stored.membersFile = path;
  stored.members = {"old@example.org", "older@example.org"};
  SaveList(kNews, stored, ListsDirectory(), SavePolicy::OnItsOwn);

  for (const auto& c : cases) {
    MailingList list;
    // Differs from the stored subject on purpose: it must survive a failed load and be overwritten
    // by a successful one.
    list.joinSubject = "shown subject";
    std::string error;
    {
      const auto fault = Apply(c.fault, path);
      error = ErrorOf([&] { ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read); });
    }
    EXPECT_EQ(list.from, "news@example.org") << c.what;
    EXPECT_EQ(list.membersFile, path) << c.what;
    if (c.loads) {
      EXPECT_EQ(error, "<no error>") << c.what;
      EXPECT_EQ(list, stored) << c.what;
    } else {
      ExpectFileError(error, "Cannot open file", path, {ERROR_SHARING_VIOLATION});
      // The values after "Members" are not read.
      EXPECT_EQ(list.joinSubject, "shown subject") << c.what;
      EXPECT_TRUE(list.members.empty()) << c.what;
    }
  }
}

// Files are read in pieces; a line end cut between two pieces must still count once.
TEST_F(ListStoreTest, LongLinesAcrossReadPiecesComeBackWhole) {
  const std::string path = ListsDirectory() + "news (0).txt";
  // Likely piece sizes, each tried from two below to one above. For 65536, length 65534 puts CR LF
  // just before the cut, 65535 puts CR before it and LF after, 65536 starts the next piece with CR
  // LF, and 65537 cuts the line itself.
  for (std::size_t boundary : {std::size_t{64} << 10, std::size_t{256} << 10, std::size_t{1} << 20}) {
    for (std::size_t length = boundary - 2; length <= boundary + 1; ++length) {
      const std::string line(length, 'a');
      // CR LF, a lone CR and a lone LF each end a line, and the final one adds no empty entry.
      WriteFileBytes(path, line + "\r\nb@x.org\r" + line + "\n");
      EXPECT_EQ(ReadMembersFile(path).ToVector(), (Entries{line, "b@x.org", line})) << length;
    }
  }
}

// A child process saves a big list over and over, alternating two member lists, and
// is killed at a range of moments while it saves; the file must then hold one of the
// two versions whole.
TEST_F(ListStoreTest, AProcessKilledWhileSavingLeavesOneWholeVersionOfTheFile) {
  const std::string path = ListsDirectory() + "killtest (0).txt";
  const std::string firstBytes = MemberFileBytes(NumberedMembers(200000, "member", "example.org"));
  const std::string secondBytes = MemberFileBytes(NumberedMembers(120000, "other", "example.net"));
  // This content equals neither version and would count as broken, so the first round passes only
  // if a save was completed before the kill.
  WriteFileBytes(path, MemberFileBytes(NumberedMembers(1000, "old", "example.com")));

  std::array<char, MAX_PATH> module{};
  GetModuleFileNameA(nullptr, module.data(), static_cast<DWORD>(module.size()));
  std::string saver = module.data();
  saver = saver.substr(0, saver.find_last_of('\\') + 1) + MEMBER_SAVER;

  std::string outcomes;
  for (DWORD delay : {0u, 2u, 5u, 10u, 20u, 35u, 50u, 75u, 100u, 150u}) {
    const std::string eventName = "tarq-member-saver-" + std::to_string(GetCurrentProcessId());
    // Manual reset, initially unset. Closing it at the end of each round gives the next round a
    // fresh event instead of a signalled one.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(ready, nullptr);
    std::string commandLine = "\"" + saver + "\" \"" + path + "\" " + eventName;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(tarq::test::StartProcess(saver.c_str(), commandLine, FALSE, 0, nullptr, startup, process));
    // With the process in the wait, a saver that exits early ends it at once with WAIT_OBJECT_0 +
    // 1 instead of after a minute.
    const HANDLE waits[] = {ready, process.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0) << "the saver did not start";
    Sleep(delay);
    TerminateProcess(process.hProcess, 9);
    // TerminateProcess only starts the ending; the file is read once the process and its handles
    // are gone.
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(ready);

    const std::string bytes = FileBytes(path).value_or("");
    const std::string outcome = bytes == firstBytes    ? "first"
                                : bytes == secondBytes ? "second"
                                                       : "broken (" + std::to_string(bytes.size()) + " bytes)";
    EXPECT_TRUE(outcome == "first" || outcome == "second") << "killed " << delay << " ms in: " << outcome;
    outcomes += " " + std::to_string(delay) + " ms: " + outcome + ";";
  }
  std::printf("file found after each kill:%s\n", outcomes.c_str());
}

// ---- Replacing a member file that another program changes meanwhile ----

std::string LinesOf(const Entries& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

// The callback gets the file as just read and returns the list to write. Its first answer, made
// from a and b, is dropped because the file changed; the second, made from a and joined with c
// appended, reaches the disk.
TEST_F(ListStoreTest, AChangeBetweenTheReadAndTheSwapIsSeenAndTheDecisionMadeAgainOnIt) {
  const std::string path = ListsDirectory() + "news (0).txt";
  WriteFileBytes(path, "a@x.org\r\nb@x.org\r\n");
  std::vector<Entries> seen;
  MemberList decided;
  const MembersReplaced replaced = ReplaceMembersFile(path, [&](MembersFileContent& now) -> const MemberList* {
    seen.push_back(now.members.ToVector());
    // The first time, the service takes a join and a leave after the read.
    if (seen.size() == 1) {
      EXPECT_EQ(tarq::test::MailJoinsAndLeaves(path, {"+joined@x.org", "-b@x.org"}), 0u);
    }
    // The returned pointer is used after the callback ends, so the list lives outside it.
    // Assigning it afresh discards the first round's decision.
    decided = now.members;
    decided.Append("c@x.org");
    return &decided;
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (Entries{"a@x.org", "b@x.org"}));
  EXPECT_EQ(seen[1], (Entries{"a@x.org", "joined@x.org"}));
  EXPECT_TRUE(replaced.written);
  const std::string expected = "a@x.org\r\njoined@x.org\r\nc@x.org\r\n";
  EXPECT_EQ(FileBytes(path), expected);
  // The stamp is of the file as written: a later replacement that expects it
  // need not read the file.
  EXPECT_EQ(replaced.stamp.size, expected.size());
  EXPECT_EQ(ReadMembersFileContent(path).stamp, replaced.stamp);
  EXPECT_EQ(FolderEntries(ListsDirectory()), (Entries{"news (0).txt"}));
}

// Both addresses with their line end take 11 bytes, and the time is set back by hand, so size and
// time match. Only a comparison of the bytes can lead to the second call.
TEST_F(ListStoreTest, AFileRewrittenWithTheSameSizeAndTimeIsToldApartByItsBytes) {
  const std::string path = ListsDirectory() + "news (0).txt";
  WriteFileBytes(path, "ann@x.org\r\n");
  int calls = 0;
  const MemberList keep{"kept@x.org"};
  const MembersReplaced replaced = ReplaceMembersFile(path, [&](MembersFileContent& now) -> const MemberList* {
    if (++calls == 1) {
      // Another program's rewrite within the clock's step: same size, same time.
      EXPECT_EQ(tarq::test::MailJoinsAndLeaves(path, {"-ann@x.org", "+bob@x.org"}), 0u);
      HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
      FILETIME time{static_cast<DWORD>(now.stamp.lastWriteTime), static_cast<DWORD>(now.stamp.lastWriteTime >> 32)};
      EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
      CloseHandle(file);
    } else {
      EXPECT_EQ(now.members.ToVector(), Entries{"bob@x.org"});
    }
    return &keep;
  });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(replaced.written);
  EXPECT_EQ(FileBytes(path), "kept@x.org\r\n");
}

TEST_F(ListStoreTest, AFileThatKeepsChangingIsLeftAsTheOtherProgramWroteIt) {
  const std::string path = ListsDirectory() + "news (0).txt";
  WriteFileBytes(path, "a@x.org\r\n");
  int calls = 0;
  const MemberList mine{"mine@x.org"};
  const std::string error = ErrorOf([&] {
    static_cast<void>(ReplaceMembersFile(path, [&](MembersFileContent&) -> const MemberList* {  // throws
      ++calls;
      EXPECT_EQ(tarq::test::MailJoinsAndLeaves(path, {"+j" + std::to_string(calls) + "@x.org"}), 0u);
      return &mine;
    }));
  });
  EXPECT_GE(calls, 2);
  EXPECT_EQ(error, "The member file \"" + path + "\" kept changing while it was being replaced: another program (the "
                   "service, taking joins and leaves by mail) wrote it " + std::to_string(calls) +
                   " times in a row. Nothing was written; try again.");
  Entries joins{"a@x.org"};
  for (int i = 1; i <= calls; ++i) joins.push_back("j" + std::to_string(i) + "@x.org");
  EXPECT_EQ(FileBytes(path), LinesOf(joins));
  EXPECT_EQ(FolderEntries(ListsDirectory()), (Entries{"news (0).txt"}));
}

TEST_F(ListStoreTest, AFileStillAsItsStampSaysIsNotParsedAgain) {
  const std::string path = ListsDirectory() + "news (0).txt";
  WriteFileBytes(path, "a@x.org\r\n");
  const MemberFileStamp read = ReadMembersFileContent(path).stamp;
  const MemberList mine{"b@x.org"};
  std::vector<std::pair<MemberFileStamp, Entries>> seen;
  const auto decide = [&](MembersFileContent& now) -> const MemberList* {
    seen.push_back({now.stamp, now.members.ToVector()});
    return &mine;
  };
  const MembersReplaced first = ReplaceMembersFile(path, decide, &read);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, read);
  EXPECT_TRUE(seen[0].second.empty()) << "not parsed";
  // A stamp the file no longer matches: the file is read whole.
  EXPECT_TRUE(ReplaceMembersFile(path, decide, &read).written);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].first, first.stamp);
  EXPECT_EQ(seen[1].second, Entries{"b@x.org"});
}

}  // namespace

// The one-step replacement of a file through a temporary file beside it, on real
// files: what the temporary file is called, that the target is always whole, and
// that no temporary file stays behind, whichever step fails.
#include "store/file_swap.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/list_fixture.h"

namespace {

using tarq::store::BytesFiller;
using tarq::store::FileFiller;
using tarq::store::FileSwap;
using tarq::store::PiecesFiller;
using tarq::store::PieceSink;
using tarq::store::ReplaceFileWith;
using tarq::store::SwapWay;
using tarq::test::ErrorOf;
using tarq::test::FileBytes;
using tarq::test::FolderEntries;
using tarq::test::TempFolder;
using tarq::test::WriteFileBytes;
using Entries = std::vector<std::string>;

constexpr char kOldBytes[] = "old@example.org\r\n";
constexpr char kNewBytes[] = "new@example.org\r\nnewer@example.org\r\n";

// Opens the file without sharing for as long as it lives, so that nothing can take
// its place.
class UnsharedHold {
 public:
  // Share mode 0 makes other attempts to read, write or delete the file fail until the handle
  // closes. The file must exist already, as OPEN_EXISTING creates none. A failed open is reported
  // with EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor.
  explicit UnsharedHold(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  ~UnsharedHold() { CloseHandle(handle_); }
  // A copy would close the same handle a second time.
  UnsharedHold(const UnsharedHold&) = delete;
  UnsharedHold& operator=(const UnsharedHold&) = delete;

 private:
  HANDLE handle_;
};

TEST(FileSwap, TheTemporaryFileBesideTheTargetBearsThePrefixAndTakesTheTargetsPlaceWhole) {
  for (const char* prefix : {tarq::store::kMemberFileSwapPrefix, tarq::store::kCopySwapPrefix,
                             tarq::store::kWholeFileSwapPrefix, tarq::store::kSettingsFileSwapPrefix}) {
    for (const bool targetExists : {true, false}) {
      SCOPED_TRACE(std::string(prefix) + (targetExists ? ", over a file" : ", where there is none"));
      const TempFolder folder;
      const std::string target = folder.Path() + "\\news (0).txt";
      if (targetExists) WriteFileBytes(target, kOldBytes);
      Entries whileFilling;
      std::string filled;
      // The folder is listed from inside the filler, because the temporary name is gone once
      // ReplaceFileWith returns. The listing comes before a byte is put, so it also shows that the
      // temporary file exists when the filler is called.
      const FileFiller fill = [&](const std::string& temporaryPath) {
        whileFilling = FolderEntries(folder.Path());
        filled = temporaryPath;
        // The two pieces joined are kNewBytes, which the target must hold afterwards.
        return PiecesFiller([](const PieceSink& put) {
          EXPECT_TRUE(put("new@example.org\r\n"));
          EXPECT_TRUE(put("newer@example.org\r\n"));
        })(temporaryPath);
      };
      EXPECT_EQ(ReplaceFileWith(target, prefix, fill), 0u);
      // The temporary file was the only other file of the folder, named by the prefix.
      ASSERT_EQ(whileFilling.size(), targetExists ? 2u : 1u);
      // The order of the listing is not relied on: the temporary file is whichever entry is not
      // the target. Where there is no target, front and back are the same entry. The size check
      // has to come first, since front() of an empty vector is undefined.
      const std::string& temporaryName = whileFilling.front() == "news (0).txt" ? whileFilling.back() : whileFilling.front();
      EXPECT_EQ(temporaryName.rfind(prefix, 0), 0u) << temporaryName;
      EXPECT_TRUE(temporaryName.ends_with(".tmp")) << temporaryName;
      EXPECT_EQ(filled, folder.Path() + "\\" + temporaryName);
      EXPECT_EQ(FileBytes(target), kNewBytes);
      EXPECT_EQ(FolderEntries(folder.Path()), Entries{"news (0).txt"});
    }
  }
}

struct FailureCase {
  const char* what;
  // Makes the step fail; gives what must stay held while the swap runs.
  std::function<std::shared_ptr<void>(const std::string& target)> prepare;
  // Gives 0 or a Windows error code, which the swap is expected to hand on, or throws.
  FileFiller fill;
  std::vector<unsigned long> codes;  // one of them comes back; none: it throws
};

TEST(FileSwap, AFailureAtAnyStepLeavesTheTargetAsItWasAndNoTemporaryFile) {
  const auto none = [](const std::string&) { return std::shared_ptr<void>(); };
  const FailureCase cases[] = {
      {"the filler fails after a piece", none,
       [](const std::string& temporaryPath) -> unsigned long {
         // Some bytes are written before the failure, so that a partly filled temporary file has
         // to be cleaned up.
         BytesFiller("half")(temporaryPath);
         return ERROR_DISK_FULL;
       },
       {ERROR_DISK_FULL}},
      {"the filler fails after marking the temporary file read-only, as a copy of a read-only file is", none,
       [](const std::string& temporaryPath) -> unsigned long {
         BytesFiller("half")(temporaryPath);
         // Windows refuses to delete a read-only file, so this mark has to be cleared before the
         // temporary file can be removed.
         SetFileAttributesA(temporaryPath.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
         return ERROR_ACCESS_DENIED;
       },
       {ERROR_ACCESS_DENIED}},
      {"the filler throws", none,
       [](const std::string& temporaryPath) -> unsigned long {
         BytesFiller("half")(temporaryPath);
         throw tarq::store::StoreError("the filler gave up");
       },
       {}},
      {"the target is held open without sharing",
       [](const std::string& target) { return std::make_shared<UnsharedHold>(target); }, BytesFiller(kNewBytes),
       {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    const std::string target = folder.Path() + "\\news (0).txt";
    WriteFileBytes(target, kOldBytes);
    unsigned long code = 0;
    std::string error;
    {
      // The hold must last through the swap and end before the checks below, which could not read
      // a target held without sharing; hence the inner block.
      const auto held = c.prepare(target);
      error = ErrorOf([&] { code = ReplaceFileWith(target, tarq::store::kMemberFileSwapPrefix, c.fill); });
    }
    // When the filler throws, code keeps its initial 0, so that case is judged by the message
    // alone.
    if (c.codes.empty()) {
      EXPECT_EQ(error, "the filler gave up");
    } else {
      EXPECT_EQ(error, "<no error>");
      EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), code), c.codes.end()) << code;
    }
    EXPECT_EQ(FileBytes(target), kOldBytes);
    EXPECT_EQ(FolderEntries(folder.Path()), Entries{"news (0).txt"});
  }
}

// The filler would report success, so the code that is not 0 must come from failing to make the
// temporary file. Which code it is stays open.
TEST(FileSwap, AMissingFolderMakesNoTemporaryFileAndNothingIsFilled) {
  const TempFolder folder;
  bool filled = false;
  const unsigned long code =
      ReplaceFileWith(folder.Path() + "\\gone\\news (0).txt", tarq::store::kCopySwapPrefix, [&](const std::string&) {
        filled = true;
        return 0ul;
      });
  EXPECT_NE(code, 0u);
  EXPECT_FALSE(filled);
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(FileSwap, TheBackupWayKeepsTheReplacedTargetAtTheBackupPath) {
  const TempFolder folder;
  const std::string target = folder.Path() + "\\news (0).txt";
  const std::string backup = folder.Path() + "\\kept.txt";
  WriteFileBytes(target, kOldBytes);
  FileSwap swap(target, tarq::store::kMemberFileSwapPrefix);
  ASSERT_EQ(swap.Fill(BytesFiller(kNewBytes)), 0u);
  // SwapIn puts the filled temporary file in place, so Fill has to succeed first. The way holds a
  // pointer to the backup path, so that string must outlive the call.
  EXPECT_EQ(swap.SwapIn(SwapWay{&backup}), 0u);
  EXPECT_EQ(FileBytes(target), kNewBytes);
  EXPECT_EQ(FileBytes(backup), kOldBytes);
  EXPECT_EQ(FolderEntries(folder.Path()), (Entries{"kept.txt", "news (0).txt"}));
}

TEST(FileSwap, MarksClearedForTheMoveArePutBackWhenTheMoveFails) {
  const TempFolder folder;
  const std::string target = folder.Path() + "\\news (0).txt";
  WriteFileBytes(target, kOldBytes);
  constexpr DWORD kMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), kMarks));
  {
    const UnsharedHold held(target);
    // No backup path is given here, and the second value asks for a target with marks to be
    // replaced too. The hold makes the move fail.
    EXPECT_NE(ReplaceFileWith(target, tarq::store::kCopySwapPrefix, BytesFiller(kNewBytes), SwapWay{nullptr, true}), 0u);
  }
  // The mask leaves out other attributes the file may bear, such as the archive one.
  EXPECT_EQ(GetFileAttributesA(target.c_str()) & kMarks, kMarks);
  EXPECT_EQ(FileBytes(target), kOldBytes);
  EXPECT_EQ(FolderEntries(folder.Path()), Entries{"news (0).txt"});
  // Without this the file would stay read-only and could not be deleted with its folder.
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

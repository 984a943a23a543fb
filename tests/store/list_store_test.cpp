/*
 * Runs the list store against a real registry key and lists folder provided by the ListStoreTest
 * fixture. Most tests save a MailingList with SaveList, look at the raw values and member file
 * bytes it left, and load them again with ReadList; others plant raw values or files first to see
 * how loading copes. A list lives in two places, its registry key and the member file that the
 * "Members" value names, so the tests check both. Deleting a key leaves the file behind, which is
 * why new file names carry a number. The last tests cover comparing names and measuring them
 * against the lists folder.
 */
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/global_settings.h"
#include "store/list_names.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/password_value.h"
#include "tests/support/list_fixture.h"

namespace {

using tarq::test::ErrorOf;

using namespace tarq::store;
using tarq::test::Dword;
using tarq::test::FileBytes;
using tarq::test::FolderEntries;
using tarq::test::ListStoreTest;
using tarq::test::PathIsFile;
using tarq::test::ReadRaw;
using tarq::test::SzData;
using tarq::test::WriteFileBytes;
using tarq::test::WriteRaw;
using Entries = std::vector<std::string>;

const std::string kNews = "news";

std::optional<tarq::test::RawValue> Stored(const std::string& value, const std::string& list = kNews) {
  return ReadRaw(ListKeyPath(list), value);
}

// The stored value's type and bytes, for comparing in one step.
std::string StoredForm(const std::string& value) {
  // A missing value and a value of another type get marks of their own, so neither can equal what
  // Sz() or Dw() builds.
  const auto raw = Stored(value);
  if (!raw) return "<missing>";
  return (raw->type == REG_SZ ? "SZ:" : raw->type == REG_DWORD ? "DWORD:" : "other:") + raw->data;
}

std::string Sz(const std::string& text) { return "SZ:" + SzData(text); }
// The cast keeps the bit pattern, so a negative number such as -1 is compared as 0xFFFFFFFF.
std::string Dw(std::int32_t value) { return "DWORD:" + Dword(static_cast<std::uint32_t>(value)); }


// The reset comes first because ApplyNewListTexts fills in only the texts of a new list and leaves
// fields such as the port and the members as they are.
MailingList NewList() {
  MailingList list;
  ResetList(list);
  ApplyNewListTexts(list);
  return list;
}

// Byte 0 is left out because it would end a registry string. The counter is an int, as an unsigned
// char could never exceed 255 and the loop would not end.
std::string AllBytes() {
  std::string bytes;
  for (int byte = 1; byte <= 255; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

// Every field away from its default.
MailingList Unusual(const std::string& membersFile) {
  // The values are also awkward to store: blanks at both ends, a negative port, a password with
  // commas and quotes, and an empty member in the middle. A field that saving or loading trims,
  // splits or skips then shows up in a comparison.
  MailingList list;
  list.from = " list@example.org ";
  list.autoregister = true;
  list.replyToList = false;
  list.popHost = "pop.example.org";
  list.popPort = "-5";
  list.popMd5 = true;
  list.popId = "pop id";
  list.popPassword = "p\xe4ss \"w,rd\"";
  list.membersFile = membersFile;
  list.members = {" lead@example.org", "trail@example.org ", "a,b", "\"quoted\"", "", "x@y.z"};
  list.joinSubject = "Welcome";
  list.joinMessage = AllBytes();
  list.unjoinSubject = "Bye";
  list.unjoinMessage = "See you";
  list.messageSingleReply = "Reply to %s";
  list.registrationInfo = {"", " a ", "b,c"};
  list.signature = {"--", "\"sig\""};
  list.replyTextDown = true;
  return list;
}

TEST_F(ListStoreTest, NewListIsStoredAtOnceWithBlankDefaultsAndNewListTexts) {
  MailingList list = NewList();
  // The record has no member file yet, so SaveList picks a name, creates the file and writes the
  // path back into the record.
  SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn);

  const std::string membersFile = ListsDirectory() + "news (0).txt";
  EXPECT_EQ(list.membersFile, membersFile);
  // The two list-valued fields are stored as one comma-separated string. Entries holding blanks
  // are put in quotes, so the single blank that opens the signature becomes "\" \"" and survives.
  const std::pair<const char*, std::string> expected[] = {
      {"From", Sz("")},
      {"Autoregister", Dw(0)},
      {"Reply to list", Dw(1)},
      {"POP Host", Sz("")},
      {"POP Port", Dw(110)},
      {"POP Authentication", Dw(2)},
      {"POP ID", Sz("")},
      {"Members", Sz(membersFile)},
      {"Join subject", Sz("You have been added to the list")},
      {"Join message", Sz("Thank you for joining the list.")},
      {"Unjoin subject", Sz("You have been deleted from the list")},
      {"Unjoin message", Sz("Thank you for using this list. You are welcome to join it again in the future.")},
      {"Message single reply", Sz("To reply to the original sender and not to the list, reply to %s")},
      {"Registration info",
       Sz("\" \",\"~~ \",\"To automatically join/unjoin this list, send a message with \",\"the subject #REGISTER# or "
          "#UNREGISTER#\"")},
      {"Signature", Sz("\" \",\"-- \",\"Have a nice day\"")},
      {"Reply text down", Dw(0)},
  };
  for (const auto& [value, form] : expected) EXPECT_EQ(StoredForm(value), form) << value;
  // The password is checked by deciphering it and not by its stored bytes. The data is cut at its
  // first NUL, so a terminator is not deciphered along with the text.
  const auto password = Stored("POP Password");
  ASSERT_TRUE(password);
  EXPECT_EQ(password->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(DecipherPassword(password->data.substr(0, password->data.find('\0'))), "");

  // A list without members still gets a file, of zero length.
  EXPECT_TRUE(PathIsFile(membersFile));
  EXPECT_EQ(FileBytes(membersFile), "");
  // A save with SavePolicy::OnItsOwn also writes this value under the product key. Other tests use
  // its absence as proof that no signal was given.
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "IPC")->data, Dword(999));
}

// Starts from a record with a sender, port and member already set, because a helper that reset the
// record first would wipe them unnoticed if they were at their defaults.
TEST_F(ListStoreTest, NewListTextsLeaveTheOtherFields) {
  MailingList list;
  list.from = "kept@example.org";
  list.popPort = "995";
  list.members = {"kept"};
  ApplyNewListTexts(list);
  EXPECT_EQ(list.from, "kept@example.org");
  EXPECT_EQ(list.popPort, "995");
  EXPECT_EQ(list.members, (MemberList{"kept"}));
  EXPECT_EQ(list.signature, (Entries{" ", "-- ", "Have a nice day"}));
  EXPECT_EQ(list.registrationInfo,
            (Entries{" ", "~~ ", "To automatically join/unjoin this list, send a message with ",
                     "the subject #REGISTER# or #UNREGISTER#"}));
}

TEST_F(ListStoreTest, ResetGivesBlankDefaultsWithoutMembersOrFile) {
  // Starting from a record with no field at its default means that a field the reset forgets makes
  // the comparison below fail.
  MailingList list = Unusual("C:\\somewhere.txt");
  ResetList(list);
  EXPECT_EQ(list, MailingList{});
  EXPECT_EQ(list.popPort, "110");
  EXPECT_TRUE(list.replyToList);
  EXPECT_FALSE(list.popMd5);
  EXPECT_TRUE(list.membersFile.empty());
  EXPECT_TRUE(list.members.empty());
}

TEST_F(ListStoreTest, EveryFieldComesBackAsSavedAndIsStoredInItsByteForm) {
  // The member file path is set beforehand, so the save uses it instead of choosing a name.
  MailingList saved = Unusual(ListsDirectory() + "news (0).txt");
  SaveList(kNews, saved, ListsDirectory(), SavePolicy::OnItsOwn);

  EXPECT_EQ(StoredForm("From"), Sz(" list@example.org "));
  EXPECT_EQ(StoredForm("Autoregister"), Dw(1));
  EXPECT_EQ(StoredForm("Reply to list"), Dw(0));
  // -5 is 0xFFFFFFFB as 32 bits, and the lowest byte is stored first.
  EXPECT_EQ(StoredForm("POP Port"), "DWORD:\xfb\xff\xff\xff");
  EXPECT_EQ(StoredForm("POP Authentication"), Dw(0));
  EXPECT_EQ(StoredForm("Join message"), Sz(AllBytes()));
  // The entries are empty, " a " and "b,c". The empty one leaves nothing before the first comma;
  // the others are quoted because of their blanks and their comma.
  EXPECT_EQ(StoredForm("Registration info"), Sz(",\" a \",\"b,c\""));
  EXPECT_EQ(StoredForm("Reply text down"), Dw(1));
  // Members are written one to a line without quoting or trimming, and the last line is ended too.
  // The empty fifth member becomes an empty line, which keeps the sixth in its place when the file
  // is read.
  EXPECT_EQ(FileBytes(saved.membersFile),
            " lead@example.org\r\ntrail@example.org \r\na,b\r\n\"quoted\"\r\n\r\nx@y.z\r\n");

  MailingList loaded;
  ResetList(loaded);
  ReadList(kNews, loaded, ReadPolicy::Lenient, MembersReading::Read);
  // Comparing whole records covers the fields not checked byte by byte above, among them the
  // password, which has to survive being enciphered and deciphered.
  EXPECT_EQ(loaded, saved);
}

TEST_F(ListStoreTest, ASecondListGetsItsOwnFileAndTheFirstKeepsItsMembers) {
  MailingList news = NewList();
  news.members = {"a@example.org", "b@example.org"};
  SaveList(kNews, news, ListsDirectory(), SavePolicy::OnItsOwn);

  // The second list is added while the first is shown: it starts from a reset record.
  MailingList sales = NewList();
  SaveList("sales", sales, ListsDirectory(), SavePolicy::OnItsOwn);

  // The new record had no path of its own, so it cannot inherit the first list's file; sharing one
  // would let this save empty the members of "news".
  EXPECT_EQ(sales.membersFile, ListsDirectory() + "sales (0).txt");
  EXPECT_EQ(FileBytes(news.membersFile), "a@example.org\r\nb@example.org\r\n");
  EXPECT_EQ(FileBytes(sales.membersFile), "");
  EXPECT_EQ(StoredForm("Members"), Sz(news.membersFile));
}

// Callers that make several changes write them without the signal and signal once.
TEST_F(ListStoreTest, WritesWithoutTheSignalStoreTheSameAsSaves) {
  MailingList saved = NewList();
  saved.members = {"a@example.org"};
  SaveList(kNews, saved, ListsDirectory(), SavePolicy::OnItsOwn);
  const auto savedTree = ReadRaw(ListKeyPath(kNews), "POP Port");
  // Removes the keys, and the "IPC" value with them, but not the member file. The list saved next
  // therefore finds number 0 taken and gets number 1.
  tarq::test::DeleteKeyTree(ProductKeyPath());

  MailingList written = NewList();
  written.members = {"a@example.org"};
  SaveList(kNews, written, ListsDirectory(), SavePolicy::StepOfAChange);
  SaveSettings(GlobalSettings{}, SavePolicy::StepOfAChange);
  SaveListNames({kNews}, SavePolicy::StepOfAChange);
  // Three writes in a row have left no signal. A caller making such a series has to signal once
  // itself when it is finished.
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
  EXPECT_EQ(ReadRaw(ListKeyPath(kNews), "POP Port"), savedTree);
  EXPECT_EQ(written.membersFile, ListsDirectory() + "news (1).txt") << "the saved list's file is still there";
  EXPECT_EQ(FileBytes(written.membersFile), "a@example.org\r\n");
  EXPECT_EQ(ReadRaw(SettingsKeyPath(), "Lists")->data, SzData(kNews));
  EXPECT_TRUE(ReadRaw(SettingsKeyPath(), "SMTP Port"));
}

TEST_F(ListStoreTest, DeletedListKeepsItsFileAndItsNameAddedAgainGetsTheNextNumber) {
  MailingList first = NewList();
  first.members = {"old@example.org"};
  SaveList(kNews, first, ListsDirectory(), SavePolicy::OnItsOwn);
  // This name begins with the name that is deleted below, so a deletion that matched by prefix
  // would take it as well.
  MailingList neighbour = NewList();
  SaveList("newsletter", neighbour, ListsDirectory(), SavePolicy::OnItsOwn);
  // Windows does not delete a key that has subkeys with a plain RegDeleteKey call, so this nested
  // key makes sure the removal works through the whole tree.
  WriteRaw(ListKeyPath(kNews) + "\\nested", "x", REG_SZ, SzData("y"));

  EXPECT_EQ(DeleteListKey(kNews), tarq::store::KeyRemoval::Gone);
  EXPECT_FALSE(KeyExists(ListKeyPath(kNews)));
  EXPECT_TRUE(KeyExists(ListKeyPath("newsletter")));
  EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "old@example.org\r\n");

  MailingList again = NewList();
  // The old file still holds the former members. The fresh list must neither load nor overwrite
  // them, so it moves on to the next free number.
  SaveList(kNews, again, ListsDirectory(), SavePolicy::OnItsOwn);
  EXPECT_EQ(again.membersFile, ListsDirectory() + "news (1).txt");
  EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "old@example.org\r\n");
  EXPECT_EQ(FolderEntries(ListsDirectory()),
            (Entries{"news (0).txt", "news (1).txt", "newsletter (0).txt"}));
}

TEST_F(ListStoreTest, DeletingAListWithoutAKeyCreatesNothing) {
  // A key that was never there counts as gone, so callers need not check for it first. The parent
  // key must not appear as a side effect either.
  EXPECT_EQ(DeleteListKey(kNews), tarq::store::KeyRemoval::Gone);
  EXPECT_FALSE(KeyExists(ListKeyPath(kNews)));
  EXPECT_FALSE(KeyExists(ListsKeyPath()));
}

TEST_F(ListStoreTest, NewFileNameSkipsFilesButNotFolders) {
  WriteFileBytes(ListsDirectory() + "news (0).txt", "");
  WriteFileBytes(ListsDirectory() + "news (1).txt", "");
  // Numbers 0 and 1 are taken by files. Number 2 is taken only by a folder, which does not count,
  // so it is the number given out.
  CreateDirectoryA((ListsDirectory() + "news (2).txt").c_str(), nullptr);
  EXPECT_EQ(NewMembersFileName(ListsDirectory(), kNews), ListsDirectory() + "news (2).txt");
  // The backslash is added when the directory lacks it.
  EXPECT_EQ(NewMembersFileName(ListsDirectory().substr(0, ListsDirectory().size() - 1), "sales"),
            ListsDirectory() + "sales (0).txt");
}

TEST_F(ListStoreTest, LoadingANameWithoutAKeyCreatesNoKeyAndKeepsTheFields) {
  // The record is filled beforehand to show that a name without a key leaves the fields alone
  // instead of resetting them. Callers wanting defaults call ResetList before ReadList.
  MailingList list = Unusual("C:\\previous.txt");
  const MailingList before = list;
  ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read);

  EXPECT_FALSE(KeyExists(ListsKeyPath())) << "loading creates no key; the first save does";
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));

  // Only the member file's path is forgotten: it belonged to the list shown before.
  MailingList expected = before;
  // Were the old path kept, the next save under this name would write into the member file of
  // another list.
  expected.membersFile.clear();
  EXPECT_EQ(list, expected);
}

struct AuthenticationCase {
  std::uint32_t stored;
  bool md5;
  std::int32_t savedBack;
};

// Only the flag is kept in memory, so the stored number is not preserved: 1, 7 and 0xFFFFFFFF all
// load as "not MD5" and go back as 2, while 0 loads as MD5 and goes back as 0.
TEST_F(ListStoreTest, PopAuthenticationIsMd5OnlyWhenZeroAndOtherwiseSavedAsTwo) {
  const AuthenticationCase cases[] = {{0, true, 0}, {1, false, 2}, {2, false, 2}, {7, false, 2},
                                      {0xFFFFFFFFu, false, 2}};
  for (const auto& c : cases) {
    WriteRaw(ListKeyPath(kNews), "POP Authentication", REG_DWORD, Dword(c.stored));
    MailingList list;
    ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read);
    EXPECT_EQ(list.popMd5, c.md5) << c.stored;
    SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn);
    EXPECT_EQ(StoredForm("POP Authentication"), Dw(c.savedBack)) << c.stored;
  }
}

// The text typed, the number it is stored as and the text a later load gives. The last is made
// from the number, so " 25" comes back as "25".
struct PortCase {
  std::string field;
  std::int32_t stored;
  std::string loaded;
};

TEST_F(ListStoreTest, PopPortIsStoredAsANumberWith110ForAnythingElse) {
  // The whole text must be a number that fits 32 signed bits. A leading blank passes but a
  // trailing one does not, "$" introduces hexadecimal, so $FFFFFFFF wraps to -1, and 2147483648 is
  // one too many and falls back to 110.
  const PortCase cases[] = {
      {"995", 995, "995"}, {"", 110, "110"},         {"pop3", 110, "110"},
      {"-1", -1, "-1"},    {"0", 0, "0"},            {"$FFFFFFFF", -1, "-1"},
      {" 25", 25, "25"},   {"25 ", 110, "110"},      {"2147483648", 110, "110"},
  };
  for (const auto& c : cases) {
    // A new record has no member file, so each round of this loop leaves another numbered file in
    // the folder; only the port matters here.
    MailingList list = NewList();
    list.popPort = c.field;
    SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn);
    EXPECT_EQ(StoredForm("POP Port"), Dw(c.stored)) << c.field;
    MailingList loaded;
    ReadList(kNews, loaded, ReadPolicy::Lenient, MembersReading::Read);
    EXPECT_EQ(loaded.popPort, c.loaded) << c.field;
  }
}

// How each value's field is carried from one record to another, in the key's order.
struct FieldCopy {
  const char* value;
  std::function<void(const MailingList&, MailingList&)> copy;
};

// The order must match the order in which ReadList reads the values, since the test below copies
// the entries before a failing one to work out what was already loaded. A value added to the store
// belongs here at the same position.
const std::vector<FieldCopy>& FieldsInOrder() {
  static const std::vector<FieldCopy> fields{
      {"From", [](const MailingList& a, MailingList& b) { b.from = a.from; }},
      {"Autoregister", [](const MailingList& a, MailingList& b) { b.autoregister = a.autoregister; }},
      {"Reply to list", [](const MailingList& a, MailingList& b) { b.replyToList = a.replyToList; }},
      {"POP Host", [](const MailingList& a, MailingList& b) { b.popHost = a.popHost; }},
      {"POP Port", [](const MailingList& a, MailingList& b) { b.popPort = a.popPort; }},
      {"POP Authentication", [](const MailingList& a, MailingList& b) { b.popMd5 = a.popMd5; }},
      {"POP ID", [](const MailingList& a, MailingList& b) { b.popId = a.popId; }},
      {"POP Password", [](const MailingList& a, MailingList& b) { b.popPassword = a.popPassword; }},
      {"Members",
       [](const MailingList& a, MailingList& b) {
         // One value stands for two fields: the path comes from the registry and the members from
         // the file it names.
         b.membersFile = a.membersFile;
         b.members = a.members;
       }},
      {"Join subject", [](const MailingList& a, MailingList& b) { b.joinSubject = a.joinSubject; }},
      {"Join message", [](const MailingList& a, MailingList& b) { b.joinMessage = a.joinMessage; }},
      {"Unjoin subject", [](const MailingList& a, MailingList& b) { b.unjoinSubject = a.unjoinSubject; }},
      {"Unjoin message", [](const MailingList& a, MailingList& b) { b.unjoinMessage = a.unjoinMessage; }},
      {"Message single reply",
       [](const MailingList& a, MailingList& b) { b.messageSingleReply = a.messageSingleReply; }},
      {"Registration info", [](const MailingList& a, MailingList& b) { b.registrationInfo = a.registrationInfo; }},
      {"Signature", [](const MailingList& a, MailingList& b) { b.signature = a.signature; }},
      {"Reply text down", [](const MailingList& a, MailingList& b) { b.replyTextDown = a.replyTextDown; }},
  };
  return fields;
}

// Differs from Unusual() in every field.
MailingList Shown() {
  // NewList supplies the flags and texts that differ, for instance autoregister off here and on in
  // Unusual(). A field equal in both records could not show whether loading had replaced it.
  MailingList list = NewList();
  list.from = "shown@example.org";
  list.popHost = "shown host";
  list.popPort = "7";
  list.popId = "shown id";
  list.popPassword = "shown";
  list.membersFile = "C:\\shown.txt";
  list.members = {"shown member"};
  return list;
}

struct WrongTypeCase {
  const char* value;
  DWORD type;
  std::string data;
};

TEST_F(ListStoreTest, AValueOfTheWrongTypeEndsLoadingNamingTheValue) {
  const WrongTypeCase cases[] = {
      {"From", REG_DWORD, Dword(1)},
      {"Autoregister", REG_SZ, SzData("1")},
      {"POP Port", REG_BINARY, "\x6e\0\0\0"},
      {"POP Authentication", REG_SZ, SzData("0")},
      {"POP Password", REG_DWORD, Dword(0)},
      {"Members", REG_DWORD, Dword(0)},
      {"Join subject", REG_MULTI_SZ, std::string("a\0\0", 3)},
      {"Registration info", REG_DWORD, Dword(1)},
      {"Reply text down", REG_SZ, SzData("1")},
  };
  const std::string storedFile = ListsDirectory() + "news (0).txt";
  const auto& fields = FieldsInOrder();
  for (const auto& c : cases) {
    // Begins each case with a clean key, so the wrong value planted for the case before cannot end
    // the loading early.
    tarq::test::DeleteKeyTree(ProductKeyPath());
    MailingList stored = Unusual(storedFile);
    SaveList(kNews, stored, ListsDirectory(), SavePolicy::OnItsOwn);
    // Replaces one value of a complete key, so the values before it are good and loading gets
    // exactly that far.
    WriteRaw(ListKeyPath(kNews), c.value, c.type, c.data);

    MailingList list = Shown();
    EXPECT_EQ(ErrorOf([&] { ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read); }),
              std::string("Invalid data type for '") + c.value + "'");

    // The fields before the value got the stored ones; the later ones kept theirs.
    MailingList expected = Shown();
    // For "POP Port" the loop copies the sender, both flags and the host from the stored list. The
    // port stays at the shown "7", and so does whatever comes after it.
    const auto failing = std::find_if(fields.begin(), fields.end(),
                                      [&](const FieldCopy& field) { return std::string(field.value) == c.value; });
    // Without a match the loop would copy all the fields and the comparison would mislead, so the
    // test stops here if a value is missing from the table.
    ASSERT_NE(failing, fields.end());
    for (auto field = fields.begin(); field != failing; ++field) field->copy(stored, expected);
    // Reading "Members" starts by forgetting the file of the list shown before.
    if (std::string(c.value) == "Members") expected.membersFile.clear();
    EXPECT_EQ(list, expected) << c.value;
  }
}

TEST_F(ListStoreTest, MissingMembersValueGivesNoMembersAndTheNextSaveNamesAFile) {
  WriteRaw(ListKeyPath(kNews), "From", REG_SZ, SzData("news@example.org"));
  // A file with the usual first name exists but the key does not mention it. It must not be read
  // as this list's members, nor overwritten by the save, which takes number 1.
  WriteFileBytes(ListsDirectory() + "news (0).txt", "someone else's\r\n");
  MailingList list;
  ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read);
  EXPECT_EQ(list.from, "news@example.org");
  EXPECT_TRUE(list.membersFile.empty());
  EXPECT_TRUE(list.members.empty());

  list.members = {"new@example.org"};
  SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn);
  EXPECT_EQ(list.membersFile, ListsDirectory() + "news (1).txt");
  EXPECT_EQ(StoredForm("Members"), Sz(list.membersFile));
  EXPECT_EQ(FileBytes(list.membersFile), "new@example.org\r\n");
  EXPECT_EQ(FileBytes(ListsDirectory() + "news (0).txt"), "someone else's\r\n");
}

TEST_F(ListStoreTest, MembersNamingAVanishedFileGiveNoMembersAndTheNextSaveCreatesThatPath) {
  // Another folder than the lists directory: the stored path is used as it stands.
  const std::string vanished = ListsDirectory() + "elsewhere\\old name (4).txt";
  CreateDirectoryA((ListsDirectory() + "elsewhere").c_str(), nullptr);
  WriteRaw(ListKeyPath(kNews), "Members", REG_SZ, SzData(vanished));
  MailingList list;
  // A leftover member shows that a path to a vanished file empties the members, so those of
  // another list are not carried over.
  list.members = {"left over"};
  ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read);
  EXPECT_EQ(list.membersFile, vanished);
  EXPECT_TRUE(list.members.empty());

  list.members = {"a@example.org"};
  // The path is already known, so the save creates that very file, and the check of the folder
  // below shows that no numbered file was added.
  SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn);
  EXPECT_EQ(StoredForm("Members"), Sz(vanished));
  EXPECT_EQ(FileBytes(vanished), "a@example.org\r\n");
  EXPECT_EQ(FolderEntries(ListsDirectory()), (Entries{"elsewhere"}));
}

TEST_F(ListStoreTest, MembersNamingAFolderGiveNoMembers) {
  const std::string folder = ListsDirectory() + "news (0).txt";
  // The path exists but cannot be read as a file. Loading treats it like a vanished one: the path
  // is kept, the members are empty and no error is raised.
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteRaw(ListKeyPath(kNews), "Members", REG_SZ, SzData(folder));
  MailingList list;
  ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read);
  EXPECT_EQ(list.membersFile, folder);
  EXPECT_TRUE(list.members.empty());
}

struct MemberFileCase {
  const char* what;
  std::string bytes;
  Entries loaded;
  std::string saved;
};

TEST_F(ListStoreTest, MemberFilesLoadAndSaveByTheirLines) {
  // CR, LF and the pair each end a line, and saving writes the pair throughout. A NUL ends the
  // reading, so "b@x" is the last member of that case and the rest is lost on saving. A lone line
  // end is one empty member, while an empty file has none.
  const MemberFileCase cases[] = {
      {"LF between, no end on the last", "a@x.org\nb@x.org", {"a@x.org", "b@x.org"}, "a@x.org\r\nb@x.org\r\n"},
      {"lone CRs", "a@x.org\rb@x.org\r", {"a@x.org", "b@x.org"}, "a@x.org\r\nb@x.org\r\n"},
      {"empty line", "a@x.org\r\n\r\nb@x.org\r\n", {"a@x.org", "", "b@x.org"}, "a@x.org\r\n\r\nb@x.org\r\n"},
      {"NUL byte", std::string("a@x.org\r\nb@x\0.org\r\nc@x.org\r\n", 26), {"a@x.org", "b@x"},
       "a@x.org\r\nb@x\r\n"},
      {"blanks, commas and quotes", " lead@x.org\r\ntrail@x.org \r\n\"Name, Jr\" <j@x.org>\r\n\t\r\n",
       {" lead@x.org", "trail@x.org ", "\"Name, Jr\" <j@x.org>", "\t"},
       " lead@x.org\r\ntrail@x.org \r\n\"Name, Jr\" <j@x.org>\r\n\t\r\n"},
      {"only a line end", "\r\n", {""}, "\r\n"},
      {"empty file", "", {}, ""},
  };
  const std::string path = ListsDirectory() + "news (0).txt";
  for (const auto& c : cases) {
    WriteRaw(ListKeyPath(kNews), "Members", REG_SZ, SzData(path));
    WriteFileBytes(path, c.bytes);
    MailingList list;
    ReadList(kNews, list, ReadPolicy::Lenient, MembersReading::Read);
    EXPECT_EQ(list.members.ToVector(), c.loaded) << c.what;
    SaveList(kNews, list, ListsDirectory(), SavePolicy::OnItsOwn);
    EXPECT_EQ(FileBytes(path), c.saved) << c.what;
    // Reading the rewritten file must give the same members again, so repeated saves do not add or
    // drop lines.
    MailingList again;
    ReadList(kNews, again, ReadPolicy::Lenient, MembersReading::Read);
    EXPECT_EQ(again.members.ToVector(), c.loaded) << c.what;
  }
}

TEST_F(ListStoreTest, NamesThatCannotBeAListKeyAreRefusedBeforeTouchingTheRegistry) {
  MailingList news = NewList();
  SaveList(kNews, news, ListsDirectory(), SavePolicy::OnItsOwn);
  // A backslash separates keys in a registry path. Unchecked, an empty name would mean the key
  // holding all the lists, "a\b" a key below another list, and "news\" might reach the existing
  // list, which for a deletion would be the wrong one.
  for (const std::string name : {"", "a\\b", "news\\"}) {
    MailingList list = NewList();
    EXPECT_EQ(ErrorOf([&] { static_cast<void>(DeleteListKey(name)); }), "Invalid list name \"" + name + "\"");
    EXPECT_EQ(ErrorOf([&] { SaveList(name, list, ListsDirectory(), SavePolicy::OnItsOwn); }),
              "Invalid list name \"" + name + "\"");
    EXPECT_EQ(ErrorOf([&] { ReadList(name, list, ReadPolicy::Lenient, MembersReading::Read); }),
              "Invalid list name \"" + name + "\"");
  }
  // The existing list survived, nothing was written into the parent key, and no key "a" was
  // created on the way to "a\b".
  EXPECT_TRUE(KeyExists(ListKeyPath(kNews)));
  EXPECT_FALSE(ReadRaw(ListsKeyPath(), "From"));
  EXPECT_FALSE(KeyExists(ListKeyPath("a")));
}

struct SameNameCase {
  std::string a;
  std::string b;
  bool same;
};

TEST(ListNameComparison, IgnoresTheCaseOfEveryLetterOfTheCodePage) {
  const SameNameCase cases[] = {
      {"news", "NEWS", true},
      {"news", "news", true},
      {"\xc4rger", "\xe4rger", true},   // Ärger, ärger
      {"\xc9t\xc9", "\xe9t\xe9", true},  // ÉTÉ, été
      {"\x8cuvre", "\x9cuvre", true},    // Œuvre, œuvre
      {"\x9f", "\xff", true},            // Ÿ, ÿ
      {"\xc4rger", "Arger", false},
      {"\xdf", "SS", false},             // ß is no upper-case SS to the registry
      {"news", "news2", false},
      {"news", "new", false},
  };
  // Both orders are tried because the answer must not depend on which name is the new one.
  for (const auto& c : cases) {
    EXPECT_EQ(SameListName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameListName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  // The folder is needed for the length rule alone; with names this short it does not affect the
  // results below.
  const std::string lists = "C:\\Program Files\\Vardel Quorin\\Lists\\";
  EXPECT_EQ(ValidateListName("\xc4rger", {"news", "\xe4rger"}, lists), std::optional<std::string>(kListNameTaken));
  EXPECT_EQ(ValidateListName("NEWS", {"news"}, lists), std::optional<std::string>(kListNameTaken));
  EXPECT_EQ(ValidateListName("CON", {}, lists), std::optional<std::string>(kListNameNotStorable));
  EXPECT_EQ(ValidateListName("\xc4rger", {"Arger"}, lists), std::nullopt);
}

// A name must fit its key and the member file it would get in this lists
// directory, measured before anything is stored.
TEST_F(ListStoreTest, ANameTooLongForItsKeyOrMemberFileIsRefusedWithTheLongestThatFits) {
  const std::string directory = ListsDirectory();
  // Measures what the path leaves for a name: the maximum less the folder and the 8 characters of
  // " (0).txt".
  const int fitsPath = kMaxPathLength - static_cast<int>(directory.size()) - static_cast<int>(std::strlen(" (0).txt"));
  ASSERT_LT(fitsPath, kMaxKeyNameLength) << "the test's folder makes the path the tighter limit";
  const std::string message = "Please, use no more than " + std::to_string(fitsPath) + " characters in the list name";
  EXPECT_EQ(ValidateListName(std::string(fitsPath, 'n'), {}, directory), std::nullopt);
  EXPECT_EQ(ValidateListName(std::string(fitsPath + 1, 'n'), {}, directory), message);

  // A name whose files 0 to 9 are left behind gets " (10).txt": one character less.
  const std::string name(fitsPath, 'n');
  // Occupies the ten one-digit numbers, so the next file needs a tail of 9 characters. The same
  // name that passed above is now one too long, which is why the limit depends on the files
  // present and not only on the folder.
  for (int n = 0; n < 10; ++n) WriteFileBytes(directory + name + " (" + std::to_string(n) + ").txt", "");
  EXPECT_EQ(ValidateListName(name, {}, directory),
            "Please, use no more than " + std::to_string(fitsPath - 1) + " characters in the list name");

  // A short lists directory still leaves the path the tighter limit.
  EXPECT_EQ(ValidateListName(std::string(256, 'k'), {}, "C:\\L\\"),
            std::optional<std::string>("Please, use no more than 246 characters in the list name"));
  // The rules of the text come first.
  EXPECT_EQ(ValidateListName(std::string(300, ' '), {}, directory), std::optional<std::string>(kListNameEmpty));
}

}  // namespace

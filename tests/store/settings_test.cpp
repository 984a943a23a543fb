/*
 * Checks how the settings record moves between a GlobalSettings object and the registry, and how
 * its fields are validated before that. Tests either plant raw registry values and read them
 * through ReadSettings, or save an object and look at the stored values with the raw helpers, so
 * that reading and writing are also checked apart from each other. The registry's product key is
 * the state they share, and a test whose cases depend on that key being absent deletes it before
 * each case. The validation tests work on an object in memory and a temporary folder, and expect
 * the product key's change signal to stay unwritten.
 */
#include <windows.h>

#include <array>
#include <cstring>
#include <functional>

#include "common/TarqCommon.h"
#include "common/file_system.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tarq::store;
using tarq::test::CleanRegistryTest;
using tarq::test::Dword;
using tarq::test::KeySecurity;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::WriteRaw;

using SettingsTest = CleanRegistryTest;

// Values picked to strain the round trip: blanks around an address, a negative number, a
// hexadecimal one, a password with quotes and a byte above 127, and list names with a blank or
// with nothing in them.
GlobalSettings Unusual() {
  GlobalSettings s;
  s.administratorsMail = " admin@example.org ";
  s.adminCanBroadcast = true;
  s.trashAddress = "trash@example.org";
  s.archiveLetters = true;
  s.archivePath = "C:\\archive";
  s.connectionTimeOut = "0";
  s.interval = "-5";
  s.log = false;
  s.sleepTime = "$10";
  s.smtpHost = "smtp.example.org";
  s.smtpPort = "2525";
  s.smtpAuthentication = true;
  s.smtpId = "user";
  s.smtpPassword = "p\xe4ss \"word\"";
  s.smtpMailerAgent = "agent";
  s.smtpHeloName = "helo";
  s.smtpUseEhlo = false;
  s.smtpPipeline = false;
  s.lists = {"news", "b c", ""};
  s.bannedAddresses = {"spam@example.org", "bad.example.org"};
  return s;
}

TEST_F(SettingsTest, FirstStartShowsDefaultsAndCreatesNoKey) {
  GlobalSettings loaded;
  // Filled in beforehand, so that the comparison with a fresh object proves the read resets the
  // field and does not merely leave it alone.
  loaded.administratorsMail = "left over";
  ReadSettings(loaded, ReadPolicy::Lenient);
  EXPECT_EQ(loaded, GlobalSettings{});
  EXPECT_FALSE(KeyExists(ProductKeyPath())) << "loading creates no key; the first save does";
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC")) << "loading writes no change signal";
}

// Whatever the policy, the window's and the console tool's alike, a record whose key
// is missing reads as its defaults and no key is created: only writing creates keys.
TEST_F(SettingsTest, ReadingARecordNeverCreatesAKey) {
  for (const bool productKeyExists : {false, true}) {
    tarq::test::DeleteKeyTree(ProductKeyPath());
    // Writing one value directly under the product key makes that key exist while the settings and
    // lists keys below it stay missing.
    if (productKeyExists) WriteRaw(ProductKeyPath(), "IPC", REG_DWORD, Dword(0));
    for (const ReadPolicy policy : {ReadPolicy::Lenient, ReadPolicy::Strict, ReadPolicy::Tolerant}) {
      SCOPED_TRACE(::testing::Message() << "policy " << static_cast<int>(policy) << ", product key "
                                        << (productKeyExists ? "there" : "missing"));
      GlobalSettings settings;
      settings.smtpHost = "left over";
      // A missing key is no error under any of the three policies, Strict included; keyFound is
      // how the caller learns of it.
      EXPECT_FALSE(ReadSettings(settings, policy).keyFound);
      EXPECT_EQ(settings, GlobalSettings{});

      MailingList list;
      list.from = "kept@example.org";
      list.membersFile = "C:\\of another list.txt";
      const ListRead read = ReadList("news", list, policy, MembersReading::Read);
      EXPECT_FALSE(read.values.keyFound);
      // Unlike ReadSettings, which goes back to the defaults, ReadList leaves this field as the
      // caller had it when the record is missing. Only the member file's path is seen to be
      // cleared.
      EXPECT_EQ(list.from, "kept@example.org");
      EXPECT_EQ(list.membersFile, "") << "the member file of the list read before is forgotten";

      EXPECT_FALSE(KeyExists(SettingsKeyPath()));
      EXPECT_FALSE(KeyExists(ListsKeyPath()));
      EXPECT_EQ(KeyExists(ProductKeyPath()), productKeyExists);
    }
  }
}

// What each policy does with a key that will not open and with a value it cannot
// read: the window shows the defaults, the console tool's reading stops with the
// error a person reads, and set reads on, naming what it could not read.
TEST_F(SettingsTest, TheReadPolicySaysWhatAKeyThatWillNotOpenAndAnUnreadableValueDo) {
  const std::string path = SettingsKeyPath();
  WriteRaw(path, "Administrators mail", REG_SZ, SzData("a@example.org"));
  WriteRaw(path, "Interval", REG_SZ, SzData("60"));  // a number stored as a text
  WriteRaw(path, "SMTP Host", REG_SZ, SzData("smtp.example.org"));
  // This text does not decipher. Lenient and Strict do not get as far as it here, because Interval
  // stops them first.
  WriteRaw(path, "SMTP Password", REG_SZ, SzData("Xgarbage"));

  // Lenient is lenient about a key that will not open, not about a value of the wrong type: there
  // it throws just as Strict does.
  for (const ReadPolicy policy : {ReadPolicy::Lenient, ReadPolicy::Strict}) {
    // Declared outside the try block so that what was read before the error can still be examined
    // after it.
    GlobalSettings settings;
    try {
      ReadSettings(settings, policy);
      ADD_FAILURE() << "no error";
    } catch (const ValueError& error) {
      EXPECT_STREQ(error.what(), "Invalid data type for 'Interval'");
    }
    EXPECT_EQ(settings.administratorsMail, "a@example.org") << "the values before it are read";
  }
  GlobalSettings tolerated;
  const RecordRead read = ReadSettings(tolerated, ReadPolicy::Tolerant);
  EXPECT_TRUE(read.keyFound);
  // The names come in the order the values are read, and a password that does not decipher counts
  // as unreadable just like a wrong type.
  EXPECT_EQ(read.unreadable, (std::vector<std::string>{"Interval", "SMTP Password"}));
  EXPECT_EQ(tolerated.interval, "180") << "its default";
  EXPECT_EQ(tolerated.smtpHost, "smtp.example.org") << "the values after it are read";

  // The key is closed only now because the writes and reads above need it open.
  KeySecurity closed(path, tarq::test::kNoAccess);
  GlobalSettings lenient;
  lenient.smtpHost = "left over";
  EXPECT_FALSE(ReadSettings(lenient, ReadPolicy::Lenient).keyFound);
  EXPECT_EQ(lenient, GlobalSettings{});
  for (const ReadPolicy policy : {ReadPolicy::Strict, ReadPolicy::Tolerant}) {
    GlobalSettings settings;
    try {
      ReadSettings(settings, policy);
      ADD_FAILURE() << "no error";
    } catch (const KeyError& error) {
      // Finding the prefix at position 0 means the message starts with it. What follows the colon
      // is left unchecked.
      EXPECT_EQ(std::string(error.what()).rfind("Cannot read the registry key \"HKEY_LOCAL_MACHINE\\" + path + "\": ", 0),
                0u)
          << error.what();
      EXPECT_TRUE(error.Refused());
    }
  }
}

TEST_F(SettingsTest, EveryValueRoundTripsWithItsKind) {
  const GlobalSettings saved = Unusual();
  SaveSettings(saved, SavePolicy::OnItsOwn);

  const std::string path = SettingsKeyPath();
  // Compares the raw bytes, so a trimmed blank or a missing or doubled terminating zero would
  // show.
  EXPECT_EQ(ReadRaw(path, "Administrators mail")->data, SzData(" admin@example.org "))
      << "stored as typed, with one terminating zero";
  EXPECT_EQ(StoredInteger(path, "Admin can broadcast"), 1);
  EXPECT_EQ(StoredInteger(path, "Connection time out"), 0);
  EXPECT_EQ(StoredInteger(path, "Interval"), -5);
  EXPECT_EQ(StoredInteger(path, "Log"), 0);
  // The dollar sign marks a hexadecimal number, so "$10" is stored as 16.
  EXPECT_EQ(StoredInteger(path, "Sleep time"), 16);
  EXPECT_EQ(StoredInteger(path, "SMTP Port"), 2525);
  EXPECT_EQ(StoredInteger(path, "SMTP Authentication"), 0) << "0 means authentication on";
  // A name with a blank is quoted, and the empty third name leaves only the comma before it. The
  // load below must turn this back into three names.
  EXPECT_EQ(StoredText(path, "Lists"), "news,\"b c\",");
  EXPECT_EQ(StoredText(path, "Banned addresses"), "spam@example.org,bad.example.org");
  const auto cipher = StoredText(path, "SMTP Password");
  ASSERT_TRUE(cipher);
  // The cipher text differs from save to save, so it is deciphered here instead of being compared
  // with a fixed text.
  EXPECT_EQ(tarq::DecryptString(*cipher, tarq::CipherKey()), saved.smtpPassword);

  GlobalSettings loaded;
  ReadSettings(loaded, ReadPolicy::Lenient);
  GlobalSettings expected = saved;
  expected.sleepTime = "16";  // integers come back as decimal text
  EXPECT_EQ(loaded, expected);
}

// SaveSettings replaces such texts by itself, without ValidateSettings having run: "ten" becomes
// 10 and an empty interval becomes 180.
TEST_F(SettingsTest, NumbersThatAreNotIntegersAreStoredAsTheirDefaults) {
  GlobalSettings s;
  s.connectionTimeOut = "ten";
  s.interval = "";
  s.sleepTime = "1 ";
  s.smtpPort = "25x";
  SaveSettings(s, SavePolicy::OnItsOwn);
  const std::string path = SettingsKeyPath();
  EXPECT_EQ(StoredInteger(path, "Connection time out"), 10);
  EXPECT_EQ(StoredInteger(path, "Interval"), 180);
  EXPECT_EQ(StoredInteger(path, "Sleep time"), 1);
  EXPECT_EQ(StoredInteger(path, "SMTP Port"), 25);
}

TEST_F(SettingsTest, SmtpAuthenticationIsOnOnlyForZero) {
  // The stored sense is inverted: 0 is on and any other number tried here is off, even one with
  // all bits set.
  const std::pair<std::uint32_t, bool> cases[] = {{0, true}, {1, false}, {2, false}, {0xFFFFFFFF, false}};
  for (const auto& [stored, on] : cases) {
    WriteRaw(SettingsKeyPath(), "SMTP Authentication", REG_DWORD, Dword(stored));
    GlobalSettings loaded;
    ReadSettings(loaded, ReadPolicy::Lenient);
    EXPECT_EQ(loaded.smtpAuthentication, on) << stored;
    // Saving reduces the stored number to 0 or 1: a stored 2 loads as off and is written back as
    // 1.
    SaveSettings(loaded, SavePolicy::OnItsOwn);
    EXPECT_EQ(StoredInteger(SettingsKeyPath(), "SMTP Authentication"), on ? 0 : 1) << stored;
  }
}

TEST_F(SettingsTest, MissingValuesKeepDefaultsAndResetKeepsBroadcastAndBanned) {
  WriteRaw(SettingsKeyPath(), "Trash address", REG_SZ, SzData("t@example.org"));
  GlobalSettings loaded;
  // These two fields keep what the object held when their values are missing, while lists and
  // smtpHost fall back to defaults. An object used for a second read therefore carries them over.
  loaded.adminCanBroadcast = true;
  loaded.bannedAddresses = {"kept@example.org"};
  loaded.lists = {"dropped"};
  loaded.smtpHost = "dropped";
  ReadSettings(loaded, ReadPolicy::Lenient);

  GlobalSettings expected;
  expected.trashAddress = "t@example.org";
  expected.adminCanBroadcast = true;
  expected.bannedAddresses = {"kept@example.org"};
  EXPECT_EQ(loaded, expected);
}

// Values are read in a fixed order. Those before Interval arrive, such as 33 for the connection
// time out, while Interval and the ones after it stay at their defaults although they are stored.
TEST_F(SettingsTest, WrongTypeStopsTheLoadAtThatValue) {
  const std::string path = SettingsKeyPath();
  WriteRaw(path, "Administrators mail", REG_SZ, SzData("a@example.org"));
  WriteRaw(path, "Connection time out", REG_DWORD, Dword(33));
  WriteRaw(path, "Interval", REG_SZ, SzData("60"));
  WriteRaw(path, "SMTP Host", REG_SZ, SzData("after"));
  WriteRaw(path, "Lists", REG_SZ, SzData("x,y"));

  GlobalSettings loaded;
  try {
    ReadSettings(loaded, ReadPolicy::Lenient);
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Invalid data type for 'Interval'");
  }
  EXPECT_EQ(loaded.administratorsMail, "a@example.org");
  EXPECT_EQ(loaded.connectionTimeOut, "33");
  EXPECT_EQ(loaded.interval, "180");
  EXPECT_EQ(loaded.smtpHost, "");
  EXPECT_TRUE(loaded.lists.empty());

  // Two little-endian double words make eight bytes that still mean 60, but a number of this width
  // is refused as well, with a different message from that for a text.
  WriteRaw(path, "Interval", REG_QWORD, Dword(60) + Dword(0));
  try {
    ReadSettings(loaded, ReadPolicy::Lenient);
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "Failed to get data for 'Interval'");
  }
}

TEST_F(SettingsTest, EverySaveEndsWithTheChangeSignal) {
  const std::vector<std::pair<const char*, std::function<void()>>> saves = {
      {"SaveSettings", [] { SaveSettings(GlobalSettings{}, SavePolicy::OnItsOwn); }},
      {"SaveListNames", [] { SaveListNames({"a"}, SavePolicy::OnItsOwn); }},
      {"SignalChange", [] { SignalChange(SavePolicy::OnItsOwn); }},
  };
  for (const auto& [name, save] : saves) {
    // Without this a signal left by the case before would let a save that writes none pass.
    tarq::test::DeleteKeyTree(ProductKeyPath());
    save();
    EXPECT_EQ(StoredInteger(ProductKeyPath(), "IPC"), 999) << name;
  }
}

TEST_F(SettingsTest, SaveListNamesWritesOnlyLists) {
  SaveSettings(Unusual(), SavePolicy::OnItsOwn);
  // Stands for a change made by another program after the save: SaveListNames must not write back
  // a whole record and undo it.
  WriteRaw(SettingsKeyPath(), "Administrators mail", REG_SZ, SzData("changed by hand"));
  SaveListNames({"one", "two words"}, SavePolicy::OnItsOwn);
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "one,\"two words\"");
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Administrators mail"), "changed by hand");
}

TEST_F(SettingsTest, PasswordIsEncipheredAfreshAtEverySave) {
  GlobalSettings s;
  s.smtpPassword = "secret";
  SaveSettings(s, SavePolicy::OnItsOwn);
  const auto first = StoredText(SettingsKeyPath(), "SMTP Password");
  SaveSettings(s, SavePolicy::OnItsOwn);
  const auto second = StoredText(SettingsKeyPath(), "SMTP Password");
  // The same password gives a different text each time, so stored passwords cannot be compared to
  // see whether one has changed.
  EXPECT_NE(first, second);
  GlobalSettings loaded;
  ReadSettings(loaded, ReadPolicy::Lenient);
  EXPECT_EQ(loaded.smtpPassword, "secret");
}

TEST_F(SettingsTest, PasswordThatDoesNotDecipherShowsTheErrorText) {
  WriteRaw(SettingsKeyPath(), "SMTP Password", REG_SZ, SzData("Xgarbage"));
  GlobalSettings loaded;
  ReadSettings(loaded, ReadPolicy::Lenient);
  // Under the Lenient policy the field itself receives the error text and the read goes on, where
  // Tolerant names the value as unreadable.
  EXPECT_EQ(loaded.smtpPassword, tarq::kDecryptCorruptedError);
}

class ValidateTest : public SettingsTest {
 protected:
  // The least that passes validation: blanking any one of these three makes it fail, so each case
  // can spoil a single thing.
  static GlobalSettings Valid() {
    GlobalSettings s;
    s.administratorsMail = "a@example.org";
    s.trashAddress = "t@example.org";
    s.smtpHost = "smtp.example.org";
    return s;
  }
  // Must stay declared before scratch_, which is initialised from it; members are initialised in
  // the order of their declaration.
  tarq::test::TempFolder folder_;
  const std::string& scratch_ = folder_.Path();
};

TEST_F(ValidateTest, FirstFailingCheckGivesItsMessageAndField) {
  struct Case {
    const char* what;
    std::function<void(GlobalSettings&)> change;
    const char* message;
    const char* value;  // the value whose field OK shows
  };
  // An ordinary file, closed again at once. No folder can be created beneath it, which makes the
  // archive path fail for certain.
  const std::string file = scratch_ + "\\file";
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);

  const Case cases[] = {
      {"blank admin", [](auto& s) { s.administratorsMail = " \t "; }, "You must enter an administrator address",
       "Administrators mail"},
      {"admin before trash", [](auto& s) { s.administratorsMail = ""; s.trashAddress = ""; },
       "You must enter an administrator address", "Administrators mail"},
      {"empty trash", [](auto& s) { s.trashAddress = ""; },
       "Enter a trash address. You can enter a non-existing one", "Trash address"},
      {"archive without a path", [](auto& s) { s.archiveLetters = true; s.archivePath = ""; },
       "Cannot create the archive path", "Archive path"},
      {"archive under a file", [&](auto& s) { s.archiveLetters = true; s.archivePath = file + "\\sub"; },
       "Cannot create the archive path", "Archive path"},
      {"blank host", [](auto& s) { s.smtpHost = "\r\n"; }, "Please, enter a SMTP host name", "SMTP Host"},
  };
  for (const auto& c : cases) {
    // A fresh valid object for each case, so the only problem found is the one its change makes.
    GlobalSettings s = Valid();
    c.change(s);
    const auto problem = ValidateSettings(s);
    ASSERT_TRUE(problem) << c.what;
    EXPECT_EQ(problem->message, c.message) << c.what;
    // The problem points at the row of the value concerned, and the row's name is the registry
    // value's name.
    EXPECT_STREQ(problem->row->name, c.value) << c.what;
  }
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC")) << "validation writes nothing";
}

TEST_F(ValidateTest, RepairsNumbersSilentlyUpToTheFailingCheck) {
  GlobalSettings s = Valid();
  // The second character is the letter O, so this is not a number and the default, 10, replaces
  // it.
  s.connectionTimeOut = "1O";
  s.interval = "";
  s.sleepTime = " 3";
  s.smtpPort = "25x";
  // The empty host makes validation stop after the first three numbers and before the port.
  s.smtpHost = "";
  ASSERT_TRUE(ValidateSettings(s));
  EXPECT_EQ(s.connectionTimeOut, "10");
  EXPECT_EQ(s.interval, "180");
  EXPECT_EQ(s.sleepTime, " 3") << "a number with leading blanks is a number";
  EXPECT_EQ(s.smtpPort, "25x") << "the port check comes after the host check";

  s.smtpHost = "host";
  // An empty result means no problem. With the host filled in, validation reaches the port and
  // repairs it in the caller's object.
  EXPECT_FALSE(ValidateSettings(s));
  EXPECT_EQ(s.smtpPort, "25");
  EXPECT_EQ(s.administratorsMail, "a@example.org");
}

TEST_F(ValidateTest, ArchivePathIsCreatedOnlyWhileArchivingAndStaysAfterALaterFailure) {
  // Neither of the two folder levels exists yet, so validation has to create both.
  const std::string nested = scratch_ + "\\archive\\letters";
  GlobalSettings s = Valid();
  s.archivePath = nested;
  EXPECT_FALSE(ValidateSettings(s));
  EXPECT_FALSE(tarq::DirectoryExists(nested)) << "not archiving: not even checked";

  s.archiveLetters = true;
  // The host is checked after the archive path, so validation still fails, but the folders it has
  // made by then are not removed.
  s.smtpHost = "";
  ASSERT_TRUE(ValidateSettings(s));
  EXPECT_TRUE(tarq::DirectoryExists(nested));
}

}  // namespace

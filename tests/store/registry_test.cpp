/*
 * Exercises RegistryKey and the functions around it on the real registry, below the product key.
 * The tests count on CleanRegistryTest to start them without that key. Most of them set up or
 * check values with WriteRaw and ReadRaw, which go round RegistryKey, so that a mistake made alike
 * in its reading and writing cannot cancel out. Failures are checked by their exact message,
 * either through ErrorOf or by catching KeyError.
 */
#include <windows.h>

#include <functional>

#include "common/windows_text.h"
#include "tests/support/registry_fixture.h"

namespace {

using tarq::test::ErrorOf;

using tarq::store::KeyError;
using tarq::store::KeyExists;
using tarq::store::KeyStatus;
using tarq::store::ProductKeyPath;
using tarq::store::RegistryKey;
using tarq::store::StoreError;
using tarq::test::CleanRegistryTest;
using tarq::test::Dword;
using tarq::test::KeySecurity;
using tarq::test::ReadRaw;
using tarq::test::SzData;
using tarq::test::WriteRaw;

using RegistryTest = CleanRegistryTest;


TEST_F(RegistryTest, OpenCreatesEveryKeyOfThePathInThe32BitView) {
  const std::string path = ProductKeyPath() + "\\Lists\\news";
  // Neither the product key nor Lists exists yet, so one call has to create each level of the
  // path.
  ASSERT_TRUE(RegistryKey::TryCreate(path));
  EXPECT_TRUE(KeyExists(path));

  // A 64-bit program reaches the same key below Wow6432Node without the view flag.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Vardel\\Vardel Quorin\\Lists\\news", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  // The check above does not end the test, so the handle is closed only if the opening gave one.
  if (key) RegCloseKey(key);
}

TEST_F(RegistryTest, WritesTextsAndIntegersByteForByte) {
  auto key = RegistryKey::TryCreate(ProductKeyPath());
  ASSERT_TRUE(key);
  // Control bytes, bytes above 127 and a quote must reach the registry unchanged, with no escaping
  // or conversion left visible.
  const std::string text = "ctl\x01\x1f high\x80\xff quote\" end";
  key->WriteText("text", text);
  key->WriteText("empty", "");
  key->WriteInteger("negative", -2);
  key->WriteBoolean("true", true);

  const auto stored = ReadRaw(ProductKeyPath(), "text");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored->data, SzData(text)) << "the text and one terminating zero";
  // The empty text is stored as its terminating zero alone, not as zero bytes of data.
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "empty")->data, std::string(1, '\0'));
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "negative")->type, static_cast<DWORD>(REG_DWORD));
  // -2 is stored as its 32-bit two's complement, 0xFFFFFFFE, and must come back with its sign.
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "negative")->data, Dword(0xFFFFFFFE));
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "true")->data, Dword(1));

  EXPECT_EQ(key->ReadText("text"), text);
  EXPECT_EQ(key->ReadInteger("negative"), -2);
  EXPECT_TRUE(key->ReadBoolean("true"));
}

TEST_F(RegistryTest, ReadsWhatTheServiceOrAnAdministratorMayHaveWritten) {
  const std::string path = ProductKeyPath();
  WriteRaw(path, "expand", REG_EXPAND_SZ, SzData("%SystemRoot%\\x"));
  // The length of 6 keeps both zeros in the data; reading ends at the first one and gives "ab".
  WriteRaw(path, "zero inside", REG_SZ, std::string("ab\0cd\0", 6));
  WriteRaw(path, "no terminator", REG_SZ, "abc");
  WriteRaw(path, "empty binary", REG_BINARY, "");
  WriteRaw(path, "short dword", REG_DWORD, std::string("\x05\x01", 2));
  WriteRaw(path, "boolean 7", REG_DWORD, Dword(7));
  auto key = RegistryKey::TryCreate(path);
  ASSERT_TRUE(key);

  EXPECT_EQ(key->ReadText("expand"), "%SystemRoot%\\x") << "taken literally, not expanded";
  EXPECT_EQ(key->ReadText("zero inside"), "ab");
  // Only the first three characters are compared, so this test does not settle what may follow a
  // text stored without its terminator.
  EXPECT_EQ(key->ReadText("no terminator").substr(0, 3), "abc");
  EXPECT_EQ(key->ReadText("empty binary"), "") << "no data reads as the empty text, whatever its type";
  EXPECT_EQ(key->ReadText("missing"), "");
  // The two bytes 05 01 fill the low half of the integer, lowest byte first, and the rest is zero:
  // 0x0105.
  EXPECT_EQ(key->ReadInteger("short dword"), 0x105);
  EXPECT_TRUE(key->ReadBoolean("boolean 7"));
  // ReadText gives "" both for this value and for a missing one; ValueExists is what tells them
  // apart.
  EXPECT_TRUE(key->ValueExists("empty binary"));
  EXPECT_FALSE(key->ValueExists("missing"));
}

// A wrong type and a wrong size raise different messages. Four binary bytes have the right size,
// so their type is named; the qword is wrong in both, and its eight bytes give the "Failed to get
// data" error.
TEST_F(RegistryTest, WrongTypesAndSizesRaiseErrorsNamingTheValue) {
  const std::string path = ProductKeyPath();
  WriteRaw(path, "a dword", REG_DWORD, Dword(1));
  WriteRaw(path, "a text", REG_SZ, SzData("12"));
  WriteRaw(path, "a qword", REG_QWORD, Dword(1) + Dword(0));
  WriteRaw(path, "four binary bytes", REG_BINARY, Dword(1));
  auto key = RegistryKey::TryCreate(path);
  ASSERT_TRUE(key);

  EXPECT_EQ(ErrorOf([&] { key->ReadText("a dword"); }), "Invalid data type for 'a dword'");
  EXPECT_EQ(ErrorOf([&] { key->ReadInteger("a text"); }), "Invalid data type for 'a text'");
  EXPECT_EQ(ErrorOf([&] { key->ReadInteger("four binary bytes"); }), "Invalid data type for 'four binary bytes'");
  EXPECT_EQ(ErrorOf([&] { key->ReadInteger("a qword"); }), "Failed to get data for 'a qword'");
  // A missing boolean raises an error, whereas a missing text reads as empty.
  EXPECT_EQ(ErrorOf([&] { key->ReadBoolean("missing"); }), "Failed to get data for 'missing'");
}

TEST_F(RegistryTest, RefusedWriteRaisesTheSetError) {
  auto key = RegistryKey::TryCreate(ProductKeyPath() + "\\doomed");
  ASSERT_TRUE(key);
  // A key deleted while open refuses every write.
  ASSERT_TRUE(tarq::store::RegistryKey::DeleteTree(ProductKeyPath() + "\\doomed"));
  EXPECT_EQ(ErrorOf([&] { key->WriteText("x", "y"); }), "Failed to set data for 'x'");
  EXPECT_EQ(ErrorOf([&] { key->WriteInteger("n", 1); }), "Failed to set data for 'n'");
}

// TryOpen tells a missing key from one the system refuses (a key's security, as an
// unelevated program meets HKEY_LOCAL_MACHINE) and from any other failure, and
// creates nothing; what it gives turns into the KeyError a person reads.
TEST_F(RegistryTest, TryOpenTellsAMissingKeyFromARefusedOneAndCreatesNothing) {
  const std::string closed = ProductKeyPath() + "\\closed";
  const std::string readOnly = ProductKeyPath() + "\\read only";
  ASSERT_TRUE(RegistryKey::TryCreate(closed));
  ASSERT_TRUE(RegistryKey::TryCreate(readOnly));
  // The security is applied after both keys are created, and both objects live until the end of
  // the test so that it holds for every case.
  KeySecurity noAccess(closed, tarq::test::kNoAccess);
  KeySecurity readOnlyAccess(readOnly, tarq::test::kReadOnlyForEveryone);
  // Longer than the registry takes a key path to be.
  const std::string tooLong = ProductKeyPath() + "\\" + std::string(300, 'k');

  const struct {
    const char* what;
    std::string path;
    REGSAM rights;
    KeyStatus status;
    // Zero leaves the exact code open, as for the path that is too long, where only a code other
    // than success is asked for.
    long error;
  } cases[] = {
      {"an existing key", ProductKeyPath(), KEY_READ, KeyStatus::Opened, ERROR_SUCCESS},
      {"a missing key", ProductKeyPath() + "\\missing", KEY_READ, KeyStatus::Missing, ERROR_FILE_NOT_FOUND},
      {"below a missing key", ProductKeyPath() + "\\missing\\deeper", KEY_READ, KeyStatus::Missing,
       ERROR_FILE_NOT_FOUND},
      {"a key nobody may open", closed, KEY_READ, KeyStatus::Refused, ERROR_ACCESS_DENIED},
      {"a read-only key, to read", readOnly, KEY_READ, KeyStatus::Opened, ERROR_SUCCESS},
      {"a read-only key, to write", readOnly, KEY_SET_VALUE, KeyStatus::Refused, ERROR_ACCESS_DENIED},
      {"a path too long", tooLong, KEY_READ, KeyStatus::Failed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto opening = RegistryKey::TryOpen(c.path, c.rights);
    EXPECT_EQ(opening.Status(), c.status);
    EXPECT_EQ(static_cast<bool>(opening), c.status == KeyStatus::Opened);
    if (c.error != 0) {
      EXPECT_EQ(opening.Error(), c.error);
    }
    if (c.status == KeyStatus::Opened) {
      EXPECT_EQ(opening->Path(), c.path);
      continue;
    }
    EXPECT_NE(opening.Error(), ERROR_SUCCESS);
    // The message is built from the code the opening reports, so it can be checked even where the
    // case leaves that code open.
    const std::string message = "Cannot read the registry key \"HKEY_LOCAL_MACHINE\\" + c.path + "\": " +
                                tarq::SystemErrorText(static_cast<unsigned long>(opening.Error()));
    if (c.status == KeyStatus::Missing) {
      // UnlessMissing, and OrThrow further down, are each called on a fresh opening. UnlessMissing
      // gives an empty result for a missing key and throws for a refused or failed one; OrThrow
      // throws for the missing key too.
      EXPECT_FALSE(RegistryKey::TryOpen(c.path, c.rights).UnlessMissing("read"));
    } else {
      try {
        static_cast<void>(RegistryKey::TryOpen(c.path, c.rights).UnlessMissing("read"));  // throws
        ADD_FAILURE() << "no error";
      } catch (const KeyError& error) {
        EXPECT_EQ(error.what(), message);
        // A path that is too long also throws a KeyError, but one that must not claim that access
        // was refused.
        EXPECT_EQ(error.Refused(), c.status == KeyStatus::Refused);
      }
    }
    try {
      static_cast<void>(RegistryKey::TryOpen(c.path, c.rights).OrThrow("read"));  // throws
      ADD_FAILURE() << "no error";
    } catch (const KeyError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  EXPECT_FALSE(KeyExists(ProductKeyPath() + "\\missing")) << "opening creates nothing";
}

TEST_F(RegistryTest, KeyExistsCreatesNothingAndDeleteRemovesTheWholeTree) {
  // The deeper key is asked for first, so a probe that created its path would show in the next
  // check.
  EXPECT_FALSE(KeyExists(ProductKeyPath() + "\\Lists"));
  EXPECT_FALSE(KeyExists(ProductKeyPath())) << "the probe must not create the key";

  for (const char* sub : {"\\Lists\\a\\deep\\er", "\\Lists\\b", "\\Settings"})
    ASSERT_TRUE(RegistryKey::TryCreate(ProductKeyPath() + sub));
  // A value in a key halfway down the tree must not keep the keys around it from being deleted.
  WriteRaw(ProductKeyPath() + "\\Lists\\a\\deep", "v", REG_SZ, SzData("x"));

  EXPECT_TRUE(RegistryKey::DeleteTree(ProductKeyPath() + "\\Lists"));
  EXPECT_FALSE(KeyExists(ProductKeyPath() + "\\Lists"));
  EXPECT_TRUE(KeyExists(ProductKeyPath() + "\\Settings")) << "a sibling stays";
  EXPECT_FALSE(RegistryKey::DeleteTree(ProductKeyPath() + "\\Lists")) << "nothing left to delete";

  // A key whose sub-keys cannot be listed stays whole: nothing of it is deleted.
  ASSERT_TRUE(RegistryKey::TryCreate(ProductKeyPath() + "\\Lists\\closed\\inner"));
  {
    // The block limits how long the security is held, so that the keys are looked up only after it
    // ends.
    KeySecurity closed(ProductKeyPath() + "\\Lists\\closed", tarq::test::kNoAccess);
    EXPECT_FALSE(RegistryKey::DeleteTree(ProductKeyPath() + "\\Lists"));
  }
  // The innermost key is checked, because a deletion that worked upwards from the bottom would
  // have removed it before failing on the closed key.
  EXPECT_TRUE(KeyExists(ProductKeyPath() + "\\Lists\\closed\\inner"));
}

// Names the registry takes for one fold to the same text, and only those: asked of
// the registry itself, with a value written under one name and looked up under the
// other.
TEST_F(RegistryTest, FoldedNamesAreEqualExactlyWhenTheRegistryTakesTheNamesForOne) {
  // The literal with the sharp s is split because the e after it would otherwise be taken as
  // another digit of the hex escape.
  const struct {
    const char* a;
    const char* b;
  } cases[] = {
      {"Settings", "SETTINGS"},
      {"ipc", "IPC"},
      {"caf\xE9", "CAF\xC9"},      // e acute in code page 1252
      {"\xFF", "\x9F"},            // y with diaeresis, whose capital lies outside Latin-1
      {"stra\xDF" "e", "STRASSE"},  // sharp s has no one-letter capital
      {"a", "b"},
      {"a b", "a  b"},
  };
  auto key = RegistryKey::TryCreate(ProductKeyPath());
  ASSERT_TRUE(key);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    WriteRaw(ProductKeyPath(), c.a, REG_DWORD, Dword(1));
    // The registry's own answer is the expected value, so the test needs no opinion on which
    // letters make a pair.
    const bool one = key->ValueExists(c.b);
    EXPECT_EQ(tarq::store::SameRegistryName(c.a, c.b), one);
    EXPECT_EQ(tarq::store::FoldedRegistryName(c.a) == tarq::store::FoldedRegistryName(c.b), one);
    // The value is removed so that it cannot answer for a name in a later case.
    key->DeleteValue(c.a);
  }
}

}  // namespace

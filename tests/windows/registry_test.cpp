#include <windows.h>

#include <functional>

#include "registry_fixture.h"

namespace {

using tarq::test::ErrorOf;

using tarq::store::KeyExists;
using tarq::store::ProductKeyPath;
using tarq::store::RegistryKey;
using tarq::store::StoreError;
using tarq::test::CleanRegistryTest;
using tarq::test::Dword;
using tarq::test::ReadRaw;
using tarq::test::SzData;
using tarq::test::WriteRaw;

using RegistryTest = CleanRegistryTest;


TEST_F(RegistryTest, OpenCreatesEveryKeyOfThePathInThe32BitView) {
  const std::string path = ProductKeyPath() + "\\Lists\\news";
  ASSERT_TRUE(RegistryKey::OpenOrCreate(path));
  EXPECT_TRUE(KeyExists(path));

  // A 64-bit program reaches the same key below Wow6432Node without the view flag.
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Vardel\\Vardel Quorin\\Lists\\news", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  if (key) RegCloseKey(key);
}

TEST_F(RegistryTest, WritesTextsAndIntegersByteForByte) {
  auto key = RegistryKey::OpenOrCreate(ProductKeyPath());
  ASSERT_TRUE(key);
  const std::string text = "ctl\x01\x1f high\x80\xff quote\" end";
  key->WriteText("text", text);
  key->WriteText("empty", "");
  key->WriteInteger("negative", -2);
  key->WriteBoolean("true", true);

  const auto stored = ReadRaw(ProductKeyPath(), "text");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored->data, SzData(text)) << "the text and one terminating zero";
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "empty")->data, std::string(1, '\0'));
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "negative")->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "negative")->data, Dword(0xFFFFFFFE));
  EXPECT_EQ(ReadRaw(ProductKeyPath(), "true")->data, Dword(1));

  EXPECT_EQ(key->ReadText("text"), text);
  EXPECT_EQ(key->ReadInteger("negative"), -2);
  EXPECT_TRUE(key->ReadBoolean("true"));
}

TEST_F(RegistryTest, ReadsWhatTheServiceOrAnAdministratorMayHaveWritten) {
  const std::string path = ProductKeyPath();
  WriteRaw(path, "expand", REG_EXPAND_SZ, SzData("%SystemRoot%\\x"));
  WriteRaw(path, "zero inside", REG_SZ, std::string("ab\0cd\0", 6));
  WriteRaw(path, "no terminator", REG_SZ, "abc");
  WriteRaw(path, "empty binary", REG_BINARY, "");
  WriteRaw(path, "short dword", REG_DWORD, std::string("\x05\x01", 2));
  WriteRaw(path, "boolean 7", REG_DWORD, Dword(7));
  auto key = RegistryKey::OpenOrCreate(path);
  ASSERT_TRUE(key);

  EXPECT_EQ(key->ReadText("expand"), "%SystemRoot%\\x") << "taken literally, not expanded";
  EXPECT_EQ(key->ReadText("zero inside"), "ab");
  EXPECT_EQ(key->ReadText("no terminator").substr(0, 3), "abc");
  EXPECT_EQ(key->ReadText("empty binary"), "") << "no data reads as the empty text, whatever its type";
  EXPECT_EQ(key->ReadText("missing"), "");
  EXPECT_EQ(key->ReadInteger("short dword"), 0x105);
  EXPECT_TRUE(key->ReadBoolean("boolean 7"));
  EXPECT_TRUE(key->ValueExists("empty binary"));
  EXPECT_FALSE(key->ValueExists("missing"));
}

TEST_F(RegistryTest, WrongTypesAndSizesRaiseErrorsNamingTheValue) {
  const std::string path = ProductKeyPath();
  WriteRaw(path, "a dword", REG_DWORD, Dword(1));
  WriteRaw(path, "a text", REG_SZ, SzData("12"));
  WriteRaw(path, "a qword", REG_QWORD, Dword(1) + Dword(0));
  WriteRaw(path, "four binary bytes", REG_BINARY, Dword(1));
  auto key = RegistryKey::OpenOrCreate(path);
  ASSERT_TRUE(key);

  EXPECT_EQ(ErrorOf([&] { key->ReadText("a dword"); }), "Invalid data type for 'a dword'");
  EXPECT_EQ(ErrorOf([&] { key->ReadInteger("a text"); }), "Invalid data type for 'a text'");
  EXPECT_EQ(ErrorOf([&] { key->ReadInteger("four binary bytes"); }), "Invalid data type for 'four binary bytes'");
  EXPECT_EQ(ErrorOf([&] { key->ReadInteger("a qword"); }), "Failed to get data for 'a qword'");
  EXPECT_EQ(ErrorOf([&] { key->ReadBoolean("missing"); }), "Failed to get data for 'missing'");
}

TEST_F(RegistryTest, RefusedWriteRaisesTheSetError) {
  auto key = RegistryKey::OpenOrCreate(ProductKeyPath() + "\\doomed");
  ASSERT_TRUE(key);
  // A key deleted while open refuses every write.
  ASSERT_TRUE(tarq::store::DeleteKeyTree(ProductKeyPath() + "\\doomed"));
  EXPECT_EQ(ErrorOf([&] { key->WriteText("x", "y"); }), "Failed to set data for 'x'");
  EXPECT_EQ(ErrorOf([&] { key->WriteInteger("n", 1); }), "Failed to set data for 'n'");
}

TEST_F(RegistryTest, KeyExistsCreatesNothingAndDeleteRemovesTheWholeTree) {
  EXPECT_FALSE(KeyExists(ProductKeyPath() + "\\Lists"));
  EXPECT_FALSE(KeyExists(ProductKeyPath())) << "the probe must not create the key";

  for (const char* sub : {"\\Lists\\a\\deep\\er", "\\Lists\\b", "\\Settings"})
    ASSERT_TRUE(RegistryKey::OpenOrCreate(ProductKeyPath() + sub));
  WriteRaw(ProductKeyPath() + "\\Lists\\a\\deep", "v", REG_SZ, SzData("x"));

  EXPECT_TRUE(tarq::store::DeleteKeyTree(ProductKeyPath() + "\\Lists"));
  EXPECT_FALSE(KeyExists(ProductKeyPath() + "\\Lists"));
  EXPECT_TRUE(KeyExists(ProductKeyPath() + "\\Settings")) << "a sibling stays";
  EXPECT_FALSE(tarq::store::DeleteKeyTree(ProductKeyPath() + "\\Lists")) << "nothing left to delete";
}

// Names the registry takes for one fold to the same text, and only those: asked of
// the registry itself, with a value written under one name and looked up under the
// other.
TEST_F(RegistryTest, FoldedNamesAreEqualExactlyWhenTheRegistryTakesTheNamesForOne) {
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
  auto key = RegistryKey::OpenOrCreate(ProductKeyPath());
  ASSERT_TRUE(key);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    WriteRaw(ProductKeyPath(), c.a, REG_DWORD, Dword(1));
    const bool one = key->ValueExists(c.b);
    EXPECT_EQ(tarq::store::SameRegistryName(c.a, c.b), one);
    EXPECT_EQ(tarq::store::FoldedRegistryName(c.a) == tarq::store::FoldedRegistryName(c.b), one);
    RegDeleteValueA(key->Handle(), c.a);
  }
}

}  // namespace

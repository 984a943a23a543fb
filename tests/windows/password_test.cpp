#include <windows.h>

#include "TarqCommon.h"
#include "global_settings.h"
#include "list_fixture.h"
#include "mailing_list.h"
#include "password_value.h"
#include "registry_fixture.h"

namespace {

using namespace tarq::store;
using tarq::test::CleanRegistryTest;
using tarq::test::FileBytes;
using tarq::test::ListStoreTest;
using tarq::test::ReadRaw;
using tarq::test::RawValue;

char ZeroingByte(char keyMaterialByte) {
  return static_cast<char>(0 - (static_cast<unsigned char>(keyMaterialByte) + tarq::CipherOffset()));
}

// A password whose first body byte becomes zero exactly when the prefix number
// starts with the digit 1.
std::string ZeroWhenPrefixStartsWith1() { return {ZeroingByte('1'), 'a', 'b'}; }

// A password with a zero body byte under every prefix: for each length d of the
// prefix number, the byte at position d meets the key's first byte.
std::string ZeroUnderEveryPrefix() { return std::string("pass") + std::string(5, ZeroingByte(tarq::CipherKey()[0])); }

TEST(PasswordValue, CodePageCarriesEveryByteButZero) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_TRUE(SurvivesRegistryText(all));
  EXPECT_FALSE(SurvivesRegistryText(std::string("a\0b", 3)));
  EXPECT_EQ(RegistryTextStorage().refusedBytes.count(), 1u) << "code page 1252 carries every byte but zero";
}

TEST(PasswordValue, SearchesOnFromTheFirstNumberPastZeroBytes) {
  const std::string password = ZeroWhenPrefixStartsWith1();
  ASSERT_NE(tarq::EncryptStringWithPrefix(password, tarq::CipherKey(), 1000000).find('\0'), std::string::npos)
      << "the fixture must force a zero byte";
  const std::string cipher = EncipherPassword("SMTP Password", password, 1000000);
  EXPECT_EQ(cipher, tarq::EncryptStringWithPrefix(password, tarq::CipherKey(), 2000000))
      << "the next number whose first digit is not 1";
  EXPECT_EQ(tarq::DecryptString(cipher, tarq::CipherKey()), password);
}

class PasswordStoreTest : public CleanRegistryTest {};

TEST_F(PasswordStoreTest, PasswordsThatForceZeroBytesComeBackWhole) {
  GlobalSettings s;
  s.smtpPassword = ZeroWhenPrefixStartsWith1();
  for (int save = 0; save < 30; ++save) {
    SaveSettings(s);
    GlobalSettings loaded;
    LoadSettings(loaded);
    ASSERT_EQ(loaded.smtpPassword, s.smtpPassword) << "save " << save;
  }
}

// Every value is enciphered before the first is written: a password that cannot be
// stored leaves the key exactly as it was.
TEST_F(PasswordStoreTest, SettingsWithAnUnstorablePasswordFailClearlyAndWriteNothing) {
  GlobalSettings before;
  before.smtpId = "old user";
  SaveSettings(before);
  tarq::test::ClearChangeSignal();
  const auto storedId = ReadRaw(SettingsKeyPath(), "SMTP ID");
  const auto storedPassword = ReadRaw(SettingsKeyPath(), "SMTP Password");
  const auto storedHost = ReadRaw(SettingsKeyPath(), "SMTP Host");

  GlobalSettings s;
  s.smtpId = "new user";
  s.smtpHost = "mail.example.org";
  s.smtpPassword = ZeroUnderEveryPrefix();
  try {
    SaveSettings(s);
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(),
                 "The password for 'SMTP Password' cannot be stored: its cipher text would not survive the "
                 "registry. Please choose another password.");
  }
  EXPECT_EQ(ReadRaw(SettingsKeyPath(), "SMTP ID"), storedId) << "a value before the password";
  EXPECT_EQ(ReadRaw(SettingsKeyPath(), "SMTP Password"), storedPassword);
  EXPECT_EQ(ReadRaw(SettingsKeyPath(), "SMTP Host"), storedHost) << "a value after the password";
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

class ListPasswordStoreTest : public ListStoreTest {};

TEST_F(ListPasswordStoreTest, AListWithAnUnstorablePasswordFailsAndKeepsItsKeyAndMemberFile) {
  MailingList list;
  ApplyNewListTexts(list);
  list.from = "news@example.org";
  list.members.Append("ann@example.org");
  SaveList("news", list, ListsDirectory());
  tarq::test::ClearChangeSignal();
  const auto from = ReadRaw(ListKeyPath("news"), "From");
  const auto members = FileBytes(list.membersFile);

  list.from = "changed@example.org";
  list.popPassword = ZeroUnderEveryPrefix();
  list.members.Append("bob@example.org");
  try {
    SaveList("news", list, ListsDirectory());
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("'POP Password'"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadRaw(ListKeyPath("news"), "From"), from);
  EXPECT_EQ(FileBytes(list.membersFile), members);
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

}  // namespace

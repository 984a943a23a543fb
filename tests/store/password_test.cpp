#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/TarqCommon.h"
#include "common/cipher_storage.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/password_value.h"
#include "tests/support/list_fixture.h"
#include "tests/support/registry_fixture.h"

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
  EXPECT_FALSE(RegistryTextStorage().doubleByte);
}

// The first prefix number, in order, whose cipher text the storage carries whole.
std::optional<std::uint32_t> FullScan(std::string_view plain, const tarq::CipherStorage& storage) {
  for (std::uint32_t number = tarq::kFirstPrefixNumber; number <= tarq::kLastPrefixNumber; ++number) {
    const std::string cipher = tarq::EncryptStringWithPrefix(plain, tarq::CipherKey(), number);
    if (cipher.find('\0') == std::string::npos && storage.carriesWhole(cipher)) return number;
  }
  return std::nullopt;
}

// Under a double-byte code page a byte may lead a pair, so whether a cipher text
// comes back whole depends on its neighbours: neighbouring prefix numbers fail
// alike, and some passwords are carried only under numbers of another length or
// leading digit than the first. Each of these has a number; the first numbers are
// ones a search through neighbouring numbers found none from.
TEST(PasswordValue, DoubleByteCodePagesStoreEveryPasswordThatSomePrefixNumberServes) {
  const std::string katakana = "\x83" "p" "\x83" "X" "\x83\x8F\x81" "[" "\x83" "h2024";  // in code page 932
  const std::string chinese = "\xB1" "K" "\xBD" "X2024";                                  // in code page 950
  const struct {
    unsigned codePage;
    std::string password;
    std::uint32_t first;
  } cases[] = {
      {932, "Summer2024", 2955441},
      {932, "Summer2024", 1437737},
      {932, "correct horse battery staple", 777482},
      {932, "P@ssw0rd!", 4947735},
      {932, "Tr0ub4dor&3", 2057368},
      {932, "zaq1@WSX", 825133},
      {932, katakana, 1234567},
      {932, "SfjxJ8^\\P1F_.c!t_YD=02", 8211409},
      {932, "Wsi&5B/Zt]ZEdzPM#A*V6]uFlCRa\\IEz)J$[>", 5707118},  // only under 8 digits
      {936, "zaq1@WSX", 825133},
      {936, chinese, 9618234},
      {936, "m:m3;*z#F<KF+&}vG79Ep", 6554948},
      {936, "E+jlk@v#qSIl", 4874814},
      {949, "correct horse battery staple", 777482},
      {949, "P@ssw0rd!", 359166},
      {949, "zaq1@WSX", 825133},
      {949, "}}}}", 1882638},
      {949, katakana, 643015},
      {949, "qXb=^+-c", 7532479},
      {949, ";_m3\\WM2>SpR", 9486503},  // only under 8 digits
      {949, "GM:)304Z}3B[vUE(dCn]8GL1)XwS?e}PAYO2*BS", 3932350},  // only under 8 digits
      {950, "P@ssw0rd!", 359166},
      {950, "Tr0ub4dor&3", 3707592},
      {950, ">7Xn:{b", 9228876},
      {950, "px<zy!Tg.gu50AR%&", 715208},
      {950, "{HVxxK=w_tdTrw{UB:", 8621321},  // only under 8 digits
      {950, "s6uJ\"C5c8Zb1i\"w\"AQ#", 610461},  // only under 8 digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + ": \"" + c.password + "\" from " + std::to_string(c.first));
    const tarq::CipherStorage storage = RegistryTextStorage(c.codePage);
    ASSERT_TRUE(storage.doubleByte);
    const auto cipher = tarq::EncryptForStorage(c.password, tarq::CipherKey(), c.first, storage);
    if (cipher) {
      EXPECT_TRUE(SurvivesRegistryText(*cipher, c.codePage));
      EXPECT_EQ(tarq::DecryptString(*cipher, tarq::CipherKey()), c.password);
    } else {
      const auto serving = FullScan(c.password, storage);
      EXPECT_FALSE(serving) << "refused, yet the prefix number " << *serving << " serves";
    }
  }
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
    SaveSettings(s, SavePolicy::OnItsOwn);
    GlobalSettings loaded;
    ReadSettings(loaded, ReadPolicy::Lenient);
    ASSERT_EQ(loaded.smtpPassword, s.smtpPassword) << "save " << save;
  }
}

// Every value is enciphered before the first is written: a password that cannot be
// stored leaves the key exactly as it was.
TEST_F(PasswordStoreTest, SettingsWithAnUnstorablePasswordFailClearlyAndWriteNothing) {
  GlobalSettings before;
  before.smtpId = "old user";
  SaveSettings(before, SavePolicy::OnItsOwn);
  tarq::test::ClearChangeSignal();
  const auto storedId = ReadRaw(SettingsKeyPath(), "SMTP ID");
  const auto storedPassword = ReadRaw(SettingsKeyPath(), "SMTP Password");
  const auto storedHost = ReadRaw(SettingsKeyPath(), "SMTP Host");

  GlobalSettings s;
  s.smtpId = "new user";
  s.smtpHost = "mail.example.org";
  s.smtpPassword = ZeroUnderEveryPrefix();
  try {
    SaveSettings(s, SavePolicy::OnItsOwn);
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
  SaveList("news", list, ListsDirectory(), SavePolicy::OnItsOwn);
  tarq::test::ClearChangeSignal();
  const auto from = ReadRaw(ListKeyPath("news"), "From");
  const auto members = FileBytes(list.membersFile);

  list.from = "changed@example.org";
  list.popPassword = ZeroUnderEveryPrefix();
  list.members.Append("bob@example.org");
  try {
    SaveList("news", list, ListsDirectory(), SavePolicy::OnItsOwn);
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("'POP Password'"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadRaw(ListKeyPath("news"), "From"), from);
  EXPECT_EQ(FileBytes(list.membersFile), members);
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

}  // namespace

#include <windows.h>

#include <deque>

#include "TarqCommon.h"
#include "cipher_settings.h"
#include "global_settings.h"
#include "password_value.h"
#include "registry_fixture.h"

namespace {

using namespace tarq::store;
using tarq::test::CleanRegistryTest;
using tarq::test::ReadRaw;

// A password whose first body byte becomes zero exactly when the prefix number
// starts with the digit 1.
std::string ZeroWhenPrefixStartsWith1() {
  return {static_cast<char>(0 - ('1' + tarq::build::kCipherOffset)), 'a', 'b'};
}

// A password with a zero body byte under every prefix: for each length d of the
// prefix number, the byte at position d meets the key's first byte.
std::string ZeroUnderEveryPrefix() {
  const char zeroing = static_cast<char>(0 - (static_cast<unsigned char>(tarq::CipherKey()[0]) + tarq::build::kCipherOffset));
  return std::string("pass") + std::string(5, zeroing);
}

TEST(PasswordValue, CodePageCarriesEveryByteButZero) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_TRUE(SurvivesRegistryText(all));
  EXPECT_FALSE(SurvivesRegistryText(std::string("a\0b", 3)));
}

TEST(PasswordValue, DrawsAgainWhenTheCipherTextWouldHoldAZeroByte) {
  std::deque<std::uint32_t> draws = {1000000, 1999999, 2000000, 3000000};
  const std::string password = ZeroWhenPrefixStartsWith1();
  ASSERT_NE(tarq::EncryptStringWithPrefix(password, tarq::CipherKey(), 1000000).find('\0'), std::string::npos)
      << "the fixture must force a zero byte";

  const std::string cipher = EncipherPassword("SMTP Password", password, [&] {
    const std::uint32_t next = draws.front();
    draws.pop_front();
    return next;
  });
  EXPECT_EQ(cipher.find('\0'), std::string::npos);
  EXPECT_EQ(draws.size(), 1u) << "the third draw is the first that survives";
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

TEST_F(PasswordStoreTest, PasswordThatCannotBeStoredFailsClearlyWithoutTheChangeSignal) {
  GlobalSettings s;
  s.smtpId = "user";
  s.smtpPassword = ZeroUnderEveryPrefix();
  try {
    SaveSettings(s);
    FAIL() << "no error";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("'SMTP Password'"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(ReadRaw(SettingsKeyPath(), "SMTP ID")) << "values before it are written";
  EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "SMTP Password"));
  EXPECT_FALSE(ReadRaw(ProductKeyPath(), "IPC"));
}

}  // namespace

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/TarqCommon.h"
#include "common/cipher_settings.h"

namespace {

using tarq::CipherKey;
using tarq::DecryptString;
using tarq::EncryptString;
using tarq::EncryptStringWithPrefix;

constexpr unsigned char kOffset = tarq::build::kCipherOffset;

char Raised(char c) { return static_cast<char>(static_cast<unsigned char>(c) + kOffset); }

std::string RandomBytes(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(byte(random));
  return text;
}

TEST(Cipher, LayoutIsLengthDigitKeyMaterialThenBody) {
  // Prefix 1970 under the key "K": key material "1970K" raised by the offset; the
  // body byte is the plain byte raised by the first key-material byte.
  const std::string expected = {'4', Raised('1'), Raised('9'), Raised('7'), Raised('0'), Raised('K'),
                                static_cast<char>('A' + static_cast<unsigned char>(Raised('1')))};
  EXPECT_EQ(EncryptStringWithPrefix("A", "K", 1970), expected);
}

TEST(Cipher, KeyMaterialRepeatsOverALongBody) {
  const std::string plain(40, 'x');
  const std::string cipher = EncryptStringWithPrefix(plain, "K", 10001968);
  ASSERT_EQ(cipher.size(), 1u + 8u + 1u + plain.size());
  EXPECT_EQ(cipher[0], '8');
  const std::string keyMaterial = cipher.substr(1, 9);
  for (std::size_t k = 0; k < plain.size(); ++k) {
    EXPECT_EQ(static_cast<unsigned char>(cipher[10 + k]),
              static_cast<unsigned char>('x' + static_cast<unsigned char>(keyMaterial[k % 9])))
        << "body byte " << k;
  }
}

TEST(Cipher, EmptyPlainTextIsDigitAndKeyMaterial) {
  const std::string cipher = EncryptStringWithPrefix("", CipherKey(), 1234567);
  EXPECT_EQ(cipher.size(), 46u);
  EXPECT_EQ(DecryptString(cipher, CipherKey()), "");
}

TEST(Cipher, EncipheringTwiceGivesDifferentTextsThatBothDecipher) {
  const std::string first = EncryptString("secret", CipherKey());
  const std::string second = EncryptString("secret", CipherKey());
  EXPECT_NE(first, second);
  EXPECT_EQ(DecryptString(first, CipherKey()), "secret");
  EXPECT_EQ(DecryptString(second, CipherKey()), "secret");
}

std::string WithFirstByte(char first, std::string text) {
  text[0] = first;
  return text;
}

struct ErrorCase {
  const char* what;
  std::string cipher;
  std::string key;
  std::string_view expected;
};

TEST(Cipher, ErrorTexts) {
  const std::string key(CipherKey());
  // The same key with its hexadecimal letters in lower case: a GUID that reads the
  // same, yet another key.
  std::string otherCase = key;
  for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(otherCase, key) << "the key holds no letters";
  std::string otherKey = key;
  otherKey[5] = otherKey[5] == '0' ? '1' : '0';
  const std::string cipher = EncryptStringWithPrefix("password", key, 4242424);

  const ErrorCase cases[] = {
      {"empty cipher, empty key", "", "", ""},
      {"empty cipher", "", key, ""},
      {"empty key", cipher, "", tarq::kDecryptWrongKeyError},
      {"other key of the same length", cipher, otherKey, tarq::kDecryptWrongKeyError},
      {"key differing in case only", cipher, otherCase, tarq::kDecryptWrongKeyError},
      {"letter first", WithFirstByte('A', cipher), key, tarq::kDecryptCorruptedError},
      {"blank first", WithFirstByte(' ', cipher), key, tarq::kDecryptCorruptedError},
      {"sign first", WithFirstByte('-', cipher), key, tarq::kDecryptCorruptedError},
      {"digit alone", "7", key, tarq::kDecryptWrongKeyError},
  };
  for (const auto& c : cases) EXPECT_EQ(DecryptString(c.cipher, c.key), c.expected) << c.what;
  EXPECT_EQ(EncryptString("x", ""), tarq::kEncryptEmptyKeyError);
}

TEST(Cipher, CutOffCipherTexts) {
  const std::string key(CipherKey());
  const std::string plain = "abcdefgh";
  const std::string cipher = EncryptStringWithPrefix(plain, key, 1234567);
  const std::size_t keyMaterialEnd = 1 + 7 + key.size();
  for (std::size_t length = 1; length < keyMaterialEnd; ++length)
    EXPECT_EQ(DecryptString(cipher.substr(0, length), key), tarq::kDecryptWrongKeyError) << "cut at " << length;
  for (std::size_t length = keyMaterialEnd; length <= cipher.size(); ++length)
    EXPECT_EQ(DecryptString(cipher.substr(0, length), key), plain.substr(0, length - keyMaterialEnd))
        << "cut at " << length;
}

TEST(Cipher, LengthDigitZeroTakesTheKeyAloneAsKeyMaterial) {
  const std::string key = "KEY";
  std::string cipher = "0";
  for (char c : key) cipher += Raised(c);
  cipher += static_cast<char>('z' + static_cast<unsigned char>(Raised('K')));
  EXPECT_EQ(DecryptString(cipher, key), "z");
}

TEST(Cipher, RandomBytesRoundTripUnderEveryPrefixLength) {
  std::mt19937 random(20261215);
  const std::uint32_t prefixes[] = {1970, 9999, 10000, 99999, 100000, 999999, 1000000, 9999999, 10000000, 10001968};
  for (int round = 0; round < 500; ++round) {
    const std::string plain = RandomBytes(random, random() % 200);
    const std::uint32_t prefix = prefixes[round % std::size(prefixes)];
    const std::string cipher = EncryptStringWithPrefix(plain, CipherKey(), prefix);
    EXPECT_EQ(cipher.front(), static_cast<char>('0' + std::to_string(prefix).size()));
    ASSERT_EQ(DecryptString(cipher, CipherKey()), plain) << "round " << round;
  }
}

TEST(Cipher, DrawnPrefixNumbersStayInRange) {
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t prefix = tarq::DrawPrefixNumber();
    ASSERT_GE(prefix, tarq::kFirstPrefixNumber);
    ASSERT_LE(prefix, tarq::kLastPrefixNumber);
  }
}

TEST(Cipher, RandomCipherTextsNeverFaultAndNeverGrow) {
  // Under AddressSanitizer a read outside the text would stop the test.
  std::mt19937 random(7);
  const std::string key(CipherKey());
  for (int round = 0; round < 2000; ++round) {
    std::string cipher = RandomBytes(random, random() % 80);
    if (!cipher.empty() && round % 2 == 0) cipher[0] = static_cast<char>('0' + random() % 10);
    const std::string plain = DecryptString(cipher, key);
    if (plain != tarq::kDecryptWrongKeyError && plain != tarq::kDecryptCorruptedError) {
      EXPECT_LE(plain.size(), cipher.size());
    }
  }
}

}  // namespace

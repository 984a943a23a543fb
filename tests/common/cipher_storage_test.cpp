// The search for a prefix number whose cipher text a place that refuses some bytes
// stores whole: cipher texts a registry text can hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/TarqCommon.h"
#include "common/cipher_settings.h"
#include "common/cipher_storage.h"

namespace {

using tarq::CipherKey;
using tarq::CipherStorage;
using tarq::DecryptString;
using tarq::EncryptForStorage;

constexpr unsigned char kOffset = tarq::build::kCipherOffset;

// A registry text under a single-byte code page that carries every byte but zero.
CipherStorage ZeroRefused() {
  CipherStorage storage;
  storage.refusedBytes.set(0);
  return storage;
}

// The prefix number a cipher text was made under.
std::uint32_t PrefixNumberOf(std::string_view cipher, unsigned char offset = kOffset) {
  std::uint32_t number = 0;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(cipher[0] - '0'); ++i)
    number = number * 10 + static_cast<unsigned char>(cipher[i] - offset - '0');
  return number;
}

// The plain byte that, meeting the key-material byte, makes a zero body byte.
char ZeroingByte(char keyMaterialByte, unsigned char offset = kOffset) {
  return static_cast<char>(0 - (static_cast<unsigned char>(keyMaterialByte) + offset));
}

TEST(CipherStorage, EveryPrintablePasswordIsStoredWholeUnderItsFirstNumber) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> printable(32, 126);
  std::uniform_int_distribution<std::uint32_t> number(tarq::kFirstPrefixNumber, tarq::kLastPrefixNumber);
  for (int round = 0; round < 3000; ++round) {
    std::string plain(random() % 301, '\0');
    for (char& c : plain) c = static_cast<char>(printable(random));
    const std::uint32_t first = number(random);
    const auto cipher = EncryptForStorage(plain, CipherKey(), first, ZeroRefused());
    ASSERT_TRUE(cipher) << "round " << round << ": \"" << plain << "\"";
    EXPECT_EQ(cipher->find('\0'), std::string::npos);
    EXPECT_EQ(PrefixNumberOf(*cipher), first) << "no printable byte meets the key material as a zero";
    ASSERT_EQ(DecryptString(*cipher, CipherKey()), plain) << "round " << round;
  }
}

TEST(CipherStorage, SearchesPastNumbersWhoseCipherTextWouldHoldARefusedByte) {
  const std::string key(CipherKey());
  struct Case {
    const char* what;
    std::string plain;
    std::uint32_t first;
    std::uint32_t expected;  // 0: any number of another length than the first one's
  };
  const Case cases[] = {
      {"first digit 1 meets the first plain byte", {ZeroingByte('1'), 'a', 'b'}, 1000000, 2000000},
      {"first digit 9 refused: round to the lowest 7-digit number", {ZeroingByte('9'), 'a'}, 9500000, 1000000},
      {"last digit 5 of the first number", std::string(6, 'q') + ZeroingByte('5'), 1234565, 1234566},
      {"the key's first byte meets plain byte 7 under every 7-digit number", std::string(7, 'q') + ZeroingByte(key[0]),
       4242424, 0},
  };
  for (const Case& c : cases) {
    const auto cipher = EncryptForStorage(c.plain, key, c.first, ZeroRefused());
    ASSERT_TRUE(cipher) << c.what;
    EXPECT_EQ(cipher->find('\0'), std::string::npos) << c.what;
    EXPECT_EQ(DecryptString(*cipher, key), c.plain) << c.what;
    if (c.expected != 0)
      EXPECT_EQ(PrefixNumberOf(*cipher), c.expected) << c.what;
    else
      EXPECT_NE(std::to_string(PrefixNumberOf(*cipher)).size(), std::to_string(c.first).size()) << c.what;
  }
}

TEST(CipherStorage, APasswordThatMeetsTheKeyUnderEveryPrefixLengthCannotBeStored) {
  // For each length d of the prefix number, plain byte d meets the key's first byte.
  const std::string plain = std::string("pass") + std::string(5, ZeroingByte(CipherKey()[0]));
  EXPECT_FALSE(EncryptForStorage(plain, CipherKey(), 1234567, ZeroRefused()));
  // A refused digit everywhere: no prefix number at all.
  CipherStorage noDigits = ZeroRefused();
  for (char digit = '0'; digit <= '9'; ++digit) noDigits.refusedBytes.set(static_cast<unsigned char>(digit + kOffset));
  EXPECT_FALSE(EncryptForStorage("x", CipherKey(), 1234567, noDigits));
}

TEST(CipherStorage, TheWholeTextTestDecidesAmongTheRemainingNumbers) {
  CipherStorage storage = ZeroRefused();
  int asked = 0;
  storage.carriesWhole = [&](std::string_view) { return ++asked > 3; };
  const auto cipher = EncryptForStorage("secret", CipherKey(), 5000000, storage);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(PrefixNumberOf(*cipher), 5000003u) << "three numbers refused, the next one in order taken";
  EXPECT_EQ(DecryptString(*cipher, CipherKey()), "secret");

  asked = 0;
  storage.carriesWhole = [&](std::string_view) { return ++asked, false; };
  EXPECT_FALSE(EncryptForStorage("secret", CipherKey(), 5000000, storage));
  EXPECT_EQ(asked, tarq::kCipherSearchLimit) << "a code page that carries nothing ends the search";
}

// A double-byte code page in the manner of 932: the whole text decides, and here
// refuses every text, recording the prefix numbers it was asked about.
CipherStorage DoubleByteRefusingAll(std::vector<std::uint32_t>& asked) {
  CipherStorage storage = ZeroRefused();
  storage.doubleByte = true;
  storage.carriesWhole = [&asked](std::string_view cipher) {
    asked.push_back(PrefixNumberOf(cipher));
    return false;
  };
  return storage;
}

TEST(CipherStorage, ADoubleByteSearchReachesEveryLengthAndLeadingDigitEarly) {
  for (const std::uint32_t first : {1970u, 4242424u, 10001968u}) {
    SCOPED_TRACE(first);
    std::vector<std::uint32_t> asked;
    EXPECT_FALSE(EncryptForStorage("Summer2024", CipherKey(), first, DoubleByteRefusingAll(asked)));
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(tarq::kCipherSearchLimit));
    EXPECT_EQ(asked.front(), first);
    EXPECT_EQ(std::set<std::uint32_t>(asked.begin(), asked.end()).size(), asked.size()) << "no number twice";
    // Length and leading digit of each number among the first tries.
    std::set<std::pair<std::size_t, char>> early;
    for (std::size_t i = 0; i < 100; ++i) {
      const std::string digits = std::to_string(asked[i]);
      early.insert({digits.size(), digits[0]});
    }
    for (std::size_t length = 4; length <= 7; ++length) {
      for (char leading = length == 4 ? '2' : '1'; leading <= '9'; ++leading)
        EXPECT_TRUE(early.count({length, leading})) << length << " digits from " << leading;
    }
    EXPECT_TRUE(early.count({8, '1'}));
  }
}

TEST(CipherStorage, ADoubleByteSearchVisitsEveryNumberOfTheShortLengths) {
  // Only one number serves: one of the 4-digit ones or of the few 8-digit ones,
  // which the search reaches however far the first number lies from it.
  for (const std::uint32_t only : {1970u, 5555u, 9999u, 10000000u, 10001968u}) {
    SCOPED_TRACE(only);
    CipherStorage storage = ZeroRefused();
    storage.doubleByte = true;
    storage.carriesWhole = [only](std::string_view cipher) { return PrefixNumberOf(cipher) == only; };
    const auto cipher = EncryptForStorage("Summer2024", CipherKey(), 4242424, storage);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(PrefixNumberOf(*cipher), only);
    EXPECT_EQ(DecryptString(*cipher, CipherKey()), "Summer2024");
  }
}

TEST(CipherStorage, ADoubleByteSearchStillRulesOutRefusedBytesDigitByDigit) {
  // Under every number that starts with 1, the first body byte is zero.
  const std::string plain = {ZeroingByte('1'), 'a', 'b'};
  std::vector<std::uint32_t> asked;
  EXPECT_FALSE(EncryptForStorage(plain, CipherKey(), 1000000, DoubleByteRefusingAll(asked)));
  ASSERT_FALSE(asked.empty());
  for (const std::uint32_t number : asked) ASSERT_NE(std::to_string(number)[0], '1') << number;
  // No digit at all: nothing to try.
  asked.clear();
  CipherStorage noDigits = DoubleByteRefusingAll(asked);
  for (char digit = '0'; digit <= '9'; ++digit) noDigits.refusedBytes.set(static_cast<unsigned char>(digit + kOffset));
  EXPECT_FALSE(EncryptForStorage("x", CipherKey(), 1234567, noDigits));
  EXPECT_TRUE(asked.empty());
}

TEST(CipherStorage, TheOldOffsetLeftPasswordsUnstorableThatTheDefaultStores) {
  // Under offset 93 the key material lies in bytes 138-218, so lower-case letters
  // meet it as zeros; a systematic search cannot always avoid them.
  int unstorableAt93 = 0;
  std::mt19937 random(93);
  for (int round = 0; round < 200; ++round) {
    std::string plain(16 + random() % 45, 'a');
    for (char& c : plain) c = static_cast<char>('a' + random() % 26);
    const auto at93 = EncryptForStorage(plain, CipherKey(), 4242424, ZeroRefused(), 93);
    if (at93)
      EXPECT_EQ(DecryptString(*at93, CipherKey(), 93), plain);
    else
      ++unstorableAt93;
    EXPECT_TRUE(EncryptForStorage(plain, CipherKey(), 4242424, ZeroRefused(), 1)) << plain;
  }
  EXPECT_GT(unstorableAt93, 0);
}

}  // namespace

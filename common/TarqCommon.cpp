#include "TarqCommon.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

#include "cipher_settings.h"

namespace tarq {
namespace {

unsigned char Raise(unsigned char byte, unsigned char by) { return static_cast<unsigned char>(byte + by); }
unsigned char Lower(unsigned char byte, unsigned char by) { return static_cast<unsigned char>(byte - by); }

// One generator per process, as the service's own encipherments have.
std::minstd_rand& Generator() {
  static std::minstd_rand generator;
  return generator;
}

// body[k] = text[k] op keyMaterial[k mod length], with the key material as stored.
template <typename Op>
void ApplyKeyMaterial(std::string& text, std::string_view keyMaterial, Op op) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    text[k] = static_cast<char>(op(static_cast<unsigned char>(text[k]),
                                   static_cast<unsigned char>(keyMaterial[k % keyMaterial.size()])));
  }
}

}  // namespace

std::string_view CipherKey() { return build::kCipherKey; }

unsigned char CipherOffset() { return build::kCipherOffset; }

std::uint32_t DrawPrefixNumber() {
  // The high-resolution clock stands for the performance counter.
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  Generator().seed(static_cast<std::uint_fast32_t>(static_cast<std::uint64_t>(ticks) % 2147483646u + 1u));
  std::uniform_int_distribution<std::uint32_t> draw(0, kLastPrefixNumber - kFirstPrefixNumber);
  return draw(Generator()) + kFirstPrefixNumber;
}

std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber) {
  return EncryptStringWithPrefix(plain, key, prefixNumber, build::kCipherOffset);
}

std::string EncryptStringWithPrefix(std::string_view plain, std::string_view key, std::uint32_t prefixNumber,
                                    unsigned char offset) {
  if (key.empty()) return std::string(kEncryptEmptyKeyError);
  const std::string digits = std::to_string(prefixNumber);
  std::string keyMaterial = digits;
  keyMaterial.append(key);
  for (char& byte : keyMaterial) byte = static_cast<char>(Raise(static_cast<unsigned char>(byte), offset));

  std::string body(plain);
  ApplyKeyMaterial(body, keyMaterial, Raise);

  std::string cipher = std::to_string(digits.size());
  cipher += keyMaterial;
  cipher += body;
  return cipher;
}

std::string EncryptString(std::string_view plain, std::string_view key) {
  if (key.empty()) return std::string(kEncryptEmptyKeyError);
  return EncryptStringWithPrefix(plain, key, DrawPrefixNumber());
}

std::string DecryptString(std::string_view cipher, std::string_view key) {
  return DecryptString(cipher, key, build::kCipherOffset);
}

std::string DecryptString(std::string_view cipher, std::string_view key, unsigned char offset) {
  if (cipher.empty()) return {};
  if (key.empty()) return std::string(kDecryptWrongKeyError);

  const unsigned char lengthDigit = static_cast<unsigned char>(cipher.front());
  if (lengthDigit < '0' || lengthDigit > '9') return std::string(kDecryptCorruptedError);
  const std::size_t digitCount = lengthDigit - '0';

  std::string_view rest = cipher.substr(1);
  const std::string_view keyMaterial = rest.substr(0, digitCount + key.size());
  const std::string_view body = rest.substr(keyMaterial.size());

  // The key travels at the end of the key material; a cut-off material is shorter
  // than the key and so never matches it.
  const std::size_t keyStart = keyMaterial.size() > key.size() ? keyMaterial.size() - key.size() : 0;
  const std::string_view travelledKey = keyMaterial.substr(keyStart);
  if (travelledKey.size() != key.size()) return std::string(kDecryptWrongKeyError);
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (Lower(static_cast<unsigned char>(travelledKey[i]), offset) != static_cast<unsigned char>(key[i]))
      return std::string(kDecryptWrongKeyError);
  }

  std::string plain(body);
  ApplyKeyMaterial(plain, keyMaterial, Lower);
  return plain;
}

bool IsDecryptError(std::string_view deciphered) {
  return deciphered == kDecryptWrongKeyError || deciphered == kDecryptCorruptedError;
}

namespace {

// The prefix numbers of one length whose key material and body hold no refused
// byte: which digits each place of the number may take. Body byte k meets
// key-material byte k mod (digits + key length), so a place of the number meets a
// fixed set of plain bytes, and so does every byte of the key.
class PrefixDigitRule {
 public:
  PrefixDigitRule(std::string_view plain, std::string_view key, int digitCount, const std::bitset<256>& refused,
                  unsigned char offset)
      : digitCount_(digitCount) {
    const auto refuses = [&](unsigned a, unsigned b) { return refused.test((a + b) % 256u); };
    const std::size_t period = static_cast<std::size_t>(digitCount) + key.size();
    possible_ = !refused.test(static_cast<unsigned char>('0' + digitCount));
    for (std::size_t j = 0; j < key.size() && possible_; ++j)
      possible_ = !refused.test(Raise(static_cast<unsigned char>(key[j]), offset));
    std::array<unsigned, 10> raisedDigit{};
    for (unsigned digit = 0; digit < 10; ++digit) raisedDigit[digit] = Raise(static_cast<unsigned char>('0' + digit), offset);
    for (auto& place : allowed_) place.fill(true);
    for (int place = 0; place < digitCount; ++place) {
      for (unsigned digit = 0; digit < 10; ++digit) allowed_[place][digit] = !refused.test(raisedDigit[digit]);
    }
    allowed_[0][0] = false;  // no leading zero
    for (std::size_t k = 0; k < plain.size() && possible_; ++k) {
      const unsigned plainByte = static_cast<unsigned char>(plain[k]);
      const std::size_t j = k % period;
      if (j >= static_cast<std::size_t>(digitCount)) {
        possible_ = !refuses(plainByte, Raise(static_cast<unsigned char>(key[j - digitCount]), offset));
      } else {
        for (unsigned digit = 0; digit < 10; ++digit)
          if (refuses(plainByte, raisedDigit[digit])) allowed_[j][digit] = false;
      }
    }
  }

  // Whether the number has this length and every digit of it is allowed.
  bool Allows(std::uint32_t number) const {
    if (!possible_) return false;
    for (int place = digitCount_ - 1; place >= 0; --place, number /= 10)
      if (!allowed_[place][number % 10]) return false;
    return number == 0;
  }

  // The smallest number of this length from `from` on whose every digit is
  // allowed; nothing when there is none of this length.
  std::optional<std::uint32_t> NextFrom(std::uint32_t from) const {
    if (!possible_) return std::nullopt;
    std::array<int, 8> digits{};
    for (int place = digitCount_ - 1; place >= 0; --place, from /= 10) digits[place] = static_cast<int>(from % 10);
    if (from != 0) return std::nullopt;  // more digits than this length
    for (int place = 0; place < digitCount_; ++place) {
      if (allowed_[place][digits[place]]) continue;
      // Raise this place, or failing that an earlier one, to its next allowed digit
      // and take the smallest allowed digits after it.
      for (int raise = place; raise >= 0; --raise) {
        for (int digit = digits[raise] + 1; digit < 10; ++digit) {
          if (!allowed_[raise][digit]) continue;
          digits[raise] = digit;
          for (int rest = raise + 1; rest < digitCount_; ++rest) {
            const int smallest = SmallestAllowed(rest);
            if (smallest < 0) return std::nullopt;
            digits[rest] = smallest;
          }
          return Compose(digits);
        }
      }
      return std::nullopt;
    }
    return Compose(digits);
  }

 private:
  int SmallestAllowed(int place) const {
    for (int digit = 0; digit < 10; ++digit)
      if (allowed_[place][digit]) return digit;
    return -1;
  }
  std::uint32_t Compose(const std::array<int, 8>& digits) const {
    std::uint32_t number = 0;
    for (int place = 0; place < digitCount_; ++place) number = number * 10 + static_cast<std::uint32_t>(digits[place]);
    return number;
  }

  int digitCount_;
  bool possible_ = true;
  std::array<std::array<bool, 10>, 8> allowed_{};
};

int DigitCount(std::uint32_t number) { return static_cast<int>(std::to_string(number).size()); }

// The prefix numbers of one length.
struct NumberRange {
  std::uint32_t lowest;
  std::uint32_t highest;
};

NumberRange RangeOfLength(int length) {
  std::uint32_t lowest = 1;
  for (int i = 1; i < length; ++i) lowest *= 10;
  return {std::max(lowest, kFirstPrefixNumber), std::min<std::uint32_t>(lowest * 10 - 1, kLastPrefixNumber)};
}

// The first number's length, then the others.
std::vector<int> LengthsFrom(std::uint32_t firstNumber) {
  std::vector<int> lengths{DigitCount(firstNumber)};
  for (int length = DigitCount(kFirstPrefixNumber); length <= DigitCount(kLastPrefixNumber); ++length)
    if (length != lengths.front()) lengths.push_back(length);
  return lengths;
}

struct SearchInput {
  std::string_view plain;
  std::string_view key;
  std::uint32_t firstNumber;
  const CipherStorage& storage;
  const std::bitset<256>& refused;
  unsigned char offset;
};

// Where a byte carries or not on its own, the digit rule decides exactly: the
// numbers in order, from the first one.
std::optional<std::string> SearchInOrder(const SearchInput& in) {
  const std::vector<int> lengths = LengthsFrom(in.firstNumber);
  int tries = 0;
  for (const int length : lengths) {
    const PrefixDigitRule rule(in.plain, in.key, length, in.refused, in.offset);
    const auto [lowest, highest] = RangeOfLength(length);
    const std::uint32_t start = length == lengths.front() ? in.firstNumber : lowest;
    // From the start to the highest number, then from the lowest up to the start.
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 2> ranges{{{start, highest}, {lowest, start - 1}}};
    for (const auto& [from, to] : ranges) {
      for (auto number = rule.NextFrom(from); number && *number <= to && from <= to; number = rule.NextFrom(*number + 1)) {
        std::string cipher = EncryptStringWithPrefix(in.plain, in.key, *number, in.offset);
        if (!in.storage.carriesWhole || in.storage.carriesWhole(cipher)) return cipher;
        if (++tries >= kCipherSearchLimit) return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

// A step through the numbers of a range that visits each once, in about 0.618 of
// the range at a time (the golden ratio spreads the visits most evenly), so that
// the leading digits change from one step to the next.
std::uint64_t SpreadingStride(std::uint64_t count) {
  if (count <= 2) return 1;
  auto stride = static_cast<std::uint64_t>(static_cast<double>(count) * 0.6180339887498949);
  while (std::gcd(stride, count) != 1) ++stride;  // count - 1 is always coprime
  return stride;
}

// Where the whole text decides, neighbouring numbers fail alike: each try takes
// the next length in turn, and within it the next number by the spreading stride
// that the digit rule allows.
std::optional<std::string> SearchSpread(const SearchInput& in) {
  struct Walk {
    PrefixDigitRule rule;
    std::uint32_t lowest;
    std::uint64_t count;
    std::uint64_t start;
    std::uint64_t stride;
    std::uint64_t step = 0;
  };
  std::vector<Walk> walks;
  for (const int length : LengthsFrom(in.firstNumber)) {
    const auto [lowest, highest] = RangeOfLength(length);
    const std::uint64_t count = highest - lowest + 1;
    const PrefixDigitRule rule(in.plain, in.key, length, in.refused, in.offset);
    const auto allowed = rule.NextFrom(lowest);
    if (!allowed || *allowed > highest) continue;
    // The first number's own length starts from it; the others from a place that
    // varies with it, as the first number does from one encipherment to the next.
    const std::uint64_t start = length == DigitCount(in.firstNumber) ? in.firstNumber - lowest : in.firstNumber % count;
    walks.push_back({rule, lowest, count, start, SpreadingStride(count)});
  }
  int tries = 0;
  while (!walks.empty()) {
    for (auto walk = walks.begin(); walk != walks.end();) {
      // The next number of this length that the digit rule allows.
      std::optional<std::uint32_t> number;
      while (!number && walk->step < walk->count) {
        const auto candidate =
            static_cast<std::uint32_t>(walk->lowest + (walk->start + walk->step * walk->stride) % walk->count);
        ++walk->step;
        if (walk->rule.Allows(candidate)) number = candidate;
      }
      if (!number) {
        walk = walks.erase(walk);  // every number of this length visited
        continue;
      }
      ++walk;
      std::string cipher = EncryptStringWithPrefix(in.plain, in.key, *number, in.offset);
      if (!in.storage.carriesWhole || in.storage.carriesWhole(cipher)) return cipher;
      if (++tries >= kCipherSearchLimit) return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> EncryptForStorage(std::string_view plain, std::string_view key, std::uint32_t firstNumber,
                                             const CipherStorage& storage) {
  return EncryptForStorage(plain, key, firstNumber, storage, build::kCipherOffset);
}

std::optional<std::string> EncryptForStorage(std::string_view plain, std::string_view key, std::uint32_t firstNumber,
                                             const CipherStorage& storage, unsigned char offset) {
  if (key.empty()) return std::nullopt;
  std::bitset<256> refused = storage.refusedBytes;
  refused.set(0);
  firstNumber = std::clamp(firstNumber, kFirstPrefixNumber, kLastPrefixNumber);
  const SearchInput in{plain, key, firstNumber, storage, refused, offset};
  return storage.doubleByte ? SearchSpread(in) : SearchInOrder(in);
}

}  // namespace tarq

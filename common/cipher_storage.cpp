#include "common/cipher_storage.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

#include "common/TarqCommon.h"
#include "common/cipher_settings.h"

namespace tarq {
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
      possible_ = !refused.test(KeyMaterialByte(static_cast<unsigned char>(key[j]), offset));
    std::array<unsigned, 10> raisedDigit{};
    for (unsigned digit = 0; digit < 10; ++digit) raisedDigit[digit] = KeyMaterialByte(static_cast<unsigned char>('0' + digit), offset);
    for (auto& place : allowed_) place.fill(true);
    for (int place = 0; place < digitCount; ++place) {
      for (unsigned digit = 0; digit < 10; ++digit) allowed_[place][digit] = !refused.test(raisedDigit[digit]);
    }
    allowed_[0][0] = false;  // no leading zero
    for (std::size_t k = 0; k < plain.size() && possible_; ++k) {
      const unsigned plainByte = static_cast<unsigned char>(plain[k]);
      const std::size_t j = k % period;
      if (j >= static_cast<std::size_t>(digitCount)) {
        possible_ = !refuses(plainByte, KeyMaterialByte(static_cast<unsigned char>(key[j - digitCount]), offset));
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

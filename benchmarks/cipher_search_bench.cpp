// The prefix-number search of a stored password under the double-byte code pages
// 932, 936, 949 and 950 (and the single-byte 1252), through the same conversions a
// program running with that code page stores its texts with: how many of a fixed
// set of random printable passwords find a number, and how long a search takes, the
// refused ones (the whole budget of kCipherSearchLimit tries) included.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/TarqCommon.h"
#include "common/cipher_storage.h"
#include "store/password_value.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPasswords = 400;

}  // namespace

int main() {
  std::printf("cipher search benchmark (%s build): %d random printable passwords of 1 to 60 characters, each\n"
              "from a random first number; at most %d tries a search\n",
              BENCH_BUILD_TYPE, kPasswords, tarq::kCipherSearchLimit);
  for (const unsigned codePage : {1252u, 932u, 936u, 949u, 950u}) {
    const tarq::CipherStorage storage = tarq::store::RegistryTextStorage(codePage);
    // The same passwords under every code page (raw generator output: the same on
    // every platform).
    std::mt19937 random(20261217);
    int refused = 0;
    double total = 0;
    double longest = 0;
    for (int i = 0; i < kPasswords; ++i) {
      std::string password(1 + random() % 60, ' ');
      for (char& c : password) c = static_cast<char>(32 + random() % 95);
      const std::uint32_t first =
          tarq::kFirstPrefixNumber + random() % (tarq::kLastPrefixNumber - tarq::kFirstPrefixNumber + 1);
      const auto start = Clock::now();
      const auto cipher = tarq::EncryptForStorage(password, tarq::CipherKey(), first, storage);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      total += seconds;
      longest = std::max(longest, seconds);
      if (!cipher) ++refused;
    }
    std::printf("code page %4u: %3d of %d refused; a search takes %6.2f ms on average, %6.1f ms at most\n", codePage,
                refused, kPasswords, total / kPasswords * 1e3, longest * 1e3);
  }
  return 0;
}

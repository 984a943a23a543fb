// Any cipher text deciphers without reading outside it, to a plain text no longer
// than its body or to an error text; and every plain text survives a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/TarqCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view key = tarq::CipherKey();

  const std::string plain = tarq::DecryptString(input, key);
  const bool isError = plain == tarq::kDecryptWrongKeyError || plain == tarq::kDecryptCorruptedError;
  if (!isError && plain.size() >= size && size > 0) std::abort();

  const std::uint32_t prefix = tarq::kFirstPrefixNumber + (size > 0 ? data[0] * 39119u : 0u);
  const std::string cipher = tarq::EncryptStringWithPrefix(input, key, prefix);
  if (tarq::DecryptString(cipher, key) != input) std::abort();
  return 0;
}

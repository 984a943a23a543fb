// Any text decodes without fault, and decoding what the items encode to gives the
// same items back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/comma_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto items = tarq::store::DecodeCommaText(text);
  const auto again = tarq::store::DecodeCommaText(tarq::store::EncodeCommaText(items));
  if (again != items) std::abort();
  return 0;
}

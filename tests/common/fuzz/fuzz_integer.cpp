// Any text parses without fault; a parsed number printed in decimal parses back to
// itself, and the default comes back exactly when the text is not a number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/unit_Common_Custom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = tarq::ParseInteger(text);
  if (parsed) {
    if (tarq::ParseInteger(std::to_string(*parsed)) != parsed) std::abort();
    if (tarq::StrToIntDefault(text, 7) != *parsed) std::abort();
  } else if (tarq::StrToIntDefault(text, 7) != 7) {
    std::abort();
  }
  return 0;
}

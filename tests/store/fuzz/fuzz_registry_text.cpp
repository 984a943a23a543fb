// Any input either is refused with RegistryTextError or reads as a tree that
// survives writing and reading again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto tree = tarq::store::ReadRegistryText(kRoot, text);
    if (tarq::store::ReadRegistryText(kRoot, tarq::store::WriteRegistryText(kRoot, tree)) != tree) std::abort();
  } catch (const tarq::store::RegistryTextError&) {
  }
  return 0;
}

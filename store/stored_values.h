// Values as the registry held them when a record was read (or last written), kept
// beside the record. A save writes such a value back byte for byte in place of its
// field when the caller knows that nobody changed the field: a password enciphered
// anew would change (it draws a fresh prefix number), and one this build cannot
// decipher would be lost; a memo's entries taken back from its displayed lines would
// be wrapped anew; comma text written by hand would be rewritten.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "store/registry_text.h"

namespace tarq::store {

using StoredValues = std::vector<RegistryValue>;

// The value of that name; nothing when there is none.
inline const RegistryValue* FindStoredValue(const StoredValues& values, std::string_view name) {
  const auto found =
      std::find_if(values.begin(), values.end(), [&](const RegistryValue& value) { return value.name == name; });
  return found == values.end() ? nullptr : &*found;
}

}  // namespace tarq::store

// Stored password values that whatever does not change a password must keep byte
// for byte: one this build deciphers, and forms it cannot decipher, as another
// build, a hand edit or damage leave them.
#pragma once

#include <string>
#include <vector>

#include "common/TarqCommon.h"
#include "store/password_value.h"

namespace tarq::test {

struct StoredPasswordCase {
  const char* what;
  std::string data;   // the REG_SZ's bytes, its terminating zero included
  std::string shown;  // what the password field shows
  bool readable;      // deciphers under this build's key and offset
};

inline std::vector<StoredPasswordCase> StoredPasswordCases() {
  const std::string ours = store::EncipherPassword("test", "s3cret", 4567890);
  // Another build's offset: the key travels raised by it, so it does not come back.
  const std::string otherOffset = EncryptStringWithPrefix(
      "s3cret", CipherKey(), 4567890, static_cast<unsigned char>(CipherOffset() + 92));
  return {
      {"this build's cipher text", ours + '\0', "s3cret", true},
      {"another offset's cipher text", otherOffset + '\0', "", false},
      {"text typed by hand", std::string("5abc") + '\0', "", false},
      {"an empty text", std::string(1, '\0'), "", true},
      {"a cipher text cut off in its key material", ours.substr(0, 12) + '\0', "", false},
  };
}

}  // namespace tarq::test

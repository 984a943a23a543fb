// Enciphering a password for the registry. A cipher text is stored as a text, which
// ends at its first zero byte and passes through the ANSI code page; a prefix number
// whose cipher text would not come back whole is drawn again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarq::store {

inline constexpr int kPasswordDrawLimit = 64;

// True when the text holds no zero byte and the code page carries it unchanged.
bool SurvivesRegistryText(std::string_view text);

// A cipher text of the password under the system key that survives the registry.
// Throws StoreError naming the value when no draw of kPasswordDrawLimit does.
std::string EncipherPassword(const std::string& valueName, std::string_view plain,
                             const std::function<std::uint32_t()>& drawPrefix);
std::string EncipherPassword(const std::string& valueName, std::string_view plain);

std::string DecipherPassword(std::string_view cipher);

}  // namespace tarq::store

// The system's text for an error code, as the programs' messages carry it: without
// the line end FormatMessage gives it.
#pragma once

#include <windows.h>

#include <array>
#include <string>

namespace tarq::test {

inline std::string SystemText(DWORD code) {
  std::array<char, 512> text{};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                text.data(), static_cast<DWORD>(text.size()), nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
  return std::string(text.data(), length);
}

}  // namespace tarq::test

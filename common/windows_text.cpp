#include "common/windows_text.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "common/text_rules.h"

namespace tarq {
namespace {

std::wstring Widen(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

// The text in the code page; `usedDefault`, when given, tells whether a character
// had no form there (best fit is then off: no look-alike stands in for it).
std::string Narrow(UINT codePage, std::wstring_view text, BOOL* usedDefault = nullptr) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const DWORD flags = usedDefault ? WC_NO_BEST_FIT_CHARS : 0;
  const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, usedDefault);
  std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) WideCharToMultiByte(codePage, flags, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::wstring WideFromAnsi(std::string_view text) { return Widen(CP_ACP, text); }
std::string AnsiFromWide(std::wstring_view text) { return Narrow(CP_ACP, text); }
std::string Utf8FromWide(std::wstring_view text) { return Narrow(CP_UTF8, text); }
std::wstring WideFromUtf8(std::string_view text) { return Widen(CP_UTF8, text); }

ExactAnsi AnsiFromWideWithoutBestFit(std::wstring_view text) { return AnsiFromWideWithoutBestFit(text, CP_ACP); }

ExactAnsi AnsiFromWideWithoutBestFit(std::wstring_view text, unsigned codePage) {
  BOOL usedDefault = FALSE;
  std::string ansi = Narrow(codePage, text, &usedDefault);
  return {std::move(ansi), !usedDefault};
}

namespace {

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 units of the character that begins at the position: two for a
// surrogate pair.
std::size_t UnitsAt(std::wstring_view text, std::size_t position) {
  return IsHighSurrogate(text[position]) && position + 1 < text.size() && IsLowSurrogate(text[position + 1]) ? 2 : 1;
}

// Where the first character the code page cannot carry begins, and the character.
std::optional<std::pair<std::size_t, char32_t>> FirstUnmappable(std::wstring_view text, unsigned codePage) {
  for (std::size_t position = 0; position < text.size();) {
    const std::size_t units = UnitsAt(text, position);
    if (!AnsiFromWideWithoutBestFit(text.substr(position, units), codePage).complete) {
      const char32_t character =
          units == 2 ? 0x10000 + ((static_cast<char32_t>(text[position]) - 0xD800) << 10) + (text[position + 1] - 0xDC00)
                     : static_cast<char32_t>(text[position]);
      return std::pair{position, character};
    }
    position += units;
  }
  return std::nullopt;
}

// At most this many UTF-16 units on either side of the character stay in the shown text.
constexpr std::size_t kShownAround = 30;

// The line of the text that holds the position, cut to the units around it, in the
// code page: every character it cannot carry as one '?' (a system may make two of a
// surrogate pair), every other one as itself, or as '*' when hidden.
std::string ShownStretch(std::wstring_view text, std::size_t position, ShownText form, unsigned codePage) {
  const std::size_t lineStart = [&] {
    const std::size_t end = text.find_last_of(L"\r\n", position);
    return end == std::wstring_view::npos ? 0 : end + 1;
  }();
  const std::size_t lineEnd = std::min(text.find_first_of(L"\r\n", position), text.size());
  std::size_t start = std::max(lineStart, position > kShownAround ? position - kShownAround : 0);
  const std::size_t end = std::min(lineEnd, position + kShownAround + 1);
  // A character made of a surrogate pair is shown whole or not at all.
  if (start > lineStart && IsLowSurrogate(text[start])) ++start;
  std::string shown = start > lineStart ? "..." : "";
  std::size_t at = start;
  while (at < end) {
    const std::size_t units = UnitsAt(text, at);
    const ExactAnsi character = AnsiFromWideWithoutBestFit(text.substr(at, units), codePage);
    shown += !character.complete ? "?" : form == ShownText::Hidden ? "*" : character.text;
    at += units;
  }
  if (at < lineEnd) shown += "...";
  return shown;
}

}  // namespace

std::optional<std::string> UnmappableTextRefusal(std::string_view subject, std::wstring_view text,
                                                 unsigned codePage, ShownText form) {
  if (AnsiFromWideWithoutBestFit(text, codePage).complete) return std::nullopt;
  const auto found = FirstUnmappable(text, codePage);
  // Should no character fail on its own where the whole text does, the first is named.
  const auto [position, character] = found.value_or(std::pair<std::size_t, char32_t>{0, text.front()});
  return UnmappableTextMessage(subject, ShownStretch(text, position, form, codePage), character,
                               codePage == CP_ACP ? GetACP() : codePage);
}

std::string Utf8FromAnsi(std::string_view text) {
  return Utf8FromWide(WideFromAnsi(text));
}

std::wstring WideFromCodePage(unsigned codePage, std::string_view text) { return Widen(codePage, text); }
std::string CodePageFromWide(unsigned codePage, std::wstring_view text) { return Narrow(codePage, text); }

std::string SystemErrorText(unsigned long code) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 ? std::string(text, length) : "System error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
  return reason;
}

}  // namespace tarq

#include "unit_Common.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "resource_owners.h"

namespace tarq {
namespace {

enum class FolderSource { Shell, WindowsDirectory, SystemDirectory, TempDirectory };

struct SpecialFolder {
  FolderSource source;
  int csidl;  // for shell folders
};

// Indexed by the folder index; every index past the table means the desktop.
constexpr std::array<SpecialFolder, 21> kSpecialFolders{{
    {FolderSource::Shell, CSIDL_DESKTOPDIRECTORY},         // 0
    {FolderSource::Shell, CSIDL_FONTS},                    // 1
    {FolderSource::Shell, CSIDL_PERSONAL},                 // 2
    {FolderSource::Shell, CSIDL_RECENT},                   // 3
    {FolderSource::Shell, CSIDL_SENDTO},                   // 4
    {FolderSource::Shell, CSIDL_STARTMENU},                // 5
    {FolderSource::Shell, CSIDL_STARTUP},                  // 6
    {FolderSource::Shell, CSIDL_TEMPLATES},                // 7
    {FolderSource::Shell, CSIDL_FAVORITES},                // 8
    {FolderSource::Shell, CSIDL_COOKIES},                  // 9
    {FolderSource::Shell, CSIDL_INTERNET_CACHE},           // 10
    {FolderSource::Shell, CSIDL_HISTORY},                  // 11
    {FolderSource::Shell, CSIDL_PROGRAMS},                 // 12
    {FolderSource::Shell, CSIDL_COMMON_DESKTOPDIRECTORY},  // 13
    {FolderSource::Shell, CSIDL_COMMON_PROGRAMS},          // 14
    {FolderSource::Shell, CSIDL_COMMON_STARTUP},           // 15
    {FolderSource::Shell, CSIDL_COMMON_STARTMENU},         // 16
    {FolderSource::Shell, CSIDL_APPDATA},                  // 17
    {FolderSource::WindowsDirectory, 0},                   // 18
    {FolderSource::SystemDirectory, 0},                    // 19
    {FolderSource::TempDirectory, 0},                      // 20
}};
constexpr SpecialFolder kDesktop{FolderSource::Shell, CSIDL_DESKTOP};

std::string BytesBeforeNul(const char* buffer, std::size_t size) {
  const auto* end = static_cast<const char*>(std::memchr(buffer, '\0', size));
  return end ? std::string(buffer, end) : std::string();
}

std::string ShellFolderPath(int csidl) {
  ITEMIDLIST* rawList = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &rawList)) || rawList == nullptr) return {};
  UniqueItemList list(rawList);
  // A buffer of blanks: when the conversion writes nothing, no NUL is found.
  std::array<char, MAX_PATH> buffer;
  buffer.fill(' ');
  SHGetPathFromIDListA(list.get(), buffer.data());
  return BytesBeforeNul(buffer.data(), buffer.size());
}

template <typename SystemCall>
std::string SystemFolderPath(SystemCall call) {
  std::array<char, MAX_PATH + 1> buffer{};
  if (call(buffer.data(), static_cast<UINT>(buffer.size())) == 0) return {};
  return BytesBeforeNul(buffer.data(), buffer.size());
}

}  // namespace

std::string AddTrailingBackslash(std::string_view path) {
  return AddTrailingBackslash(path, [](unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; });
}

std::string AddTrailingBackslash(std::string_view path, unsigned codePage) {
  return AddTrailingBackslash(path, [codePage](unsigned char byte) { return IsDBCSLeadByteEx(codePage, byte) != FALSE; });
}

std::string GetApplicationPath() {
  std::array<char, MAX_PATH> buffer{};
  const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A name that fills the buffer was cut off: its folder would be a wrong one.
  if (length >= buffer.size()) return {};
  const std::string fileName(buffer.data(), length);
  // By characters: the second byte of a double-byte character may be 0x5C.
  const std::size_t separator =
      LastSeparator(fileName, "\\:", [](unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; });
  if (separator == std::string::npos) return {};
  return AddTrailingBackslash(fileName.substr(0, separator + 1));
}

std::string GetSpecialFolder(std::uint8_t index) {
  const SpecialFolder folder = index < kSpecialFolders.size() ? kSpecialFolders[index] : kDesktop;
  std::string path;
  switch (folder.source) {
    case FolderSource::Shell: path = ShellFolderPath(folder.csidl); break;
    case FolderSource::WindowsDirectory: path = SystemFolderPath(GetWindowsDirectoryA); break;
    case FolderSource::SystemDirectory: path = SystemFolderPath(GetSystemDirectoryA); break;
    case FolderSource::TempDirectory:
      path = SystemFolderPath([](char* buffer, UINT size) { return GetTempPathA(size, buffer); });
      break;
  }
  return AddTrailingBackslash(path);
}

std::string GetFileVersionText() {
  std::array<char, MAX_PATH> fileName{};
  const DWORD length = GetModuleFileNameA(nullptr, fileName.data(), static_cast<DWORD>(fileName.size()));
  if (length == 0 || length >= fileName.size()) return {};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.data(), &ignored);
  if (size == 0) return {};
  std::vector<char> buffer(size);
  if (!GetFileVersionInfoA(fileName.data(), 0, size, buffer.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoSize = 0;
  char root[] = "\\";
  if (!VerQueryValueA(buffer.data(), root, reinterpret_cast<void**>(&info), &infoSize) || info == nullptr ||
      infoSize < sizeof(VS_FIXEDFILEINFO))
    return {};
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace tarq

namespace tarq {

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ForceDirectories(const std::string& path) {
  std::string directory = path;
  while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  if (directory.empty()) return false;
  if (DirectoryExists(directory)) return true;
  // A bare drive ("C:") that does not exist cannot be created.
  if (directory.size() == 2 && directory[1] == ':') return false;

  const std::size_t separator = directory.find_last_of('\\');
  if (separator != std::string::npos && separator > 0) {
    const std::string parent = directory.substr(0, separator);
    if (!ForceDirectories(parent)) return false;
  }
  return CreateDirectoryA(directory.c_str(), nullptr) || DirectoryExists(directory);
}

}  // namespace tarq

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

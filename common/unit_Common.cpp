#include "common/unit_Common.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/resource_owners.h"
#include "common/unit_Common_Custom.h"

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
// The desktop as the root of the shell's namespace, not the directory that index 0 names;
// GetSpecialFolder uses it for index 21 and above.
constexpr SpecialFolder kDesktop{FolderSource::Shell, CSIDL_DESKTOP};

// Without a NUL within the size the buffer counts as not filled, and the result is empty rather
// than its raw bytes.
std::string BytesBeforeNul(const char* buffer, std::size_t size) {
  const auto* end = static_cast<const char*>(std::memchr(buffer, '\0', size));
  return end ? std::string(buffer, end) : std::string();
}

// Works in two steps: the shell gives an item list for the folder, which is then converted to a
// path. The list is the caller's to free, so UniqueItemList takes it right after the check.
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

// Takes a call of the form (buffer, size) that returns 0 on failure.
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
  // Also the way out when the name could not be read: length 0 gives an empty fileName, in which
  // no separator is found.
  if (separator == std::string::npos) return {};
  // In "C:\Tools\app.exe" the last separator is at 8, so the first 9 characters remain:
  // "C:\Tools\".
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
      // GetTempPathA takes the size first, so the lambda swaps the arguments into the order
      // SystemFolderPath uses.
      path = SystemFolderPath([](char* buffer, UINT size) { return GetTempPathA(size, buffer); });
      break;
  }
  return AddTrailingBackslash(path);
}

void ShellOpen(HWND owner, const std::string& target, const char* parameters, int show) {
  ShellExecuteA(owner, "open", target.c_str(), parameters, nullptr, show);
}

std::string GetFileVersionText() {
  std::array<char, MAX_PATH> fileName{};
  const DWORD length = GetModuleFileNameA(nullptr, fileName.data(), static_cast<DWORD>(fileName.size()));
  // A cut-off name would point to another file or to none, so it is given up like a failed call.
  if (length == 0 || length >= fileName.size()) return {};
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.data(), &ignored);
  if (size == 0) return {};
  std::vector<char> buffer(size);
  if (!GetFileVersionInfoA(fileName.data(), 0, size, buffer.data())) return {};
  // VerQueryValueA points info into buffer, so buffer must outlive its use.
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

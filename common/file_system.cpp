#include "common/file_system.h"

#include <windows.h>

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

  // CreateDirectoryA makes only the last level, so for C:\a\b the call first ensures C:\a. A name
  // without a separator has no parent to make.
  const std::size_t separator = directory.find_last_of('\\');
  if (separator != std::string::npos && separator > 0) {
    const std::string parent = directory.substr(0, separator);
    if (!ForceDirectories(parent)) return false;
  }
  // The second test accepts a directory that appeared after the earlier check.
  return CreateDirectoryA(directory.c_str(), nullptr) || DirectoryExists(directory);
}

}  // namespace tarq

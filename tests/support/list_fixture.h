// Helpers of the list-store tests: a clean product key and a fresh lists directory
// per test, and raw file bytes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "store/member_list.h"
#include "tests/support/numbered_members.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace tarq::test {

inline bool PathIsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Names of the files and folders directly in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// Starts every test without the product key and with an empty lists directory.
class ListStoreTest : public CleanRegistryTest {
 protected:
  // With its trailing backslash, as the window holds it.
  std::string ListsDirectory() const { return folder_.Path() + "\\"; }

 private:
  TempFolder folder_;
};

}  // namespace tarq::test

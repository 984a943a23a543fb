// Whether a folder or a file exists, and making a folder with its parents: the
// file-system questions of both programs and the console tool, in the ANSI code page.
#pragma once

#include <string>

namespace tarq {

// True when the path names an existing directory.
bool DirectoryExists(const std::string& path);

// True when the path names an existing file (a directory does not count).
bool FileExists(const std::string& path);

// Creates the directory with every missing parent; true when it exists afterwards.
// An empty path is never created.
bool ForceDirectories(const std::string& path);

}  // namespace tarq

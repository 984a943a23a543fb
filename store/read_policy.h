// How the store reads a record (the settings, a list) from its key, and what the
// reading found. Reading never creates a key: a missing one reads as the record's
// defaults; only writing creates keys.
#pragma once

#include <string>
#include <vector>

namespace tarq::store {

// How a reader meets a key it cannot open and a value it cannot read.
enum class ReadPolicy {
  // A key that will not open reads as missing, too; a value of the wrong type
  // throws ValueError. The window, which shows the defaults then.
  Lenient,
  // A key that will not open throws KeyError ("Cannot read the registry key ...");
  // a value of the wrong type throws ValueError. The console tool's reading.
  Strict,
  // As Strict, but a value that cannot be read as its kind, or a password that
  // does not decipher, keeps its default and is named among the unreadable values:
  // the console tool's set, which writes such a value anew.
  Tolerant,
};

// What reading a record found: whether its key was there, and (Tolerant) the names
// of the values that kept their defaults because they could not be read.
struct RecordRead {
  bool keyFound = false;
  std::vector<std::string> unreadable;
};

}  // namespace tarq::store

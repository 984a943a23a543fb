// The settings file: a registry key tree as text in the REGEDIT4 style, written by
// the export and checked in full by the import before anything changes.
//
//   REGEDIT4                               the first line, exactly
//                                          a blank line before every key line
//   [HKEY_LOCAL_MACHINE\Software\...]      a key line; the root key comes first,
//                                          then its sub-keys, depth first
//   @="default"                            the key's values follow, one a line:
//   "name"="text"                          REG_SZ with one terminating zero and
//                                          no byte below 32; \\ and \" escaped
//   "name"=dword:0000abcd                  REG_DWORD of 4 bytes, 8 hex digits
//   "name"=hex:01,ff                       REG_BINARY
//   "name"=hex(7):61,00,00                 any other type or data; the type in hex
//
// Before its last line an export notes where its member files came from and which
// member files it wrote beside the settings file (files of earlier exports have no
// such note):
//
//   ; lists folder: C:\Program Files\Vardel Quorin\Lists\   the folder, with its backslash
//   ; member file: news (0).txt                           a line for each file
//
// The settings file ends with one more line that counts what it holds:
//
//   ; end: 4 keys, 12 values
//
// so that a file cut off exactly at a line end is known as cut off.
// Every line ends with CR LF (the reader also takes a bare LF); a last line without
// its line end marks a cut-off file. Hex data stays on one line; the reader also
// takes regedit's continuation, a line ending in ",\" followed by indented bytes.
// Names may hold any byte but zero, key names no backslash: in both, a byte below 32
// is written %hh, and so is a '%' that would otherwise read as such an escape
// (%25). Value names are quoted like texts. The default value is written @.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarq::store {

// Registry value types as the platform numbers them (REG_SZ and the rest).
inline constexpr std::uint32_t kTypeNone = 0;
inline constexpr std::uint32_t kTypeText = 1;
inline constexpr std::uint32_t kTypeExpandText = 2;
inline constexpr std::uint32_t kTypeBinary = 3;
inline constexpr std::uint32_t kTypeDword = 4;
inline constexpr std::uint32_t kTypeMultiText = 7;

struct RegistryValue {
  std::string name;  // empty for the default value
  std::uint32_t type = kTypeNone;
  std::string data;  // the bytes as the registry holds them, terminating zeros included

  bool operator==(const RegistryValue&) const = default;
};

// One key: its names below the root key (none for the root key itself) and its
// values in order.
struct RegistrySection {
  std::vector<std::string> path;
  std::vector<RegistryValue> values;

  bool operator==(const RegistrySection&) const = default;
};

// A file that is not in the format, or that names a key outside the root key.
class RegistryTextError : public std::runtime_error {
 public:
  RegistryTextError(std::size_t line, const std::string& problem);
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_;
};

// The file text of the sections below the root key (e.g.
// "HKEY_LOCAL_MACHINE\Software\Vardel\Vardel Quorin"), in the given order. Key
// names are not empty and hold no backslash; no name holds a zero byte.
std::string WriteRegistryText(std::string_view rootKey, const std::vector<RegistrySection>& sections);

// The sections of a whole file, in file order. Throws RegistryTextError for the
// first line that is not in the format, names a key outside the root key (compared
// without regard to the case of ASCII letters), or comes before the first key.
// A file with no key at all is refused as well.
std::vector<RegistrySection> ReadRegistryText(std::string_view rootKey, std::string_view text);

// What an export notes about the files it wrote: the lists folder of the install it
// came from (ending in a backslash), and the member files it copied from there into
// the folder, by name.
struct ExportNote {
  std::string listsFolder;
  std::vector<std::string> memberFiles;

  bool operator==(const ExportNote&) const = default;
};

// The settings file: the registry text of the sections, the export's note when
// there is one, and the end line.
std::string WriteSettingsText(std::string_view rootKey, const std::vector<RegistrySection>& sections,
                              const std::optional<ExportNote>& note = std::nullopt);

// What a settings file holds: its keys, and the note of the export that wrote it
// (nothing in files of earlier exports).
struct SettingsText {
  std::vector<RegistrySection> keys;
  std::optional<ExportNote> note;
};

// A name as the registry compares it: two names of keys or of values are one for
// the registry when their folded forms are equal (letter case ignored).
using RegistryNameFolding = std::function<std::string(std::string_view name)>;

// The keys of a whole settings file, one section each, in the order of their first
// key lines. Besides what ReadRegistryText refuses, a file without its end line,
// or whose end line counts other key lines or values than the file holds, is
// refused (RegistryTextError naming the end line's place). A key may come in
// several sections, as the registry names it ("Settings", later "SETTINGS"): its
// values are gathered in file order under its first key line. A value that a key
// holds twice is refused, naming both lines, since only one of them could be
// stored. A note whose lines are not in its form or order is refused too.
SettingsText ReadSettingsText(std::string_view rootKey, std::string_view text, const RegistryNameFolding& fold);

}  // namespace tarq::store

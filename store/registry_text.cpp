#include "store/registry_text.h"

#include "common/case_folding.h"
#include "common/unit_Common_Custom.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tarq::store {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kBinaryPrefix = "hex:";
constexpr std::string_view kTypedHexPrefix = "hex(";
constexpr char kCutOffLine[] = "the line has no line end: the file is cut off";
constexpr char kHexDigits[] = "0123456789abcdef";

// The cast matters where char is signed: a byte such as 0xE4 would be negative there, count as
// below 32 and be escaped or written as hex without need.
bool IsControlByte(char c) { return static_cast<unsigned char>(c) < 32; }

std::string HexByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

// Puts each digit in front of the higher-to-come ones and pads with zeros: 31 with a minimum of 8
// gives "0000001f". A minimum of 1 keeps 0 from giving an empty text.
std::string HexNumber(std::uint32_t number, int minimumDigits) {
  std::string digits;
  while (number != 0 || static_cast<int>(digits.size()) < minimumDigits) {
    digits.insert(digits.begin(), kHexDigits[number & 0xF]);
    number >>= 4;
  }
  return digits;
}

// The byte that "%hh" at the position stands for in a name: only bytes 1 to 31 and
// the percent sign are escaped, so every other '%' is itself.
std::optional<char> PercentEscapeAt(std::string_view text, std::size_t pos) {
  if (text[pos] != '%' || text.size() - pos < 3) return std::nullopt;
  const int high = HexDigitValue(text[pos + 1]);
  const int low = HexDigitValue(text[pos + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  const int value = high * 16 + low;
  // Thus "%0a" is a line feed and "%25" a percent sign, while "%41" and "%00" stay three plain
  // characters. A backslash is not among the escapes, so decoding cannot bring a path separator
  // into a name.
  if ((value >= 1 && value < 32) || value == '%') return static_cast<char>(value);
  return std::nullopt;
}

std::string EscapeName(std::string_view name) {
  std::string escaped;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // A '%' is escaped where it would otherwise be read back as an escape: "100%" stays as it is,
    // but the name "%25" becomes "%2525", which DecodeName turns into "%25" again. Writer and
    // reader must share PercentEscapeAt for this to hold.
    if (IsControlByte(c) || (c == '%' && PercentEscapeAt(name, i)))
      escaped += '%' + HexByte(c);
    else
      escaped += c;
  }
  return escaped;
}

std::string DecodeName(std::string_view escaped) {
  std::string name;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (const auto byte = PercentEscapeAt(escaped, i)) {
      name += *byte;
      i += 2;
    } else {
      name += escaped[i];
    }
  }
  return name;
}

// Escapes the backslash and the quote, the two escapes ReadQuoted accepts. Control bytes must be
// dealt with before: names pass through EscapeName and value texts through IsPlainText, since a
// raw line feed would split the line.
std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// Empty parts are kept, so a doubled or trailing backslash gives an empty name, which ReadKeyLine
// then refuses.
std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t separator; (separator = path.find('\\', start)) != std::string_view::npos; start = separator + 1)
    names.emplace_back(path.substr(start, separator - start));
  names.emplace_back(path.substr(start));
  return names;
}

// A REG_SZ that the quoted form carries: one terminating zero and no byte below 32.
bool IsPlainText(const RegistryValue& value) {
  // Data with no terminating zero, or with another zero inside, fails here and is written as hex,
  // because reading the quoted form adds exactly one zero. The empty check must come before
  // back().
  if (value.type != kTypeText || value.data.empty() || value.data.back() != '\0') return false;
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    if (IsControlByte(value.data[i])) return false;
  }
  return true;
}

std::string ValueData(const RegistryValue& value) {
  if (IsPlainText(value)) return Quote(std::string_view(value.data).substr(0, value.data.size() - 1));
  // The bytes are held lowest first, so the loop runs from the last one down: 0A 00 00 00 gives
  // 10, written "dword:0000000a". A dword of another length falls through to the typed hex form,
  // which keeps its bytes.
  if (value.type == kTypeDword && value.data.size() == 4) {
    std::uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
      number = number << 8 | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
    return std::string(kDwordPrefix) + HexNumber(number, 8);
  }
  // Other values are written byte by byte, with the type number in hexadecimal unless they are
  // binary, so type and bytes can be read back. Empty data ends right after the colon, which
  // ReadHexBytes reads as no bytes.
  std::string text = value.type == kTypeBinary ? std::string(kBinaryPrefix)
                                               : std::string(kTypedHexPrefix) + HexNumber(value.type, 1) + "):";
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    if (i > 0) text += ',';
    text += HexByte(value.data[i]);
  }
  return text;
}

// The lines of the file after its header, each with its number; a line without its
// line end means the file was cut off.
class LineReader {
 public:
  // Keeps a view, so the text must outlive the reader and the lines it hands out. The start must
  // be the position just after the header line: the first line handed out is number 2.
  LineReader(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

  std::optional<std::string_view> Next() {
    if (pos_ >= text_.size()) return std::nullopt;
    ++number_;
    const std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos)
      throw RegistryTextError(number_, kCutOffLine);
    std::string_view line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    return line;
  }

  std::size_t Number() const { return number_; }
  // Does not return: callers go on after a failed check as if it had passed, and ReadQuoted ends
  // in this call without a return value.
  [[noreturn]] void Fail(const std::string& problem) const { throw RegistryTextError(number_, problem); }

 private:
  std::string_view text_;
  std::size_t pos_;
  std::size_t number_ = 1;  // the header
};

// Reads a quoted text starting at the opening quote; pos ends after the closing one.
std::string ReadQuoted(const LineReader& lines, std::string_view line, std::size_t& pos) {
  std::string text;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return text;
    }
    if (c == '\\') {
      // Steps onto the escaped character, which is added below like an ordinary one. A backslash
      // at the very end of the line leaves the loop and is reported as a missing closing quote.
      if (++pos == line.size()) break;
      if (line[pos] != '\\' && line[pos] != '"')
        lines.Fail(std::string("unknown escape \"\\") + line[pos] + "\" in a quoted text");
    }
    text += line[pos];
  }
  lines.Fail("a quoted text has no closing quote");
}

// Reads pairs of digits parted by commas: "01,ff" gives two bytes, an empty rest none. A continued
// value takes further lines from the reader, so an error in one of them bears that line's number.
std::string ReadHexBytes(LineReader& lines, std::string_view rest) {
  std::string bytes;
  while (!rest.empty()) {
    if (rest.size() < 2 || HexDigitValue(rest[0]) < 0 || HexDigitValue(rest[1]) < 0)
      lines.Fail("bad hex byte \"" + std::string(rest.substr(0, 2)) + "\" (two hexadecimal digits expected)");
    bytes += static_cast<char>(HexDigitValue(rest[0]) * 16 + HexDigitValue(rest[1]));
    rest.remove_prefix(2);
    if (rest.empty()) break;
    if (rest[0] != ',') lines.Fail("bad hex data: a comma must follow each byte");
    rest.remove_prefix(1);
    // A lone backslash after a comma carries the data on to the next line, whose indentation is
    // skipped. If nothing else stands on that line, the check below refuses it.
    if (rest == "\\") {
      const auto next = lines.Next();
      if (!next) lines.Fail("the hex data continues past the end of the file");
      rest = *next;
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    }
    if (rest.empty()) lines.Fail("bad hex data: a comma ends it");
  }
  return bytes;
}

std::uint32_t ReadTypeNumber(const LineReader& lines, std::string_view digits) {
  const auto bad = [&] { lines.Fail("bad value type \"hex(" + std::string(digits) + ")\""); };
  // Eight digits are the most that fit 32 bits, so the shifts below lose nothing.
  if (digits.empty() || digits.size() > 8) bad();
  std::uint32_t type = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) bad();
    type = type << 4 | static_cast<std::uint32_t>(digit);
  }
  return type;
}

// Returns the number as the four bytes the registry holds, lowest first, the reverse of ValueData:
// "0000000a" gives 0A 00 00 00.
std::string ReadDword(const LineReader& lines, std::string_view digits) {
  std::uint32_t number = 0;
  bool valid = digits.size() == 8;
  for (std::size_t i = 0; valid && i < digits.size(); ++i) {
    const int digit = HexDigitValue(digits[i]);
    valid = digit >= 0;
    number = number << 4 | static_cast<std::uint32_t>(digit & 0xF);
  }
  if (!valid) lines.Fail("bad dword \"" + std::string(digits.substr(0, 16)) + "\" (8 hexadecimal digits expected)");
  return {static_cast<char>(number & 0xFF), static_cast<char>(number >> 8 & 0xFF),
          static_cast<char>(number >> 16 & 0xFF), static_cast<char>(number >> 24)};
}

// The line must begin with '"' or '@', which ParseRegistryText checks. "@" leaves the name empty,
// as the writer uses it for a value without a name; the first characters of the data then choose
// how it is read.
RegistryValue ReadValueLine(LineReader& lines, std::string_view line) {
  RegistryValue value;
  std::size_t pos = 1;
  if (line.front() == '"') {
    pos = 0;
    // Undoes the writer's steps in reverse order: the quoting first, then the percent escapes.
    value.name = DecodeName(ReadQuoted(lines, line, pos));
    if (value.name.find('\0') != std::string::npos) lines.Fail("a value name holds a zero byte");
  }
  if (pos == line.size() || line[pos] != '=') lines.Fail("\"=\" must follow the value name");
  std::string_view data = line.substr(pos + 1);

  if (data.starts_with('"')) {
    pos = 0;
    value.type = kTypeText;
    value.data = ReadQuoted(lines, data, pos) + '\0';
    if (pos != data.size()) lines.Fail("more text follows the closing quote");
  } else if (data.starts_with(kDwordPrefix)) {
    value.type = kTypeDword;
    value.data = ReadDword(lines, data.substr(kDwordPrefix.size()));
  } else if (data.starts_with(kBinaryPrefix)) {
    value.type = kTypeBinary;
    value.data = ReadHexBytes(lines, data.substr(kBinaryPrefix.size()));
  } else if (data.starts_with(kTypedHexPrefix)) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) lines.Fail("\"hex(\" needs its closing \"):\"");
    value.type = ReadTypeNumber(lines, data.substr(kTypedHexPrefix.size(), close - kTypedHexPrefix.size()));
    value.data = ReadHexBytes(lines, data.substr(close + 2));
  } else {
    lines.Fail("unknown value data (a quoted text, \"dword:\" or \"hex\" expected after \"=\")");
  }
  return value;
}

// Returns the names below the root key, so the line of the root itself gives an empty path. The
// root is compared name by name: as a mere prefix, "HKEY_LOCAL_MACHINE" would also match
// "HKEY_LOCAL_MACHINE2".
std::vector<std::string> ReadKeyLine(const LineReader& lines, std::string_view line, std::string_view rootKey) {
  if (line.size() < 2 || line.back() != ']') lines.Fail("the key line does not end with \"]\"");
  const std::string_view fullPath = line.substr(1, line.size() - 2);
  std::vector<std::string> names = SplitKeyPath(fullPath);
  const std::vector<std::string> rootNames = SplitKeyPath(rootKey);
  bool inside = names.size() >= rootNames.size();
  for (std::size_t i = 0; inside && i < rootNames.size(); ++i) inside = EqualAsciiFolded(names[i], rootNames[i]);
  if (!inside) lines.Fail("the key lies outside " + std::string(rootKey));
  names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(rootNames.size()));
  for (std::string& name : names) {
    if (name.empty()) lines.Fail("the key line holds an empty key name");
    name = DecodeName(name);
    if (name.find('\0') != std::string::npos) lines.Fail("a key name holds a zero byte");
  }
  return names;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

constexpr std::string_view kEndLineStart = "; end: ";

struct Counts {
  std::size_t keys = 0;
  std::size_t values = 0;
  bool operator==(const Counts&) const = default;
};

// Counts sections, not distinct keys: a key given in two sections counts twice. The reader must
// therefore count before GatherKeys merges them.
Counts CountsOf(const std::vector<RegistrySection>& sections) {
  Counts counts{sections.size(), 0};
  for (const RegistrySection& section : sections) counts.values += section.values.size();
  return counts;
}

// Gives, for example, "1 key, 2 values". ReadEndLine demands the same singular and plural forms,
// so the two must change together.
std::string CountsText(const Counts& counts) {
  return std::to_string(counts.keys) + (counts.keys == 1 ? " key, " : " keys, ") + std::to_string(counts.values) +
         (counts.values == 1 ? " value" : " values");
}

// The counts an end line states, when the line is one.
std::optional<Counts> ReadEndLine(std::string_view line) {
  if (!line.starts_with(kEndLineStart)) return std::nullopt;
  line.remove_prefix(kEndLineStart.size());
  // Takes at most nine digits off the front of the line, few enough for a 32-bit number. Of ten
  // digits the last is left over, the word expected next does not match, and the line is not taken
  // for an end line.
  const auto number = [&line]() -> std::optional<std::size_t> {
    std::size_t digits = 0;
    std::size_t value = 0;
    while (digits < line.size() && digits < 9 && line[digits] >= '0' && line[digits] <= '9')
      value = value * 10 + static_cast<std::size_t>(line[digits++] - '0');
    if (digits == 0) return std::nullopt;
    line.remove_prefix(digits);
    return value;
  };
  const auto word = [&line](std::string_view expected) {
    if (!line.starts_with(expected)) return false;
    line.remove_prefix(expected.size());
    return true;
  };
  Counts counts;
  const auto keys = number();
  if (!keys || !word(*keys == 1 ? " key, " : " keys, ")) return std::nullopt;
  const auto values = number();
  if (!values || !word(*values == 1 ? " value" : " values") || !line.empty()) return std::nullopt;
  counts.keys = *keys;
  counts.values = *values;
  return counts;
}

constexpr std::string_view kListsFolderLineStart = "; lists folder: ";
constexpr std::string_view kMemberFileLineStart = "; member file: ";

bool IsNoteLine(std::string_view line) {
  return line.starts_with(kListsFolderLineStart) || line.starts_with(kMemberFileLineStart);
}

// The line that starts at the position, without its line end.
std::string_view LineStartingAt(std::string_view text, std::size_t start) {
  std::string_view line = text.substr(start, text.find('\n', start) - start);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Where the note lines that stand right before the line starting at `end` begin;
// `end` itself when there are none.
std::size_t NoteStart(std::string_view text, std::size_t end) {
  // Walks back one line at a time while it meets note lines. `end` must be the start of a line, so
  // that the character before it is a '\n'.
  std::size_t start = end;
  while (start > 0) {
    const std::size_t previousEnd = start - 1;  // the '\n' of the line before
    // With previousEnd at 0, subtracting 1 would wrap to the largest value and rfind would search
    // the whole text.
    const std::size_t newline = previousEnd == 0 ? std::string_view::npos : text.rfind('\n', previousEnd - 1);
    const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    if (!IsNoteLine(LineStartingAt(text, lineStart))) break;
    start = lineStart;
  }
  return start;
}

// The note in its lines: the lists folder first, then the member files.
ExportNote ReadNote(std::string_view lines, std::size_t firstLineNumber) {
  ExportNote note;
  bool folderRead = false;
  std::size_t number = firstLineNumber;
  // The lines passed in must each end in '\n': without one, find gives npos, adding 1 wraps to 0,
  // and the loop would start over. ReadSettingsText passes the text up to the start of the end
  // line, which meets this.
  for (std::size_t start = 0; start < lines.size(); start = lines.find('\n', start) + 1, ++number) {
    const std::string_view line = LineStartingAt(lines, start);
    if (line.starts_with(kListsFolderLineStart)) {
      if (folderRead) throw RegistryTextError(number, "the note gives the lists folder a second time");
      note.listsFolder = DecodeName(line.substr(kListsFolderLineStart.size()));
      folderRead = true;
      continue;
    }
    // NoteStart has let only note lines through, so a line that is not the folder line is a member
    // file line and its start can be cut off without another test.
    if (!folderRead) throw RegistryTextError(number, "the note names a member file before its lists folder");
    const std::string name = DecodeName(line.substr(kMemberFileLineStart.size()));
    if (name.empty()) throw RegistryTextError(number, "the note names a member file without a name");
    note.memberFiles.push_back(name);
  }
  return note;
}

// The sections of a file with the line of each of their values.
struct ParsedText {
  std::vector<RegistrySection> sections;
  // valueLines[i][j] is the line of sections[i].values[j]. ParseRegistryText adds to both
  // together, and GatherKeys relies on the matching positions.
  std::vector<std::vector<std::size_t>> valueLines;
};

ParsedText ParseRegistryText(std::string_view rootKey, std::string_view text) {
  std::size_t bodyStart = 0;
  for (std::string_view lineEnd : {std::string_view("\r\n"), std::string_view("\n")}) {
    const std::string header = std::string(kHeader) + std::string(lineEnd);
    if (text.starts_with(header)) bodyStart = header.size();
  }
  if (bodyStart == 0) throw RegistryTextError(1, "the file does not start with the line \"REGEDIT4\"");

  ParsedText parsed;
  std::vector<RegistrySection>& sections = parsed.sections;
  LineReader lines(text, bodyStart);
  while (const auto line = lines.Next()) {
    if (IsBlank(*line)) continue;
    if (line->front() == '[') {
      sections.push_back({ReadKeyLine(lines, *line, rootKey), {}});
      parsed.valueLines.emplace_back();
    } else if (line->front() == '"' || line->front() == '@') {
      if (sections.empty()) lines.Fail("a value comes before the first key line");
      // Taken before the value is read, because continued hex data moves the reader on to later
      // lines.
      const std::size_t valueLine = lines.Number();
      sections.back().values.push_back(ReadValueLine(lines, *line));
      parsed.valueLines.back().push_back(valueLine);
    } else {
      // Lines that start with ';' end up here too, so the note and the end line must be cut off
      // before the text is parsed.
      lines.Fail("the line is neither a key line nor a value");
    }
  }
  if (sections.empty()) throw RegistryTextError(lines.Number() + 1, "the file ends before its first key line");
  return parsed;
}

// The key as its key line names it.
std::string KeyLineText(std::string_view rootKey, const std::vector<std::string>& names) {
  std::string text = "[" + std::string(rootKey);
  for (const std::string& name : names) text += "\\" + EscapeName(name);
  return text + "]";
}

// One section per key, the values of its later sections added to its first.
std::vector<RegistrySection> GatherKeys(std::string_view rootKey, const ParsedText& parsed,
                                        const RegistryNameFolding& fold) {
  struct Gathered {
    std::size_t index;                             // in keys
    std::map<std::string, std::size_t> valueLines;  // folded value name -> its line
  };
  // Keys keep the order and the spelling of their first section. The map holds an index rather
  // than a pointer, because the vector may move its elements as it grows.
  std::vector<RegistrySection> keys;
  std::map<std::vector<std::string>, Gathered> byPath;
  for (std::size_t i = 0; i < parsed.sections.size(); ++i) {
    const RegistrySection& section = parsed.sections[i];
    std::vector<std::string> folded;
    for (const std::string& name : section.path) folded.push_back(fold(name));
    // For a new path the index is the place the push_back below fills; for a known one the entry
    // stays as it is. With a fold that upper-cases, "Settings" and "SETTINGS" share one entry.
    auto [found, added] = byPath.try_emplace(std::move(folded), Gathered{keys.size(), {}});
    if (added) keys.push_back({section.path, {}});
    Gathered& key = found->second;
    for (std::size_t j = 0; j < section.values.size(); ++j) {
      const RegistryValue& value = section.values[j];
      const std::size_t line = parsed.valueLines[i][j];
      // The names seen are kept per key, not per section, so a value repeated in a later section
      // of the same key is refused as well.
      const auto [first, isNew] = key.valueLines.try_emplace(fold(value.name), line);
      if (!isNew)
        throw RegistryTextError(
            line, "the key " + KeyLineText(rootKey, keys[key.index].path) + " is given the value " +
                      (value.name.empty() ? std::string("@") : Quote(EscapeName(value.name))) + " a second time (first on line " +
                      std::to_string(first->second) + "): only one of them could be stored");
      keys[key.index].values.push_back(value);
    }
  }
  return keys;
}

}  // namespace

RegistryTextError::RegistryTextError(std::size_t line, const std::string& problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem), line_(line) {}

// An empty line goes before each section, and the parser skips it. The root key is written as
// given, while the names below it are escaped.
std::string WriteRegistryText(std::string_view rootKey, const std::vector<RegistrySection>& sections) {
  std::string text = std::string(kHeader) + std::string(kLineEnd);
  for (const RegistrySection& section : sections) {
    text += kLineEnd;
    text += '[';
    text += rootKey;
    for (const std::string& name : section.path) text += '\\' + EscapeName(name);
    text += ']';
    text += kLineEnd;
    for (const RegistryValue& value : section.values) {
      text += value.name.empty() ? std::string("@") : Quote(EscapeName(value.name));
      text += '=';
      text += ValueData(value);
      text += kLineEnd;
    }
  }
  return text;
}

// Gives the sections as they stand, repeated keys and values included. ReadSettingsText also calls
// it merely for the error it may throw.
std::vector<RegistrySection> ReadRegistryText(std::string_view rootKey, std::string_view text) {
  return ParseRegistryText(rootKey, text).sections;
}

// ReadSettingsText depends on this order: the folder line, the member files, then the end line.
// Because the end line comes last, a file that lost its tail lacks it.
std::string WriteSettingsText(std::string_view rootKey, const std::vector<RegistrySection>& sections,
                              const std::optional<ExportNote>& note) {
  std::string text = WriteRegistryText(rootKey, sections);
  if (note) {
    text += std::string(kListsFolderLineStart) + EscapeName(note->listsFolder) + std::string(kLineEnd);
    for (const std::string& name : note->memberFiles)
      text += std::string(kMemberFileLineStart) + EscapeName(name) + std::string(kLineEnd);
  }
  return text + std::string(kEndLineStart) + CountsText(CountsOf(sections)) + std::string(kLineEnd);
}

SettingsText ReadSettingsText(std::string_view rootKey, std::string_view text, const RegistryNameFolding& fold) {
  // Blank lines an editor may have added after the end line do not count.
  while (text.ends_with("\n\n") || text.ends_with("\n\r\n")) text.remove_suffix(text.ends_with("\n\n") ? 1 : 2);
  // The end line is the last line; the note stands right before it, and the text
  // before the note is the registry text.
  const bool lastLineEnds = text.ends_with('\n');
  // Without dropping the final '\n', the search below would find that one and take the last line
  // for empty. Positions in the shortened view are the same in the full text.
  const std::string_view withoutLastEnd = lastLineEnds ? text.substr(0, text.size() - 1) : text;
  const std::size_t lastNewline = withoutLastEnd.rfind('\n');
  const std::size_t lastStart = lastNewline == std::string_view::npos ? 0 : lastNewline + 1;
  const std::string_view lastLine = LineStartingAt(withoutLastEnd, lastStart);
  const auto linesBefore = [&text](std::size_t end) {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  };
  const std::size_t lastNumber = linesBefore(lastStart) + 1;
  const std::size_t noteStart = NoteStart(text, lastStart);
  // A last line without its line end is not taken for an end line even if it reads like one, since
  // some of it may be missing.
  const auto stated = lastLineEnds ? ReadEndLine(lastLine) : std::nullopt;
  if (!stated) {
    // Whatever else is wrong with the file is named first, at its own line.
    if (!lastLineEnds) {
      // Called for its error alone; the sections are dropped. If this part parses, the unfinished
      // last line is what gets reported.
      ReadRegistryText(rootKey, text.substr(0, noteStart));
      throw RegistryTextError(lastNumber, kCutOffLine);
    }
    if (IsNoteLine(lastLine)) {
      ReadRegistryText(rootKey, text.substr(0, noteStart));
    } else if (lastLine.starts_with(';')) {
      ReadRegistryText(rootKey, text.substr(0, noteStart));
      throw RegistryTextError(lastNumber, "bad end line (\"; end: N keys, N values\" expected)");
    } else {
      ReadRegistryText(rootKey, text);
    }
    throw RegistryTextError(linesBefore(text.size()) + 1,
                            "the file has no end line: it is cut off, or was not written by an export");
  }
  // Problems surface in this order: the registry text, the note, the counts, then repeated values.
  const ParsedText parsed = ParseRegistryText(rootKey, text.substr(0, noteStart));
  SettingsText content;
  if (noteStart < lastStart)
    content.note = ReadNote(text.substr(noteStart, lastStart - noteStart), linesBefore(noteStart) + 1);
  // Catches whole lines lost from the middle, which leave text that still parses: 2 keys and 5
  // values stated against 2 keys and 4 values held is refused.
  if (const Counts held = CountsOf(parsed.sections); !(held == *stated))
    throw RegistryTextError(lastNumber, "the end line counts " + CountsText(*stated) + " but the file holds " +
                                            CountsText(held) + ": it is cut off, or was changed");
  content.keys = GatherKeys(rootKey, parsed, fold);
  return content;
}

}  // namespace tarq::store

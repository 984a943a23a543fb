// The settings file format as text: exact lines per kind of value, what the reader
// accepts beyond what the writer writes, every refusal with its line, and random
// trees that survive writing and reading.
#include "store/registry_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tarq::store::kTypeBinary;
using tarq::store::kTypeDword;
using tarq::store::kTypeExpandText;
using tarq::store::kTypeMultiText;
using tarq::store::kTypeNone;
using tarq::store::kTypeText;
using tarq::store::ReadRegistryText;
using tarq::store::RegistrySection;
using tarq::store::RegistryTextError;
using tarq::store::RegistryValue;
using tarq::store::WriteRegistryText;

// Defined before the constants built from it: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string kRoot = "HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin";
const std::string kHead = "REGEDIT4\r\n\r\n[" + kRoot + "]\r\n";

// Takes integers so that zero and bytes above 127 can be listed as they are; a string literal
// would need its length given to keep the zeros.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text += static_cast<char>(byte);
  return text;
}

// The value's data is what the registry holds, byte for byte: a text includes its terminating
// zero, and a dword is four bytes with the lowest first, so CD AB 00 00 is written as 0000abcd.
struct LineCase {
  const char* what;
  RegistryValue value;
  std::string line;
};

// A text takes the quoted form only if its data ends in its one zero and holds no byte below 32;
// otherwise it becomes hex(1), so that no byte is lost. Names have no hex form, so there a control
// byte becomes a percent sign and two digits. A percent sign that would read as such an escape
// becomes %25: "%0a" is written as "%250a", or it would come back as a line feed. "%7f" and "%zz"
// are no escapes and stay as they are.
const LineCase kLineCases[] = {
    {"plain text",
     {"SMTP Host", kTypeText, std::string("smtp.example.org\0", 17)},
     R"("SMTP Host"="smtp.example.org")"},
    {"backslash and quote escaped",
     {"Members", kTypeText, std::string("C:\\L\\\"q\" (0).txt\0", 17)},
     R"("Members"="C:\\L\\\"q\" (0).txt")"},
    {"empty text", {"SMTP ID", kTypeText, std::string(1, '\0')}, R"("SMTP ID"="")"},
    {"bytes above 127 stay text", {"t", kTypeText, Bytes({0x80, 0xE9, 0xFF, 0x7F, 0})}, "\"t\"=\"\x80\xE9\xFF\x7F\""},
    {"control byte makes hex",
     {"SMTP Password", kTypeText, Bytes({'7', 0x01, 0x1F, 0x9A, 0})},
     R"("SMTP Password"=hex(1):37,01,1f,9a,00)"},
    {"line break makes hex", {"t", kTypeText, Bytes({'a', '\r', '\n', 0})}, R"("t"=hex(1):61,0d,0a,00)"},
    {"embedded zero makes hex", {"t", kTypeText, Bytes({'a', 0, 'b', 0})}, R"("t"=hex(1):61,00,62,00)"},
    {"missing terminator makes hex", {"t", kTypeText, "abc"}, R"("t"=hex(1):61,62,63)"},
    {"zero-length text", {"t", kTypeText, ""}, R"("t"=hex(1):)"},
    {"dword", {"Interval", kTypeDword, Bytes({0xCD, 0xAB, 0, 0})}, R"("Interval"=dword:0000abcd)"},
    {"negative dword", {"n", kTypeDword, Bytes({0xFE, 0xFF, 0xFF, 0xFF})}, R"("n"=dword:fffffffe)"},
    {"short dword makes hex", {"n", kTypeDword, Bytes({1, 2, 3})}, R"("n"=hex(4):01,02,03)"},
    {"binary", {"b", kTypeBinary, Bytes({0, 0xAB, 0xFF})}, R"("b"=hex:00,ab,ff)"},
    {"empty binary", {"b", kTypeBinary, ""}, R"("b"=hex:)"},
    {"multi text", {"m", kTypeMultiText, Bytes({'a', 0, 'b', 0, 0})}, R"("m"=hex(7):61,00,62,00,00)"},
    {"expandable text", {"e", kTypeExpandText, std::string("%TEMP%\0", 7)}, R"("e"=hex(2):25,54,45,4d,50,25,00)"},
    {"no type", {"z", kTypeNone, "x"}, R"("z"=hex(0):78)"},
    {"large type number", {"z", 0x12345678, "x"}, R"("z"=hex(12345678):78)"},
    {"default value", {"", kTypeText, std::string("x\0", 2)}, R"(@="x")"},
    {"name with backslash and quote", {"a\\b\"c", kTypeDword, Bytes({1, 0, 0, 0})}, R"("a\\b\"c"=dword:00000001)"},
    {"name with control bytes", {"tab\tnl\n", kTypeDword, Bytes({1, 0, 0, 0})}, R"("tab%09nl%0a"=dword:00000001)"},
    {"name with escape-like percent", {"%0a%25", kTypeDword, Bytes({1, 0, 0, 0})}, R"("%250a%2525"=dword:00000001)"},
    {"name with other percents",
     {"100% %7f %zz %", kTypeDword, Bytes({1, 0, 0, 0})},
     R"("100% %7f %zz %"=dword:00000001)"},
};

TEST(RegistryText, WritesEachKindOfValueAsItsLineAndReadsItBack) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.what);
    // The empty path stands for the root key itself.
    const std::vector<RegistrySection> tree{{{}, {c.value}}};
    const std::string text = WriteRegistryText(kRoot, tree);
    // The exact text is checked as well as the way back, because a writer and a reader that share
    // a mistake would still agree with each other.
    EXPECT_EQ(text, kHead + c.line + "\r\n");
    EXPECT_EQ(ReadRegistryText(kRoot, text), tree);
  }
}

TEST(RegistryText, WritesKeysDepthFirstWithBlankLinesAndEscapedKeyNames) {
  // The sections are written in the order of the tree, with a blank line before each but the
  // first. In the second key name "%0a" becomes "%250a" and the byte 1 becomes "%01", while the
  // bracket stays: only the last bracket on the line closes it. E7 03 00 00 is 0x3E7, and 110 is
  // 0x6E.
  const std::vector<RegistrySection> tree{
      {{}, {{"IPC", kTypeDword, Bytes({0xE7, 3, 0, 0})}}},
      {{"Lists"}, {}},
      {{"Lists", "news%0a\x01]"}, {{"POP Port", kTypeDword, Bytes({110, 0, 0, 0})}}},
      {{"Settings"}, {{"Log", kTypeDword, Bytes({1, 0, 0, 0})}, {"Lists", kTypeText, std::string("news\0", 5)}}},
  };
  const std::string text = WriteRegistryText(kRoot, tree);
  EXPECT_EQ(text,
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin]\r\n"
            "\"IPC\"=dword:000003e7\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin\\Lists]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin\\Lists\\news%250a%01]]\r\n"
            "\"POP Port\"=dword:0000006e\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel Quorin\\Settings]\r\n"
            "\"Log\"=dword:00000001\r\n"
            "\"Lists\"=\"news\"\r\n");
  EXPECT_EQ(ReadRegistryText(kRoot, text), tree);
}

// These texts are spelt in ways the writer does not use, so they are only read and compared with
// the tree, not written back.
struct AcceptCase {
  const char* what;
  std::string text;
  std::vector<RegistrySection> tree;
};

TEST(RegistryText, ReadsRegeditVariantsOfTheFormat) {
  const std::string dwordOne = Bytes({1, 0, 0, 0});
  // Different spellings must give one and the same tree: hex(3) is plain binary, and "" is the
  // name written as @. The root matches in any letter case and leaves no trace in the path. A key
  // that comes without its parents gives one section; none are added for the keys above it.
  const AcceptCase cases[] = {
      {"bare LF line ends", "REGEDIT4\n[" + kRoot + "]\n\"a\"=dword:00000001\n", {{{}, {{"a", kTypeDword, dwordOne}}}}},
      {"upper-case hex digits",
       "REGEDIT4\r\n[" + kRoot + "]\r\n\"a\"=dword:0000ABCD\r\n\"b\"=hex(A):FF\r\n",
       {{{}, {{"a", kTypeDword, Bytes({0xCD, 0xAB, 0, 0})}, {"b", 10, Bytes({0xFF})}}}}},
      {"hex continued on the next line",
       "REGEDIT4\r\n[" + kRoot + "]\r\n\"a\"=hex:01,02,\\\r\n  03,04\r\n",
       {{{}, {{"a", kTypeBinary, Bytes({1, 2, 3, 4})}}}}},
      {"binary spelt hex(3)",
       "REGEDIT4\r\n[" + kRoot + "]\r\n\"a\"=hex(3):01\r\n",
       {{{}, {{"a", kTypeBinary, Bytes({1})}}}}},
      {"default value spelt \"\"",
       "REGEDIT4\r\n[" + kRoot + "]\r\n\"\"=\"x\"\r\n",
       {{{}, {{"", kTypeText, std::string("x\0", 2)}}}}},
      {"root key in other letter case, blank lines of spaces",
       "REGEDIT4\r\n  \r\n[hkey_local_machine\\SOFTWARE\\vardel\\VARDEL QUORIN\\Settings]\r\n\r\n\t\r\n",
       {{{"Settings"}, {}}}},
      {"a key without its parents", "REGEDIT4\r\n[" + kRoot + "\\Lists\\news]\r\n", {{{"Lists", "news"}, {}}}},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An error that escaped would end the test at this case; caught here, it is reported and the
    // remaining cases still run.
    try {
      EXPECT_EQ(ReadRegistryText(kRoot, c.text), c.tree);
    } catch (const RegistryTextError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// The error is the whole message with its line number, so a change of wording in the reader has to
// be followed here.
struct RefusalCase {
  const char* what;
  std::string text;
  std::string error;
};

// Declared ahead because the template below calls it, and the call has to find it there. The
// signature must match the definition further down.
std::vector<RegistrySection> ReadSettingsText(std::string_view root, std::string_view text);

// Each settings text is refused with its error.
template <std::size_t N>
void ExpectSettingsTextRefusals(const RefusalCase (&cases)[N]) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadSettingsText(kRoot, c.text);
      // Reached only if the reader did not throw. The failure is recorded and the loop goes on, so
      // one run shows each text that was wrongly accepted.
      ADD_FAILURE() << "accepted";
    } catch (const RegistryTextError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

TEST(RegistryText, RefusesWhatIsNotASettingsFileNamingTheLine) {
  const std::string head = "REGEDIT4\r\n\r\n[" + kRoot + "]\r\n";  // the value lines below are line 4
  const RefusalCase cases[] = {
      {"empty file", "", "line 1: the file does not start with the line \"REGEDIT4\""},
      {"other header", "Windows Registry Editor Version 5.00\r\n\r\n[" + kRoot + "]\r\n",
       "line 1: the file does not start with the line \"REGEDIT4\""},
      {"header with trailing blank", "REGEDIT4 \r\n[" + kRoot + "]\r\n",
       "line 1: the file does not start with the line \"REGEDIT4\""},
      {"header only", "REGEDIT4\r\n\r\n", "line 3: the file ends before its first key line"},
      {"value before any key", "REGEDIT4\r\n\r\n\"a\"=dword:00000001\r\n[" + kRoot + "]\r\n",
       "line 3: a value comes before the first key line"},
      {"last line cut off", head + "\"Interval\"=dword:000000b4",
       "line 4: the line has no line end: the file is cut off"},
      {"text without closing quote", head + "\"a\"=\"abc\r\n", "line 4: a quoted text has no closing quote"},
      {"name without closing quote", head + "\"abc\r\n", "line 4: a quoted text has no closing quote"},
      {"key line without bracket", head + "[" + kRoot + "\\Lists\r\n", "line 4: the key line does not end with \"]\""},
      {"bad hex digit", head + "\"a\"=hex:01,zz\r\n", "line 4: bad hex byte \"zz\" (two hexadecimal digits expected)"},
      {"half a hex byte", head + "\"a\"=hex:01,2\r\n", "line 4: bad hex byte \"2\" (two hexadecimal digits expected)"},
      {"hex without commas", head + "\"a\"=hex:0102\r\n", "line 4: bad hex data: a comma must follow each byte"},
      {"hex ending in a comma", head + "\"a\"=hex:01,\r\n", "line 4: bad hex data: a comma ends it"},
      {"hex continued past the end", head + "\"a\"=hex:01,\\\r\n",
       "line 4: the hex data continues past the end of the file"},
      {"bad hex type", head + "\"a\"=hex(1g):00\r\n", "line 4: bad value type \"hex(1g)\""},
      {"hex type too long", head + "\"a\"=hex(123456789):00\r\n", "line 4: bad value type \"hex(123456789)\""},
      {"hex type not closed", head + "\"a\"=hex(1:00\r\n", "line 4: \"hex(\" needs its closing \"):\""},
      {"short dword", head + "\"a\"=dword:1234\r\n", "line 4: bad dword \"1234\" (8 hexadecimal digits expected)"},
      {"long dword", head + "\"a\"=dword:123456789\r\n",
       "line 4: bad dword \"123456789\" (8 hexadecimal digits expected)"},
      {"dword not hex", head + "\"a\"=dword:0000000g\r\n",
       "line 4: bad dword \"0000000g\" (8 hexadecimal digits expected)"},
      {"deletion of a value", head + "\"a\"=-\r\n",
       "line 4: unknown value data (a quoted text, \"dword:\" or \"hex\" expected after \"=\")"},
      {"value without data", head + "\"a\"\r\n", "line 4: \"=\" must follow the value name"},
      {"text after closing quote", head + "\"a\"=\"x\"y\r\n", "line 4: more text follows the closing quote"},
      {"unknown escape", head + "\"a\\n\"=\"x\"\r\n", "line 4: unknown escape \"\\n\" in a quoted text"},
      {"comment line", head + "; note\r\n", "line 4: the line is neither a key line nor a value"},
      {"indented value", head + " \"a\"=\"x\"\r\n", "line 4: the line is neither a key line nor a value"},
      {"zero byte in a value name", head + std::string("\"a\0b\"=\"x\"\r\n", 11),
       "line 4: a value name holds a zero byte"},
      {"zero byte in a key name", head + "[" + kRoot + std::string("\\a\0b]\r\n", 7),
       "line 4: a key name holds a zero byte"},
      {"empty key name", head + "[" + kRoot + "\\Lists\\\\news]\r\n", "line 4: the key line holds an empty key name"},
      {"trailing backslash", head + "[" + kRoot + "\\Lists\\]\r\n", "line 4: the key line holds an empty key name"},
      {"key outside the product key", head + "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n",
       "line 4: the key lies outside " + kRoot},
      {"key above the product key", head + "[HKEY_LOCAL_MACHINE\\Software\\Vardel]\r\n",
       "line 4: the key lies outside " + kRoot},
      {"sibling sharing the product key's name as prefix", head + "[" + kRoot + "2\\Settings]\r\n",
       "line 4: the key lies outside " + kRoot},
      {"same path in another root key", head + "[HKEY_CURRENT_USER\\Software\\Vardel\\Vardel Quorin]\r\n",
       "line 4: the key lies outside " + kRoot},
      {"deletion of a key", head + "[-" + kRoot + "\\Lists]\r\n", "line 4: the key lies outside " + kRoot},
      {"empty brackets", head + "[]\r\n", "line 4: the key lies outside " + kRoot},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // This is the reader that asks for no end line, which is why the loop does not use
      // ExpectSettingsTextRefusals: there these texts would go through ReadSettingsText.
      ReadRegistryText(kRoot, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const RegistryTextError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

// Names and data drawn to hit every escape: quotes, backslashes, percent signs
// followed by hex digits, line breaks, other control bytes and high bytes.
class RandomTrees {
 public:
  // A fixed seed gives the same trees on each run with the same standard library, so a failing
  // round can be repeated.
  explicit RandomTrees(unsigned seed) : random_(seed) {}

  std::vector<RegistrySection> Tree() {
    // The root section always comes first, and up to five keys follow it.
    std::vector<RegistrySection> tree{{{}, Values()}};
    const int keys = Below(6);
    for (int i = 0; i < keys; ++i) {
      // The parent is drawn from the sections made so far, so no key comes without the ones above
      // it, though the order need not be depth first. The path is a copy, so adding a name leaves
      // the parent's path as it was.
      std::vector<std::string> path = tree[static_cast<std::size_t>(Below(static_cast<int>(tree.size())))].path;
      path.push_back(Name(true));
      tree.push_back({path, Values()});
    }
    return tree;
  }

 private:
  // Gives 0 to limit - 1, so the limit must be at least 1.
  int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }

  char Byte() {
    // Three percent signs and several hex digits make it likely that a name holds something like
    // "%0a", which the writer must escape. The blank after \x1f is needed: without it the digits
    // that follow would belong to the hex escape.
    static const std::string tricky = "%%%\\\"\r\n\t\x01\x1f 0a25fF[]@=,:\x7f\x80\xff";
    // Half of the bytes come from the tricky ones. That string holds no zero byte, so zeros come
    // only from the full range below.
    if (Below(2) == 0) return tricky[static_cast<std::size_t>(Below(static_cast<int>(tricky.size())))];
    return static_cast<char>(Below(256));
  }

  std::string Name(bool keyName) {
    std::string name;
    // A key name has at least one byte, since the reader refuses empty ones. A value name may be
    // empty, which is the default value.
    const int length = keyName ? 1 + Below(12) : Below(12);
    while (static_cast<int>(name.size()) < length) {
      const char c = Byte();
      // A zero byte is refused in any name, and a backslash in a key name would split it into two
      // keys. Such a byte is drawn again, so the name still reaches its length.
      if (c == '\0' || (keyName && c == '\\')) continue;
      name += c;
    }
    return name;
  }

  std::string Data() {
    std::string data;
    const int length = Below(20);
    for (int i = 0; i < length; ++i) data += Byte();
    // Half of the data gets a closing zero, so texts occur both with and without their terminator.
    if (Below(2) == 0) data += '\0';
    return data;
  }

  std::vector<RegistryValue> Values() {
    // A third of the draws are plain texts, the type with two written forms. 0xFFFFFFFF is the
    // largest type number and needs all eight hex digits. The limit given to Below further down
    // must equal the number of entries here.
    static const std::uint32_t types[] = {kTypeText,      kTypeText,       kTypeText, kTypeDword, kTypeBinary,
                                          kTypeMultiText, kTypeExpandText, kTypeNone, 0xFFFFFFFF};
    std::vector<RegistryValue> values;
    const int count = Below(6);
    // Nothing keeps two values of a key from drawing the same name, the empty one above all.
    // ReadRegistryText has to return both in their order; it is ReadSettingsText that refuses a
    // repeated name.
    for (int i = 0; i < count; ++i) {
      RegistryValue value{Name(false), types[Below(9)], Data()};
      if (value.type == kTypeText && Below(2) == 0) {  // mostly printable texts, to reach the quoted form
        std::string text;
        // Zero bytes become x as well, so the zero added next is the only one and ends the text,
        // as the quoted form requires.
        for (char c : value.data) text += static_cast<unsigned char>(c) < 32 ? 'x' : c;
        value.data = text + '\0';
      }
      // Data of a random length would rarely have four bytes, and only four bytes are written in
      // the dword form; other lengths become hex(4).
      if (value.type == kTypeDword && Below(2) == 0) value.data = {Byte(), Byte(), Byte(), Byte()};
      values.push_back(value);
    }
    return values;
  }

  // One engine serves all the trees, so each call to Tree goes on where the last one ended and the
  // rounds differ.
  std::mt19937 random_;
};

TEST(RegistryText, RandomTreesSurviveWritingAndReading) {
  RandomTrees trees(20240611);
  for (int round = 0; round < 2000; ++round) {
    const std::vector<RegistrySection> tree = trees.Tree();
    const std::string text = WriteRegistryText(kRoot, tree);
    try {
      // Stops at the first round that fails and prints its text, rather than repeating one mistake
      // up to 2000 times.
      ASSERT_EQ(ReadRegistryText(kRoot, text), tree) << "round " << round << "\n" << text;
    } catch (const RegistryTextError& error) {
      FAIL() << "round " << round << ": " << error.what() << "\n" << text;
    }
  }
}

// ---- The settings file: the registry text and its end line ----

using tarq::store::WriteSettingsText;

// Names compared without regard to the case of ASCII letters.
std::string FoldAscii(std::string_view name) {
  // The reader takes the folding as a parameter, so the format can be tested without the
  // registry's own rules. Only a to z change here: E9 and C9, one letter in two cases in code page
  // 1252, stay different.
  std::string folded(name);
  for (char& c : folded) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return folded;
}

std::vector<RegistrySection> ReadSettingsText(std::string_view root, std::string_view text) {
  // Hands on the keys alone, for the tests that compare trees; NoteOf does the same for the note.
  return tarq::store::ReadSettingsText(root, text, FoldAscii).keys;
}

std::optional<tarq::store::ExportNote> NoteOf(std::string_view text) {
  return tarq::store::ReadSettingsText(kRoot, text, FoldAscii).note;
}

const std::vector<RegistrySection> kSmallTree{
    {{}, {{"IPC", kTypeDword, Bytes({0xE7, 3, 0, 0})}}},
    {{"Lists"}, {}},
    {{"Lists", "news"}, {{"POP Port", kTypeDword, Bytes({110, 0, 0, 0})}, {"From", kTypeText, std::string("n\0", 2)}}},
    {{"Settings"}, {{"Log", kTypeDword, Bytes({1, 0, 0, 0})}}},
};

TEST(SettingsText, EndsWithALineThatCountsItsKeysAndValues) {
  const std::string text = WriteSettingsText(kRoot, kSmallTree);
  // The end line follows the last value directly, with no blank line between them.
  EXPECT_EQ(text, WriteRegistryText(kRoot, kSmallTree) + "; end: 4 keys, 4 values\r\n");
  EXPECT_EQ(ReadSettingsText(kRoot, text), kSmallTree);
  const std::vector<RegistrySection> one{{{}, {{"a", kTypeDword, Bytes({1, 0, 0, 0})}}}};
  // A count of one takes the singular, and the next test shows that the reader insists on the
  // right form.
  EXPECT_TRUE(WriteSettingsText(kRoot, one).ends_with("\r\n; end: 1 key, 1 value\r\n"));
  EXPECT_EQ(ReadSettingsText(kRoot, WriteSettingsText(kRoot, one)), one);
  // Blank lines may follow the end line; a value after it is refused, as the next test shows.
  EXPECT_EQ(ReadSettingsText(kRoot, text + "\r\n\r\n"), kSmallTree) << "blank lines after the end line";
}

TEST(SettingsText, RefusesAFileWithoutItsEndLineOrWithOtherCounts) {
  const std::string body = WriteRegistryText(kRoot, kSmallTree);  // 13 lines
  const RefusalCase cases[] = {
      {"no end line", body, "line 14: the file has no end line: it is cut off, or was not written by an export"},
      {"a key more than counted", body + "; end: 3 keys, 4 values\r\n",
       "line 14: the end line counts 3 keys, 4 values but the file holds 4 keys, 4 values: it is cut off, or was "
       "changed"},
      {"a value less than counted", body + "; end: 4 keys, 5 values\r\n",
       "line 14: the end line counts 4 keys, 5 values but the file holds 4 keys, 4 values: it is cut off, or was "
       "changed"},
      {"end line cut off", body + "; end: 4 keys, 4 val", "line 14: the line has no line end: the file is cut off"},
      {"bad end line", body + "; end: four keys\r\n", "line 14: bad end line (\"; end: N keys, N values\" expected)"},
      {"wrong singular", body + "; end: 4 keys, 4 value\r\n",
       "line 14: bad end line (\"; end: N keys, N values\" expected)"},
      {"more text after the counts", body + "; end: 4 keys, 4 values, 2 lists\r\n",
       "line 14: bad end line (\"; end: N keys, N values\" expected)"},
      {"a line after the end line", body + "; end: 4 keys, 4 values\r\n\"a\"=dword:00000001\r\n",
       "line 14: the line is neither a key line nor a value"},
      {"a format error before it is named first", "REGEDIT4\r\n\r\n[" + kRoot + "]\r\n\"a\"=dword:1\r\n; end: 1 key, 1 value\r\n",
       "line 4: bad dword \"1\" (8 hexadecimal digits expected)"},
  };
  ExpectSettingsTextRefusals(cases);
}

// A hand-edited file: a key may come in several sections, spelt in another letter
// case, and a key may come without the keys above it.
TEST(SettingsText, GathersTheSectionsOfOneKeyUnderItsFirst) {
  const std::string dwordOne = Bytes({1, 0, 0, 0});
  const std::string dwordTwo = Bytes({2, 0, 0, 0});
  const std::string head = "REGEDIT4\r\n\r\n[" + kRoot;
  // The end line counts the sections in the text, not the keys they are gathered into: the first
  // case says 3 keys, yet its tree has two. The spelling of the first section is kept, so values
  // under "SETTINGS" join "Settings", after the values already there and in the order of the text.
  const AcceptCase cases[] = {
      {"a key twice, in other letter cases",
       head + "\\Settings]\r\n\"Log\"=dword:00000001\r\n\r\n[" + kRoot + "\\Lists]\r\n\r\n[" + kRoot +
           "\\SETTINGS]\r\n\"Interval\"=dword:00000002\r\n@=\"d\"\r\n; end: 3 keys, 3 values\r\n",
       {{{"Settings"}, {{"Log", kTypeDword, dwordOne}, {"Interval", kTypeDword, dwordTwo},
                        {"", kTypeText, std::string("d\0", 2)}}},
        {{"Lists"}, {}}}},
      {"a key below one given twice",
       head + "\\Lists\\news]\r\n\"a\"=dword:00000001\r\n[" + kRoot + "\\lists\\NEWS]\r\n\"b\"=dword:00000002\r\n" +
           "; end: 2 keys, 2 values\r\n",
       {{{"Lists", "news"}, {{"a", kTypeDword, dwordOne}, {"b", kTypeDword, dwordTwo}}}}},
      {"a key without the keys above it stays as it is",
       head + "\\Lists\\news]\r\n\"a\"=dword:00000001\r\n; end: 1 key, 1 value\r\n",
       {{{"Lists", "news"}, {{"a", kTypeDword, dwordOne}}}}},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      EXPECT_EQ(ReadSettingsText(kRoot, c.text), c.tree);
    } catch (const RegistryTextError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST(SettingsText, RefusesAValueThatAKeyIsGivenTwiceNamingBothLines) {
  const std::string settings = "[" + kRoot + "\\Settings]\r\n";
  // The message spells the key as its first section does but the value as on its second line, with
  // its escapes: "LOG" under Settings. The two characters cut from the key line are its CR LF.
  // Names are compared after folding and unescaping, so @ and "" are one value, and another value
  // between the two does not hide the repetition.
  const RefusalCase cases[] = {
      {"in two sections of the key, in other letter cases",
       "REGEDIT4\r\n" + settings + "\"Log\"=dword:00000001\r\n\r\n[" + kRoot + "\\SETTINGS]\r\n" +
           "\"LOG\"=dword:00000000\r\n; end: 2 keys, 2 values\r\n",
       "line 6: the key " + settings.substr(0, settings.size() - 2) +
           " is given the value \"LOG\" a second time (first on line 3): only one of them could be stored"},
      {"twice in one section",
       "REGEDIT4\r\n" + settings + "\"a\\\\b\"=\"1\"\r\n\"x\"=\"2\"\r\n\"A\\\\B\"=\"3\"\r\n; end: 1 key, 3 values\r\n",
       "line 5: the key " + settings.substr(0, settings.size() - 2) +
           " is given the value \"A\\\\B\" a second time (first on line 3): only one of them could be stored"},
      {"the default value, spelt both ways",
       "REGEDIT4\r\n[" + kRoot + "]\r\n@=\"1\"\r\n\"\"=\"2\"\r\n; end: 1 key, 2 values\r\n",
       "line 4: the key [" + kRoot + "] is given the value @ a second time (first on line 3): only one of them could "
       "be stored"},
  };
  ExpectSettingsTextRefusals(cases);
}

// The note of an export: the lists folder its member files came from, and the
// member files it wrote, before the end line; names with any byte but zero.
TEST(SettingsText, CarriesTheNoteOfTheExportBeforeItsEndLine) {
  // The note uses the percent escapes of names, and its backslashes are not doubled. "100%25"
  // becomes "100%2525" so that it does not come back as "100%", the byte 1 becomes "%01", and
  // "%b." stays because it is no escape.
  const tarq::store::ExportNote note{"C:\\Program Files\\100%25 Quorin\\Lists\\", {"news (0).txt", "a\x01%b.txt"}};
  const std::string text = WriteSettingsText(kRoot, kSmallTree, note);
  EXPECT_EQ(text, WriteRegistryText(kRoot, kSmallTree) +
                      "; lists folder: C:\\Program Files\\100%2525 Quorin\\Lists\\\r\n"
                      "; member file: news (0).txt\r\n"
                      "; member file: a%01%b.txt\r\n"
                      "; end: 4 keys, 4 values\r\n");
  EXPECT_EQ(ReadSettingsText(kRoot, text), kSmallTree);
  EXPECT_EQ(NoteOf(text), note);
  const tarq::store::ExportNote noFiles{"D:\\Lists\\", {}};
  // A note with a folder and no files must come back as a note, not as the absence of one.
  EXPECT_EQ(NoteOf(WriteSettingsText(kRoot, kSmallTree, noFiles)), noFiles);
  // Files of earlier exports have no note.
  EXPECT_EQ(NoteOf(WriteSettingsText(kRoot, kSmallTree)), std::nullopt);
}

TEST(SettingsText, RefusesANoteOutOfItsFormOrPlace) {
  const std::string body = WriteRegistryText(kRoot, kSmallTree);  // 13 lines
  const std::string end = "; end: 4 keys, 4 values\r\n";
  const RefusalCase cases[] = {
      {"a member file before the folder", body + "; member file: a.txt\r\n; lists folder: C:\\L\\\r\n" + end,
       "line 14: the note names a member file before its lists folder"},
      {"the folder twice", body + "; lists folder: C:\\L\\\r\n; lists folder: D:\\L\\\r\n" + end,
       "line 15: the note gives the lists folder a second time"},
      {"a member file without a name", body + "; lists folder: C:\\L\\\r\n; member file: \r\n" + end,
       "line 15: the note names a member file without a name"},
      {"another comment in the note", body + "; lists folder: C:\\L\\\r\n; made by hand\r\n" + end,
       "line 14: the line is neither a key line nor a value"},
      {"a note before the keys", "REGEDIT4\r\n; lists folder: C:\\L\\\r\n" + body.substr(10) + end,
       "line 2: the line is neither a key line nor a value"},
      {"the note as the last line", body + "; lists folder: C:\\L\\\r\n",
       "line 15: the file has no end line: it is cut off, or was not written by an export"},
      {"a note line cut off", body + "; lists folder: C:\\L\\\r\n; member fi",
       "line 15: the line has no line end: the file is cut off"},
  };
  ExpectSettingsTextRefusals(cases);
}

TEST(SettingsText, EveryCutAtALineEndIsRefused) {
  // Both forms are cut, because a note adds lines at which a file could seem to be complete.
  for (const auto& note : {std::optional<tarq::store::ExportNote>(),
                           std::optional<tarq::store::ExportNote>({"C:\\L\\", {"a.txt", "b.txt"}})}) {
    const std::string whole = WriteSettingsText(kRoot, kSmallTree, note);
    // These cuts leave each remaining line whole, so no unfinished line gives them away. The
    // condition leaves out the last line end, since the text up to there is the whole file and is
    // valid; the search therefore never runs past the end.
    for (std::size_t end = whole.find('\n'); end + 1 < whole.size(); end = whole.find('\n', end + 1)) {
      SCOPED_TRACE("cut after byte " + std::to_string(end + 1));
      EXPECT_THROW(ReadSettingsText(kRoot, whole.substr(0, end + 1)), RegistryTextError);
    }
  }
}

}  // namespace

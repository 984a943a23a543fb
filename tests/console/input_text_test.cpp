/*
 * Checks the steps that turn raw input bytes into text: choosing the form, finding the line of a
 * bad UTF-8 byte, decoding UTF-16 units, counting lines and parsing encoding names. Most checks
 * run from tables of byte strings and expected results, so a new case is usually one more row. The
 * functions are called directly with bytes in memory, and no test depends on another. Strings that
 * contain zero bytes are built with an explicit length, because a plain literal would end at the
 * first zero.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/input_text.h"

namespace {

using tarq::console::DetectInputForm;
using tarq::console::FirstInvalidUtf8Line;
using tarq::console::InputEncoding;
using tarq::console::InputTextError;
using tarq::console::LineAt;
using tarq::console::ParseInputEncoding;
using tarq::console::TextForm;
using tarq::console::Utf16Units;

TEST(InputText, TellsTheFormFromTheMarkTheBytesOrWhatIsGiven) {
  // The literal is split after the mark because a hex escape takes every hex digit that follows:
  // "\xFEa" would be read as one escape, not as FE and the letter a.
  const std::string utf16Le("\xFF\xFE" "a\0@\0", 6);
  const std::string utf16Be("\xFE\xFF" "\0a\0@", 6);
  // Each row gives the input, the encoding the caller names, the expected form and the number of
  // mark bytes to skip before the text; 0 means the text starts at the first byte.
  const struct {
    const char* what;
    std::string bytes;
    InputEncoding given;
    TextForm form;
    std::size_t markBytes;
  } cases[] = {
      {"plain ASCII is ANSI", "ann@example.org\r\n", InputEncoding::Detect, TextForm::Ansi, 0},
      {"empty input is ANSI", "", InputEncoding::Detect, TextForm::Ansi, 0},
      {"UTF-8 mark", "\xEF\xBB\xBF" "ann@example.org", InputEncoding::Detect, TextForm::Utf8, 3},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", InputEncoding::Detect, TextForm::Utf8, 3},
      {"UTF-16LE mark", utf16Le, InputEncoding::Detect, TextForm::Utf16LE, 2},
      {"UTF-16BE mark", utf16Be, InputEncoding::Detect, TextForm::Utf16BE, 2},
      {"valid UTF-8 beyond ASCII, no mark", "jos\xC3\xA9@example.org", InputEncoding::Detect, TextForm::Utf8, 0},
      {"code page 1252 bytes are no UTF-8", "jos\xE9@example.org", InputEncoding::Detect, TextForm::Ansi, 0},
      {"a cut-off UTF-8 sequence at the end is ANSI", "ann\xC3", InputEncoding::Detect, TextForm::Ansi, 0},
      {"an overlong form is no UTF-8", "\xC0\xAF", InputEncoding::Detect, TextForm::Ansi, 0},
      {"an encoded surrogate is no UTF-8", "\xED\xA0\x80", InputEncoding::Detect, TextForm::Ansi, 0},
      {"above U+10FFFF is no UTF-8", "\xF4\x90\x80\x80", InputEncoding::Detect, TextForm::Ansi, 0},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80", InputEncoding::Detect, TextForm::Utf8, 0},
      {"given ANSI takes UTF-8 as bytes", "jos\xC3\xA9", InputEncoding::Ansi, TextForm::Ansi, 0},
      {"given ANSI still skips a UTF-8 mark", "\xEF\xBB\xBF" "a", InputEncoding::Ansi, TextForm::Ansi, 3},
      {"given ANSI does not take a UTF-16 mark", utf16Le, InputEncoding::Ansi, TextForm::Ansi, 0},
      {"given UTF-8 without mark", "ann", InputEncoding::Utf8, TextForm::Utf8, 0},
      {"given UTF-16 without mark is little-endian", std::string("a\0", 2), InputEncoding::Utf16, TextForm::Utf16LE, 0},
      {"given UTF-16 honours a big-endian mark", utf16Be, InputEncoding::Utf16, TextForm::Utf16BE, 2},
      {"given UTF-16 skips its mark", utf16Le, InputEncoding::Utf16, TextForm::Utf16LE, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto form = DetectInputForm(c.bytes, c.given);
    EXPECT_EQ(form.form, c.form);
    EXPECT_EQ(form.markBytes, c.markBytes);
  }
}

TEST(InputText, NamesTheLineOfTheFirstInvalidUtf8Byte) {
  const struct {
    std::string text;
    std::optional<std::size_t> line;
  } cases[] = {
      {"a\r\nb\nc\rd", std::nullopt},
      {"jos\xC3\xA9\r\n\xE9", 2},
      {"a\r\n\r\nb\n\xFF", 4},
      {"a\rb\r\xC3", 3},
      {"\xC3\xA9\xC3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FirstInvalidUtf8Line(c.text), c.line);
  }
}

TEST(InputText, ReadsUtf16UnitsInEitherOrderAndRefusesAnOddByte) {
  // The flag selects big-endian order. With false, 41 01 is read low byte first as U+0141; the
  // next line has the same three units with their bytes swapped and passes true.
  EXPECT_EQ(Utf16Units(std::string("a\0\xE9\0\x41\x01", 6), false), u"a\u00E9\u0141");
  EXPECT_EQ(Utf16Units(std::string("\0a\0\xE9\x01\x41", 6), true), u"a\u00E9\u0141");
  EXPECT_EQ(Utf16Units("", false), u"");
  EXPECT_THROW(Utf16Units(std::string("a\0b", 3), false), InputTextError);
}

TEST(InputText, CountsLinesAsTheMemberCommandsEndThem) {
  EXPECT_EQ(LineAt(std::string_view("a\r\nb\rc\nd"), 7), 4u);
  EXPECT_EQ(LineAt(std::string_view("a\r\nb"), 2), 1u);  // the LF of CR LF is still line 1
}

TEST(InputText, TakesTheEncodingNamesInAnyCase) {
  EXPECT_EQ(ParseInputEncoding("ANSI"), InputEncoding::Ansi);
  EXPECT_EQ(ParseInputEncoding("utf-8"), InputEncoding::Utf8);
  EXPECT_EQ(ParseInputEncoding("UTF16"), InputEncoding::Utf16);
  // An unknown or empty name gives nullopt, not Detect, so a caller can tell a wrong name from a
  // valid choice.
  EXPECT_EQ(ParseInputEncoding("utf-32"), std::nullopt);
  EXPECT_EQ(ParseInputEncoding(""), std::nullopt);
}

}  // namespace

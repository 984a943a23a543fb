/*
 * Settles how an input is encoded and helps its reader decode it or point at a broken line. A
 * caller first asks for the form, takes off as many bytes as markBytes says, then passes UTF-8 to
 * the validity scan or UTF-16 to Utf16Units. Detection and the scan share one sequence check, so
 * they agree on what valid UTF-8 is. A form settled by a mark or by the caller has not been
 * validated, so UTF-8 still needs the scan.
 */
#include "console/input_text.h"

#include <algorithm>
#include <cctype>

#include "common/case_folding.h"
#include "store/byte_order_mark.h"

namespace tarq::console {
namespace {

using store::ByteOrderMark;

// The length of the valid UTF-8 sequence at the offset, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could start only overlong forms and F5 to FF only code points above U+10FFFF, so
  // they end in the 0 below, as does a stray continuation byte, 80 to BF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Must come before byte(1) is read; a sequence cut off by the end of the text counts as invalid.
  if (text.size() - at < length) return 0;
  // The narrowed range is for the second byte alone: ED A0 80 fails here, as A0 is above the 9F
  // set for ED.
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// Whether the text is valid UTF-8 and holds at least one byte above 127.
bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyondAscii = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    beyondAscii = beyondAscii || length > 1;
    at += length;
  }
  return beyondAscii;
}

}  // namespace

std::optional<InputEncoding> ParseInputEncoding(std::string_view text) {
  const std::string lower = AsciiLowered(text);
  if (lower == "ansi") return InputEncoding::Ansi;
  if (lower == "utf8" || lower == "utf-8") return InputEncoding::Utf8;
  if (lower == "utf16" || lower == "utf-16") return InputEncoding::Utf16;
  return std::nullopt;
}

InputForm DetectInputForm(std::string_view bytes, InputEncoding given) {
  const ByteOrderMark mark = store::ByteOrderMarkOf(bytes);
  const std::size_t markBytes = store::ByteOrderMarkBytes(mark);
  switch (given) {
    case InputEncoding::Ansi:
      // A UTF-16 mark does not fit the given encoding, so it stays in the text as ordinary bytes.
      return {TextForm::Ansi, mark == ByteOrderMark::Utf8 ? markBytes : 0};
    case InputEncoding::Utf8:
      return {TextForm::Utf8, mark == ByteOrderMark::Utf8 ? markBytes : 0};
    case InputEncoding::Utf16:
      if (mark == ByteOrderMark::Utf16BE) return {TextForm::Utf16BE, markBytes};
      return {TextForm::Utf16LE, mark == ByteOrderMark::Utf16LE ? markBytes : 0};
    case InputEncoding::Detect:
      break;
  }
  switch (mark) {
    case ByteOrderMark::Utf8:
      return {TextForm::Utf8, markBytes};
    case ByteOrderMark::Utf16LE:
      return {TextForm::Utf16LE, markBytes};
    case ByteOrderMark::Utf16BE:
      return {TextForm::Utf16BE, markBytes};
    case ByteOrderMark::None:
      break;
  }
  // Empty and pure ASCII texts end up as Ansi.
  return {IsUtf8BeyondAscii(bytes) ? TextForm::Utf8 : TextForm::Ansi, 0};
}

std::optional<std::size_t> FirstInvalidUtf8Line(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return LineAt(text, at);
    at += length;
  }
  return std::nullopt;
}

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0)
    throw InputTextError("ends in the middle of a UTF-16 character (an odd number of bytes)");
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    // Bytes 41 01 give 0x0141 read little-endian and 0x4101 read big-endian.
    units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return units;
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
    } else if (text[i] == '\r') {
      // CR LF ends one line, at its LF.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      ++line;
    }
  }
  return line;
}

}  // namespace tarq::console

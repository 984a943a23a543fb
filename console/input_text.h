// How a file of addresses is written, told from its bytes: the byte-order mark of
// UTF-8, UTF-16LE or UTF-16BE; else UTF-8 when the bytes are valid UTF-8 with at
// least one above 127; else the ANSI code page. Windows tools write all of these:
// Windows PowerShell 5.1's ">" and Out-File write UTF-16LE with a mark, newer tools
// UTF-8 with or without one, older ones ANSI. No Windows here: the conversion to
// the ANSI code page is the caller's (input_conversion.h).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarq::console {

// What --encoding says, or Detect when it is not given.
enum class InputEncoding { Detect, Ansi, Utf8, Utf16 };

// "ansi", "utf8" (also "utf-8"), "utf16" (also "utf-16"), in any letter case.
std::optional<InputEncoding> ParseInputEncoding(std::string_view text);

enum class TextForm { Ansi, Utf8, Utf16LE, Utf16BE };

struct InputForm {
  TextForm form = TextForm::Ansi;
  std::size_t markBytes = 0;  // the byte-order mark's, skipped before reading
};

// The input's form: what --encoding says, else what the bytes show. A given
// encoding still honours a byte-order mark of its own kind (UTF-16 without one is
// taken as little-endian, as Windows writes it); an ANSI input skips a UTF-8 mark.
InputForm DetectInputForm(std::string_view bytes, InputEncoding given);

// The input cannot be read in its form: the message names what is wrong and where.
class InputTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 1-based line of the first byte that breaks UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF included), or nothing when the text
// is valid. Lines end as the member commands end them: CR LF, CR or LF.
std::optional<std::size_t> FirstInvalidUtf8Line(std::string_view text);

// UTF-16 bytes (without the mark) as 16-bit units. Throws InputTextError for an odd
// number of bytes.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian);

// The 1-based line holding the byte at the offset.
std::size_t LineAt(std::string_view text, std::size_t offset);

}  // namespace tarq::console

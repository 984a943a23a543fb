#include "console/input_conversion.h"

#include <windows.h>

#include <string_view>
#include <utility>

#include "common/windows_text.h"


namespace tarq::console {
namespace {

// The refusal of the first line of the wide text that the code page cannot hold, in
// the words every program of the configuration uses, the line as its subject.
std::string UnmappableLineError(std::wstring_view text) {
  std::size_t line = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring_view::npos) end = text.size();
    const std::string subject = "on line " + std::to_string(line);
    if (auto refusal = UnmappableTextRefusal(subject, text.substr(start, end - start), CP_ACP)) return *refusal;
    if (end == text.size()) break;
    // CR LF ends one line.
    start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
    ++line;
  }
  return *UnmappableTextRefusal("in its text", text, CP_ACP);
}

// Without best fit, "Ł" does not quietly become "L": it is refused.
std::string AnsiFromWideOrRefuse(std::wstring_view text) {
  ExactAnsi ansi = AnsiFromWideWithoutBestFit(text);
  if (!ansi.complete) throw InputTextError(UnmappableLineError(text));
  return std::move(ansi.text);
}

std::wstring WideFromValidUtf8(std::string_view text) {
  if (const auto line = FirstInvalidUtf8Line(text))
    throw InputTextError("is not valid UTF-8 on line " + std::to_string(*line));
  return WideFromUtf8(text);
}

}  // namespace

std::string AnsiInputText(const std::string& bytes, InputEncoding given) {
  const InputForm form = DetectInputForm(bytes, given);
  const std::string_view text = std::string_view(bytes).substr(form.markBytes);
  switch (form.form) {
    case TextForm::Ansi:
      return std::string(text);
    case TextForm::Utf8:
      return AnsiFromWideOrRefuse(WideFromValidUtf8(text));
    case TextForm::Utf16LE:
    case TextForm::Utf16BE: {
      const std::u16string units = Utf16Units(text, form.form == TextForm::Utf16BE);
      static_assert(sizeof(wchar_t) == sizeof(char16_t));
      return AnsiFromWideOrRefuse(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
    }
  }
  return std::string(text);
}

}  // namespace tarq::console

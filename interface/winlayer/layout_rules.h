// Small arithmetic and text rules of the window layer that need no Windows:
// the place of an edit's label, mnemonics of captions and memo lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarq::ui {

// Pixels between a labelled edit's label and the edit below it, on a 96-DPI screen.
inline constexpr int kLabelSpacing = 3;

// Top of the label that sits above an edit, `spacing` pixels above it.
int LabelTop(int editTop, int labelHeight, int spacing = kLabelSpacing);

// The mnemonic letter of a caption ("&Save" gives 'S'), upper-cased; "&&" stands
// for one ampersand and marks nothing. Nothing when the caption has none.
std::optional<char> Mnemonic(std::string_view caption);

// The caption as it reads, without its mnemonic mark ("&&" reads as one "&"): how
// a message names a field by its label or page.
std::string WithoutMnemonic(std::string_view caption);

// The lines a multi-line edit displays, as the program reads them: an empty last
// line (the one after a final line break, or the only line of an empty memo) is
// not a line of its own.
template <typename Text>
std::vector<Text> WithoutEmptyLastLine(std::vector<Text> displayedLines) {
  if (!displayedLines.empty() && displayedLines.back().empty()) displayedLines.pop_back();
  return displayedLines;
}

// The text that shows the lines in a multi-line edit: every line followed by CR LF.
std::string LinesToText(const std::vector<std::string>& lines);

}  // namespace tarq::ui

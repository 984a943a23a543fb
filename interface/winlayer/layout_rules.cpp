#include "interface/winlayer/layout_rules.h"

#include "common/case_folding.h"

namespace tarq::ui {

// An edit at 50 with a label 13 high and spacing 3 puts the label at 34.
int LabelTop(int editTop, int labelHeight, int spacing) { return editTop - labelHeight - spacing; }

std::optional<char> Mnemonic(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    const char next = caption[i + 1];
    if (next == '&') {
      ++i;
      continue;
    }
    return AsciiUpper(next);
  }
  return std::nullopt;
}

std::string WithoutMnemonic(std::string_view caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // A final "&" has nothing to mark and stays in the text.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

std::string LinesToText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace tarq::ui

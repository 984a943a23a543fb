#include "interface/about_layout.h"

namespace tarq::ui {
namespace {

// With outer 300 and width 101 this gives 150 - 50 = 100, where (300 - 101) / 2 would give 99.
int CentredLeft(int outerWidth, int width) { return outerWidth / 2 - width / 2; }

}  // namespace

AboutControlLefts CentreAboutControls(int outerWidth, const AboutControlWidths& widths) {
  AboutControlLefts lefts;
  lefts.name = CentredLeft(outerWidth, widths.name);
  lefts.version = CentredLeft(outerWidth, widths.version);
  lefts.copyright = CentredLeft(outerWidth, widths.copyright);
  lefts.copyright2 = lefts.copyright;
  lefts.web = CentredLeft(outerWidth, widths.web);
  lefts.mail = CentredLeft(outerWidth, widths.mail);
  lefts.ok = CentredLeft(outerWidth, widths.ok);
  return lefts;
}

}  // namespace tarq::ui

// Where the About box's controls go across, from the box's outer width and the
// widths of their texts.
#include "interface/about_layout.h"

#include <gtest/gtest.h>

namespace {

using tarq::ui::AboutControlLefts;
using tarq::ui::AboutControlWidths;
using tarq::ui::CentreAboutControls;

TEST(AboutLayout, EachControlIsCentredOnTheOuterWidthWithBothHalvesTruncated) {
  struct Case {
    const char* what;
    int outerWidth;
    AboutControlWidths widths;
    AboutControlLefts lefts;
  };
  const Case cases[] = {
      // 400/2 - 75/2 = 163, where (400 - 75) / 2 would give 162.
      {"even box, odd widths", 400, {201, 95, 233, 199, 125, 75}, {100, 153, 84, 84, 101, 138, 163}},
      {"odd box, even widths", 401, {200, 94, 232, 198, 124, 74}, {100, 153, 84, 84, 101, 138, 163}},
      {"odd box, odd widths", 401, {201, 95, 233, 199, 125, 75}, {100, 153, 84, 84, 101, 138, 163}},
      {"empty version line", 400, {201, 0, 233, 199, 125, 75}, {100, 200, 84, 84, 101, 138, 163}},
      {"a text wider than the box starts left of it", 400, {500, 95, 601, 199, 125, 75},
       {-50, 153, -100, -100, 101, 138, 163}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CentreAboutControls(c.outerWidth, c.widths), c.lefts);
  }
}

TEST(AboutLayout, TheSecondCopyrightLineStartsWhereTheFirstStartsWhateverItsLength) {
  // Covers an empty line, both parities and a text wider than the box: 230 and 231 both give 200 -
  // 115 = 85, and 600 gives -100.
  for (const int copyrightWidth : {0, 1, 77, 230, 231, 399, 600}) {
    SCOPED_TRACE(copyrightWidth);
    AboutControlWidths widths;
    widths.copyright = copyrightWidth;
    const AboutControlLefts lefts = CentreAboutControls(400, widths);
    EXPECT_EQ(lefts.copyright2, lefts.copyright);
    EXPECT_EQ(lefts.copyright, 200 - copyrightWidth / 2);
  }
}

}  // namespace

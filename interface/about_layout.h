// Where the About box puts its controls across: every control centred on the
// box's outer width, except the second copyright line, which starts where the
// first one starts. Windows-free, so it is tested natively too.
#pragma once

namespace tarq::ui {

// Widths of the About box's controls, in pixels, once their texts are in.
struct AboutControlWidths {
  int name = 0;
  int version = 0;
  int copyright = 0;
  int web = 0;
  int mail = 0;
  int ok = 0;
};

// Left edges of the About box's controls, in the client area's coordinates.
struct AboutControlLefts {
  int name = 0;
  int version = 0;
  int copyright = 0;
  int copyright2 = 0;
  int web = 0;
  int mail = 0;
  int ok = 0;
  bool operator==(const AboutControlLefts&) const = default;
};

// Each left is outerWidth / 2 - width / 2, both halves truncated on their own:
// outerWidth is the width of the whole box with its frame, so the controls lie
// right of the client area's centre by one side of the frame. The second
// copyright line takes the first one's left, whatever its own width.
AboutControlLefts CentreAboutControls(int outerWidth, const AboutControlWidths& widths);

}  // namespace tarq::ui

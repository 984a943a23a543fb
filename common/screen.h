// The font every window of the programs draws with, and the density of the screen a
// window shows on, by which its layout and its font are scaled (dpi_scaling.h).
#pragma once

#include <windows.h>

#include "common/dpi_scaling.h"
#include "common/resource_owners.h"

namespace tarq {

// The one face of every window, dialog and label the programs make, and the height
// of its characters in pixels of a 96-DPI screen.
inline constexpr char kWindowFontFace[] = "Tahoma";
inline constexpr int kWindowFontPixels = 13;

// How a font of the window face differs from the window font.
struct WindowFontStyle {
  int designPixels = kWindowFontPixels;  // character height on a 96-DPI screen
  bool bold = false;
  bool underline = false;
};

// The window face for a screen of the given density.
inline UniqueFont MakeWindowFont(int dpi, const WindowFontStyle& style = {}) {
  return MakeFont(kWindowFontFace, ScaledToDpi(style.designPixels, dpi), style.bold, style.underline);
}

// The dots per inch of the monitor the window shows on; for nullptr, or where the
// system has no per-window density (before Windows 10 1607), the screen's.
int WindowDpi(HWND window);

}  // namespace tarq

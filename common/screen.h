// The font every window of the programs draws with, and the density of the screen a
// window shows on, by which its layout is scaled (dpi_scaling.h).
#pragma once

#include <windows.h>

#include "dpi_scaling.h"
#include "resource_owners.h"

namespace tarq {

// The one face of every window, dialog and label the programs make.
inline constexpr char kWindowFontFace[] = "Tahoma";

// The window font with characters `pixels` high on the screen (already scaled).
inline UniqueFont MakeWindowFont(int pixels, bool bold = false, bool underline = false) {
  return MakeFont(kWindowFontFace, pixels, bold, underline);
}

// The dots per inch of the monitor the window shows on; for nullptr, or where the
// system has no per-window density (before Windows 10 1607), the screen's.
int WindowDpi(HWND window);

}  // namespace tarq

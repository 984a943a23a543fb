// Sizes of the windows' layouts are pixels of a 96-DPI screen; a window shown on a
// denser screen scales them by its dots per inch, here and nowhere else. Windows-free,
// so it is tested natively too.
#pragma once

#include "common/rect.h"

namespace tarq {

// The screen density the layout tables are drawn for.
inline constexpr int kDesignDpi = 96;

// A length of the design screen in pixels of a screen of the given density, rounded
// to the nearest pixel with halves away from zero (as MulDiv rounds): at 96 DPI
// every length stays as it is, at 144 DPI 21 becomes 32 and -13 becomes -20.
int ScaledToDpi(int designPixels, int dpi);

// A rectangle of the design screen, each of its four numbers scaled as a length.
Rect ScaledToDpi(const Rect& design, int dpi);

}  // namespace tarq

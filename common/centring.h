// The one rule by which every window of both programs is centred, over the screen
// or over another window. Windows-free, so it is tested natively too.
#pragma once

namespace tarq {

// Start (left or top) that centres a length within an area, one axis at a time:
// areaStart + (areaLength - length) / 2, truncated toward zero, so that an odd
// excess puts the extra pixel after the window and a window larger than the area
// starts before it by half the excess.
int CentredStart(int areaStart, int areaLength, int length);

}  // namespace tarq

#include "common/centring.h"

namespace tarq {

int CentredStart(int areaStart, int areaLength, int length) { return areaStart + (areaLength - length) / 2; }

}  // namespace tarq

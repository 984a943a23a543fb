#include "common/dpi_scaling.h"

#include <cstdint>

namespace tarq {

int ScaledToDpi(int designPixels, int dpi) {
  const std::int64_t product = static_cast<std::int64_t>(designPixels) * dpi;
  const std::int64_t half = kDesignDpi / 2;
  // Division truncates toward zero, so the half follows the sign.
  const std::int64_t rounded = product >= 0 ? (product + half) / kDesignDpi : (product - half) / kDesignDpi;
  return static_cast<int>(rounded);
}

Rect ScaledToDpi(const Rect& design, int dpi) {
  return {ScaledToDpi(design.x, dpi), ScaledToDpi(design.y, dpi), ScaledToDpi(design.width, dpi),
          ScaledToDpi(design.height, dpi)};
}

}  // namespace tarq

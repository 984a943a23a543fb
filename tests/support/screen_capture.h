// The pixels of a rectangle of the screen as the user sees it: what a screenshot
// shows, each pixel as 0x00RRGGBB, row by row from the top.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/resource_owners.h"

namespace tarq::test {

// A 32-bit bitmap of its own device context to draw into or copy the screen into,
// whose pixels read back as CaptureScreen gives them.
class PixelCanvas {
 public:
  PixelCanvas(int width, int height)
      : width_(width),
        height_(height),
        memory_(CreateCompatibleDC(nullptr)),
        bitmap_(Bitmap(memory_.get(), width, height, bits_)),
        drawnOn_(memory_.get(), bitmap_.get()) {}
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  HDC Dc() const { return memory_.get(); }
  std::vector<std::uint32_t> Pixels() const {
    if (bits_ == nullptr) return {};
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits_);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint32_t> pixels(first, first + count);
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
  }

 private:
  static HBITMAP Bitmap(HDC dc, int width, int height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }

  int width_;
  int height_;
  void* bits_ = nullptr;
  UniqueMemoryDc memory_;
  UniqueBitmap bitmap_;
  SelectedObject drawnOn_;
};

inline std::vector<std::uint32_t> CaptureScreen(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return {};
  const PixelCanvas canvas(width, height);
  const WindowDc screen(nullptr);
  BitBlt(canvas.Dc(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY);
  return canvas.Pixels();
}

// A colour as a pixel of CaptureScreen.
inline std::uint32_t PixelOf(COLORREF colour) {
  return static_cast<std::uint32_t>(GetRValue(colour)) << 16 | static_cast<std::uint32_t>(GetGValue(colour)) << 8 |
         GetBValue(colour);
}

}  // namespace tarq::test

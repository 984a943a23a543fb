// The controls of the main window, page by page, in Tab order.
#pragma once

#include <span>

#include "layout.h"

namespace tarq::ui {

// The client area, in pixels of a 96-DPI screen.
inline constexpr int kMainClientWidth = 594;
inline constexpr int kMainClientHeight = 422;

std::span<const LayoutRow> MainWindowLayout();

}  // namespace tarq::ui

// Finding the configuration windows that run: top-level windows of the interface's
// window class titled exactly "Vardel Quorin" (interface_window.h). The installer
// ends them; the console tool will not change the configuration under them.
#pragma once

#include <windows.h>

#include <vector>

namespace tarq {

std::vector<HWND> RunningInterfaceWindows();

}  // namespace tarq

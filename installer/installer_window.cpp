/*
 * Ties a window's life to a C++ object. Create passes the object to the system, Procedure binds
 * the two while creation is still running, and from then on messages go through the virtual
 * HandleMessage. Destroy relies on Procedure to clear the handle, so it can be called again
 * without effect.
 */
#include "installer_window.h"

namespace tarq::installer {
namespace {

constexpr char kClassName[] = "TarqQuorinSetupWindow";

// Registers the class on first use; the background is the button face, which every
// window of the installer shows.
const char* WindowClass(WNDPROC procedure) {
  // Runs once per process: a failed registration is remembered as 0, and every later call returns
  // null without another try.
  static const ATOM atom = [procedure] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kClassName;
    return RegisterClassExA(&windowClass);
  }();
  return atom != 0 ? kClassName : nullptr;
}

}  // namespace

// The derived part is already gone here, so messages sent during this destruction reach only the
// base HandleMessage.
InstallerWindow::~InstallerWindow() { Destroy(); }

bool InstallerWindow::Create(DWORD extendedStyle, const char* caption, DWORD style, const WindowPlacement& placement,
                             HWND parentOrOwner) {
  const char* className = WindowClass(Procedure);
  if (className == nullptr) return false;
  HWND window =
      CreateWindowExA(extendedStyle, className, caption, style, placement.left, placement.top, placement.width,
                      placement.height, parentOrOwner, nullptr, GetModuleHandleA(nullptr), this);
  // The handle itself was stored by Procedure during the call; the local one only tells success.
  return window != nullptr;
}

void InstallerWindow::Destroy() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

LRESULT InstallerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK InstallerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<InstallerWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no object yet.
  auto* self = reinterpret_cast<InstallerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);

  LRESULT result = 0;
  // A WM_CREATE handler that throws does not stop creation: DefWindowProcA answers 0, and Create
  // still returns true.
  try {
    result = self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // The installer reports nothing: a failed handler leaves the window as it was.
    result = DefWindowProcA(window, message, wParam, lParam);
  }
  // Cleared only after the handler ran, since it may still use the handle; the object must
  // therefore outlive its own WM_NCDESTROY handling.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
  }
  return result;
}

}  // namespace tarq::installer

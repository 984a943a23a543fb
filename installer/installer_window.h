// The installer's windows: one window class whose procedure hands every message to
// the C++ object that owns the window. The object comes from lpCreateParams at
// WM_NCCREATE, lives in GWLP_USERDATA and lets go of its handle at WM_NCDESTROY.
#pragma once

#include <windows.h>


namespace tarq::installer {

struct WindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class InstallerWindow {
 public:
  InstallerWindow(const InstallerWindow&) = delete;
  InstallerWindow& operator=(const InstallerWindow&) = delete;

  HWND Handle() const { return handle_; }

 protected:
  InstallerWindow() = default;
  // Destroys the window when it still exists.
  virtual ~InstallerWindow();

  // Creates the window of the shared class; WM_CREATE arrives before it returns.
  // Returns false when the system refuses.
  bool Create(DWORD extendedStyle, const char* caption, DWORD style, const WindowPlacement& placement,
              HWND parentOrOwner);
  void Destroy();

  // Every message of the window; the default hands it to DefWindowProc.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
};

}  // namespace tarq::installer

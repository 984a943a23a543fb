// The service installer's window. One second after it is first shown it either
// registers and starts the mailing-list service, or closes the configuration
// interface, stops the service and removes its registration; then it closes. Each
// step shows its progress line and is followed by a fixed wait.
#pragma once

#include <windows.h>

#include <string>

#include "common/rect.h"
#include "common/resource_owners.h"

namespace tarq::installer {

// A window of the installer's one window class and the object that takes its
// messages: the object comes from lpCreateParams at WM_NCCREATE, lives in
// GWLP_USERDATA and lets go of its handle at WM_NCDESTROY, the last message its
// window gets. Each window has an object of its own.
class InstallerWindow {
 public:
  InstallerWindow(const InstallerWindow&) = delete;
  InstallerWindow& operator=(const InstallerWindow&) = delete;
  HWND Handle() const { return handle_; }

 protected:
  InstallerWindow() = default;
  ~InstallerWindow() { Destroy(); }
  // Creates the window (the class is registered at the first); false when it could not.
  bool Create(DWORD style, const char* title, const Rect& bounds, HWND parent);
  void Destroy();
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND handle_ = nullptr;
};

// The application window: it only carries the program's title and task-bar button,
// and owns the installer's window.
class ApplicationWindow final : public InstallerWindow {
 public:
  explicit ApplicationWindow(const char* title);
};

// The panel p_Main: a button face framed by a raised outer and a lowered inner bevel,
// which holds the progress line.
class ProgressPanel final : public InstallerWindow {
 public:
  bool Create(HWND form, const Rect& bounds);
  void Place(const Rect& bounds);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The installer's window, form_Main: the progress line and the work behind it.
class Tform_Main final : public InstallerWindow {
 public:
  explicit Tform_Main(const char* applicationTitle);
  // The window goes before its application window, its panel and the font they use.
  ~Tform_Main() { Destroy(); }

  // Shows the application window and this one and runs the message loop until this
  // window closes.
  void Run();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void FormShow();
  void tim_TimerTimer();

  // Sizes, font and places for a screen of the density (the window has no frame,
  // so its client area is the window).
  void ScaleTo(int dpi);
  void Close();
  void ShowProgress(const char* text);
  void RunServiceProgram(const char* parameters);
  void StartMailService();
  void StopMailService();
  void CloseInterface();

  bool FirstShow = true;
  std::string ApplicationDirectory;
  bool NoArguments = true;
  bool InstallMode = false;

  ApplicationWindow applicationWindow_;
  ProgressPanel p_Main;   // a child of the window, destroyed with it
  HWND l_Main = nullptr;  // a static child of p_Main
  int dpi_ = 96;          // of the screen the window shows on
  bool working_ = false;  // the sequence runs; it closes the window itself at its end
  UniqueFont font_;
  bool timerEnabled_ = false;
};

}  // namespace tarq::installer

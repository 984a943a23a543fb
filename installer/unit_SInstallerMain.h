// The service installer's window. One second after it is first shown it either
// registers and starts the mailing-list service, or closes the configuration
// interface, stops the service and removes its registration; then it closes. Each
// step shows its progress line and is followed by a fixed wait.
#pragma once

#include <memory>
#include <string>

#include "installer_window.h"
#include "resource_owners.h"

namespace tarq::installer {

// The application object: an owner window that carries the program's title, the
// text of its task-bar button, and runs the message loop.
class TApplication : public InstallerWindow {
 public:
  explicit TApplication(const char* title);

  // Shows the application and its main window and runs the message loop until the
  // main window closes.
  void Run(InstallerWindow& mainForm);
};

// The panel behind the progress line: the button face framed by a raised outer and a
// lowered inner bevel.
class TPanel : public InstallerWindow {
 public:
  TPanel(HWND parent, const WindowPlacement& placement);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The installer's window, form_Main: the progress line and the work behind it.
class Tform_Main : public InstallerWindow {
 public:
  explicit Tform_Main(HWND applicationWindow);
  ~Tform_Main() override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void FormCreate();
  void FormShow();
  void tim_TimerTimer();

  // Sizes, font and places for a screen of the density (the window has no frame,
  // so its client area is the window).
  void ScaleTo(int dpi);
  void CentreOnScreen();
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

  HWND applicationWindow_;
  int dpi_;  // of the screen the window shows on
  bool working_ = false;  // the sequence runs; it closes the window itself at its end
  UniqueFont font_;
  std::unique_ptr<TPanel> p_Main;
  HWND l_Main = nullptr;  // a static child of p_Main, destroyed with it
  bool timerEnabled_ = false;
};

}  // namespace tarq::installer

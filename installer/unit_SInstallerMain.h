// The service installer's window. One second after it is first shown it either
// registers and starts the mailing-list service, or closes the configuration
// interface, stops the service and removes its registration; then it closes. Each
// step shows its progress line and is followed by a fixed wait.
#pragma once

#include <windows.h>

#include <string>

#include "resource_owners.h"

namespace tarq::installer {

// The installer's window, form_Main: the progress line and the work behind it. Its
// three windows share one window class and one window procedure: the application
// window, which only carries the program's title and task-bar button and owns the
// others; this window; and its panel p_Main, a button face framed by a raised outer
// and a lowered inner bevel, which holds the progress line l_Main.
class Tform_Main {
 public:
  explicit Tform_Main(const char* applicationTitle);
  ~Tform_Main();
  Tform_Main(const Tform_Main&) = delete;
  Tform_Main& operator=(const Tform_Main&) = delete;

  // Shows the application window and this one and runs the message loop until this
  // window closes.
  void Run();

 private:
  // The window procedure: the object comes from lpCreateParams at WM_NCCREATE and
  // lives in GWLP_USERDATA; the application window has none.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT PanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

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

  HWND applicationWindow_ = nullptr;
  HWND handle_ = nullptr;
  HWND p_Main = nullptr;  // a child of the window, destroyed with it
  HWND l_Main = nullptr;  // a static child of p_Main
  int dpi_ = 96;          // of the screen the window shows on
  bool working_ = false;  // the sequence runs; it closes the window itself at its end
  UniqueFont font_;
  bool timerEnabled_ = false;
};

}  // namespace tarq::installer

// The application object: its title, the message loop with the forms' keyboard
// handling, and the default error box that shows every exception a window
// procedure catches.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace tarq::ui {

class Window;

class Application {
 public:
  // The one application object; the first call initialises the common controls
  // and OLE (for the folder browser) on the calling thread.
  static Application& Instance();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The window whose close ends the message loop.
  void SetMainForm(Window* form) { mainForm_ = form; }
  Window* MainForm() const { return mainForm_; }

  // Runs the message loop until a quit message arrives; returns its exit code.
  int Run();
  // Handles the messages already queued and returns; a quit message stays queued.
  void ProcessMessages();
  // One message, taken as Unicode: the keyboard handling of its window's host,
  // then translation and dispatch.
  void Dispatch(const MSG& message);

  // The default error box: a message box with the text, the application's title
  // and an error icon. A test may put a reporter of its own in its place.
  void ShowException(std::string_view text);
  using ErrorReporter = std::function<void(const std::string&)>;
  ErrorReporter SetErrorReporter(ErrorReporter reporter);

 private:
  Application();
  std::string title_;
  Window* mainForm_ = nullptr;
  ErrorReporter reporter_;
};

}  // namespace tarq::ui

#include "interface/winlayer/application.h"

#include <commctrl.h>
#include <ole2.h>

#include "interface/winlayer/window.h"

namespace tarq::ui {

Application& Application::Instance() {
  static Application application;
  return application;
}

Application::Application() {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&classes);
  OleInitialize(nullptr);
}

// The messages are taken and dispatched as Unicode: a character typed into an edit
// reaches it whole, where the ANSI calls would pass it through the code page (a
// look-alike or '?' for one it lacks, and the two bytes of a double-byte character
// as two broken ones). Windows of the ANSI kind still get their messages in ANSI.
int Application::Run() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 0;
}

void Application::ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void Application::Dispatch(const MSG& message) {
  if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && message.hwnd) {
    Window* root = Window::FromHandle(GetAncestor(message.hwnd, GA_ROOT));
    // Enter, Esc and mnemonics run handlers from here, outside any window
    // procedure: they get the same guard. A key whose handler failed is used up.
    bool used = true;
    CallGuarded([&] {
      used = root && root->Host().PreTranslateMessage(message);
      return LRESULT{0};
    });
    if (used) return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void Application::ShowException(std::string_view text) {
  const std::string message(text);
  if (reporter_) {
    reporter_(message);
    return;
  }
  MessageBoxA(GetActiveWindow(), message.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

Application::ErrorReporter Application::SetErrorReporter(ErrorReporter reporter) {
  std::swap(reporter_, reporter);
  return reporter;
}

}  // namespace tarq::ui

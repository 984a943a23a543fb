// Helpers of the window tests: placing controls, pumping messages, real keyboard
// input, recording the error box, scripted dialogs, and a thread that finds and
// drives a real dialog.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "interface/winlayer/application.h"
#include "interface/winlayer/dialogs.h"
#include "interface/winlayer/form.h"
#include "interface/winlayer/window.h"

namespace tarq::test {

// Creation arguments of a control of the window layer: its parent, name, place
// and caption.
template <typename Args>
Args Place(ui::Window& parent, const char* name, tarq::Rect bounds, const char* caption = "") {
  Args args;
  args.parent = &parent;
  args.name = name;
  args.caption = caption;
  args.bounds = bounds;
  return args;
}

// The window of the form by that name, as the kind it is; throws when the form has
// no window of that name and kind.
template <typename Kind>
Kind& ControlNamed(const ui::Form& form, std::string_view name) {
  auto* kind = dynamic_cast<Kind*>(form.Find(name));
  if (!kind) throw std::logic_error("The form has no control " + std::string(name) + " of that kind");
  return *kind;
}

// The label a labelled edit shows its caption in: the window just before the edit in
// the z-order, where screen readers look for the edit's name.
inline ui::Window& LabelOf(const ui::Window& edit) {
  ui::Window* label = ui::Window::FromHandle(GetWindow(edit.Handle(), GW_HWNDPREV));
  if (!label) throw std::logic_error(edit.Name() + " has no label of the layer before it");
  return *label;
}

// The tooltip window that shows the hints of a form's controls: a window the form owns.
inline HWND ToolTipsOf(HWND form) {
  struct Search {
    HWND owner;
    HWND found;
  } search{form, nullptr};
  EnumThreadWindows(
      GetWindowThreadProcessId(form, nullptr),
      [](HWND window, LPARAM data) -> BOOL {
        auto& wanted = *reinterpret_cast<Search*>(data);
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (GetWindow(window, GW_OWNER) != wanted.owner || lstrcmpiA(name, TOOLTIPS_CLASSA) != 0) return TRUE;
        wanted.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Handles messages until the condition holds or the time is up; true when it held.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    ui::Application::Instance().ProcessMessages();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

// Real keyboard input through the system's input queue, to the active window, with
// the modifiers held. Sent from any thread.
inline void SendKeyPress(WORD key, const std::vector<WORD>& modifiers = {}) {
  std::vector<INPUT> inputs;
  const auto add = [&](WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  for (WORD modifier : modifiers) add(modifier, false);
  add(key, false);
  add(key, true);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) add(*it, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Alt+Space and then the letter, both into the input queue at once (the menu runs a
// loop of its own): a person's choice of a command of the active window's system
// menu by its mnemonic. Sent from any thread.
inline void SendSystemMenuChoice(WORD letter) {
  std::vector<INPUT> keys;
  for (const auto& [key, up] : {std::pair<WORD, bool>{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true},
                                {VK_MENU, true}, {letter, false}, {letter, true}}) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  }
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// The same from the thread whose windows take the key: handles it.
inline void PressKey(WORD key, const std::vector<WORD>& modifiers = {}) {
  SendKeyPress(key, modifiers);
  PumpFor(150);
}

// Characters typed as a keyboard of any language types them: real input through
// the system's queue (KEYEVENTF_UNICODE), which comes to the active window as
// WM_CHAR of each UTF-16 unit. Sent from any thread.
inline void SendTypedText(std::wstring_view text) {
  std::vector<INPUT> inputs;
  for (const wchar_t unit : text) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = unit;
      input.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The same from the thread whose windows take the keys: handles them.
inline void TypeText(std::wstring_view text) {
  SendTypedText(text);
  PumpFor(150);
}

// Puts the text on the clipboard, as another program's Copy does.
inline bool CopyToClipboard(std::wstring_view text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool placed = false;
  if (memory) {
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = L'\0';
    GlobalUnlock(memory);
    placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!placed) GlobalFree(memory);
  }
  CloseClipboard();
  return placed;
}

// Pastes the text into the focused control with a real Ctrl+V.
inline bool PasteText(std::wstring_view text) {
  if (!CopyToClipboard(text)) return false;
  PressKey('V', {VK_CONTROL});
  return true;
}

// Real mouse clicks through the system's input queue, at a point of a window's
// client area: one click, or two in a row as a double-click.
inline void ClickAt(HWND window, POINT point, int clicks = 1) {
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
  PumpFor(30);
  std::vector<INPUT> inputs;
  for (int click = 0; click < clicks; ++click) {
    for (const DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = flag;
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  PumpFor(200);
}

inline void ClickCentre(HWND window, int clicks = 1) {
  RECT client{};
  GetClientRect(window, &client);
  ClickAt(window, {client.right / 2, client.bottom / 2}, clicks);
}

// Presses a button or a check box as a person does with the mouse, the one way the
// tests press one: the real pointer to its centre, the left button down and up
// through the system's input queue, then a wait until the button has gone down and
// come up again (a modal window its press opens runs to its end meanwhile). The
// button's messages are handled here when it is this thread's; a dialog driver's
// thread only waits while the dialog's thread takes them. A button that is shown
// and enabled but does not go down lies under another window: the test fails at
// the caller's line. A disabled one takes the click as the screen does, with nothing.
inline void Press(HWND button, const std::source_location& where = std::source_location::current()) {
  RECT client{};
  GetClientRect(button, &client);
  POINT centre{client.right / 2, client.bottom / 2};
  ClientToScreen(button, &centre);
  SetCursorPos(centre.x, centre.y);
  const bool ownThread = GetWindowThreadProcessId(button, nullptr) == GetCurrentThreadId();
  const auto waitUntil = [ownThread](const std::function<bool()>& condition, int timeoutMs) {
    if (ownThread) return PumpUntil(condition, timeoutMs);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Sleep(5);
    }
    return true;
  };
  const auto sendButton = [](DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof(INPUT));
  };
  const auto pushed = [button] { return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
  const bool takesClicks = IsWindowVisible(button) && IsWindowEnabled(button);
  if (!IsWindowVisible(button)) ADD_FAILURE_AT(where.file_name(), where.line()) << "a press of a button nobody sees";
  sendButton(MOUSEEVENTF_LEFTDOWN);
  if (takesClicks && !waitUntil(pushed, 2000))
    ADD_FAILURE_AT(where.file_name(), where.line()) << "the button under the pointer did not go down";
  sendButton(MOUSEEVENTF_LEFTUP);
  if (takesClicks) {
    waitUntil([&] { return !IsWindow(button) || !pushed(); }, 2000);
  } else {
    waitUntil([] { return false; }, 50);
  }
}

inline void Press(const ui::Window& button, const std::source_location& where = std::source_location::current()) {
  Press(button.Handle(), where);
}

// Clicks the entry of a list box (the middle of its row).
inline void ClickListEntry(HWND listBox, int index, int clicks = 1) {
  RECT row{};
  SendMessageA(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
  ClickAt(listBox, {(row.left + row.right) / 2, (row.top + row.bottom) / 2}, clicks);
}

// Runs an action once, after a delay, from whatever message loop the thread is in
// (a modal form's included): what a test does inside a loop that does not return
// until the action has run.
class Later {
 public:
  Later(UINT delayMs, std::function<void()> action)
      : action_(std::move(action)), id_(SetTimer(nullptr, 0, delayMs, Fire)) {
    Pending()[id_] = this;
  }
  ~Later() {
    KillTimer(nullptr, id_);
    Pending().erase(id_);
  }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  // A thread timer's procedure gets only the timer's id.
  static std::map<UINT_PTR, Later*>& Pending() {
    static std::map<UINT_PTR, Later*> pending;
    return pending;
  }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const auto found = Pending().find(id);
    if (found == Pending().end()) return;
    Later* later = found->second;
    Pending().erase(found);
    later->action_();
  }
  std::function<void()> action_;
  UINT_PTR id_;
};

// Puts a recorder in place of the default error box for the test's lifetime.
class ErrorBoxRecorder {
 public:
  ErrorBoxRecorder() {
    previous_ = ui::Application::Instance().SetErrorReporter([this](const std::string& text) { texts.push_back(text); });
  }
  ~ErrorBoxRecorder() { ui::Application::Instance().SetErrorReporter(std::move(previous_)); }
  ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
  ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;
  std::vector<std::string> texts;

 private:
  ui::Application::ErrorReporter previous_;
};

// Dialogs whose answers a test sets beforehand; every call is recorded.
class ScriptedDialogs : public ui::Dialogs {
 public:
  struct Call {
    std::string kind;  // "input", "message", "confirm", "browse"
    std::string text;  // prompt, message or question
    std::string initial;
  };
  std::vector<Call> calls;
  std::deque<std::optional<std::string>> inputAnswers;
  std::deque<bool> confirmAnswers;
  std::deque<std::optional<std::string>> browseAnswers;

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Call& call : calls)
      if (call.kind == "message") texts.push_back(call.text);
    return texts;
  }

  std::optional<std::string> InputBox(std::string_view prompt, std::string_view initialText) override {
    calls.push_back({"input", std::string(prompt), std::string(initialText)});
    return Take(inputAnswers, std::optional<std::string>{});
  }
  void ShowMessage(std::string_view text) override { calls.push_back({"message", std::string(text), {}}); }
  bool Confirm(std::string_view question) override {
    calls.push_back({"confirm", std::string(question), {}});
    return Take(confirmAnswers, false);
  }
  std::optional<std::string> BrowseForFolder(std::string_view prompt, std::string_view initialFolder) override {
    calls.push_back({"browse", std::string(prompt), std::string(initialFolder)});
    return Take(browseAnswers, std::optional<std::string>{});
  }

 private:
  template <typename Answer>
  static Answer Take(std::deque<Answer>& answers, Answer fallback) {
    if (answers.empty()) return fallback;
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

inline std::string WindowText(HWND window) {
  char text[1024] = {};
  // Across threads WM_GETTEXT is answered by the window's own thread.
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
  return text;
}

inline std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Every child window of a window (EnumChildWindows wants a plain callback).
inline std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
    for (HWND grandChild : ChildWindows(child)) children.push_back(grandChild);
  }
  return children;
}

// The texts of a dialog's child windows of one class, in z-order.
inline std::vector<std::string> ChildTexts(HWND dialog, const std::string& className) {
  std::vector<std::string> texts;
  for (HWND child : ChildWindows(dialog))
    if (lstrcmpiA(ClassOf(child).c_str(), className.c_str()) == 0) texts.push_back(WindowText(child));
  return texts;
}

inline HWND FindChild(HWND dialog, const std::string& className, const std::string& text) {
  for (HWND child : ChildWindows(dialog))
    if (lstrcmpiA(ClassOf(child).c_str(), className.c_str()) == 0 && WindowText(child) == text) return child;
  return nullptr;
}

// A visible dialog (#32770) of this process, with the given caption when one is given.
inline HWND FindOwnDialog(const std::string& caption) {
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == "#32770" &&
        (caption.empty() || WindowText(window) == caption))
      return window;
  }
  return nullptr;
}

// Waits on its own thread for a dialog to open while the test's thread sits in the
// dialog's modal loop, then drives it like a user would.
class DialogDriver {
 public:
  bool found = false;  // read after the driver is gone

  DialogDriver(std::string caption, std::function<void(HWND)> drive)
      : thread_([this, caption = std::move(caption), drive = std::move(drive)] {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (std::chrono::steady_clock::now() < end) {
            if (HWND dialog = FindOwnDialog(caption)) {
              Sleep(100);  // let the dialog finish setting itself up
              found = true;
              drive(dialog);
              return;
            }
            Sleep(10);
          }
        }) {}
  ~DialogDriver() { thread_.join(); }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

 private:
  std::thread thread_;
};

// A hidden button (the main window's Export and Import, which no person sees) taken
// as pressed the way Windows reports a click: BN_CLICKED through its parent's window
// procedure, where an escaping error ends in the error box. No pointer can reach it.
inline void ReportClick(const ui::Window& button) {
  SendMessageA(GetParent(button.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button.Handle()), BN_CLICKED),
               reinterpret_cast<LPARAM>(button.Handle()));
  PumpFor(20);
}

// Presses the button of a dialog by its id (IDOK, IDCANCEL, ...).
inline void PressDialogButton(HWND dialog, int id,
                              const std::source_location& where = std::source_location::current()) {
  const HWND button = GetDlgItem(dialog, id);
  if (button == nullptr) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "the dialog has no button " << id;
    return;
  }
  Press(button, where);
}

// What the system sends a per-monitor aware window that moves to a screen of another
// density: the density, and the window rectangle it suggests, whose client area is
// the design client size (pixels of a 96-DPI screen) scaled to that density.
inline void SendDpiChange(HWND window, int dpi, int designClientWidth, int designClientHeight) {
  RECT outer{0, 0, MulDiv(designClientWidth, dpi, 96), MulDiv(designClientHeight, dpi, 96)};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  RECT now{};
  GetWindowRect(window, &now);
  RECT suggested{now.left, now.top, now.left + outer.right - outer.left, now.top + outer.bottom - outer.top};
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

inline SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// Pixels a window's text takes beyond its width, drawn in the window's own font
// (a mnemonic mark takes no room), the check mark of a check box and the edges of a
// push button counted; 0 or less when the text fits.
inline int TextOverflow(HWND window, HFONT font) {
  const std::string text = WindowText(window);
  if (text.empty()) return 0;
  const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const bool button = ClassOf(window) == "Button";
  const bool checkBox = button && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
  HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, font);
  RECT extent{0, 0, 0, 0};
  const UINT prefix = !button && (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  DrawTextA(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | prefix);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  RECT bounds{};
  GetWindowRect(window, &bounds);
  int needed = extent.right - extent.left;
  if (checkBox) needed += GetSystemMetrics(SM_CXMENUCHECK) + 4;
  if (button && !checkBox) needed += 2 * GetSystemMetrics(SM_CXEDGE) + 2;
  return needed - (bounds.right - bounds.left);
}

}  // namespace tarq::test

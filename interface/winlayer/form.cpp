#include "interface/winlayer/form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "common/window_centring.h"
#include "common/windows_text.h"
#include "interface/winlayer/application.h"
#include "interface/winlayer/controls.h"
#include "interface/winlayer/layout_rules.h"

namespace tarq::ui {
namespace {

// The high bit of GetKeyState means the key is down, as of the message being handled and not of
// this instant.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The mnemonic letter a typed character stands for. Characters come as UTF-16 and
// captions are ANSI: only a character of one byte in the code page can be a letter
// of a caption ("\u0151" must not pass for the "Q" of its low byte).
std::optional<char> MnemonicOf(WPARAM character) {
  if (character > 0xFFFF) return std::nullopt;
  const wchar_t typed = static_cast<wchar_t>(character);
  const ExactAnsi letter = AnsiFromWideWithoutBestFit(std::wstring_view(&typed, 1));
  if (!letter.complete || letter.text.size() != 1) return std::nullopt;
  // The letter is wrapped as a small caption, "s" becoming "&s", so that Mnemonic gives it the
  // form it gives a caption's letter.
  return Mnemonic(std::string{'&', letter.text.front()});
}

// The other windows of the thread while a modal form shows.
struct DisabledWindows {
  HWND modal;
  std::vector<HWND> windows;
};

BOOL CALLBACK DisableOtherWindow(HWND window, LPARAM data) {
  return static_cast<BOOL>(CallGuarded([&] {
    auto& state = *reinterpret_cast<DisabledWindows*>(data);
    if (window != state.modal && IsWindowVisible(window) && IsWindowEnabled(window)) {
      state.windows.push_back(window);
      EnableWindow(window, FALSE);
    }
    return LRESULT{TRUE};
  }));
}

}  // namespace

Form::Form(const FormArgs& args) : HostWindow(args.name) {
  // Until the window exists, the density of the screen it will most likely open on.
  UseDpi(WindowDpi(nullptr));

  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (args.border == FormBorder::ToolWindow) {
    exStyle |= WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;
    if (args.systemMenu) style |= WS_SYSMENU;
  } else {
    style |= WS_SYSMENU;
    exStyle |= WS_EX_DLGMODALFRAME;
  }
  const auto outerBounds = [&] {
    RECT outer{0, 0, Scaled(args.clientWidth), Scaled(args.clientHeight)};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    return Rect{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  };
  CreateHandle(exStyle, style, nullptr, outerBounds(), args.caption, args.windowClass);
  if (const int dpi = WindowDpi(hwnd_); dpi != dpi_) {
    UseDpi(dpi);
    SetBounds(outerBounds());
  }
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  if (args.border == FormBorder::ToolWindow && args.systemMenu)
    EnableMenuItem(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

  toolTips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (toolTips_) SendMessageA(toolTips_, TTM_SETMAXTIPWIDTH, 0, Scaled(400));
  disabledHints_ = std::make_unique<DisabledControlHints>(toolTips_);
}

Form::~Form() {
  if (Application::Instance().MainForm() == this) Application::Instance().SetMainForm(nullptr);
  // Its destructor still looks up the control under the mouse and sends to the tooltip window, so
  // it has to go before the handles do. The owned wrappers follow last, newest first, while
  // members_ still exists for them to unregister from.
  disabledHints_.reset();
  // The windows go first, while every wrapper can still take its last messages.
  DestroyHandle();
  while (!owned_.empty()) owned_.pop_back();
}

void Form::Show() {
  if (!shownOnce_) {
    CentreWindow(hwnd_, ScreenArea());
    shownOnce_ = true;
  }
  // Lets a closed form be shown again; otherwise the loop in ShowModal would end at once.
  closed_ = false;
  // Like any other handler, a failing show handler ends in the error box and the
  // window goes on: it still appears.
  if (OnShow) CallGuarded([&] {
      OnShow();
      return LRESULT{0};
    });
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  const HWND focus = GetFocus();
  // A focus that OnShow put inside the form is kept.
  if (!focus || !IsChild(hwnd_, focus)) SelectNextControl(true);
  UpdateWindow(hwnd_);
}

// SendMessage returns after the close was decided, so ShowModal can read closed_ right after this
// call.
void Form::Close() {
  if (hwnd_) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

int Form::ShowModal() {
  // Cleared before Show, so that a result given by OnShow counts and ends the loop on its first
  // pass.
  modalResult_ = 0;
  // Given back when the form ends, as the system's dialog boxes give them back to
  // their owner: without a window manager to hand the activation on, the other
  // windows would otherwise stay inactive until clicked.
  const HWND previousActive = GetActiveWindow();
  const HWND previousFocus = GetFocus();
  DisabledWindows disabled{hwnd_, {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableOtherWindow, reinterpret_cast<LPARAM>(&disabled));
  Show();
  MSG message{};
  while (!closed_ && hwnd_) {
    // EndModal just stores the result; it is acted on here, once the message whose handler called
    // it has been dispatched.
    if (modalResult_ != 0) {
      Close();
      // After a refused close the result is dropped, or the loop would ask again without end
      // instead of waiting for messages.
      if (!closed_) modalResult_ = 0;
      continue;
    }
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // 0 is the quit message and -1 an error; both end the loop, but only the quit is posted again.
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    Application::Instance().Dispatch(message);
  }
  // Enabled before this form hides, so that the system finds a window of the thread it can
  // activate.
  for (HWND window : disabled.windows) EnableWindow(window, TRUE);
  if (previousActive && previousActive != hwnd_ && IsWindow(previousActive)) {
    SetForegroundWindow(previousActive);
    SetActiveWindow(previousActive);
  }
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  // The old focus returns only if it lies in the window that was active before.
  if (previousFocus && IsWindow(previousFocus) && GetAncestor(previousFocus, GA_ROOT) == previousActive)
    SetFocus(previousFocus);
  return modalResult_;
}

int Form::Scaled(int designPixels) const { return ScaledToDpi(designPixels, dpi_); }

Rect Form::Scaled(const Rect& design) const { return ScaledToDpi(design, dpi_); }

UniqueFont Form::UseDpi(int dpi) {
  dpi_ = dpi;
  UniqueFont replaced = std::move(font_);
  font_ = MakeWindowFont(dpi_);
  const WindowDc screen(nullptr);
  const SelectedObject font(screen.Get(), font_.get());
  TEXTMETRICA metrics{};
  if (GetTextMetricsA(screen.Get(), &metrics)) lineHeight_ = metrics.tmHeight;
  return replaced;
}

void Form::ChangeDpi(int dpi, const RECT& suggested) {
  // The old font lives until no window draws with it any more.
  const UniqueFont replaced = UseDpi(dpi);
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  if (toolTips_) SendMessageA(toolTips_, TTM_SETMAXTIPWIDTH, 0, Scaled(400));
  // In creation order: a container before what it holds, an edit before its label.
  for (Window* window : members_) window->Rescale();
  DpiChanged();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::DrawInNewColours(UINT message) {
  // Only top-level windows hear of new colours: the system controls are told.
  if (message == WM_SYSCOLORCHANGE) {
    for (Window* window : members_)
      if (window->Handle()) SendMessageA(window->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    if (toolTips_) SendMessageA(toolTips_, WM_SYSCOLORCHANGE, 0, 0);
  }
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool Form::AskCloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  return canClose;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (AskCloseQuery()) {
        closed_ = true;
        ShowWindow(hwnd_, SW_HIDE);
        if (Application::Instance().MainForm() == this) PostQuitMessage(0);
      }
      return 0;
    case WM_QUERYENDSESSION: return AskCloseQuery() ? TRUE : FALSE;
    case WM_DPICHANGED:
      ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED: DrawInNewColours(message); break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    default: break;
  }
  return HostWindow::HandleMessage(message, wParam, lParam);
}

// ---- Keyboard ----

Window* Form::FocusedMember() const { return FromHandle(GetFocus()); }

bool Form::PreTranslateMessage(const MSG& message) {
  if (!hwnd_ || (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd))) return false;
  Window* focused = FocusedMember();
  switch (message.message) {
    case WM_KEYDOWN: return HandleKeyDown(static_cast<UINT>(message.wParam), focused);
    case WM_SYSCHAR: {
      const auto letter = MnemonicOf(message.wParam);
      return letter && HandleMnemonic(*letter);
    }
    case WM_CHAR: {
      // Space and the control characters below it, such as Tab and Enter, are no mnemonics.
      if (!focused || !focused->TakesPlainMnemonics() || message.wParam <= ' ') return false;
      const auto letter = MnemonicOf(message.wParam);
      return letter && HandleMnemonic(*letter);
    }
    default: return false;
  }
}

bool Form::HandleKeyDown(UINT key, Window* focused) {
  if (KeyDown(VK_MENU)) return false;
  const bool control = KeyDown(VK_CONTROL);
  const bool shift = KeyDown(VK_SHIFT);
  switch (key) {
    case VK_TAB:
      if (control) {
        SwitchPage(!shift);
        return true;
      }
      if (focused && focused->WantsKey(VK_TAB)) return false;
      SelectNextControl(!shift);
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      if (!control) return false;
      SwitchPage(key == VK_NEXT);
      return true;
    case VK_RETURN: {
      if (focused && focused->WantsKey(VK_RETURN)) return false;
      // Enter presses the focused button, otherwise the default button.
      if (focused && focused->PressByEnter()) return true;
      if (!defaultButton_) return false;
      if (defaultButton_->Reachable()) defaultButton_->Click();
      return true;
    }
    case VK_ESCAPE:
      if (focused && focused->WantsKey(VK_ESCAPE)) return false;
      if (!cancelButton_) return false;
      if (cancelButton_->Reachable()) cancelButton_->Click();
      return true;
    default: return false;
  }
}

void Form::SelectNextControl(bool forward) {
  std::vector<Window*> stops;
  for (Window* window : members_) {
    if (window->IsTabStop() && window->Reachable()) stops.push_back(window);
  }
  if (stops.empty()) return;
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  const auto current = std::find_if(stops.begin(), stops.end(), [](Window* window) { return window->Focused(); });
  std::ptrdiff_t next = forward ? 0 : count - 1;
  // Adding count - 1 steps back without going negative: of 4 stops, back from 0 gives 3 % 4 = 3,
  // and forward from 3 gives 4 % 4 = 0.
  if (current != stops.end()) next = ((current - stops.begin()) + (forward ? 1 : count - 1)) % count;
  stops[static_cast<std::size_t>(next)]->EnterByKeyboard();
}

void Form::KeepKeyboardFocus() {
  if (hwnd_ && GetActiveWindow() == hwnd_ && !GetFocus()) SetFocus(hwnd_);
}

bool Form::HandleMnemonic(char letter) {
  std::vector<Window*> candidates;
  for (Window* window : members_) {
    if (window->AcceptsMnemonic(letter)) candidates.push_back(window);
  }
  if (candidates.empty()) return false;
  if (candidates.size() == 1) {
    candidates.front()->ActivateMnemonic();
    return true;
  }
  // Several windows share the letter: each press moves on to the next of them,
  // as in a dialog, without pressing anything.
  const auto holder =
      std::find_if(candidates.begin(), candidates.end(), [](Window* window) { return window->HoldsMnemonicFocus(); });
  // With three candidates, the second leads to the third and the third back to the first; if none
  // holds the focus, the first gets it.
  const auto next = holder == candidates.end() || holder + 1 == candidates.end() ? candidates.begin() : holder + 1;
  (*next)->FocusMnemonic();
  return true;
}

void Form::SwitchPage(bool forward) {
  // The innermost page control around the focus, else the first one that shows.
  Window* turned = nullptr;
  for (HWND window = GetFocus(); window && window != hwnd_ && !turned; window = GetParent(window)) {
    Window* around = FromHandle(window);
    if (around && around->TurnPage(forward)) turned = around;
  }
  for (auto member = members_.begin(); !turned && member != members_.end(); ++member)
    if ((*member)->Reachable() && (*member)->TurnPage(forward)) turned = *member;
  if (!turned) return;
  const HWND focus = GetFocus();
  if (!focus || !IsWindowVisible(focus)) turned->Focus();
}

// ---- Members ----

void Form::Register(Window& window) {
  // The form is left out of its own list, so the loops over members_ meet only the windows inside
  // it.
  if (&window != this) members_.push_back(&window);
}

void Form::Unregister(Window& window) {
  std::erase(members_, &window);
  std::erase_if(tools_, [&](const Tool& tool) {
    if (tool.window != &window) return false;
    // The tooltip window knows the tool by its handle, also once the window is gone.
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd_;
    info.uId = reinterpret_cast<UINT_PTR>(tool.handle);
    if (toolTips_) SendMessageA(toolTips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    return true;
  });
}

void Form::RelayToToolTip(const MSG& message) {
  if (toolTips_) SendMessageA(toolTips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
}

// The first registered window wins if two share a name; null if there is none.
Window* Form::Find(std::string_view name) const {
  for (Window* window : members_) {
    if (window->Name() == name) return window;
  }
  return nullptr;
}

void Form::SetToolTip(Window& tool, const std::string& text) {
  if (!toolTips_ || !tool.Handle()) return;
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  // No TTF_SUBCLASS: the control relays its mouse input (RelayToToolTip).
  info.uFlags = TTF_IDISHWND;
  info.hwnd = hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(tool.Handle());
  info.lpszText = const_cast<char*>(text.c_str());
  if (std::any_of(tools_.begin(), tools_.end(), [&](const Tool& known) { return known.window == &tool; })) {
    SendMessageA(toolTips_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
  } else {
    SendMessageA(toolTips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    tools_.push_back({&tool, tool.Handle()});
  }
  disabledHints_->HintChanged(tool.Handle(), text);
}

}  // namespace tarq::ui

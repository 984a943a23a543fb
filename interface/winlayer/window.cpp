#include "interface/winlayer/window.h"

#include <windowsx.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "common/windows_text.h"
#include "interface/winlayer/application.h"
#include "interface/winlayer/disabled_hints.h"

namespace tarq::ui {
namespace {

constexpr char kHostClassName[] = "TarqHostWindow";

// The atom of a window class of the layer, registered at its first use; every one
// has the one window procedure. Forms may have a class of their own, by which
// another program can tell them from any other window.
ATOM HostClassAtom(const std::string& className = kHostClassName);
bool IsHostClassAtom(ATOM atom);

// One request yields one WM_MOUSELEAVE, after which tracking has to be asked for again.
bool TrackMouseLeave(HWND hwnd) {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
  return TrackMouseEvent(&track) != FALSE;
}

// A class name too long for the buffer is cut off, which still cannot make it equal to "Edit".
bool IsEditControl(HWND hwnd) {
  char className[16] = {};
  GetClassNameA(hwnd, className, sizeof className);
  return lstrcmpiA(className, "Edit") == 0;
}

}  // namespace

// ---- Window ----

Window::Window(std::string name) : name_(std::move(name)) {}

// HostWindow and Control destroy the handle in their own destructors, while their message handling
// still exists; for them nothing is left to do here.
Window::~Window() { DestroyHandle(); }

// DestroyWindow sends WM_NCDESTROY before it returns and takes the child windows with it, so the
// children's wrappers lose their handles too and do not destroy them again.
void Window::DestroyHandle() {
  if (hwnd_) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

std::string Window::Text() const {
  if (!hwnd_) return {};
  const int length = GetWindowTextLengthA(hwnd_);
  // One more character for the terminating NUL, which the API writes as well. The reported length
  // may exceed the real one, so the count actually copied sets the final size.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(hwnd_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::wstring Window::WideText() const {
  if (!hwnd_) return {};
  const int length = GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void Window::SetText(std::string_view text) {
  // The copy supplies the terminating NUL that a string_view need not have.
  if (hwnd_) SetWindowTextA(hwnd_, std::string(text).c_str());
}

bool Window::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

// Only a change: under Wine every EnableWindow is a round trip to the window server,
// and disabling sends WM_CANCELMODE, also to a window already in that state.
void Window::SetEnabled(bool enabled) {
  if (hwnd_ && Enabled() != enabled) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

// Reads the window's own style bit, so a control on a hidden page still counts as visible;
// Reachable asks about the parents too.
bool Window::Visible() const { return hwnd_ && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Window::SetVisible(bool visible) {
  // SW_SHOWNA shows the window without activating it.
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Window::Reachable() const {
  if (!hwnd_ || !IsWindowVisible(hwnd_)) return false;
  // For a window without WS_CHILD, GetParent may return its owner. The walk therefore stops at the
  // first such window, and a form stays reachable although its owner is disabled by a modal
  // dialog.
  for (HWND window = hwnd_; window; window = GetParent(window)) {
    if (!IsWindowEnabled(window)) return false;
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return true;
}

Rect Window::Bounds() const {
  RECT rect{};
  if (!hwnd_) return {};
  GetWindowRect(hwnd_, &rect);
  // The two corners are mapped as two points, from the screen to the parent's client area, to
  // match what SetBounds takes for a child. Top-level windows stay in screen coordinates.
  if (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Window::SetBounds(const Rect& bounds) {
  if (hwnd_) SetWindowPos(hwnd_, nullptr, bounds.x, bounds.y, bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::Focus() {
  if (hwnd_) SetFocus(hwnd_);
}

bool Window::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void Window::EnterByKeyboard() { Focus(); }

Window* Window::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  // Read in this process without asking the window server; a window of another
  // process gives no procedure.
  if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Control::ControlProcedure))
    return reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (IsHostClassAtom(static_cast<ATOM>(GetClassLongPtrA(hwnd, GCW_ATOM))))
    return reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return nullptr;
}

// Call this only from inside a catch block: the bare throw raises the current exception again to
// learn its type, and without one it ends the program.
void ReportEscapedException() {
  std::string text;
  try {
    throw;
  } catch (const std::exception& error) {
    text = error.what();
  } catch (...) {
    text = "Unknown error";
  }
  try {
    Application::Instance().ShowException(text);
  } catch (...) {
    // Nothing may leave a window procedure, not even a failing error report.
  }
}

HWND ParentHandle(Window* parent) { return parent ? parent->Handle() : nullptr; }

// ---- HostWindow ----

namespace {

LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return HostWindow::DispatchToObject(hwnd, message, wParam, lParam);
}

std::vector<ATOM>& HostClassAtoms() {
  static std::vector<ATOM> atoms;
  return atoms;
}

// A class is registered once per name. A failed registration returns 0 and is not remembered, so
// the next call tries again. The class has no background brush, since HandleMessage paints the
// background itself.
ATOM HostClassAtom(const std::string& className) {
  static std::map<std::string, ATOM> registered;
  if (const auto found = registered.find(className); found != registered.end()) return found->second;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = HostProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = className.c_str();
  const ATOM atom = RegisterClassExA(&windowClass);
  if (atom != 0) {
    registered[className] = atom;
    HostClassAtoms().push_back(atom);
  }
  return atom;
}

bool IsHostClassAtom(ATOM atom) {
  const auto& atoms = HostClassAtoms();
  return atom != 0 && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

}  // namespace

HostWindow::HostWindow(std::string name) : Window(std::move(name)) {}

HostWindow::~HostWindow() { DestroyHandle(); }

// The object travels as the creation parameter, and DispatchToObject sets hwnd_ from it at
// WM_NCCREATE. Handlers that run during creation can therefore already use hwnd_, and the check
// below tests it instead of the returned handle.
void HostWindow::CreateHandle(DWORD exStyle, DWORD style, HWND parent, const Rect& bounds, std::string_view text,
                              const std::string& className) {
  const ATOM atom = HostClassAtom(className.empty() ? std::string(kHostClassName) : className);
  const std::string caption(text);
  CreateWindowExA(exStyle, MAKEINTATOM(atom), caption.c_str(), style, bounds.x, bounds.y, bounds.width,
                  bounds.height, parent, nullptr, GetModuleHandleA(nullptr), this);
  if (!hwnd_) throw std::runtime_error("Cannot create the window " + Name());
}

LRESULT HostWindow::DispatchToObject(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<HostWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, have no object yet.
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  // This is the window's last message. The link is cut on both sides and HandleMessage is not
  // called, so a derived class has to clean up at WM_DESTROY or earlier.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  // A C++ exception must not unwind through the Windows code that called the procedure.
  return CallGuarded([&] { return self->HandleMessage(message, wParam, lParam); });
}

// A system brush, which must not be deleted.
HBRUSH HostWindow::BackgroundBrush() { return GetSysColorBrush(COLOR_BTNFACE); }

// The window whose client corner the background brush is aligned to. An override can name another
// window so that a pattern runs on without a seam.
HWND HostWindow::BackgroundOwner() { return hwnd_; }

void HostWindow::PaintBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  POINT origin{0, 0};
  MapWindowPoints(hwnd_, BackgroundOwner(), &origin, 1);
  // With this window at (10, 20) in the owner, the brush origin becomes (-10, -20), the owner's
  // corner as seen from here.
  SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  FillRect(dc, &client, BackgroundBrush());
}

std::optional<LRESULT> HostWindow::ForwardToChild(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (Window* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && lParam != 0) {
        child->OnCommand(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (Window* child = FromHandle(header->hwndFrom)) return child->OnNotify(*header);
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (Window* child = FromHandle(item->hwndItem); child && child->OnDrawItem(*item)) return TRUE;
      break;
    }
    case WM_CHARTOITEM:
      if (Window* child = FromHandle(reinterpret_cast<HWND>(lParam))) return child->OnCharToItem(LOWORD(wParam));
      break;
    case WM_MEASUREITEM: {
      // Owner-drawn list boxes ask while they are being created, before their
      // wrapper knows them: every item is one line of the form's font.
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      item->itemHeight = static_cast<UINT>(Host().LineHeight());
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels and check boxes take the background of the page or panel they are on.
      const auto child = reinterpret_cast<HWND>(lParam);
      if (IsEditControl(child)) break;
      const auto dc = reinterpret_cast<HDC>(wParam);
      POINT origin{0, 0};
      MapWindowPoints(child, BackgroundOwner(), &origin, 1);
      SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
      SetBkMode(dc, TRANSPARENT);
      // The text colour of the system's scheme (white on black in a high-contrast
      // one), not the device context's black: a disabled control draws its grey itself.
      const Window* control = FromHandle(child);
      const auto colour = control ? control->TextColour() : std::nullopt;
      SetTextColor(dc, colour ? *colour : GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(BackgroundBrush());
    }
    default: break;
  }
  return std::nullopt;
}

LRESULT HostWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Mouse input may come here because the control under the mouse is disabled.
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE)
    Host().DisabledHints().HostMouseInput(hwnd_, message, wParam, lParam);
  if (auto answer = ForwardToChild(message, wParam, lParam)) return *answer;
  if (message == WM_ERASEBKGND) {
    PaintBackground(reinterpret_cast<HDC>(wParam));
    // A nonzero answer tells Windows that the background is already erased.
    return 1;
  }
  return DefWindowProcA(hwnd_, message, wParam, lParam);
}

// ---- Control ----

Control::Control(const ControlArgs& args) : Window(args.name), host_(args.parent->Host()), hint_(args.hint) {}

// The handle goes first, because messages sent during destruction still use host_. The host must
// therefore outlive its controls.
Control::~Control() {
  DestroyHandle();
  host_.Unregister(*this);
}

void Control::CreateHandle(const char* className, DWORD style, DWORD exStyle, const ControlArgs& args,
                           Characters characters) {
  style |= WS_CHILD | (args.visible ? WS_VISIBLE : 0);
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(host_.NewControlId()));
  if (args.bounds != Rect{}) designBounds_ = args.bounds;
  const Rect bounds = host_.Scaled(args.bounds);
  if (characters == Characters::Unicode)
    hwnd_ = CreateWindowExW(exStyle, WideFromAnsi(className).c_str(), WideFromAnsi(args.caption).c_str(), style,
                            bounds.x, bounds.y, bounds.width, bounds.height, ParentHandle(args.parent), id,
                            GetModuleHandleW(nullptr), nullptr);
  else
    hwnd_ = CreateWindowExA(exStyle, className, args.caption.c_str(), style, bounds.x, bounds.y, bounds.width,
                            bounds.height, ParentHandle(args.parent), id, GetModuleHandleA(nullptr), nullptr);
  if (!hwnd_) throw std::runtime_error("Cannot create the control " + Name());
  // The object first, so that the procedure finds it from its first message; the
  // procedure as a Unicode one, so that it sees every control's messages alike.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  systemProcedure_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProcedure)));
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(host_.Font()), FALSE);
  host_.Register(*this);
  if (!hint_.empty()) host_.SetToolTip(*this, hint_);
}

// Works from the 96-DPI bounds and not from the current ones, so rounding does not add up over
// several changes of scale.
void Control::Rescale() {
  if (!hwnd_) return;
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(host_.Font()), FALSE);
  if (designBounds_) SetBounds(host_.Scaled(*designBounds_));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::SetHint(std::string hint) {
  hint_ = std::move(hint);
  if (hwnd_) host_.SetToolTip(*this, hint_);
}

void Control::MouseEntered() {
  // WM_MOUSEMOVE comes repeatedly while the mouse is inside; the flag limits OnMouseEnter to one
  // call per visit.
  if (mouseInside_) return;
  mouseInside_ = true;
  if (OnMouseEnter) OnMouseEnter();
}

void Control::MouseLeft() { mouseInside_ = false; }

void Control::WatchOwnMouse(const MSG& input) {
  const UINT message = input.message;
  // What comctl32's TTF_SUBCLASS would relay (it would subclass the control again).
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL &&
      !hint_.empty())
    host_.RelayToToolTip(input);
  if (message == WM_MOUSEMOVE) {
    // The mouse is over an enabled control: over no disabled one.
    host_.DisabledHints().OverEnabledControl();
    if (!OnMouseEnter) return;
    if (!leaveTracked_) leaveTracked_ = TrackMouseLeave(hwnd_);
    MouseEntered();
  } else if (message == WM_MOUSELEAVE) {
    leaveTracked_ = false;
    MouseLeft();
  }
}

// An override returns a value to answer the message itself; an empty result passes it on to the
// system control.
std::optional<LRESULT> Control::Intercept(UINT, WPARAM, LPARAM) { return std::nullopt; }

LRESULT Control::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(systemProcedure_, hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Control::ControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const WNDPROC system = control->systemProcedure_;
  if (message == WM_NCDESTROY) {
    // The procedure stays: a hook set over it later (a hint window's) still calls it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    control->hwnd_ = nullptr;
    return CallWindowProcW(system, hwnd, message, wParam, lParam);
  }
  return CallGuarded([&]() -> LRESULT {
    control->WatchOwnMouse(MSG{hwnd, message, wParam, lParam, 0, {}});
    if (auto answer = control->Intercept(message, wParam, lParam)) return *answer;
    return CallWindowProcW(system, hwnd, message, wParam, lParam);
  });
}

}  // namespace tarq::ui

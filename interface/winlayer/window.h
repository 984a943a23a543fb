// The base of our thin window layer: objects that own their HWND.
//
// Window owns one HWND and destroys it with the object; the object lets go of the
// handle when the window gets WM_NCDESTROY, so a handle never outlives its window.
// Two kinds of window exist:
//   - HostWindow: a window of our own class (forms, panels, group boxes, pages).
//     One static window procedure finds the object in GWLP_USERDATA, put there from
//     lpCreateParams at WM_NCCREATE. A host passes WM_COMMAND, WM_NOTIFY,
//     WM_DRAWITEM and WM_CHARTOITEM of its children on to the children's wrappers.
//   - Control: a system control (EDIT, BUTTON, LISTBOX, ...) whose window procedure
//     is ours, calling the control's own; the object is in GWLP_USERDATA, which
//     system controls leave to the program. Not SetWindowSubclass: under Wine its
//     procedure finds the subclass through a window property, a round trip to the
//     window server, on every message (42 us against 1 measured).
// A window knows its form only as a WindowHost: the font, the Tab order, the
// hints and the dialog keys its windows share.
// Windows sends a disabled window no mouse input: the host window under it gets
// the input instead, and hands it to its host's DisabledControlHints, which raises
// the control's mouse-enter event and shows its hint (disabled_hints.h).
// No exception leaves a window or subclass procedure: it is caught there and shown
// in the application's default error box, and the window goes on.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/rect.h"

namespace tarq::ui {

// The layer's rectangles are the layout's (rect.h).
using tarq::Rect;

class Button;
class DisabledControlHints;
class Window;

// What the windows of a form get from it; the form is the host of every window in
// it, itself included.
class WindowHost {
 public:
  // The font of every control, and the height of one line of it.
  virtual HFONT Font() const = 0;
  virtual int LineHeight() const = 0;
  // The dots per inch of the host's screen, and a size of the layout (in pixels of a
  // 96-DPI screen) in pixels of that screen.
  virtual int Dpi() const = 0;
  virtual int Scaled(int designPixels) const = 0;
  virtual Rect Scaled(const Rect& design) const = 0;
  // Every window of the host, in creation order, which is the Tab order. A window
  // that goes takes its hint with it.
  virtual void Register(Window& window) = 0;
  virtual void Unregister(Window& window) = 0;
  // The identifier of a new child control, one the host has given no other.
  virtual int NewControlId() = 0;
  // The hint a control shows when the mouse rests on it; the control hands on its
  // mouse input, from which the hint window knows when to show it.
  virtual void SetToolTip(Window& tool, const std::string& text) = 0;
  virtual void RelayToToolTip(const MSG& message) = 0;
  virtual DisabledControlHints& DisabledHints() = 0;
  // The buttons Enter and Esc press.
  virtual void SetDefaultButton(Button* button) = 0;
  virtual void SetCancelButton(Button* button) = 0;
  // The keys a dialog handles (Tab, Enter, Esc, mnemonics) of a message for one of
  // the host's windows; true when the message was used up.
  virtual bool PreTranslateMessage(const MSG& message) = 0;

 protected:
  ~WindowHost() = default;
};

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Handle() const { return hwnd_; }
  const std::string& Name() const { return name_; }

  // The text in the ANSI code page; a character the code page lacks comes as the
  // system converts it (best fit). WideText is the text as the window holds it.
  std::string Text() const;
  std::wstring WideText() const;
  void SetText(std::string_view text);
  bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  // The window's own visibility flag (a window on a hidden page can be "visible").
  bool Visible() const;
  virtual void SetVisible(bool visible);
  // Visible and enabled, together with every parent: what the user can reach.
  bool Reachable() const;
  Rect Bounds() const;  // in the parent's client coordinates
  void SetBounds(const Rect& bounds);
  virtual void Focus();
  bool Focused() const;
  // Takes the focus as Tab does (an edit then selects its whole text).
  virtual void EnterByKeyboard();

  virtual WindowHost& Host() = 0;

  // Places the window for its form's screen density (Form::Scaled) and gives it the
  // form's font, when the density changes after creation (WM_DPICHANGED).
  virtual void Rescale() {}

  // Keyboard: whether the form's Tab order stops here, and which keys the window
  // keeps for itself instead of letting the form treat them as dialog keys.
  virtual bool IsTabStop() const { return false; }
  virtual bool WantsKey(UINT /*virtualKey*/) const { return false; }

  // Mnemonics (the letter after "&" in a caption): whether Alt+letter reaches this
  // window, what it does then, and what it does when several windows share it.
  virtual bool AcceptsMnemonic(char /*letter*/) const { return false; }
  virtual void ActivateMnemonic() {}
  virtual void FocusMnemonic() { EnterByKeyboard(); }
  virtual bool HoldsMnemonicFocus() const { return Focused(); }
  // Buttons and check boxes also answer their letter typed without Alt.
  virtual bool TakesPlainMnemonics() const { return false; }

  // Enter while the window has the focus: a push button takes it as its press (true);
  // every other window leaves it to the form's default button.
  virtual bool PressByEnter() { return false; }
  // Ctrl+Tab, Ctrl+PgDn and their reverse: a page control turns to its next page or
  // the one before (true); every other window has no pages to turn.
  virtual bool TurnPage(bool /*forward*/) { return false; }

  // The colour of a static control's text, when it is not the system's.
  virtual std::optional<COLORREF> TextColour() const { return std::nullopt; }

  // Notifications a parent passes on from this window.
  virtual void OnCommand(WORD /*code*/) {}
  virtual LRESULT OnNotify(const NMHDR& /*header*/) { return 0; }
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
  // A character typed into a list box: the entry to move to, -1 for the box's own
  // handling, -2 when the wrapper has handled it.
  virtual LRESULT OnCharToItem(WORD /*character*/) { return -1; }

  // The wrapper of a window of this layer; nullptr for any other window.
  static Window* FromHandle(HWND hwnd);

 protected:
  explicit Window(std::string name);
  void DestroyHandle();

  HWND hwnd_ = nullptr;
  // The bounds the layout gives the window, in pixels of a 96-DPI screen; none for
  // a window its parent places (a page, the label of an edit).
  std::optional<Rect> designBounds_;

 private:
  std::string name_;
};

// Runs a message handler at the boundary to Windows: an exception is shown in the
// application's default error box and the message counts as handled.
template <typename Handler>
LRESULT CallGuarded(Handler&& handler);
void ReportEscapedException();

template <typename Handler>
LRESULT CallGuarded(Handler&& handler) {
  try {
    return handler();
  } catch (...) {
    ReportEscapedException();
    return 0;
  }
}

// A window of our own window class.
class HostWindow : public Window {
 public:
  ~HostWindow() override;
  // Brush the window and its labels and check boxes are painted with, and the
  // window whose origin the brush is aligned to (a page's texture spans its panels).
  virtual HBRUSH BackgroundBrush();
  virtual HWND BackgroundOwner();

  // The one window procedure of the class.
  static LRESULT DispatchToObject(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  explicit HostWindow(std::string name);
  // className: a window class of the layer's own; empty for the layer's common one.
  void CreateHandle(DWORD exStyle, DWORD style, HWND parent, const Rect& bounds, std::string_view text,
                    const std::string& className = {});
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintBackground(HDC dc);

 private:
  // The answer to a notification of a child; nothing when it is not ours.
  std::optional<LRESULT> ForwardToChild(UINT message, WPARAM wParam, LPARAM lParam);

};

// Creation arguments every control shares; each kind adds its own fields.
struct ControlArgs {
  Window* parent = nullptr;  // a form, a container or a page
  std::string name;
  std::string caption;
  std::string hint;
  // In pixels of a 96-DPI screen, scaled by the form's density where the window is
  // made; all zero for a window its parent places.
  Rect bounds;
  bool visible = true;
};

// A system control whose window procedure is ours. It belongs to the host of its
// parent, which gives it its font, its place in the Tab order and its hint.
class Control : public Window {
 public:
  WindowHost& Host() override { return host_; }
  ~Control() override;
  void Rescale() override;
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);

  // Fired when the mouse comes over the control, once until it leaves again; also
  // while the control is disabled.
  std::function<void()> OnMouseEnter;

 protected:
  explicit Control(const ControlArgs& args);
  // Text a person types is kept whole only by a control that holds UTF-16 (a Unicode
  // window): an ANSI one gets every character through the code page, best fit
  // included.
  enum class Characters { Ansi, Unicode };
  void CreateHandle(const char* className, DWORD style, DWORD exStyle, const ControlArgs& args,
                    Characters characters = Characters::Ansi);
  // Messages the wrapper handles before the control does; nothing passes them on.
  virtual std::optional<LRESULT> Intercept(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend class DisabledControlHints;
  friend Window* Window::FromHandle(HWND hwnd);  // knows a control by its procedure
  // The mouse is over the control / has left it. The control's own mouse input
  // tells while it is enabled, the host window under it while it is disabled.
  void MouseEntered();
  void MouseLeft();
  static LRESULT CALLBACK ControlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void WatchOwnMouse(const MSG& message);
  WindowHost& host_;
  WNDPROC systemProcedure_ = nullptr;  // the control's own, as a Unicode procedure
  std::string hint_;
  bool mouseInside_ = false;
  bool leaveTracked_ = false;
};

// The handle children of a window are created in (a page's own window, say).
HWND ParentHandle(Window* parent);

}  // namespace tarq::ui

// A top-level window of the layer: caption, client size, font, the events OnShow
// and OnCloseQuery, modal showing, and the keyboard handling a Windows dialog has
// (Tab order, mnemonics, default and cancel buttons), done here because a plain
// window gets none of it from IsDialogMessage. The form is the WindowHost of its
// windows: they reach it through that interface only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/resource_owners.h"
#include "common/screen.h"
#include "interface/winlayer/disabled_hints.h"
#include "interface/winlayer/window.h"

namespace tarq::ui {

class Button;
class PageControl;

enum class FormBorder {
  Dialog,      // fixed frame, caption with a close button
  ToolWindow,  // fixed frame, small caption, own task-bar button; a system menu only with FormArgs::systemMenu
};

// Sizes, as every size of the layer's Args, are pixels of a 96-DPI screen: the form
// scales them, the bounds of its controls and the window font (screen.h) by the
// density of its screen when it makes its windows and again when the density changes
// (WM_DPICHANGED).
struct FormArgs {
  std::string name = "form";
  std::string caption;
  int clientWidth = 400;
  int clientHeight = 300;
  FormBorder border = FormBorder::Dialog;
  // A window class of the form's own, by which other programs find it; empty: the
  // class every window of the layer shares.
  std::string windowClass;
  // A tool window with a system menu (Alt+Space), for commands of its own; its close
  // button shows disabled, as closing is the form's buttons' business.
  bool systemMenu = false;
};

class Form : public HostWindow, private WindowHost {
 public:
  explicit Form(const FormArgs& args);
  ~Form() override;

  WindowHost& Host() override { return *this; }

  // Runs before the window first becomes visible, and at every later show.
  std::function<void()> OnShow;
  // Asked before every close: the close button, Alt+F4, WM_CLOSE from anyone, the
  // log-off query. Leaving the flag true lets the window close.
  std::function<void(bool& canClose)> OnCloseQuery;

  // Centres the window at its first show, runs OnShow, shows it and focuses the
  // first control in the Tab order.
  void Show();
  // Asks OnCloseQuery; when allowed the window hides and counts as closed (the
  // application's main window then ends the message loop).
  void Close();
  // Shows the window with the other windows of the thread disabled and runs a
  // message loop until it is closed; returns the result EndModal gave, 0 without
  // one. A quit message ends the loop and stays queued for the outer one.
  int ShowModal();
  // Closes a modal form with this result (not 0); a refused close keeps it open.
  void EndModal(int result) { modalResult_ = result; }

  // The dots per inch of the screen the form shows on, and a size of the layout (in
  // pixels of a 96-DPI screen) in pixels of that screen.
  int Dpi() const override { return dpi_; }
  int Scaled(int designPixels) const override;
  Rect Scaled(const Rect& design) const override;

  // After controls were disabled or hidden: an active form without a focused
  // control takes the focus itself, so that Tab goes on working.
  void KeepKeyboardFocus();

  // The window of the form by that name; nullptr when it has none.
  Window* Find(std::string_view name) const;

  // Creates a window the form then owns.
  template <typename Kind, typename Args>
  Kind& Create(const Args& args);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // After every window of the form was placed for a new density: what a form
  // places by measuring, it measures again.
  virtual void DpiChanged() {}

 private:
  // WindowHost: what the form's windows get from it.
  HFONT Font() const override { return font_.get(); }
  int LineHeight() const override { return lineHeight_; }
  void Register(Window& window) override;
  void Unregister(Window& window) override;
  int NewControlId() override { return nextControlId_++; }
  void SetToolTip(Window& tool, const std::string& text) override;
  void RelayToToolTip(const MSG& message) override;
  DisabledControlHints& DisabledHints() override { return *disabledHints_; }
  void SetDefaultButton(Button* button) override { defaultButton_ = button; }
  void SetCancelButton(Button* button) override { cancelButton_ = button; }
  bool PreTranslateMessage(const MSG& message) override;

  // Makes the font for the density; gives back the one it replaces.
  UniqueFont UseDpi(int dpi);
  // The window moved to a screen of another density: it takes the rectangle the
  // system suggests, and every window of the form is scaled anew.
  void ChangeDpi(int dpi, const RECT& suggested);
  // The system's colours or visual style changed (a high-contrast theme was chosen):
  // every window draws itself anew in them.
  void DrawInNewColours(UINT message);
  bool AskCloseQuery();
  bool HandleKeyDown(UINT key, Window* focused);
  bool HandleMnemonic(char letter);
  void SelectNextControl(bool forward);
  void SwitchPage(bool forward);
  Window* FocusedMember() const;

  int dpi_ = kDesignDpi;
  UniqueFont font_;
  int lineHeight_ = 16;
  int nextControlId_ = 1000;
  HWND toolTips_ = nullptr;
  // The windows that have a hint, and the handle their tool was added under.
  struct Tool {
    const Window* window;
    HWND handle;
  };
  std::vector<Tool> tools_;
  std::unique_ptr<DisabledControlHints> disabledHints_;
  bool shownOnce_ = false;
  bool closed_ = false;
  int modalResult_ = 0;
  HWND lastFocus_ = nullptr;
  Button* defaultButton_ = nullptr;
  Button* cancelButton_ = nullptr;
  std::vector<Window*> members_;
  std::vector<std::unique_ptr<Window>> owned_;
};

template <typename Kind, typename Args>
Kind& Form::Create(const Args& args) {
  auto window = std::make_unique<Kind>(args);
  Kind& created = *window;
  owned_.push_back(std::move(window));
  return created;
}

}  // namespace tarq::ui

// The hints of disabled controls. Windows sends a disabled window no mouse input:
// the host window under it gets the input instead. The form's DisabledControlHints
// follows the mouse through the form's host windows, finds the disabled control of
// the layer under it, raises that control's mouse-enter event once per entry (as an
// enabled control's own mouse input does), and shows the control's hint through a
// stand-in tool of the host, to which the host's mouse input is relayed. So a greyed
// control still tells what it holds.
#pragma once

#include <windows.h>

#include <string>

namespace tarq::ui {

class Control;

class DisabledControlHints {
 public:
  explicit DisabledControlHints(HWND toolTips) : toolTips_(toolTips) {}
  ~DisabledControlHints() { EndEntry(); }
  DisabledControlHints(const DisabledControlHints&) = delete;
  DisabledControlHints& operator=(const DisabledControlHints&) = delete;

  // Mouse input of a host window of the form (client coordinates in lParam).
  void HostMouseInput(HWND host, UINT message, WPARAM wParam, LPARAM lParam);
  // A move over an enabled control: the mouse is over no disabled one.
  void OverEnabledControl();
  // A control's hint changed: the stand-in tool, if it stands for the control, shows
  // the new text at once.
  void HintChanged(HWND control, const std::string& text);

 private:
  void Enter(HWND host, Control& control);
  void EndEntry();

  HWND toolTips_;
  HWND standInHost_ = nullptr;     // the host holding the tool of a disabled control
  HWND standInControl_ = nullptr;  // that control
};

}  // namespace tarq::ui

#include "interface/winlayer/disabled_hints.h"

#include <commctrl.h>
#include <windowsx.h>

#include "interface/winlayer/window.h"

namespace tarq::ui {
namespace {

// The id of the stand-in tool: no window handle is 0, so it is never taken for one
// of the tools identified by their control's handle.
constexpr UINT_PTR kStandInTool = 0;

// The control of the layer at a point of the host (client coordinates) that gets no
// mouse input of its own because it, or a window between it and the host, is
// disabled. Hidden windows do not count.
Control* DisabledControlAt(HWND host, POINT point) {
  bool disabled = false;
  for (HWND window = host;;) {
    const HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE);
    if (!child || child == window) return nullptr;
    disabled = disabled || !IsWindowEnabled(child);
    if (auto* control = dynamic_cast<Control*>(Window::FromHandle(child))) return disabled ? control : nullptr;
    MapWindowPoints(window, child, &point, 1);
    window = child;
  }
}

TOOLINFOA StandInTool(HWND host) {
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = host;
  info.uId = kStandInTool;
  return info;
}

}  // namespace

void DisabledControlHints::HostMouseInput(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) {
    Control* control = DisabledControlAt(host, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    const HWND handle = control ? control->Handle() : nullptr;
    // Any move inside the form ends the entry of another control at once, without
    // waiting for a leave message.
    if (handle != standInControl_ || host != standInHost_) {
      EndEntry();
      if (control) Enter(host, *control);
    }
    if (control) control->MouseEntered();
  } else if (message == WM_MOUSELEAVE && host == standInHost_) {
    EndEntry();
  }
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && toolTips_ && host == standInHost_) {
    const DWORD position = GetMessagePos();
    MSG relayed{host, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
                {GET_X_LPARAM(position), GET_Y_LPARAM(position)}};
    SendMessageA(toolTips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  }
}

void DisabledControlHints::OverEnabledControl() { EndEntry(); }

void DisabledControlHints::HintChanged(HWND control, const std::string& text) {
  if (!toolTips_ || control != standInControl_) return;
  TOOLINFOA info = StandInTool(standInHost_);
  info.lpszText = const_cast<char*>(text.c_str());
  SendMessageA(toolTips_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void DisabledControlHints::Enter(HWND host, Control& control) {
  standInHost_ = host;
  standInControl_ = control.Handle();
  // Leaving the form altogether sends no move to any of its windows.
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, host, 0};
  TrackMouseEvent(&track);
  if (!toolTips_) return;
  // No TTF_SUBCLASS: the host relays its input itself, while the tool exists.
  TOOLINFOA info = StandInTool(host);
  GetWindowRect(control.Handle(), &info.rect);
  MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&info.rect), 2);
  std::string text = control.Hint();
  info.lpszText = text.data();
  SendMessageA(toolTips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void DisabledControlHints::EndEntry() {
  if (!standInHost_) return;
  if (auto* control = dynamic_cast<Control*>(Window::FromHandle(standInControl_))) control->MouseLeft();
  if (toolTips_) {
    TOOLINFOA info = StandInTool(standInHost_);
    SendMessageA(toolTips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
  standInHost_ = nullptr;
  standInControl_ = nullptr;
}

}  // namespace tarq::ui

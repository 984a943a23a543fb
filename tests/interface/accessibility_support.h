// What a screen reader asks of our windows, asked the same way in this process
// (Wine's oleacc answers in-process only): a window's accessible object, the name,
// role and state of it or of one of its children, and the events the windows raise.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "common/resource_owners.h"
#include "common/windows_text.h"

namespace tarq::test {

// IID_IAccessible, declared here: MinGW's static uuid library resolves the symbol to
// a wrong identifier, with which every request fails.
inline constexpr GUID kAccessibleId = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

using Accessible = UniqueComReference<IAccessible>;

// The accessible object of a window's client area, as AccessibleObjectFromWindow
// gives it to a screen reader; empty when there is none.
inline Accessible AccessibleOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kAccessibleId,
                                        reinterpret_cast<void**>(&object))))
    return nullptr;
  return Accessible(object);
}

inline VARIANT Child(long child) {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  return id;
}

// The text of a BSTR the object gave, in the ANSI code page; the BSTR is freed.
inline std::string TakeText(BSTR text) {
  if (!text) return {};
  std::string ansi = AnsiFromWide(std::wstring(text, SysStringLen(text)));
  SysFreeString(text);
  return ansi;
}

inline std::string AccessibleName(IAccessible& object, long child = CHILDID_SELF) {
  BSTR name = nullptr;
  object.get_accName(Child(child), &name);
  return TakeText(name);
}

// A role or a state: the number the object gives, -1 when it gives none.
inline long AccessibleRole(IAccessible& object, long child = CHILDID_SELF) {
  VARIANT role;
  VariantInit(&role);
  if (FAILED(object.get_accRole(Child(child), &role)) || role.vt != VT_I4) return -1;
  return role.lVal;
}

inline long AccessibleState(IAccessible& object, long child = CHILDID_SELF) {
  VARIANT state;
  VariantInit(&state);
  if (FAILED(object.get_accState(Child(child), &state)) || state.vt != VT_I4) return -1;
  return state.lVal;
}

inline long ChildCount(IAccessible& object) {
  long count = -1;
  object.get_accChildCount(&count);
  return count;
}

// The one child a focus or selection property names; -1 for none, or for several.
inline long OneChild(HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT*), IAccessible& object) {
  VARIANT child;
  VariantInit(&child);
  const HRESULT result = (object.*property)(&child);
  if (FAILED(result) || child.vt != VT_I4) {
    VariantClear(&child);
    return -1;
  }
  return child.lVal;
}

// The events raised by the windows of this process while it lives, as a screen
// reader hears them (an out-of-context hook, called while the thread handles
// messages).
class WinEventRecorder {
 public:
  struct Event {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
  };

  WinEventRecorder() {
    Current() = this;
    hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTIONWITHIN, nullptr, Record, GetCurrentProcessId(), 0,
                            WINEVENT_OUTOFCONTEXT);
  }
  ~WinEventRecorder() {
    if (hook_) UnhookWinEvent(hook_);
    Current() = nullptr;
  }
  WinEventRecorder(const WinEventRecorder&) = delete;
  WinEventRecorder& operator=(const WinEventRecorder&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // The events of one kind about one window's client area, oldest first.
  std::vector<LONG> ChildrenOf(DWORD event, HWND window) const {
    std::vector<LONG> children;
    for (const Event& seen : events)
      if (seen.event == event && seen.window == window && seen.object == OBJID_CLIENT) children.push_back(seen.child);
    return children;
  }
  std::vector<Event> events;

 private:
  // A hook's callback gets no data of its own.
  static WinEventRecorder*& Current() {
    static WinEventRecorder* current = nullptr;
    return current;
  }
  static void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (Current()) Current()->events.push_back({event, window, object, child});
  }
  HWINEVENTHOOK hook_ = nullptr;
};

}  // namespace tarq::test

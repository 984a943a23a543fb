#include "interface/winlayer/list_box_accessible.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/resource_owners.h"
#include "common/windows_text.h"
#include "interface/winlayer/controls.h"

namespace tarq::ui {
namespace {

// A call that cannot be answered, with the result that says why.
struct CallRefused {
  HRESULT result;
};

// Runs a method's body at the boundary to COM: no exception leaves it.
template <typename Body>
HRESULT Answer(Body&& body) {
  try {
    return body();
  } catch (const CallRefused& refused) {
    return refused.result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

template <typename Out>
void Require(Out* out) {
  if (!out) throw CallRefused{E_POINTER};
}

BSTR MakeBstr(const std::string& ansi) {
  const std::wstring wide = WideFromAnsi(ansi);
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!text) throw std::bad_alloc();
  return text;
}

void SetChild(VARIANT& variant, long child) {
  variant.vt = VT_I4;
  variant.lVal = child;
}

long ChildOfEntry(int entry) { return entry + 1; }

// The selected entries of a box that holds several, as their children.
class SelectionEnumerator final : public IEnumVARIANT {
 public:
  explicit SelectionEnumerator(std::vector<long> children, std::size_t next = 0)
      : children_(std::move(children)), next_(next) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IEnumVARIANT)) {
      *object = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* items, ULONG* fetched) override {
    if (!items) return E_POINTER;
    ULONG given = 0;
    for (; given < wanted && next_ < children_.size(); ++given, ++next_) {
      VariantInit(&items[given]);
      SetChild(items[given], children_[next_]);
    }
    if (fetched) *fetched = given;
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const std::size_t left = children_.size() - next_;
    next_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    return Answer([&] {
      Require(copy);
      *copy = new SelectionEnumerator(children_, next_);
      return S_OK;
    });
  }

 private:
  ~SelectionEnumerator() = default;
  LONG references_ = 1;
  std::vector<long> children_;
  std::size_t next_;
};

// The window's own accessible object of the kind the system makes for any window:
// what the box has in common with every other window (its parent, its neighbours).
UniqueComReference<IAccessible> StandardClientObject(HWND window) {
  IAccessible* standard = nullptr;
  const HRESULT made =
      CreateStdAccessibleObject(window, OBJID_CLIENT, kAccessibleInterface, reinterpret_cast<void**>(&standard));
  if (FAILED(made)) throw CallRefused{made};
  return UniqueComReference<IAccessible>(standard);
}

}  // namespace

// ---- IUnknown, IDispatch ----

HRESULT ListBoxAccessible::QueryInterface(REFIID id, void** object) {
  if (!object) return E_POINTER;
  if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == kAccessibleInterface) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG ListBoxAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG ListBoxAccessible::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT ListBoxAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ListBoxAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT ListBoxAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT ListBoxAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---- The box and its entries ----

ListBox& ListBoxAccessible::Box() const {
  if (!box_ || !box_->Handle()) throw CallRefused{RPC_E_DISCONNECTED};
  return *box_;
}

std::optional<int> ListBoxAccessible::EntryOf(const VARIANT& child) const {
  if (child.vt != VT_I4) throw CallRefused{E_INVALIDARG};
  if (child.lVal == CHILDID_SELF) return std::nullopt;
  if (child.lVal < 1 || child.lVal > Box().Count()) throw CallRefused{E_INVALIDARG};
  return child.lVal - 1;
}

HRESULT ListBoxAccessible::get_accParent(IDispatch** parent) {
  return Answer([&] {
    Require(parent);
    *parent = nullptr;
    return AccessibleObjectFromWindow(Box().Handle(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                      reinterpret_cast<void**>(parent));
  });
}

HRESULT ListBoxAccessible::get_accChildCount(long* count) {
  return Answer([&] {
    Require(count);
    *count = Box().Count();
    return S_OK;
  });
}

// The entries are simple elements, not objects of their own: the box answers for them.
HRESULT ListBoxAccessible::get_accChild(VARIANT child, IDispatch** object) {
  return Answer([&] {
    Require(object);
    *object = nullptr;
    EntryOf(child);
    return S_FALSE;
  });
}

HRESULT ListBoxAccessible::get_accName(VARIANT child, BSTR* name) {
  return Answer([&] {
    Require(name);
    *name = nullptr;
    const ListBox& box = Box();
    const auto entry = EntryOf(child);
    const std::string text = entry ? box.Item(*entry) : box.AccessibleName();
    if (text.empty()) return S_FALSE;
    *name = MakeBstr(text);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::get_accValue(VARIANT child, BSTR* value) {
  if (value) *value = nullptr;
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ListBoxAccessible::get_accDescription(VARIANT child, BSTR* description) {
  if (description) *description = nullptr;
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ListBoxAccessible::get_accRole(VARIANT child, VARIANT* role) {
  return Answer([&] {
    Require(role);
    VariantInit(role);
    SetChild(*role, EntryOf(child) ? ROLE_SYSTEM_LISTITEM : ROLE_SYSTEM_LIST);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::get_accState(VARIANT child, VARIANT* state) {
  return Answer([&] {
    Require(state);
    VariantInit(state);
    const ListBox& box = Box();
    const HWND window = box.Handle();
    const bool focused = GetFocus() == window;
    long flags = IsWindowEnabled(window) ? 0 : STATE_SYSTEM_UNAVAILABLE;
    if (const auto entry = EntryOf(child)) {
      flags |= STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
      if (box.IsSelected(*entry)) flags |= STATE_SYSTEM_SELECTED;
      if (focused && box.CaretIndex() == *entry) flags |= STATE_SYSTEM_FOCUSED;
      if (!box.ShowsEntry(*entry)) flags |= STATE_SYSTEM_OFFSCREEN;
    } else {
      flags |= STATE_SYSTEM_FOCUSABLE;
      if (focused) flags |= STATE_SYSTEM_FOCUSED;
      if (!IsWindowVisible(window)) flags |= STATE_SYSTEM_INVISIBLE;
      if (box.MultiSelect()) flags |= STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE;
    }
    SetChild(*state, flags);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::get_accHelp(VARIANT child, BSTR* help) {
  if (help) *help = nullptr;
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ListBoxAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = -1;
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ListBoxAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (shortcut) *shortcut = nullptr;
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ListBoxAccessible::get_accFocus(VARIANT* focused) {
  return Answer([&] {
    Require(focused);
    VariantInit(focused);
    const ListBox& box = Box();
    if (GetFocus() != box.Handle()) return S_FALSE;
    const int caret = box.CaretIndex();
    SetChild(*focused, caret >= 0 ? ChildOfEntry(caret) : CHILDID_SELF);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::get_accSelection(VARIANT* selected) {
  return Answer([&] {
    Require(selected);
    VariantInit(selected);
    const std::vector<int> entries = Box().SelectedIndices();
    if (entries.empty()) return S_FALSE;
    if (entries.size() == 1) {
      SetChild(*selected, ChildOfEntry(entries.front()));
      return S_OK;
    }
    std::vector<long> children;
    children.reserve(entries.size());
    for (const int entry : entries) children.push_back(ChildOfEntry(entry));
    selected->vt = VT_UNKNOWN;
    selected->punkVal = new SelectionEnumerator(std::move(children));
    return S_OK;
  });
}

HRESULT ListBoxAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (action) *action = nullptr;
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

// What a person could do with the keyboard: focus the box or an entry, select an
// entry alone, or (in a box that holds several) add one to the selection or take it
// out.
HRESULT ListBoxAccessible::accSelect(long flags, VARIANT child) {
  return Answer([&] {
    ListBox& box = Box();
    constexpr long kKnown = SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION;
    const bool adds = (flags & SELFLAG_ADDSELECTION) != 0;
    const bool removes = (flags & SELFLAG_REMOVESELECTION) != 0;
    const auto entry = EntryOf(child);
    if ((flags & ~kKnown) != 0 || (adds && removes) || ((adds || removes) && !box.MultiSelect()))
      throw CallRefused{E_INVALIDARG};
    if (!entry) {
      if (flags != SELFLAG_TAKEFOCUS) throw CallRefused{E_INVALIDARG};
      box.Focus();
      return S_OK;
    }
    if (!box.Enabled()) return S_FALSE;
    if (flags & SELFLAG_TAKEFOCUS) box.Focus();
    if ((flags & SELFLAG_TAKESELECTION) || ((flags & SELFLAG_TAKEFOCUS) && !box.MultiSelect()))
      box.SelectByKeyboard(*entry);
    else if (adds || removes)
      box.SetSelectedByPerson(*entry, adds);
    else if (flags & SELFLAG_TAKEFOCUS)
      box.SetItemIndex(*entry);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
  return Answer([&] {
    Require(left);
    Require(top);
    Require(width);
    Require(height);
    const ListBox& box = Box();
    const auto entry = EntryOf(child);
    RECT area = entry ? box.EntryRect(*entry) : RECT{};
    if (!entry) GetClientRect(box.Handle(), &area);
    MapWindowPoints(box.Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    *left = area.left;
    *top = area.top;
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return S_OK;
  });
}

HRESULT ListBoxAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
  return Answer([&] {
    Require(end);
    VariantInit(end);
    const ListBox& box = Box();
    const long count = box.Count();
    const auto entry = EntryOf(start);
    long to = 0;
    if (!entry) {
      if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD)
        return StandardClientObject(box.Handle())->accNavigate(direction, start, end);
      to = count == 0 ? 0 : direction == NAVDIR_FIRSTCHILD ? 1 : count;
    } else {
      const long from = ChildOfEntry(*entry);
      switch (direction) {
        case NAVDIR_NEXT:
        case NAVDIR_DOWN: to = from < count ? from + 1 : 0; break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_UP: to = from - 1; break;
        case NAVDIR_LEFT:
        case NAVDIR_RIGHT: to = 0; break;
        default: throw CallRefused{E_INVALIDARG};
      }
    }
    if (to == 0) return S_FALSE;
    SetChild(*end, to);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::accHitTest(long x, long y, VARIANT* child) {
  return Answer([&] {
    Require(child);
    VariantInit(child);
    const ListBox& box = Box();
    POINT point{x, y};
    RECT window{};
    GetWindowRect(box.Handle(), &window);
    if (!PtInRect(&window, point)) return S_FALSE;
    ScreenToClient(box.Handle(), &point);
    const auto entry = box.EntryAt(point);
    SetChild(*child, entry ? ChildOfEntry(*entry) : CHILDID_SELF);
    return S_OK;
  });
}

HRESULT ListBoxAccessible::accDoDefaultAction(VARIANT child) {
  return Answer([&] {
    EntryOf(child);
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ListBoxAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT ListBoxAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace tarq::ui

/*
 * Wraps the native Win32 controls a form is built from: labels, edits, buttons, list boxes, memos,
 * panels, group boxes and tab pages. Constructors create the native window, and later calls mostly
 * read or change it by window messages, so much of the state lives in the window itself. Events
 * come back through Intercept, OnCommand, OnNotify and HandleMessage, which run handlers such as
 * OnClick and OnChange; changes made by code mostly run none. List boxes also report selection and
 * caret to screen readers after such changes. The order of creation and destruction matters:
 * labels come before their controls, and windows go before the fonts they use.
 */
#include "interface/winlayer/controls.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "common/ansi_case_folding.h"
#include "common/screen.h"
#include "common/windows_text.h"
#include "interface/winlayer/layout_rules.h"

namespace tarq::ui {
namespace {

// A caption without a mnemonic matches no letter. The comparison is exact, so the letter must come
// in the same case that Mnemonic gives.
bool MnemonicIs(const std::string& caption, char letter) {
  const auto mnemonic = Mnemonic(caption);
  return mnemonic && *mnemonic == letter;
}

// The caption belongs to the label. Left in the arguments it would go on to CreateHandle, and the
// window text of an edit is its content.
template <typename Args>
Args WithoutCaption(Args args) {
  args.caption.clear();
  return args;
}

// The label of a control, made before the control so that it comes just before it
// in the z-order: screen readers name an edit or a list box by the label there.
std::unique_ptr<Label> LabelBefore(const ControlArgs& control, bool shown) {
  // No bounds are set: a label that is to be seen is placed afterwards by its control
  // (PlaceLabel), and one made with shown false serves by its text alone, which
  // ListBox::AccessibleName reads.
  ControlArgs args;
  args.parent = control.parent;
  args.name = control.name + "Label";
  args.caption = control.caption;
  args.visible = shown && control.visible;
  return std::make_unique<Label>(args);
}

// A page starts hidden, so that it does not cover the active one; ShowActivePage decides which
// page is seen.
ControlArgs Hidden(ControlArgs args) {
  args.visible = false;
  return args;
}

// Page keeps the result as its owner and calls it later, so a parent of another kind is refused at
// once. The throw comes after the Container base was built, whose destructor then removes the
// window again.
PageControl& PageControlOf(Window* parent) {
  auto* pageControl = dynamic_cast<PageControl*>(parent);
  if (!pageControl) throw std::logic_error("A page must be created in a page control");
  return *pageControl;
}

}  // namespace

// ---- Label ----

Label::Label(const ControlArgs& args) : Control(args) { CreateHandle("STATIC", SS_LEFT, 0, args); }

// ---- FittedLabel ----

FittedLabel::FittedLabel(const FittedLabelArgs& args)
    : Control(args), fontHeight_(args.fontHeight), bold_(args.bold), link_(args.link) {
  // A static without SS_NOTIFY lets the mouse through to its parent: only links take it.
  CreateHandle("STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | (link_ ? SS_NOTIFY : 0), 0, args);
  // The font has to be set before the caption, because SetCaption measures with the font the
  // window holds.
  UseFont();
  SetCaption(args.caption);
}

FittedLabel::~FittedLabel() {
  // The window goes before the font it draws with.
  DestroyHandle();
}

// The former font stays alive in a local until the function ends, since the window draws with it
// until WM_SETFONT names the new one. No repaint is asked for: both callers go on to SetCaption.
void FittedLabel::UseFont() {
  UniqueFont replaced = std::move(font_);
  font_ = MakeWindowFont(Host().Dpi(), {fontHeight_, bold_, link_});
  if (font_) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

// The base class goes first, so that the size measured from the text in the new font has the last
// word over the scaled bounds.
void FittedLabel::Rescale() {
  Control::Rescale();
  UseFont();
  SetCaption(Text());
}

// Fits the control to its text and keeps its top left corner. The text is measured without prefix
// handling, as the window draws it (SS_NOPREFIX): an ampersand counts as a character.
void FittedLabel::SetCaption(const std::string& text) {
  SetText(text);
  RECT extent{0, 0, 0, 0};
  {
    // The inner block selects the font out and releases the device context before the control is
    // resized.
    const WindowDc screen(hwnd_);
    const SelectedObject font(screen.Get(), reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    // An empty text still has the height of a line.
    DrawTextA(screen.Get(), text.empty() ? " " : text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The space measured for an empty text is there for its height only; the width becomes 0.
  if (text.empty()) extent.right = 0;
  const Rect bounds = Bounds();
  SetBounds({bounds.x, bounds.y, extent.right - extent.left, extent.bottom - extent.top});
}

void FittedLabel::OnCommand(WORD code) {
  if (code == STN_CLICKED && OnClick) OnClick();
}

// Read at every paint: a change of the system's colours (a high-contrast theme)
// shows at the next one.
std::optional<COLORREF> FittedLabel::TextColour() const {
  if (!link_) return std::nullopt;
  return GetSysColor(COLOR_HOTLIGHT);
}

// A static does nothing with keys, so a link takes Enter and Space here as a click and leaves
// other keys to the base class. Gaining or losing the focus forces a repaint, because the focus
// frame is drawn only while painting.
std::optional<LRESULT> FittedLabel::Intercept(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!link_) return Control::Intercept(message, wParam, lParam);
  switch (message) {
    // The answer TRUE ends the handling of the message; otherwise the default procedure would set
    // the cursor of the window class again.
    case WM_SETCURSOR: SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND))); return TRUE;
    case WM_KEYDOWN:
      if (wParam != VK_RETURN && wParam != VK_SPACE) break;
      if (OnClick) OnClick();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, TRUE); break;
    case WM_PAINT: {
      // A static draws no focus: the link shows it around its text.
      const LRESULT result = CallDefault(message, wParam, lParam);
      // The frame goes on top of the finished text. DrawFocusRect inverts pixels, so a second call
      // on the same ground would remove the frame; the erase asked for at each focus change gives
      // it fresh ground.
      if (Focused()) {
        RECT area{};
        GetClientRect(hwnd_, &area);
        const WindowDc dc(hwnd_);
        DrawFocusRect(dc.Get(), &area);
      }
      return result;
    }
    default: break;
  }
  return Control::Intercept(message, wParam, lParam);
}

// ---- Edit ----

namespace {

// An edit or a memo shown `text` as if it were set anew: the caret at the start and
// the view scrolled to it, nothing to undo, not modified. One that already holds the
// text keeps it: setting it again repaints the field, every time a list is selected.
void ShowEditText(Window& edit, std::string_view text) {
  const HWND handle = edit.Handle();
  if (!handle) return;
  // Compared as Unicode, which is what the edit holds: read as ANSI, a typed character the code
  // page lacks could come back as '?' and pass for a stored '?'.
  if (edit.WideText() != WideFromAnsi(text)) {
    edit.SetText(text);
    return;
  }
  // The caret moves first, because EM_SCROLLCARET scrolls to wherever the caret is.
  SendMessageW(handle, EM_SETSEL, 0, 0);
  SendMessageW(handle, EM_SCROLLCARET, 0, 0);
  SendMessageW(handle, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(handle, EM_SETMODIFY, FALSE, 0);
}

}  // namespace

Edit::Edit(const EditArgs& args) : Control(args) { CreateEdit(args); }

// Leaves the window unmade, so that a derived class can create its label first. Its constructor
// must call CreateEdit before the edit is used.
Edit::Edit(const ControlArgs& args, MadeLater) : Control(args) {}

// The window is created as Unicode, so that typed characters outside the code page are kept. A
// negative maxLength is treated as 0; cast as it stands it would become a huge number.
void Edit::CreateEdit(const EditArgs& args) {
  CreateHandle("EDIT", WS_TABSTOP | ES_AUTOHSCROLL | (args.password ? ES_PASSWORD : 0), WS_EX_CLIENTEDGE, args,
               Characters::Unicode);
  // Sets the mask character explicitly, so it does not depend on the default of the system's edit
  // control.
  if (args.password) SendMessageW(hwnd_, EM_SETPASSWORDCHAR, L'*', 0);
  // 0 lifts the limit.
  SendMessageW(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(std::max(args.maxLength, 0)), 0);
}

void Edit::ShowText(std::string_view text) { ShowEditText(*this, text); }

void Edit::SelectAll() {
  if (hwnd_) SendMessageA(hwnd_, EM_SETSEL, 0, -1);
}

// The whole text is selected, so that the first key typed replaces it, as when one tabs into a
// field of a dialog.
void Edit::EnterByKeyboard() {
  Focus();
  SelectAll();
}

// The positions are fetched through pointers because the return value of EM_GETSEL has only 16
// bits for each, too few beyond position 65535. Without a window both are 0.
std::pair<int, int> Edit::Selection() const {
  DWORD start = 0;
  DWORD end = 0;
  if (hwnd_) SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(start), static_cast<int>(end)};
}

void Edit::SetCueBanner(const std::wstring& text) {
  // FALSE makes the cue disappear as soon as the edit has the focus, even while it is still empty.
  if (hwnd_) SendMessageW(hwnd_, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// At most 256 characters are read, the terminator included, and the text is cut at the first
// terminator. A missing window or a failed message gives an empty text.
std::wstring Edit::CueBanner() const {
  std::wstring text(256, L'\0');
  if (!hwnd_ || !SendMessageW(hwnd_, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(text.data()), text.size())) return {};
  text.resize(text.find(L'\0'));
  return text;
}

// ---- LabelledEdit ----

LabelledEdit::LabelledEdit(const EditArgs& args) : Edit(args, MadeLater{}), label_(LabelBefore(args, true)) {
  CreateEdit(WithoutCaption(args));
  PlaceLabel();
}

// Works from the edit's present bounds, so it must run after the edit has its size: once at
// creation and again after each rescale. The label gets the edit's width and the height of one
// line.
void LabelledEdit::PlaceLabel() {
  const WindowHost& form = Host();
  const int labelHeight = form.LineHeight();
  const Rect edit = Bounds();
  label_->SetBounds({edit.x, LabelTop(edit.y, labelHeight, form.Scaled(kLabelSpacing)), edit.width, labelHeight});
}

void LabelledEdit::Rescale() {
  Edit::Rescale();
  PlaceLabel();
}

// The label is a separate window beside the edit, not a child of it, so its enabled state and its
// visibility have to be passed on.
void LabelledEdit::SetEnabled(bool enabled) {
  Edit::SetEnabled(enabled);
  label_->SetEnabled(enabled);
}

void LabelledEdit::SetVisible(bool visible) {
  Edit::SetVisible(visible);
  label_->SetVisible(visible);
}

// The letter is looked up in the label's text, since the edit's own text is what a person typed;
// whether it can be reached is the edit's matter.
bool LabelledEdit::AcceptsMnemonic(char letter) const { return MnemonicIs(label_->Text(), letter) && Reachable(); }

// ---- Clickable, CheckBox, Button ----

Clickable::Clickable(const ControlArgs& args, DWORD buttonStyle) : Control(args) {
  CreateHandle("BUTTON", WS_TABSTOP | buttonStyle, 0, args);
}

// Runs the handler directly, without a BN_CLICKED. A disabled control ignores the call, as it
// ignores the mouse.
void Clickable::Click() {
  if (hwnd_ && Enabled() && OnClick) OnClick();
}

bool Clickable::AcceptsMnemonic(char letter) const { return MnemonicIs(Text(), letter) && Reachable(); }

// The focus moves before the click, as with the mouse, so a handler that sends the focus elsewhere
// has the last word.
void Clickable::ActivateMnemonic() {
  Focus();
  Click();
}

void Clickable::OnCommand(WORD code) {
  if (code == BN_CLICKED && OnClick) OnClick();
}

CheckBox::CheckBox(const ControlArgs& args) : Clickable(args, BS_AUTOCHECKBOX) {}

bool CheckBox::Checked() const { return hwnd_ && SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends no BN_CLICKED, so a change by code does not run OnClick; Click does. A box
// already in the wanted state is left alone.
void CheckBox::SetChecked(bool checked) {
  if (hwnd_ && Checked() != checked) SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The box toggles itself and tells its parent, which passes BN_CLICKED back to OnCommand.
void CheckBox::Click() {
  if (hwnd_ && Enabled()) SendMessageA(hwnd_, BM_CLICK, 0, 0);
}

Button::Button(const ButtonArgs& args) : Clickable(args, args.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) {
  if (args.isDefault) Host().SetDefaultButton(this);
  if (args.isCancel) Host().SetCancelButton(this);
}

// Answers true even when the button is disabled and Click did nothing.
bool Button::PressByEnter() {
  Click();
  return true;
}

// ---- ListBox ----

ListBox::ListBox(const ListBoxArgs& args, DWORD dataStyle)
    : Control(args),
      label_(args.caption.empty() ? nullptr : LabelBefore(args, false)),
      extended_(args.selection == Selection::Extended) {
  // LBS_NOTIFY makes the box send the selection and double-click notifications OnCommand relies
  // on. LBS_NOINTEGRALHEIGHT keeps the height given, where the box would otherwise shrink to whole
  // entries.
  DWORD style = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | dataStyle;
  if (extended_) style |= LBS_EXTENDEDSEL;
  CreateHandle("LISTBOX", style, WS_EX_CLIENTEDGE, WithoutCaption(args));
}

ListBox::~ListBox() {
  // A screen reader may hold the object longer than the box lives.
  DestroyHandle();
  // With the window gone, no request can hand out the object any more; it is then cut off from the
  // box it was made with.
  if (accessible_) accessible_->Disconnect();
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> items;
  const int count = Count();
  items.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) items.push_back(Item(index));
  return items;
}

// Valid indices run from 0 to Count() - 1: with three entries 2 passes and 3 throws, and an empty
// box refuses every index.
void ListBox::RequireEntry(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("No entry " + std::to_string(index) + " in " + Name());
}

// In an extended box this is the entry with the caret, which need not be selected; in the other
// kind it is the selected entry, or -1. An empty box is answered first, so that a caret position
// cannot name an entry that is not there.
int ListBox::ItemIndex() const {
  if (Count() == 0) return -1;
  return static_cast<int>(SendMessageA(hwnd_, extended_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

// An extended box only moves its caret and keeps its selection, so no selection change is told
// there. In the other kind -1 clears the selection. Neither message makes the box notify its
// parent, so OnClick does not run.
void ListBox::SetItemIndex(int index) {
  if (extended_) {
    SendMessageA(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  } else {
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    TellSelection();
  }
  TellCaret();
}

int ListBox::SelectedCount() const {
  if (extended_) return std::max(0, static_cast<int>(SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0)));
  return SendMessageA(hwnd_, LB_GETCURSEL, 0, 0) >= 0 ? 1 : 0;
}

std::vector<int> ListBox::SelectedIndices() const {
  if (!extended_) {
    const int current = static_cast<int>(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
    return current >= 0 ? std::vector<int>{current} : std::vector<int>{};
  }
  std::vector<int> indices(static_cast<std::size_t>(SelectedCount()));
  if (!indices.empty()) {
    // The answer says how many indices were filled in; an error, which is negative, leaves none.
    const auto got = SendMessageA(hwnd_, LB_GETSELITEMS, indices.size(), reinterpret_cast<LPARAM>(indices.data()));
    indices.resize(static_cast<std::size_t>(std::max<LRESULT>(0, got)));
  }
  return indices;
}

void ListBox::SetSelected(int index, bool selected) {
  if (extended_) {
    // LB_SETSEL takes the flag in wParam and the index in lParam, the other way round from what
    // the neighbouring messages suggest.
    SendMessageA(hwnd_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
  } else if (selected) {
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else if (ItemIndex() == index) {
    // Cleared only if this very entry is the selected one; otherwise deselecting one entry would
    // drop the selection of another.
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  TellSelection();
  TellCaret();
}

bool ListBox::IsSelected(int index) const { return SendMessageA(hwnd_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0; }

int ListBox::CaretIndex() const {
  if (Count() == 0) return -1;
  return static_cast<int>(SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0));
}

// Acts like Ctrl with a click: one entry changes, the others keep their state, and the caret moves
// there. The messages sent here raise no LBN_SELCHANGE, so OnClick is called by hand. A box with
// single selection throws.
void ListBox::SetSelectedByPerson(int index, bool selected) {
  if (!extended_) throw std::logic_error(Name() + " holds one selected entry at the most");
  SendMessageA(hwnd_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
  SendMessageA(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  TellSelection();
  TellCaret();
  if (OnClick) OnClick();
}

// Acts like an arrow key: this entry alone is selected and OnClick runs. In an extended box index
// -1 first deselects every entry, and the anchor moves along, so that a later Shift with an arrow
// key extends from here.
void ListBox::SelectByKeyboard(int index) {
  if (extended_) {
    SendMessageA(hwnd_, LB_SETSEL, FALSE, -1);
    SendMessageA(hwnd_, LB_SETSEL, TRUE, index);
    SendMessageA(hwnd_, LB_SETANCHORINDEX, static_cast<WPARAM>(index), 0);
    SendMessageA(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  } else {
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  TellSelection();
  TellCaret();
  if (OnClick) OnClick();
}

// Screen readers are told before OnClick runs: a handler that changes the box again then has its
// own change told after this one.
void ListBox::OnCommand(WORD code) {
  if (code == LBN_SELCHANGE) {
    TellSelection();
    TellCaret();
    if (OnClick) OnClick();
  }
  if (code == LBN_DBLCLK && OnDblClick) OnDblClick();
}

// ---- ListBox: screen readers and the find keys ----

std::string ListBox::AccessibleName() const {
  // Only a static directly before the box in the z-order gives the name. Class names are compared
  // without case, because the system may report "Static" for a window created as "STATIC". A
  // static that is not one of this program's windows gives an empty name.
  const HWND before = GetWindow(hwnd_, GW_HWNDPREV);
  char className[16] = {};
  if (!before || !GetClassNameA(before, className, sizeof className) || lstrcmpiA(className, "Static") != 0) return {};
  const Window* label = FromHandle(before);
  return label ? WithoutMnemonic(label->Text()) : std::string();
}

RECT ListBox::EntryRect(int index) const {
  RECT area{};
  SendMessageA(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&area));
  return area;
}

// An entry in part visible counts as shown. In a client area 100 high, an entry from 96 to 112 is
// shown and the next, from 112, is not.
bool ListBox::ShowsEntry(int index) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const RECT entry = EntryRect(index);
  return entry.bottom > client.top && entry.top < client.bottom;
}

// Every entry is one height: counted from the top one, as LB_ITEMFROMPOINT would,
// whose answer has 16 bits for the index.
std::optional<int> ListBox::EntryAt(POINT client) const {
  RECT area{};
  GetClientRect(hwnd_, &area);
  const auto height = SendMessageA(hwnd_, LB_GETITEMHEIGHT, 0, 0);
  // The test of the height also catches an error answer and keeps the division below from dividing
  // by zero.
  if (!PtInRect(&area, client) || height <= 0) return std::nullopt;
  // With entry 40 at the top and a height of 16, y = 35 gives 40 + 35 / 16 = 42. A point below the
  // last entry yields an index past the end, refused next.
  const auto index = SendMessageA(hwnd_, LB_GETTOPINDEX, 0, 0) + client.y / height;
  if (index < 0 || index >= Count()) return std::nullopt;
  return static_cast<int>(index);
}

// Tells of the caret's entry once: toldCaret_ holds the last one told, so the several paths that
// lead here do not repeat it. Without the focus it is forgotten and nothing is told. Child ids
// start at 1, as 0 means the box itself: entry 0 is told as child 1.
void ListBox::TellCaret() {
  if (!hwnd_ || GetFocus() != hwnd_) {
    toldCaret_ = -1;
    return;
  }
  const int caret = CaretIndex();
  if (caret < 0 || caret == toldCaret_) return;
  toldCaret_ = caret;
  NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, caret + 1);
}

// One selected entry is named; any other change (several, or none left) is told as
// a change within the box.
void ListBox::TellSelection() {
  if (!hwnd_) return;
  int selected = -1;
  if (!extended_) {
    selected = static_cast<int>(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
  } else if (SelectedCount() == 1) {
    SendMessageA(hwnd_, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&selected));
  }
  if (selected >= 0)
    NotifyWinEvent(EVENT_OBJECT_SELECTION, hwnd_, OBJID_CLIENT, selected + 1);
  else
    NotifyWinEvent(EVENT_OBJECT_SELECTIONWITHIN, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

// The object is made at the first request and kept, so later requests get the same one and the
// destructor can disconnect it.
LRESULT ListBox::AnswerAccessibilityRequest(WPARAM flags) {
  if (!accessible_) accessible_.reset(new ListBoxAccessible(*this));
  return LresultFromObject(kAccessibleInterface, flags, accessible_.get());
}

// Answers whether the key was used; without a handler it goes on to the box. Ctrl counts only
// without Alt, because AltGr arrives as both. F3 passes true for forward, and Shift turns it to
// false.
bool ListBox::FindKey(WPARAM key) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (key == 'F' && control && !alt && OnFind) {
    OnFind();
    return true;
  }
  if (key == VK_F3 && !control && !alt && OnFindNext) {
    OnFindNext(GetKeyState(VK_SHIFT) >= 0);
    return true;
  }
  return false;
}

std::optional<LRESULT> ListBox::Intercept(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETOBJECT:
      // Only the low 32 bits are compared: OBJID_CLIENT is negative, and lParam may carry it with
      // or without sign extension.
      if (static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) return AnswerAccessibilityRequest(wParam);
      break;
    case WM_KEYDOWN:
      if (FindKey(wParam)) return 0;
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_SETFOCUS: {
      // The caret may move without a change of the selection (Ctrl with an arrow key).
      if (message == WM_SETFOCUS) toldCaret_ = -1;
      // The box must handle the message first; only then does it hold the new caret that TellCaret
      // reads.
      const LRESULT result = CallDefault(message, wParam, lParam);
      TellCaret();
      return result;
    }
    default: break;
  }
  return Control::Intercept(message, wParam, lParam);
}

// ---- TextListBox ----

TextListBox::TextListBox(const ListBoxArgs& args) : ListBox(args, 0) {}

// Redrawing is off while the box is filled, so it does not repaint for each entry. Switching it
// back on paints nothing by itself, hence the invalidation.
void TextListBox::SetItems(std::vector<std::string> items) {
  SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
  SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int TextListBox::Count() const { return static_cast<int>(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0)); }

// The buffer has one character more than the text, for the terminator LB_GETTEXT writes, and is
// then cut to what was copied. An error gives an empty text.
std::string TextListBox::Item(int index) const {
  RequireEntry(index);
  const auto length = SendMessageA(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  std::string text(static_cast<std::size_t>(std::max<LRESULT>(0, length)) + 1, '\0');
  const auto copied = SendMessageA(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
  return text;
}

// The box is made without LBS_SORT, so the entry goes to the end.
void TextListBox::AddItem(std::string item) {
  SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// A list box cannot change an entry's text in place, so the entry is deleted and inserted at the
// same index. It comes back unselected, and in a box with multiple selection the caret is put back
// where it was.
void TextListBox::SetItem(int index, std::string item) {
  RequireEntry(index);
  const int focused = static_cast<int>(SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0));
  SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SendMessageA(hwnd_, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.c_str()));
  if (MultiSelect() && focused >= 0) SendMessageA(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(focused), FALSE);
}

void TextListBox::DeleteItem(int index) {
  RequireEntry(index);
  SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// Deletes from the highest index down, because each deletion moves the entries below it up. With 1
// and 3 selected, deleting 1 first would turn 3 into 2.
void TextListBox::DeleteSelected() {
  const std::vector<int> selected = SelectedIndices();
  if (selected.empty()) return;
  for (auto index = selected.rbegin(); index != selected.rend(); ++index)
    SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(*index), 0);
  TellSelection();
  TellCaret();
}

// ---- VirtualListBox ----

// Typed characters come to the owner as WM_CHARTOITEM only with
// LBS_WANTKEYBOARDINPUT, which also sends it WM_VKEYTOITEM for every key (the default
// answer, -1, leaves those to the box).
VirtualListBox::VirtualListBox(const ListBoxArgs& args)
    : ListBox(args, LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT),
      ownedItems_(std::make_unique<VectorItems>()),
      items_(ownedItems_.get()),
      folding_(AnsiCaseFolding()) {
  // The window was created in the base constructor, before this class could take part, so the
  // height of its entries is set afterwards.
  SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, Host().LineHeight());
}

void VirtualListBox::Rescale() {
  Control::Rescale();
  if (hwnd_) SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, Host().LineHeight());
}

// The box keeps only a pointer: the container stays the caller's and must live as long as the box
// shows it. The pointer moves before the box's own container is deleted.
void VirtualListBox::ShowItemsOf(ListItems& items) {
  items_ = &items;
  ownedItems_.reset();
  ItemsReplaced();
}

namespace {

// What a list box's vertical scroll bar shows: whether it is there, its range, page
// and position.
struct ScrollBarState {
  bool shown = false;
  int min = 0, max = 0, position = 0;
  UINT page = 0;
  bool operator==(const ScrollBarState&) const = default;
};

// Without a scroll bar the numbers stay 0, so two states without a bar compare equal whatever
// range the window still remembers.
ScrollBarState ScrollBarOf(HWND box) {
  ScrollBarState state;
  state.shown = (GetWindowLongPtrA(box, GWL_STYLE) & WS_VSCROLL) != 0;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (state.shown && GetScrollInfo(box, SB_VERT, &info)) {
    state.min = info.nMin;
    state.max = info.nMax;
    state.page = info.nPage;
    state.position = info.nPos;
  }
  return state;
}

}  // namespace

void VirtualListBox::ItemsReplaced() {
  // Letters typed against the former entries must not continue a search in the new ones.
  typeAhead_.Reset();
  // The box sets its scroll bar when its redraw comes back on, and Wine paints a
  // visible scroll bar at once, changed or not (3 to 4 ms): the box counts as hidden
  // meanwhile, as WM_SETREDRAW hides other windows. Shown again, it has its frame to
  // paint, which only a changed bar needs; a paint already due (the box uncovered,
  // say) is done first, so that what is dropped is only this one's. Only WS_VISIBLE
  // comes back: the scroll bar's own style bit is the box's to set.
  UpdateWindow(hwnd_);
  const ScrollBarState before = ScrollBarOf(hwnd_);
  const bool shown = Visible();
  SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
  if (shown) SetWindowLongPtrA(hwnd_, GWL_STYLE, GetWindowLongPtrA(hwnd_, GWL_STYLE) & ~WS_VISIBLE);
  // The reset comes before the new count, as a count alone would keep selection flags from the
  // former entries.
  SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
  SendMessageA(hwnd_, LB_SETCOUNT, items_->Count(), 0);
  SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
  if (shown) SetWindowLongPtrA(hwnd_, GWL_STYLE, GetWindowLongPtrA(hwnd_, GWL_STYLE) | WS_VISIBLE);
  if (ScrollBarOf(hwnd_) == before) {
    // The first call drops the paint now due, that of the frame included; the second makes the
    // client area alone due again.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  } else {
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

void VirtualListBox::SetItems(std::vector<std::string> items) {
  items_->Assign(std::move(items));
  ItemsReplaced();
}

int VirtualListBox::Count() const { return static_cast<int>(items_->Count()); }

std::string VirtualListBox::Item(int index) const {
  RequireEntry(index);
  return std::string(items_->At(static_cast<std::size_t>(index)));
}

void VirtualListBox::AddItem(std::string item) {
  // The container grows before the box counts the entry, so whatever the box asks to have drawn is
  // already there.
  items_->Append(item);
  SendMessageA(hwnd_, LB_SETCOUNT, items_->Count(), 0);
}

// The box holds no texts and cannot notice the change, so the entry's rectangle is invalidated
// here. The entry is deselected, which matches what TextListBox::SetItem does by deleting and
// inserting.
void VirtualListBox::SetItem(int index, std::string item) {
  RequireEntry(index);
  items_->Replace(static_cast<std::size_t>(index), item);
  SetSelected(index, false);
  RECT itemRect{};
  SendMessageA(hwnd_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&itemRect));
  InvalidateRect(hwnd_, &itemRect, TRUE);
}

// The box deletes the same index itself, so the selection of the entries below moves up with them;
// a new count alone would leave the flags where they were.
void VirtualListBox::DeleteItem(int index) {
  RequireEntry(index);
  items_->Erase({static_cast<std::size_t>(index)});
  SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// One pass over the container and one new count, instead of a deletion an entry.
// The selection is cleared while the box still counts every entry: a box that
// shrinks keeps the flags of the entries it drops, and would show them selected
// when it grows again.
void VirtualListBox::DeleteSelected() {
  const std::vector<int> selected = SelectedIndices();
  if (selected.empty()) return;
  const auto top = SendMessageA(hwnd_, LB_GETTOPINDEX, 0, 0);
  SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
  if (MultiSelect())
    SendMessageA(hwnd_, LB_SETSEL, FALSE, -1);
  else
    SendMessageA(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  std::vector<std::size_t> doomed(selected.begin(), selected.end());
  items_->Erase(doomed);
  const auto count = static_cast<LRESULT>(items_->Count());
  SendMessageA(hwnd_, LB_SETCOUNT, static_cast<WPARAM>(count), 0);
  // Keeps the view as far as the remaining entries allow: with entry 90 at the top of 100 and 30
  // deleted, min(90, 69) puts 69 at the top.
  if (count > 0) SendMessageA(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(std::min(top, count - 1)), 0);
  SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
  TellSelection();
  TellCaret();
}

bool VirtualListBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT area = item.rcItem;
  // An empty box with the focus asks for item -1, which gets the focus frame alone. The index is
  // checked against the container, whose count may already differ from the box's.
  if (item.itemID != static_cast<UINT>(-1) && item.itemID < items_->Count()) {
    const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // Each call draws the entry completely, background first, so the inverting focus frame below
    // starts on fresh ground.
    FillRect(dc, &area, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const SelectedObject font(dc, Host().Font());
    RECT textArea = area;
    textArea.left += Host().Scaled(2);
    const std::string_view text = items_->At(item.itemID);
    // The length is passed because the text is a view, which need not end in a terminator.
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &area);
  return true;
}

LRESULT VirtualListBox::OnCharToItem(WORD character) {
  // Control characters (Enter, Esc, Backspace, Ctrl with a letter) search nothing.
  if (character < ' ' || character == 0x7F) return -1;
  // A double-byte character may come whole, its lead byte in the high byte.
  std::string typed;
  // 0x8341, for example, becomes the bytes 0x83 and 0x41, in the order they have in a text.
  if (character > 0xFF) typed.push_back(static_cast<char>(character >> 8));
  typed.push_back(static_cast<char>(character & 0xFF));
  // The time is that of the message, so a delay in handling it does not count as a pause in
  // typing.
  typeAhead_.Type(typed, static_cast<std::uint32_t>(GetMessageTime()), folding_);
  // The caret the message carries is cut to 16 bits: the box tells it whole.
  const auto caret = SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0);
  const auto found = FindTypeAheadMatch(*items_, caret >= 0 ? std::optional(static_cast<std::size_t>(caret)) : std::nullopt,
                                        typeAhead_.Prefix(), typeAhead_.RepeatedLetter(), folding_);
  // Given the index, an extended-selection box would select from its anchor to the
  // entry, or nothing when it has no anchor (Wine): the move is done here instead.
  if (found) SelectByKeyboard(static_cast<int>(*found));
  // -2 tells the box that the key was dealt with entirely, so it does no search of its own; the -1
  // above leaves the key to it.
  return -2;
}

// ---- Memo ----

Memo::Memo(const MemoArgs& args) : Control(args), readOnly_(args.readOnly) {
  // Without ES_AUTOHSCROLL the memo wraps lines at its width. ES_WANTRETURN lets Enter start a new
  // line in a memo one types into.
  CreateHandle("EDIT",
               WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | (readOnly_ ? ES_READONLY : ES_WANTRETURN),
               WS_EX_CLIENTEDGE, args, Characters::Unicode);
  SendMessageW(hwnd_, EM_LIMITTEXT, 0, 0);
}

// Gives the lines as displayed: a typed line too wide for the memo comes back as several. Each one
// costs several messages to the window.
std::vector<std::wstring> Memo::WideLines() const {
  std::vector<std::wstring> lines;
  const auto count = SendMessageW(hwnd_, EM_GETLINECOUNT, 0, 0);
  for (LRESULT line = 0; line < count; ++line) {
    const auto start = SendMessageW(hwnd_, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    // EM_LINELENGTH takes the index of a character, not of a line, hence the EM_LINEINDEX before
    // it.
    const auto length = static_cast<std::size_t>(SendMessageW(hwnd_, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    // EM_GETLINE reads the buffer size, in characters, from the buffer's first one.
    std::wstring text(std::max<std::size_t>(length, 1) + 1, L'\0');
    // A line of 5 characters gets a buffer of 6 and the size 5. The size field has 16 bits, so at
    // most 65535 characters of a line are read.
    text[0] = static_cast<wchar_t>(std::min<std::size_t>(text.size() - 1, 0xFFFF));
    const auto copied = SendMessageW(hwnd_, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
    // EM_GETLINE writes no terminator, so the text is cut by the count. For an empty line this
    // also removes the size stored in the first character.
    text.resize(std::min(length, static_cast<std::size_t>(std::max<LRESULT>(0, copied))));
    lines.push_back(std::move(text));
  }
  // The edit counts one line even when it is empty, and a final line break counts as the start of
  // another.
  return WithoutEmptyLastLine(std::move(lines));
}

// Characters the ANSI code page lacks do not survive the conversion; whoever must detect them
// needs WideLines.
std::vector<std::string> Memo::Lines() const {
  std::vector<std::string> lines;
  for (const std::wstring& line : WideLines()) lines.push_back(AnsiFromWide(line));
  return lines;
}

void Memo::SetLines(const std::vector<std::string>& lines) { ShowEditText(*this, LinesToText(lines)); }

void Memo::SelectAll() {
  if (hwnd_) SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

std::optional<LRESULT> Memo::Intercept(UINT message, WPARAM wParam, LPARAM) {
  // Esc belongs to neither the memo nor the cancel button while a memo one types into
  // has the focus.
  if (!readOnly_ && (message == WM_KEYDOWN || message == WM_CHAR) && wParam == VK_ESCAPE) return 0;
  return std::nullopt;
}

// ---- Containers ----

Container::Container(const ControlArgs& args, DWORD style)
    : HostWindow(args.name), parent_(args.parent), host_(args.parent->Host()) {
  style |= WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (args.visible ? WS_VISIBLE : 0);
  // The unscaled bounds are kept, so that each Rescale starts from them and rounding does not add
  // up. Empty bounds mean that someone else places the container, as PlacePages does with pages.
  if (args.bounds != Rect{}) designBounds_ = args.bounds;
  CreateHandle(WS_EX_CONTROLPARENT, style, ParentHandle(args.parent), host_.Scaled(args.bounds), args.caption);
  // Registered only once its window exists; the destructor goes the opposite way, destroying the
  // window before it unregisters.
  host_.Register(*this);
}

void Container::Rescale() {
  if (!hwnd_) return;
  if (designBounds_) SetBounds(host_.Scaled(*designBounds_));
  InvalidateRect(hwnd_, nullptr, TRUE);
}

Container::~Container() {
  DestroyHandle();
  host_.Unregister(*this);
}

// Asks up through the nested containers, so that a panel or group box on a page gets the page's
// themed brush.
HBRUSH Container::BackgroundBrush() {
  if (auto* host = dynamic_cast<HostWindow*>(parent_)) return host->BackgroundBrush();
  return HostWindow::BackgroundBrush();
}

// Follows the same path as BackgroundBrush and gives the window whose origin a patterned brush
// must be aligned to; GroupBox::Paint uses the two together.
HWND Container::BackgroundOwner() {
  if (auto* host = dynamic_cast<HostWindow*>(parent_)) return host->BackgroundOwner();
  return HostWindow::BackgroundOwner();
}

LRESULT Container::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: return 0;  // only forms close; a child window never destroys itself
    case WM_PAINT: {
      // Needed even when Paint draws nothing: beginning and ending the paint validates the area,
      // and otherwise WM_PAINT would keep coming.
      const PaintDc dc(hwnd_);
      RECT client{};
      GetClientRect(hwnd_, &client);
      Paint(dc.Get(), client);
      return 0;
    }
    default: return HostWindow::HandleMessage(message, wParam, lParam);
  }
}

Panel::Panel(const PanelArgs& args) : Container(args, 0), bevel_(args.bevel) {}

void Panel::Paint(HDC dc, const RECT& client) {
  RECT edge = client;
  if (bevel_ == Bevel::Raised) DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
}

GroupBox::GroupBox(const ControlArgs& args) : Container(args, 0) {}

void GroupBox::Paint(HDC dc, const RECT& client) {
  const std::string caption = Text();
  const SelectedObject font(dc, Host().Font());
  SIZE textSize{};
  GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &textSize);
  RECT frame = client;
  // The top line runs through the middle of the caption: for text 16 high the frame starts at 8.
  // The caption's strip is then filled to interrupt the line.
  frame.top = textSize.cy / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!caption.empty()) {
    const WindowHost& form = Host();
    const int indent = form.Scaled(6);
    // At a scale of 1, a caption 50 wide gets a strip from 6 to 60 and is drawn from 8, which
    // leaves 2 free on either side.
    RECT textArea{indent, 0, indent + textSize.cx + form.Scaled(4), textSize.cy};
    POINT origin{0, 0};
    MapWindowPoints(hwnd_, BackgroundOwner(), &origin, 1);
    // Shifts the brush so that its pattern continues that of the background around it. For a group
    // box at (20, 30) in the owner the origin becomes (-20, -30).
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    FillRect(dc, &textArea, BackgroundBrush());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    textArea.left += form.Scaled(2);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &textArea, DT_SINGLELINE | DT_LEFT | DT_TOP);
  }
}

// ---- PageControl ----

PageControl::PageControl(const ControlArgs& args) : Control(args) {
  CreateHandle(WC_TABCONTROLA, WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, args);
  ScalePadding();
}

void PageControl::ScalePadding() {
  const WindowHost& form = Host();
  SendMessageA(hwnd_, TCM_SETPADDING, 0, MAKELPARAM(form.Scaled(6), form.Scaled(3)));
}

void PageControl::Rescale() {
  if (!hwnd_) return;
  // The padding changes the height of the tabs, so it is set before the base class rescales; pages
  // placed on a resulting WM_SIZE or WM_SETFONT then get the right area.
  ScalePadding();
  Control::Rescale();
}

// The pages are not owned here and may live longer. Each forgets this control, so that its
// destructor does not call RemovePage on one that is gone.
PageControl::~PageControl() {
  for (Page* page : pages_) page->DetachFromOwner();
}

int PageControl::ActivePageIndex() const { return static_cast<int>(SendMessageA(hwnd_, TCM_GETCURSEL, 0, 0)); }

// Null while no tab is selected. The upper bound matters during AddPage, where the tab exists
// before its page is in pages_.
Page* PageControl::ActivePage() const {
  const int index = ActivePageIndex();
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages are switched here. OnChange does not run;
// ChangePage adds it for what counts as a person's choice.
void PageControl::SelectPage(int index) {
  SendMessageA(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowActivePage();
}

void PageControl::ChangePage(int index) {
  SelectPage(index);
  if (OnChange) OnChange();
}

bool PageControl::TurnPage(bool forward) {
  SelectNextPage(forward);
  return true;
}

void PageControl::SelectNextPage(bool forward) {
  const int count = PageCount();
  if (count == 0) return;
  const int current = std::max(0, ActivePageIndex());
  // Goes round at both ends: with four pages, back from 0 gives (0 + 3) % 4 = 3 and forward from 3
  // gives 4 % 4 = 0. No selection counts as page 0.
  ChangePage((current + (forward ? 1 : count - 1)) % count);
}

LRESULT PageControl::OnNotify(const NMHDR& header) {
  if (header.code == static_cast<UINT>(TCN_SELCHANGE)) {
    ShowActivePage();
    if (OnChange) OnChange();
  }
  return 0;
}

std::optional<LRESULT> PageControl::Intercept(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE || message == WM_SETFONT) {
    // The tab control arranges its tabs first, since the area left for the pages follows from the
    // new size or font.
    const LRESULT result = CallDefault(message, wParam, lParam);
    PlacePages();
    return result;
  }
  return std::nullopt;
}

void PageControl::AddPage(Page& page) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  std::string caption = page.Caption();
  item.pszText = caption.data();
  // The tab goes in at the end, as the page does in pages_: a tab and its page must have the same
  // index, which ActivePage, SelectPage and RemovePage rely on.
  SendMessageA(hwnd_, TCM_INSERTITEMA, pages_.size(), reinterpret_cast<LPARAM>(&item));
  pages_.push_back(&page);
  if (ActivePageIndex() < 0) SendMessageA(hwnd_, TCM_SETCURSEL, 0, 0);
  PlacePages();
  ShowActivePage();
}

void PageControl::RemovePage(Page& page) {
  const auto found = std::find(pages_.begin(), pages_.end(), &page);
  if (found == pages_.end()) return;
  if (hwnd_) SendMessageA(hwnd_, TCM_DELETEITEM, static_cast<WPARAM>(found - pages_.begin()), 0);
  pages_.erase(found);
}

// TCM_ADJUSTRECT with FALSE turns the control's area into the part below the tabs. Hidden pages
// are sized too, so switching needs no new layout.
void PageControl::PlacePages() {
  RECT area{};
  GetClientRect(hwnd_, &area);
  SendMessageA(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (Page* page : pages_)
    page->SetBounds({area.left, area.top, area.right - area.left, area.bottom - area.top});
}

void PageControl::ShowActivePage() {
  Page* active = ActivePage();
  // Read before any page is hidden, because hiding a window may itself affect the focus.
  const HWND focus = GetFocus();
  bool focusHidden = false;
  // The new page is shown before the others are hidden, so the bare tab control does not appear
  // between them.
  if (active) active->SetVisible(true);
  for (Page* page : pages_) {
    if (page == active) continue;
    if (page->Handle() && focus && IsChild(page->Handle(), focus)) focusHidden = true;
    page->SetVisible(false);
  }
  // Keys must not go on to a control on a hidden page, so the tab control takes the focus.
  if (focusHidden) Focus();
}

// ---- Page ----

Page::Page(const ControlArgs& args) : Container(Hidden(args), 0), owner_(&PageControlOf(args.parent)), caption_(args.caption) {
  owner_->AddPage(*this);
}

Page::~Page() {
  if (owner_) owner_->RemovePage(*this);
}

bool Page::IsActive() const { return owner_ && owner_->ActivePage() == this; }

void Page::Select() {
  if (!owner_) return;
  for (int index = 0; index < owner_->PageCount(); ++index) {
    if (&owner_->PageAt(index) == this) owner_->SelectPage(index);
  }
}

HBRUSH Page::BackgroundBrush() { return themedBrush_ ? themedBrush_.get() : GetSysColorBrush(COLOR_BTNFACE); }

bool Page::AcceptsMnemonic(char letter) const { return owner_ && MnemonicIs(caption_, letter) && owner_->Reachable(); }

// Unlike Select this runs OnChange, as for a click on the tab, and puts the focus on the tabs. It
// needs an owner, so AcceptsMnemonic, which is false without one, has to be asked first.
void Page::ActivateMnemonic() {
  for (int index = 0; index < owner_->PageCount(); ++index) {
    if (&owner_->PageAt(index) == this) owner_->ChangePage(index);
  }
  owner_->Focus();
}

bool Page::HoldsMnemonicFocus() const { return owner_ && owner_->Focused() && IsActive(); }

// Draws the theme's tab body at the page's size into a bitmap and makes a pattern brush of it. The
// former brush goes first, so each early return leaves none and BackgroundBrush falls back to the
// system colour.
void Page::RenewThemedBrush() {
  themedBrush_.reset();
  if (!IsAppThemed() || !IsThemeActive()) return;
  HTHEME theme = OpenThemeData(hwnd_, L"TAB");
  if (!theme) return;
  RECT area{};
  GetClientRect(hwnd_, &area);
  if (area.right > 0 && area.bottom > 0) {
    const WindowDc screen(hwnd_);
    const UniqueMemoryDc memory(CreateCompatibleDC(screen.Get()));
    const UniqueBitmap bitmap(CreateCompatibleBitmap(screen.Get(), area.right, area.bottom));
    {
      // The inner block takes the bitmap out of the memory context before the brush is made from
      // it. The brush keeps its own copy, so the bitmap may go afterwards.
      const SelectedObject drawnOn(memory.get(), bitmap.get());
      DrawThemeBackground(theme, memory.get(), TABP_BODY, 0, &area, nullptr);
    }
    themedBrush_.reset(CreatePatternBrush(bitmap.get()));
  }
  CloseThemeData(theme);
}

LRESULT Page::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The brush depends on the page's size, the theme and the system colours, so a change of any of
  // them makes it anew before the message goes on.
  if (message == WM_SIZE || message == WM_THEMECHANGED || message == WM_SYSCOLORCHANGE) RenewThemedBrush();
  return Container::HandleMessage(message, wParam, lParam);
}

}  // namespace tarq::ui

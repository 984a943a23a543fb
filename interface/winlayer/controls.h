// The control kinds of the layer. Each is created from an Args struct with
// defaulted fields and turns its system notifications into named callbacks.
#pragma once

#include <windows.h>

#include <functional>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/case_folding.h"
#include "common/resource_owners.h"
#include "common/screen.h"
#include "interface/winlayer/list_box_accessible.h"
#include "interface/winlayer/list_items.h"
#include "interface/winlayer/type_ahead.h"
#include "interface/winlayer/window.h"

namespace tarq::ui {

class Label : public Control {
 public:
  explicit Label(const ControlArgs& args);
};

// A label with a font of its own whose size follows its text. A link label is drawn
// in the system's hyperlink colour and underlined, shows the hand pointer and reports
// clicks; the Tab key stops at it, and Enter or Space then opens it as a click does.
struct FittedLabelArgs : ControlArgs {
  int fontHeight = kWindowFontPixels;  // character height in pixels of a 96-DPI screen
  bool bold = false;
  bool link = false;
};

class FittedLabel : public Control {
 public:
  explicit FittedLabel(const FittedLabelArgs& args);
  ~FittedLabel() override;

  // Sets the text and sizes the label to it.
  void SetCaption(const std::string& text);
  std::function<void()> OnClick;

  void OnCommand(WORD code) override;
  void Rescale() override;
  std::optional<COLORREF> TextColour() const override;
  bool IsTabStop() const override { return link_; }
  bool WantsKey(UINT key) const override { return link_ && key == VK_RETURN; }

 protected:
  std::optional<LRESULT> Intercept(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The label's font at its form's density.
  void UseFont();
  UniqueFont font_;
  int fontHeight_;
  bool bold_;
  bool link_;
};

struct EditArgs : ControlArgs {
  bool password = false;  // every character shows as "*"
  int maxLength = 0;      // characters; 0: no limit (not the system's 30,000)
};

// An edit holds what is typed or pasted into it as UTF-16, every character of it
// (WideText); Text gives it in the ANSI code page, with best fit. Without a limit of
// its own it takes any length: nothing pasted is cut off without a word, and the
// program refuses what it cannot store when it stores it.
class Edit : public Control {
 public:
  explicit Edit(const EditArgs& args);
  bool IsTabStop() const override { return true; }
  void EnterByKeyboard() override;
  // Shows a text as set anew (caret at the start, nothing to undo); one the edit
  // already holds is not set again.
  void ShowText(std::string_view text);
  void SelectAll();
  // The selected range, [start, end).
  std::pair<int, int> Selection() const;
  // A grey text the edit shows while it is empty and does not have the focus (a cue
  // banner); the empty text shows none.
  void SetCueBanner(const std::wstring& text);
  std::wstring CueBanner() const;

 protected:
  // For a kind that makes a window of its own before the edit's (LabelledEdit).
  struct MadeLater {};
  explicit Edit(const ControlArgs& args, MadeLater);
  void CreateEdit(const EditArgs& args);
};

// An edit with its caption in a label 3 pixels above it; the label is enabled,
// shown and hidden with the edit, and Alt with the label's letter focuses the edit.
// The label is made first, so that it comes just before the edit in the z-order,
// where screen readers take the edit's name from.
class LabelledEdit : public Edit {
 public:
  explicit LabelledEdit(const EditArgs& args);
  void SetEnabled(bool enabled) override;
  void Rescale() override;
  void SetVisible(bool visible) override;
  bool AcceptsMnemonic(char letter) const override;
  void ActivateMnemonic() override { EnterByKeyboard(); }

 private:
  // The label's place follows the edit's: above it, as wide, one line of the font high.
  void PlaceLabel();
  std::unique_ptr<Label> label_;
};

// A control of the system's BUTTON class that a person presses: with the mouse,
// Space, its mnemonic letter (with or without Alt) or, for the default and cancel
// buttons, Enter and Esc. Every press fires OnClick.
class Clickable : public Control {
 public:
  // Presses the control as a mouse click does, with the click event.
  virtual void Click();
  std::function<void()> OnClick;

  bool IsTabStop() const override { return true; }
  bool TakesPlainMnemonics() const override { return true; }
  bool AcceptsMnemonic(char letter) const override;
  void ActivateMnemonic() override;
  void OnCommand(WORD code) override;

 protected:
  Clickable(const ControlArgs& args, DWORD buttonStyle);
};

class CheckBox : public Clickable {
 public:
  explicit CheckBox(const ControlArgs& args);
  bool Checked() const;
  // Sets the state without a click event, as loading values does.
  void SetChecked(bool checked);
  // Toggles the box, then the click event.
  void Click() override;
};

struct ButtonArgs : ControlArgs {
  bool isDefault = false;  // Enter presses it unless another button has the focus
  bool isCancel = false;   // Esc presses it
};

class Button : public Clickable {
 public:
  explicit Button(const ButtonArgs& args);
  bool PressByEnter() override;
};

enum class Selection { Single, Extended };

struct ListBoxArgs : ControlArgs {
  Selection selection = Selection::Single;
};

// What the two kinds of list box share: the selection and the caret, the keyboard,
// the events, and what screen readers get. A list box with a caption has a label of
// its own, never shown, made just before it so that it comes before it in the
// z-order, as a labelled edit's label does: a screen reader names the box by it. The
// box answers screen readers itself (list_box_accessible.h), and tells them when its
// caret or selection moves. Ctrl+F, F3 and Shift+F3 in the box are its window's to
// find entries with. Where its entries live is the kind's own: TextListBox or
// VirtualListBox.
class ListBox : public Control {
 public:
  ~ListBox() override;

  // Replaces every entry; no entry is selected afterwards.
  virtual void SetItems(std::vector<std::string> items) = 0;
  std::vector<std::string> Items() const;
  virtual int Count() const = 0;
  // Throws std::out_of_range for an index that names no entry, as the other calls do.
  virtual std::string Item(int index) const = 0;
  virtual void AddItem(std::string item) = 0;
  // The new entry is not selected, as with any replacement of an entry.
  virtual void SetItem(int index, std::string item) = 0;
  virtual void DeleteItem(int index) = 0;
  // Removes every selected entry; none is selected afterwards.
  virtual void DeleteSelected() = 0;

  // The selected entry of a single-selection box, the focused entry of an extended
  // one; -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  int SelectedCount() const;
  std::vector<int> SelectedIndices() const;
  void SetSelected(int index, bool selected);
  bool IsSelected(int index) const;
  bool MultiSelect() const { return extended_; }
  // The entry with the focus rectangle (in a single-selection box, the selected one
  // or where the selection would go); -1 when the box is empty.
  int CaretIndex() const;

  // What a person does with the keyboard, each firing OnClick: makes the entry the
  // caret and the only selected one, scrolled into view, as a plain arrow key does;
  // in a box that holds several, selects the entry or takes it out of the selection
  // and moves the caret to it, as Ctrl+Space does.
  void SelectByKeyboard(int index);
  void SetSelectedByPerson(int index, bool selected);

  // For screen readers: the text of the label just before the box in the z-order
  // (its own, or the plain label the layout puts there), without its mnemonic mark;
  // an entry's place in the client area, whether it is in view, and the entry at a
  // point of the client area.
  std::string AccessibleName() const;
  RECT EntryRect(int index) const;
  bool ShowsEntry(int index) const;
  std::optional<int> EntryAt(POINT client) const;

  // Fired on every change of the selection by mouse or keyboard, not by the program.
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  // Ctrl+F, and F3 or Shift+F3 (forward false) while the box has the focus.
  std::function<void()> OnFind;
  std::function<void(bool forward)> OnFindNext;

  bool IsTabStop() const override { return true; }
  void OnCommand(WORD code) override;

 protected:
  // dataStyle: the styles of the kind's own way of keeping its entries.
  ListBox(const ListBoxArgs& args, DWORD dataStyle);
  std::optional<LRESULT> Intercept(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RequireEntry(int index) const;
  // Tells screen readers (NotifyWinEvent) that the caret moved, while the box has
  // the focus, and that the selection changed.
  void TellCaret();
  void TellSelection();

 private:
  // True when the key was one of the find keys and went to their handler.
  bool FindKey(WPARAM key);
  LRESULT AnswerAccessibilityRequest(WPARAM flags);

  std::unique_ptr<Label> label_;
  bool extended_;
  UniqueComReference<ListBoxAccessible> accessible_;  // made when a screen reader first asks
  int toldCaret_ = -1;  // the caret screen readers were last told of while the box had the focus
};

// The system's list box, which holds the texts of its entries itself and searches
// them for typed letters: for a few hundred entries at the most, as every call that
// changes one repaints the box.
class TextListBox final : public ListBox {
 public:
  explicit TextListBox(const ListBoxArgs& args);

  void SetItems(std::vector<std::string> items) override;
  int Count() const override;
  std::string Item(int index) const override;
  void AddItem(std::string item) override;
  void SetItem(int index, std::string item) override;
  void DeleteItem(int index) override;
  void DeleteSelected() override;
};

// A list box whose entries the program keeps and the box only draws (a no-data
// owner-drawn box): fit for a million entries. The system cannot search such a box
// for typed letters, so it does so itself (type_ahead.h).
class VirtualListBox final : public ListBox {
 public:
  explicit VirtualListBox(const ListBoxArgs& args);

  // Shows the program's container from now on instead of the box's own (the
  // container must outlive the box), and tells the box that the container was
  // refilled behind its back.
  void ShowItemsOf(ListItems& items);
  void ItemsReplaced();

  void SetItems(std::vector<std::string> items) override;
  int Count() const override;
  std::string Item(int index) const override;
  void AddItem(std::string item) override;
  void SetItem(int index, std::string item) override;
  void DeleteItem(int index) override;
  void DeleteSelected() override;

  void Rescale() override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  LRESULT OnCharToItem(WORD character) override;

 private:
  std::unique_ptr<ListItems> ownedItems_;  // until the program shows its own
  ListItems* items_;
  TypeAhead typeAhead_;
  // The code page, and so its letter case, stays the same while the program runs.
  const CaseFolding folding_;
};

// A multi-line edit that wraps at its width, with a vertical scroll bar; Enter
// makes a new line and Esc is not passed on to the cancel button. It holds UTF-16
// and has no length limit, as an Edit.
struct MemoArgs : ControlArgs {
  bool readOnly = false;  // a text to read and select; Enter and Esc belong to the form
};

class Memo : public Control {
 public:
  explicit Memo(const MemoArgs& args);
  // The lines as displayed, a wrapped line being several; an empty last line is none.
  std::vector<std::wstring> WideLines() const;
  // The same in the ANSI code page, with best fit.
  std::vector<std::string> Lines() const;
  // Shown as Edit::ShowText shows a text.
  void SetLines(const std::vector<std::string>& lines);
  void SelectAll();

  bool IsTabStop() const override { return true; }
  bool WantsKey(UINT key) const override { return !readOnly_ && (key == VK_RETURN || key == VK_ESCAPE); }

 protected:
  std::optional<LRESULT> Intercept(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool readOnly_;
};

// A window for other controls inside a form: panels, group boxes and pages.
class Container : public HostWindow {
 public:
  WindowHost& Host() override { return host_; }
  HBRUSH BackgroundBrush() override;
  HWND BackgroundOwner() override;
  void Rescale() override;
  ~Container() override;

 protected:
  Container(const ControlArgs& args, DWORD style);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void Paint(HDC /*dc*/, const RECT& /*client*/) {}
  Window* parent_;

 private:
  WindowHost& host_;
};

enum class Bevel { None, Raised };

struct PanelArgs : ControlArgs {
  Bevel bevel = Bevel::None;
};

class Panel : public Container {
 public:
  explicit Panel(const PanelArgs& args);

 protected:
  void Paint(HDC dc, const RECT& client) override;

 private:
  Bevel bevel_;
};

class GroupBox : public Container {
 public:
  explicit GroupBox(const ControlArgs& args);

 protected:
  void Paint(HDC dc, const RECT& client) override;
};

class Page;

// A set of tab pages: the system tab control, with the pages as its child windows.
class PageControl : public Control {
 public:
  explicit PageControl(const ControlArgs& args);
  ~PageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  Page& PageAt(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }
  int ActivePageIndex() const;
  Page* ActivePage() const;
  // Shows the page as the program does, without the change event.
  void SelectPage(int index);
  // Shows the page as a click on its tab does, with the change event.
  void ChangePage(int index);
  void SelectNextPage(bool forward);
  std::function<void()> OnChange;

  bool IsTabStop() const override { return true; }
  bool TurnPage(bool forward) override;
  void Rescale() override;
  LRESULT OnNotify(const NMHDR& header) override;

 protected:
  std::optional<LRESULT> Intercept(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class Page;
  // The space around a tab's caption, the system's 6 by 3 pixels scaled, so that the
  // row of tabs grows with the screen's density as the font does.
  void ScalePadding();
  void AddPage(Page& page);
  void RemovePage(Page& page);
  void PlacePages();
  void ShowActivePage();
  std::vector<Page*> pages_;
};

// One page of a page control; its parent must be the page control.
class Page : public Container {
 public:
  explicit Page(const ControlArgs& args);
  ~Page() override;
  const std::string& Caption() const { return caption_; }
  bool IsActive() const;
  // Shows the page in its page control as the program does, without the change event.
  void Select();

  HBRUSH BackgroundBrush() override;
  HWND BackgroundOwner() override { return hwnd_; }
  bool AcceptsMnemonic(char letter) const override;
  void ActivateMnemonic() override;
  void FocusMnemonic() override { ActivateMnemonic(); }
  bool HoldsMnemonicFocus() const override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class PageControl;
  void DetachFromOwner() { owner_ = nullptr; }
  void RenewThemedBrush();
  PageControl* owner_;  // nullptr once the page control is gone
  std::string caption_;
  UniqueBrush themedBrush_;  // the tab page texture while visual styles are on
};

}  // namespace tarq::ui

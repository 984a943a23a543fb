// The controls of the main window, page by page, in Tab order: one row each, with
// the member that holds it (main_controls.h), its place, caption and hint, the field
// of the record it shows and edits, and the rule of its enabled state. Windows-free.
#pragma once

#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <variant>

#include "interface/control_rules.h"
#include "interface/main_controls.h"
#include "interface/winlayer/layout_table.h"
#include "store/records.h"

namespace tarq::ui {

// The client area, in pixels of a 96-DPI screen.
inline constexpr int kMainClientWidth = 594;
inline constexpr int kMainClientHeight = 422;

using MainControl = ControlMember<MainControls>;

// The field of the global settings or of the shown list that a control shows and
// edits: the window fills the control from it and takes it back from the control.
using FieldBinding = std::variant<std::monostate, store::ValueRow<store::GlobalSettings>::Field,
                                  store::ValueRow<store::MailingList>::Field>;

template <typename Record, typename Member>
constexpr FieldBinding Shows(Member Record::*field) {
  return typename store::ValueRow<Record>::Field(field);
}

struct MainLayoutRow {
  MainControl control;
  MainControl parent;  // none: the form
  std::string_view caption;  // the label's text for a labelled edit
  std::string_view hint;
  Rect bounds;  // in the parent's client area, pixels of a 96-DPI screen; a page fills its page control
  unsigned flags = 0;
  FieldBinding shows = {};
  std::optional<ControlRule> enabledWhen = std::nullopt;  // none: always enabled
};

std::span<const MainLayoutRow> MainWindowLayout();

// The row of the control; nullptr for one that is not in the layout.
const MainLayoutRow* LayoutRowOf(const MainControl& control);

// The row of the control that shows the field; nullptr when none does.
const MainLayoutRow* RowShowing(const FieldBinding& field);

// The name of the field a message gives for the row's control, and a screen reader
// for it: the caption of a labelled edit or of a list box (its label's), or of the
// label that stands before a memo.
std::string FieldNameOf(const MainLayoutRow& row);

}  // namespace tarq::ui

// A window's controls as a table that reads like the layout: one row per control,
// parents before their children and every parent's children in Tab order.
#pragma once

#include <span>
#include <string_view>

#include "window.h"

namespace tarq::ui {

class Form;

enum class Kind { Panel, GroupBox, PageControl, Page, Label, Edit, LabelledEdit, CheckBox, Button, ListBox, Memo };

// Properties that shape behaviour, combined with |.
enum LayoutFlag : unsigned {
  kHidden = 1u << 0,
  kPassword = 1u << 1,       // edits: every character shows as "*"
  kMultiSelect = 1u << 2,    // list boxes: several entries with Shift and Ctrl
  kManyEntries = 1u << 3,    // list boxes: entries kept by the program, box only draws them
  kDefaultButton = 1u << 4,  // Enter presses it
  kCancelButton = 1u << 5,   // Esc presses it
  kRaisedBevel = 1u << 6,    // panels
};

struct LayoutRow {
  std::string_view parent;  // empty for the form itself
  std::string_view name;
  Kind kind;
  std::string_view caption;  // the label's text for a labelled edit
  std::string_view hint;
  Rect bounds;  // in the parent's client area, pixels of a 96-DPI screen; a page fills its page control
  unsigned flags = 0;
};

// Creates every row's control, owned by the form. Throws std::logic_error for a
// parent that is not created before its children.
void BuildLayout(Form& form, std::span<const LayoutRow> rows);

}  // namespace tarq::ui

// A window's controls as a table that reads like the layout: one row per control
// (LayoutRow, layout_table.h), parents before their children and every parent's
// children in Tab order. A row names the member that holds its control, its parent's
// member (or none for the form), caption, hint, bounds in pixels of a 96-DPI screen
// and flags; a window's own row type may carry more columns, which the layout leaves
// to the window.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "form.h"
#include "layout_table.h"

namespace tarq::ui {

// What one row makes.
struct ControlSpec {
  Kind kind;
  std::string_view name;
  Window* parent;  // a form, a container or a page
  std::string_view caption;  // the label's text for a labelled edit
  std::string_view hint;
  Rect bounds;  // in the parent's client area, pixels of a 96-DPI screen; a page fills its page control
  unsigned flags = 0;
  int fontHeight = 0;  // a fitted label's characters, in pixels of a 96-DPI screen
};

// Creates the control, owned by the form.
Window& CreateControl(Form& form, const ControlSpec& what);

// Creates every row's control and puts it into its member of `controls`. Throws
// std::logic_error for a row that comes before its parent's.
template <typename Controls, typename Rows>
void BuildLayout(Form& form, Controls& controls, const Rows& rows) {
  for (const auto& row : rows) {
    Window* parent = &form;
    if (row.parent) {
      parent = row.parent.Of(controls);
      if (!parent) throw std::logic_error("Layout: " + std::string(row.control.Name()) + " comes before its parent");
    }
    ControlSpec what{row.control.ControlKind(), row.control.Name(), parent, row.caption, row.hint, row.bounds,
                     row.flags};
    if constexpr (requires { row.fontHeight; }) what.fontHeight = row.fontHeight;
    row.control.Set(controls, CreateControl(form, what));
  }
}

}  // namespace tarq::ui

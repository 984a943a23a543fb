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
#include <type_traits>

#include "interface/winlayer/controls.h"
#include "interface/winlayer/form.h"
#include "interface/winlayer/layout_table.h"

namespace tarq::ui {

// What one row makes, whatever its kind.
struct ControlSpec {
  std::string_view name;
  Window* parent;  // a form, a container or a page
  std::string_view caption;  // the label's text for a labelled edit
  std::string_view hint;
  Rect bounds;  // in the parent's client area, pixels of a 96-DPI screen; a page fills its page control
  unsigned flags = 0;
  int fontHeight = 0;  // a fitted label's characters, in pixels of a 96-DPI screen
};

// The arguments every kind takes from its row.
template <typename Args>
Args ArgsOf(const ControlSpec& what) {
  Args args;
  args.parent = what.parent;
  args.name = std::string(what.name);
  args.caption = std::string(what.caption);
  args.hint = std::string(what.hint);
  args.bounds = what.bounds;
  args.visible = (what.flags & kHidden) == 0;
  return args;
}

// Creates a control of the kind, owned by the form: each kind a row's member can
// hold (layout_table.h) with the flags that concern it.
template <typename Kind>
Kind& CreateControl(Form& form, const ControlSpec& what) {
  if constexpr (std::is_same_v<Kind, Panel>) {
    auto args = ArgsOf<PanelArgs>(what);
    args.bevel = (what.flags & kRaisedBevel) ? Bevel::Raised : Bevel::None;
    return form.Create<Panel>(args);
  } else if constexpr (std::is_same_v<Kind, FittedLabel>) {
    auto args = ArgsOf<FittedLabelArgs>(what);
    if (what.fontHeight != 0) args.fontHeight = what.fontHeight;
    args.bold = (what.flags & kBold) != 0;
    args.link = (what.flags & kLink) != 0;
    return form.Create<FittedLabel>(args);
  } else if constexpr (std::is_same_v<Kind, LabelledEdit>) {
    auto args = ArgsOf<EditArgs>(what);
    args.password = (what.flags & kPassword) != 0;
    return form.Create<LabelledEdit>(args);
  } else if constexpr (std::is_same_v<Kind, Button>) {
    auto args = ArgsOf<ButtonArgs>(what);
    args.isDefault = (what.flags & kDefaultButton) != 0;
    args.isCancel = (what.flags & kCancelButton) != 0;
    return form.Create<Button>(args);
  } else if constexpr (std::is_base_of_v<ListBox, Kind>) {
    auto args = ArgsOf<ListBoxArgs>(what);
    args.selection = (what.flags & kMultiSelect) ? Selection::Extended : Selection::Single;
    return form.Create<Kind>(args);
  } else if constexpr (std::is_same_v<Kind, Memo>) {
    auto args = ArgsOf<MemoArgs>(what);
    args.readOnly = (what.flags & kReadOnly) != 0;
    return form.Create<Memo>(args);
  } else {
    // Group boxes, page controls, pages, labels and check boxes take no flags of their own.
    return form.Create<Kind>(ArgsOf<ControlArgs>(what));
  }
}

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
    ControlSpec what{row.control.Name(), parent, row.caption, row.hint, row.bounds, row.flags};
    if constexpr (requires { row.fontHeight; }) what.fontHeight = row.fontHeight;
    row.control.Set(controls, [&]<typename Kind>(std::type_identity<Kind>) -> Kind& {
      return CreateControl<Kind>(form, what);
    });
  }
}

}  // namespace tarq::ui

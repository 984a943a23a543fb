#include "layout.h"

#include <stdexcept>
#include <string>

#include "controls.h"
#include "form.h"

namespace tarq::ui {
namespace {

template <typename Args>
Args ArgsOf(Form& form, const LayoutRow& row) {
  Args args;
  if (row.parent.empty()) {
    args.parent = &form;
  } else {
    args.parent = form.Find(row.parent);
    if (!args.parent) throw std::logic_error("Layout: " + std::string(row.name) + " comes before its parent");
  }
  args.name = std::string(row.name);
  args.caption = std::string(row.caption);
  args.hint = std::string(row.hint);
  args.bounds = row.bounds;
  args.visible = (row.flags & kHidden) == 0;
  return args;
}

}  // namespace

void BuildLayout(Form& form, std::span<const LayoutRow> rows) {
  for (const LayoutRow& row : rows) {
    switch (row.kind) {
      case Kind::Panel: {
        auto args = ArgsOf<PanelArgs>(form, row);
        args.bevel = (row.flags & kRaisedBevel) ? Bevel::Raised : Bevel::None;
        form.Create<Panel>(args);
        break;
      }
      case Kind::GroupBox: form.Create<GroupBox>(ArgsOf<ControlArgs>(form, row)); break;
      case Kind::PageControl: form.Create<PageControl>(ArgsOf<ControlArgs>(form, row)); break;
      case Kind::Page: form.Create<Page>(ArgsOf<ControlArgs>(form, row)); break;
      case Kind::Label: form.Create<Label>(ArgsOf<ControlArgs>(form, row)); break;
      case Kind::Edit:
      case Kind::LabelledEdit: {
        auto args = ArgsOf<EditArgs>(form, row);
        args.password = (row.flags & kPassword) != 0;
        if (row.kind == Kind::Edit)
          form.Create<Edit>(args);
        else
          form.Create<LabelledEdit>(args);
        break;
      }
      case Kind::CheckBox: form.Create<CheckBox>(ArgsOf<ControlArgs>(form, row)); break;
      case Kind::Button: {
        auto args = ArgsOf<ButtonArgs>(form, row);
        args.isDefault = (row.flags & kDefaultButton) != 0;
        args.isCancel = (row.flags & kCancelButton) != 0;
        form.Create<Button>(args);
        break;
      }
      case Kind::ListBox: {
        auto args = ArgsOf<ListBoxArgs>(form, row);
        args.selection = (row.flags & kMultiSelect) ? Selection::Extended : Selection::Single;
        args.ownItems = (row.flags & kManyEntries) != 0;
        form.Create<ListBox>(args);
        break;
      }
      case Kind::Memo: form.Create<Memo>(ArgsOf<ControlArgs>(form, row)); break;
    }
  }
}

}  // namespace tarq::ui

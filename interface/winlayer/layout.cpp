#include "layout.h"

#include <string>

#include "controls.h"

namespace tarq::ui {
namespace {

// Fields not set here keep the defaults of Args, so each case need only add what is special to its
// kind.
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

}  // namespace

Window& CreateControl(Form& form, const ControlSpec& what) {
  switch (what.kind) {
    case Kind::Panel: {
      auto args = ArgsOf<PanelArgs>(what);
      args.bevel = (what.flags & kRaisedBevel) ? Bevel::Raised : Bevel::None;
      return form.Create<Panel>(args);
    }
    case Kind::GroupBox: return form.Create<GroupBox>(ArgsOf<ControlArgs>(what));
    case Kind::PageControl: return form.Create<PageControl>(ArgsOf<ControlArgs>(what));
    case Kind::Page: return form.Create<Page>(ArgsOf<ControlArgs>(what));
    case Kind::Label: return form.Create<Label>(ArgsOf<ControlArgs>(what));
    case Kind::FittedLabel: {
      auto args = ArgsOf<FittedLabelArgs>(what);
      if (what.fontHeight != 0) args.fontHeight = what.fontHeight;
      args.bold = (what.flags & kBold) != 0;
      args.link = (what.flags & kLink) != 0;
      return form.Create<FittedLabel>(args);
    }
    case Kind::LabelledEdit: {
      auto args = ArgsOf<EditArgs>(what);
      args.password = (what.flags & kPassword) != 0;
      return form.Create<LabelledEdit>(args);
    }
    case Kind::CheckBox: return form.Create<CheckBox>(ArgsOf<ControlArgs>(what));
    case Kind::Button: {
      auto args = ArgsOf<ButtonArgs>(what);
      args.isDefault = (what.flags & kDefaultButton) != 0;
      args.isCancel = (what.flags & kCancelButton) != 0;
      return form.Create<Button>(args);
    }
    case Kind::ListBox: {
      auto args = ArgsOf<ListBoxArgs>(what);
      args.selection = (what.flags & kMultiSelect) ? Selection::Extended : Selection::Single;
      args.ownItems = (what.flags & kManyEntries) != 0;
      return form.Create<ListBox>(args);
    }
    case Kind::Memo: {
      auto args = ArgsOf<MemoArgs>(what);
      args.readOnly = (what.flags & kReadOnly) != 0;
      return form.Create<Memo>(args);
    }
  }
  throw std::logic_error("Layout: " + std::string(what.name) + " is of no kind the layout knows");
}

}  // namespace tarq::ui

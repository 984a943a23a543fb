#include "layout.h"

#include <string>

#include "controls.h"

namespace tarq::ui {
namespace {

template <typename Args>
Args ArgsOf(const ControlSpec& spec) {
  Args args;
  args.parent = spec.parent;
  args.name = std::string(spec.name);
  args.caption = std::string(spec.caption);
  args.hint = std::string(spec.hint);
  args.bounds = spec.bounds;
  args.visible = (spec.flags & kHidden) == 0;
  return args;
}

}  // namespace

Window& CreateControl(Form& form, const ControlSpec& spec) {
  switch (spec.kind) {
    case Kind::Panel: {
      auto args = ArgsOf<PanelArgs>(spec);
      args.bevel = (spec.flags & kRaisedBevel) ? Bevel::Raised : Bevel::None;
      return form.Create<Panel>(args);
    }
    case Kind::GroupBox: return form.Create<GroupBox>(ArgsOf<ControlArgs>(spec));
    case Kind::PageControl: return form.Create<PageControl>(ArgsOf<ControlArgs>(spec));
    case Kind::Page: return form.Create<Page>(ArgsOf<ControlArgs>(spec));
    case Kind::Label: return form.Create<Label>(ArgsOf<ControlArgs>(spec));
    case Kind::FittedLabel: {
      auto args = ArgsOf<FittedLabelArgs>(spec);
      if (spec.fontHeight != 0) args.fontHeight = spec.fontHeight;
      args.bold = (spec.flags & kBold) != 0;
      args.link = (spec.flags & kLink) != 0;
      return form.Create<FittedLabel>(args);
    }
    case Kind::LabelledEdit: {
      auto args = ArgsOf<EditArgs>(spec);
      args.password = (spec.flags & kPassword) != 0;
      return form.Create<LabelledEdit>(args);
    }
    case Kind::CheckBox: return form.Create<CheckBox>(ArgsOf<ControlArgs>(spec));
    case Kind::Button: {
      auto args = ArgsOf<ButtonArgs>(spec);
      args.isDefault = (spec.flags & kDefaultButton) != 0;
      args.isCancel = (spec.flags & kCancelButton) != 0;
      return form.Create<Button>(args);
    }
    case Kind::ListBox: {
      auto args = ArgsOf<ListBoxArgs>(spec);
      args.selection = (spec.flags & kMultiSelect) ? Selection::Extended : Selection::Single;
      args.ownItems = (spec.flags & kManyEntries) != 0;
      return form.Create<ListBox>(args);
    }
    case Kind::Memo: return form.Create<Memo>(ArgsOf<ControlArgs>(spec));
  }
  throw std::logic_error("Layout: " + std::string(spec.name) + " is of no kind the layout knows");
}

}  // namespace tarq::ui

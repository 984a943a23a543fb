// What a window's layout table is made of, Windows-free: the kinds of control, the
// properties a row may give them, and the typed handle by which a row names the
// member of the window's controls struct that holds its control. A row names its
// control once, as TARQ_CONTROL(Controls, member); the control's kind is the type of
// the member, its name the member's name.
#pragma once

#include <cstddef>
#include <type_traits>
#include <string_view>
#include <variant>

#include "common/rect.h"

namespace tarq::ui {

// The layer's rectangles are the layout's (rect.h).
using tarq::Rect;

class Window;
class Panel;
class GroupBox;
class PageControl;
class Page;
class Label;
class FittedLabel;
class LabelledEdit;
class CheckBox;
class Button;
class TextListBox;
class VirtualListBox;
class Memo;

// Properties that shape behaviour, combined with |.
enum LayoutFlag : unsigned {
  kHidden = 1u << 0,
  kPassword = 1u << 1,       // edits: every character shows as "*"
  kMultiSelect = 1u << 2,    // list boxes: several entries with Shift and Ctrl
  kDefaultButton = 1u << 4,  // Enter presses it
  kCancelButton = 1u << 5,   // Esc presses it
  kRaisedBevel = 1u << 6,    // panels
  kBold = 1u << 7,           // fitted labels
  kLink = 1u << 8,           // fitted labels: the hyperlink colour, underlined, a Tab stop, clicks reported
  kReadOnly = 1u << 9,       // memos: a text to read and select, not to edit
};

// The member of Controls (a struct of control pointers, or one derived from such
// structs) that holds one control, with the control's name; or none, which as a
// row's parent stands for the form itself. The kinds a layout makes are the
// alternatives of its member: one list, which the layout's creation follows.
template <typename Controls>
class ControlMember {
  template <typename... Kinds>
  using OneOf = std::variant<std::monostate, Kinds* Controls::*...>;
  using Member = OneOf<Panel, GroupBox, PageControl, Page, Label, FittedLabel, LabelledEdit, CheckBox, Button,
                       TextListBox, VirtualListBox, Memo>;

  // The kind of control a member holds.
  template <typename MemberPointer>
  struct KindOf;
  template <typename Kind>
  struct KindOf<Kind* Controls::*> {
    using type = Kind;
  };

 public:
  constexpr ControlMember() = default;
  template <typename Control, typename Owner>
  constexpr ControlMember(Control* Owner::*member, std::string_view name)
      : member_(static_cast<Control* Controls::*>(member)), name_(name) {}

  constexpr explicit operator bool() const { return member_.index() != 0; }
  // Whether the member holds a control of the kind.
  template <typename Kind>
  constexpr bool Is() const {
    return std::holds_alternative<Kind* Controls::*>(member_);
  }
  constexpr std::string_view Name() const { return name_; }
  constexpr bool operator==(const ControlMember& other) const { return member_ == other.member_; }

  // The Windows side, where the control classes are complete:
  // The control the member holds in `controls`, as a Window; nullptr before it is
  // made.
  Window* Of(const Controls& controls) const {
    return Visit(controls, [](auto& control) -> Window* { return &control; });
  }
  // Calls visit(control) with the control the member holds, as its own kind, and
  // gives what it gives; nothing is called for a member not yet made, or none.
  template <typename Visitor>
  auto Visit(const Controls& controls, Visitor&& visit) const {
    using Result = decltype(visit(std::declval<Panel&>()));
    return std::visit(
        [&](auto member) -> Result {
          if constexpr (std::is_same_v<decltype(member), std::monostate>) {
            return Result();
          } else {
            auto* control = controls.*member;
            return control ? visit(*control) : Result();
          }
        },
        member_);
  }
  // Puts into the member the control make(std::type_identity<Kind>{}) gives, Kind
  // being the member's kind.
  template <typename Make>
  void Set(Controls& controls, Make&& make) const {
    std::visit(
        [&](auto member) {
          if constexpr (!std::is_same_v<decltype(member), std::monostate>)
            controls.*member = &make(std::type_identity<typename KindOf<decltype(member)>::type>{});
        },
        member_);
  }

 private:
  Member member_;
  std::string_view name_;
};

// A row of a window's layout table; a window whose rows carry more columns (the
// main window's bindings and rules) has a row type of its own with these fields.
template <typename Controls>
struct LayoutRow {
  ControlMember<Controls> control;
  ControlMember<Controls> parent = {};  // none: the form
  std::string_view caption = {};        // the label's text for a labelled edit
  std::string_view hint = {};
  Rect bounds = {};  // in the parent's client area, pixels of a 96-DPI screen; a page fills its page control
  unsigned flags = 0;
  int fontHeight = 0;  // a fitted label's characters, in pixels of a 96-DPI screen; 0: the kind's own
};

}  // namespace tarq::ui

// The row's handle of the control held in Controls::member, named as the member.
#define TARQ_CONTROL(Controls, member) ::tarq::ui::ControlMember<Controls>(&Controls::member, #member)

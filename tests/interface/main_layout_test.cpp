// The main window's layout table, without Windows: every control fits its place.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "interface/main_layout.h"
#include "interface/winlayer/layout_rules.h"

namespace {

using tarq::ui::MainLayoutRow;
using tarq::ui::MainWindowLayout;
using tarq::Rect;

// The label of a labelled edit takes one line of the 13-pixel window font (16
// pixels) above the edit.
constexpr int kLabelLineHeight = 16;

// What a row takes of its parent: its bounds, and a labelled edit's label above them.
std::vector<Rect> Areas(const MainLayoutRow& row) {
  std::vector<Rect> areas{row.bounds};
  if (row.control.Is<tarq::ui::LabelledEdit>())
    areas.push_back({row.bounds.x, tarq::ui::LabelTop(row.bounds.y, kLabelLineHeight), row.bounds.width,
                     kLabelLineHeight});
  return areas;
}

// All four comparisons are strict, so rectangles that share an edge do not overlap: with a at x 0
// and width 10 and b at x 10, b.x < a.x + a.width is 10 < 10, which is false.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(MainLayout, NoTwoControlsOfOneParentOverlapNorDoesAnEditsLabel) {
  const auto layout = MainWindowLayout();
  for (std::size_t i = 0; i < layout.size(); ++i)
    for (std::size_t j = i + 1; j < layout.size(); ++j) {
      const MainLayoutRow& a = layout[i];
      const MainLayoutRow& b = layout[j];
      // A page fills its page control: the pages of one control lie on top of each other.
      if (!(a.parent == b.parent) || a.control.Is<tarq::ui::Page>()) continue;
      for (const Rect& areaA : Areas(a))
        for (const Rect& areaB : Areas(b))
          EXPECT_FALSE(Overlap(areaA, areaB)) << a.control.Name() << " and " << b.control.Name();
    }
}

TEST(MainLayout, EveryControlLiesWithinItsParent) {
  for (const MainLayoutRow& row : MainWindowLayout()) {
    if (row.control.Is<tarq::ui::Page>()) continue;
    // A page is as large as its page control at the most.
    const MainLayoutRow* parent = tarq::ui::LayoutRowOf(row.parent);
    if (parent && parent->control.Is<tarq::ui::Page>()) parent = tarq::ui::LayoutRowOf(parent->parent);
    const Rect within = parent ? parent->bounds : Rect{0, 0, tarq::ui::kMainClientWidth, tarq::ui::kMainClientHeight};
    for (const Rect& area : Areas(row)) {
      EXPECT_GE(area.x, 0) << row.control.Name();
      EXPECT_GE(area.y, 0) << row.control.Name();
      EXPECT_LE(area.x + area.width, within.width) << row.control.Name();
      EXPECT_LE(area.y + area.height, within.height) << row.control.Name();
    }
  }
}

TEST(MainLayout, EveryParentComesBeforeItsChildren) {
  const auto layout = MainWindowLayout();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (!layout[i].parent) continue;
    const MainLayoutRow* parent = tarq::ui::LayoutRowOf(layout[i].parent);
    ASSERT_NE(parent, nullptr) << layout[i].control.Name();
    // Comparing addresses stands for comparing positions. This holds because LayoutRowOf has to
    // return a pointer into the same table that layout refers to; a lookup returning a copy would
    // break the check.
    EXPECT_LT(parent, &layout[i]) << layout[i].control.Name();
  }
}

TEST(MainLayout, FieldsAreNamedByTheirLabels) {
  const struct {
    const char* control;
    const char* field;
  } cases[] = {
      {"e_Admin", "Administrator's mail"},
      {"e_SMTPPort", "Port"},
      {"m_Signature", "Signature"},
      {"m_RegInfo", "Registration info"},
      {"lb_Banned", "Banned addresses"},
      {"lb_Lists", "Lists"},
      {"lb_Members", "Members"},
  };
  for (const auto& c : cases) {
    const MainLayoutRow* found = nullptr;
    for (const MainLayoutRow& row : MainWindowLayout())
      if (row.control.Name() == c.control) found = &row;
    ASSERT_NE(found, nullptr) << c.control;
    EXPECT_EQ(tarq::ui::FieldNameOf(*found), c.field);
  }
}

TEST(MainLayout, EveryShownFieldHasItsValueAndOneControl) {
  std::vector<const MainLayoutRow*> showing;
  for (const MainLayoutRow& row : MainWindowLayout()) {
    // The empty alternative marks a control that shows no stored field, such as a button.
    if (std::holds_alternative<std::monostate>(row.shows)) continue;
    // Looking the field up again must lead back to this very row. If two rows showed one field,
    // the lookup could return one of them at most, and the other would fail here.
    EXPECT_EQ(tarq::ui::RowShowing(row.shows), &row) << row.control.Name() << " shows a field another control shows";
    if (const auto* settings = std::get_if<tarq::store::ValueRow<tarq::store::GlobalSettings>::Field>(&row.shows))
      EXPECT_NE(tarq::store::RowOf<tarq::store::GlobalSettings>(*settings), nullptr) << row.control.Name();
    else
      EXPECT_NE(tarq::store::RowOf<tarq::store::MailingList>(
                    std::get<tarq::store::ValueRow<tarq::store::MailingList>::Field>(row.shows)),
                nullptr)
          << row.control.Name();
  }
}

// The type of the field a member pointer names.
template <typename Member>
struct FieldType;
template <typename Type, typename Record>
struct FieldType<Type Record::*> {
  using type = Type;
};

// The window binds a control to its field by the two types: a labelled edit shows a
// text (a number or a password), a check box a flag, a memo or a list box of texts a
// list of texts.
TEST(MainLayout, EveryShownFieldIsShownByAControlOfItsKind) {
  using namespace tarq::ui;
  std::size_t checked = 0;
  for (const MainLayoutRow& row : MainWindowLayout()) {
    const auto check = [&](auto field) {
      using Type = typename FieldType<decltype(field)>::type;
      if constexpr (std::is_same_v<Type, bool>)
        EXPECT_TRUE(row.control.Is<CheckBox>()) << row.control.Name();
      else if constexpr (std::is_same_v<Type, std::string>)
        EXPECT_TRUE(row.control.Is<LabelledEdit>()) << row.control.Name();
      else
        EXPECT_TRUE(row.control.Is<Memo>() || row.control.Is<TextListBox>()) << row.control.Name();
      ++checked;
    };
    if (const auto* settings = std::get_if<tarq::store::ValueRow<tarq::store::GlobalSettings>::Field>(&row.shows))
      std::visit(check, *settings);
    if (const auto* list = std::get_if<tarq::store::ValueRow<tarq::store::MailingList>::Field>(&row.shows))
      std::visit(check, *list);
  }
  EXPECT_GT(checked, 30u);
}

}  // namespace

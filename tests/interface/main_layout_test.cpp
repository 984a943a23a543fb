// The main window's layout table, without Windows: every control fits its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_rules.h"
#include "main_layout.h"

namespace {

using tarq::ui::Kind;
using tarq::ui::MainLayoutRow;
using tarq::ui::MainWindowLayout;
using tarq::ui::Rect;

// The label of a labelled edit takes one line of the 13-pixel window font (16
// pixels) above the edit.
constexpr int kLabelLineHeight = 16;

// What a row takes of its parent: its bounds, and a labelled edit's label above them.
std::vector<Rect> Areas(const MainLayoutRow& row) {
  std::vector<Rect> areas{row.bounds};
  if (row.control.ControlKind() == Kind::LabelledEdit)
    areas.push_back({row.bounds.x, tarq::ui::LabelTop(row.bounds.y, kLabelLineHeight), row.bounds.width,
                     kLabelLineHeight});
  return areas;
}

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
      if (!(a.parent == b.parent) || a.control.ControlKind() == Kind::Page) continue;
      for (const Rect& areaA : Areas(a))
        for (const Rect& areaB : Areas(b))
          EXPECT_FALSE(Overlap(areaA, areaB)) << a.control.Name() << " and " << b.control.Name();
    }
}

TEST(MainLayout, EveryControlLiesWithinItsParent) {
  for (const MainLayoutRow& row : MainWindowLayout()) {
    if (row.control.ControlKind() == Kind::Page) continue;
    // A page is as large as its page control at the most.
    const MainLayoutRow* parent = tarq::ui::LayoutRowOf(row.parent);
    if (parent && parent->control.ControlKind() == Kind::Page) parent = tarq::ui::LayoutRowOf(parent->parent);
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
    if (std::holds_alternative<std::monostate>(row.shows)) continue;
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

}  // namespace

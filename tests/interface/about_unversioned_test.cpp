// The About box in a program without a version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include "interface/unit_Interface_About.h"
#include "interface/unit_Interface_Main.h"
#include "interface/winlayer/application.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::kInterfaceTitle;

// The box is built with default options, as no link is opened here. An empty version text must be
// neither an error nor a reason to move the other labels.
TEST(AboutBoxWithoutVersion, ShowsAnEmptyVersionLineAndPlacesTheOtherLabelsAsUsual) {
  Application::Instance().SetTitle(kInterfaceTitle);
  tarq::test::ErrorBoxRecorder errors;
  Tform_About about;
  about.Show();
  tarq::test::PumpFor(50);

  EXPECT_EQ(about.l_Version->Text(), "");
  EXPECT_EQ(about.l_Version->Bounds().width, 0);
  const int outer = about.Bounds().width;
  // With a width of 0 the usual formula leaves the middle itself: outer / 2 - 0.
  EXPECT_EQ(about.l_Version->Bounds().x, outer / 2);
  for (Window* control : std::initializer_list<Window*>{about.l_Name, about.l_Copyright, about.l_Web, about.l_Mail,
                                                        about.b_OK}) {
    SCOPED_TRACE(control->Name());
    // Rules out labels that are empty too, which would satisfy the centring check without showing
    // anything.
    EXPECT_GT(control->Bounds().width, 0);
    EXPECT_EQ(control->Bounds().x, outer / 2 - control->Bounds().width / 2);
  }
  EXPECT_EQ(about.l_Name->Text(), "Vardel Quorin");
  EXPECT_EQ(about.l_Copyright2->Bounds().x, about.l_Copyright->Bounds().x);
  EXPECT_TRUE(errors.texts.empty());
}

}  // namespace

// Finding a member in a list of a hundred thousand, by real keys in the member box
// and in the real find box and message boxes.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/windows_text.h"
#include "interface/winlayer/dialogs.h"
#include "tests/interface/edited_list_fixture.h"
#include "tests/support/numbered_members.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::ChildTexts;
using tarq::test::DialogDriver;
using tarq::test::PressKey;
using tarq::test::SendKeyPress;
using tarq::test::SendTypedText;
using tarq::test::WindowText;

constexpr char kTitle[] = "Vardel Quorin";

// The texts a message box shows (Wine gives it a label for its icon too, empty).
std::vector<std::string> MessageTexts(HWND box) {
  std::vector<std::string> texts;
  for (std::string& text : ChildTexts(box, "Static"))
    if (!text.empty()) texts.push_back(std::move(text));
  return texts;
}

class MemberFindTest : public tarq::test::EditedListTest {
 protected:
  // The entry is the only one selected and the caret's, in view, and the member
  // buttons follow the selection.
  void ExpectFoundAt(int index) {
    const ListBox& box = *form->lb_Members;
    EXPECT_EQ(box.SelectedIndices(), std::vector<int>{index});
    EXPECT_EQ(box.CaretIndex(), index);
    EXPECT_TRUE(box.ShowsEntry(index)) << "scrolled into view";
    EXPECT_TRUE(form->b_Edit->Enabled());
  }

  Win32Dialogs realDialogs{[this] { return form ? form->Handle() : nullptr; }};
};

TEST_F(MemberFindTest, CtrlFFindsATextAnywhereOrAPatternAndF3AndShiftF3FindItAgainEitherWayRoundTheList) {
  tarq::store::MemberList members = tarq::test::NumberedMembers(100'000, "member", "example.org");
  members.Replace(10, "John.Smith@example.org");
  members.Replace(50'000, "smithers@example.net");
  members.Replace(99'990, "asmith@example.com");
  auto& f = EditedList(members, &realDialogs);
  ASSERT_EQ(GetFocus(), f.lb_Members->Handle());

  // Ctrl+F: the find box; typed and Enter. The text is found anywhere in an
  // address, letter case aside, from the caret (the first member) on.
  std::vector<std::string> prompts;
  std::string startText;
  {
    DialogDriver driver(kTitle, [&](HWND box) {
      prompts = ChildTexts(box, "Static");
      startText = WindowText(FindWindowExA(box, nullptr, "Edit", nullptr));
      SendTypedText(L"SMITH");
      SendKeyPress(VK_RETURN);
    });
    PressKey('F', {VK_CONTROL});
    ASSERT_TRUE(driver.found);
  }
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("F3"), std::string::npos) << prompts[0];
  EXPECT_EQ(startText, "");
  ExpectFoundAt(10);

  // F3 and Shift+F3, each from the caret; going round the end is told, in a message
  // closed with Enter.
  const struct {
    const char* what;
    std::vector<WORD> modifiers;
    int found;
    const char* told;
  } steps[] = {
      {"F3", {}, 50'000, nullptr},
      {"F3 again", {}, 99'990, nullptr},
      {"F3 past the end", {}, 10, "The search went past the last member and on from the first."},
      {"Shift+F3 past the beginning", {VK_SHIFT}, 99'990, "The search went past the first member and on from the last."},
      {"Shift+F3", {VK_SHIFT}, 50'000, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<std::string> told;
    std::unique_ptr<DialogDriver> message;
    if (step.told)
      message = std::make_unique<DialogDriver>(kTitle, [&](HWND box) {
        told = MessageTexts(box);
        SendKeyPress(VK_RETURN);
      });
    PressKey(VK_F3, step.modifiers);
    message.reset();
    ExpectFoundAt(step.found);
    EXPECT_EQ(told, step.told ? std::vector<std::string>{step.told} : std::vector<std::string>{});
  }

  // The find box starts with the last text; a text with "*" or "?" is a pattern of
  // the whole address, as the console tool's find takes it. A text nobody matches
  // leaves the selection, and says so.
  const struct {
    const wchar_t* typed;
    int found;
    const char* told;
  } finds[] = {
      {L"a?mith@*.com", 99'990, nullptr},
      {L"smith@*", 99'990, "No member matches \"smith@*\"."},
  };
  for (const auto& find : finds) {
    SCOPED_TRACE(tarq::AnsiFromWide(find.typed));
    std::vector<std::string> told;
    {
      DialogDriver driver(kTitle, [&](HWND box) {
        startText = WindowText(FindWindowExA(box, nullptr, "Edit", nullptr));
        SendTypedText(find.typed);
        SendKeyPress(VK_RETURN);
        if (!find.told) return;
        // Then the message, in a box of its own.
        for (int waited = 0; IsWindow(box) && waited < 5000; waited += 10) Sleep(10);
        for (int waited = 0; waited < 5000 && told.empty(); waited += 10) {
          if (HWND shown = tarq::test::FindOwnDialog(kTitle)) {
            Sleep(100);
            told = MessageTexts(shown);
            SendKeyPress(VK_RETURN);
          }
          Sleep(10);
        }
      });
      PressKey('F', {VK_CONTROL});
      ASSERT_TRUE(driver.found);
    }
    EXPECT_FALSE(startText.empty()) << "the last text";
    ExpectFoundAt(find.found);
    EXPECT_EQ(told, find.told ? std::vector<std::string>{find.told} : std::vector<std::string>{});
  }
  EXPECT_TRUE(errors.texts.empty());
}

}  // namespace

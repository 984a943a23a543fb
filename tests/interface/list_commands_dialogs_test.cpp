// The list commands through the real input box and the real message boxes: a member
// the code page cannot carry, and Add list with its refusal.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/windows_text.h"
#include "store/comma_text.h"
#include "store/list_names.h"
#include "store/registry.h"
#include "tests/interface/list_commands_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::store::ListKeyPath;
using tarq::test::FileBytes;
using tarq::test::ListCommandsTest;
using tarq::test::Press;

// A member typed into the real input box: a character the code page cannot carry is
// refused there, in a message over the box, and the box stays open to correct it.
TEST_F(ListCommandsTest, AMemberTheCodePageCannotCarryIsRefusedInTheRealInputBox) {
  // The owner is looked up when a dialog asks for it, not here: the dialogs are handed to Open, so
  // they must exist before the form does.
  Win32Dialogs real([this] { return form ? form->Handle() : nullptr; });
  auto& f = Open(&real);
  f.lb_Lists->SetItems({"news"});
  SelectList(0);
  f.pc_Main->ChangePage(1);
  Press(*f.b_EditList);
  f.pc_List->ChangePage(2);

  // Filled by the driver's callback while the press of Add is held inside the modal box, and
  // checked only after the driver's block has ended.
  std::vector<std::string> messageTexts;
  std::wstring keptText;
  std::pair<DWORD, DWORD> keptSelection{};
  {
    tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND box) {
      HWND edit = FindWindowExA(box, nullptr, "Edit", nullptr);
      tarq::test::SendTypedText(L"\u0151rs@example.hu");
      Sleep(300);
      tarq::test::PressDialogButton(box, IDOK);
      // The message: a second box under the title, without an edit.
      for (const DWORD end = GetTickCount() + 10000; GetTickCount() < end && messageTexts.empty(); Sleep(20)) {
        HWND dialog = tarq::test::FindOwnDialog("Vardel Quorin");
        // Both boxes carry the same title, so the title alone could find the input box again; the
        // message is the one that is another window and has no edit.
        if (dialog && dialog != box && tarq::test::ChildTexts(dialog, "Edit").empty()) {
          Sleep(100);
          // Read before OK is pressed, since the press closes the message along with its child
          // windows. Texts found here also end the loop.
          messageTexts = tarq::test::ChildTexts(dialog, "Static");
          tarq::test::PressDialogButton(dialog, IDOK);
        }
      }
      Sleep(300);
      wchar_t text[64] = {};
      // The time limit keeps a box that no longer answers from blocking the callback; the text
      // then stays empty and the comparison below fails. The 64 counts the terminator too.
      SendMessageTimeoutW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
      keptText = text;
      SendMessageTimeoutW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&keptSelection.first),
                          reinterpret_cast<LPARAM>(&keptSelection.second), SMTO_BLOCK, 2000, nullptr);
      // Typed again over the selected text.
      tarq::test::SendTypedText(L"Zo\u00EB@example.org");
      Sleep(300);
      // This time the text is accepted: U+00EB exists in code page 1252, as the byte EB.
      tarq::test::PressDialogButton(box, IDOK);
    });
    Press(*f.b_Add);
    ASSERT_TRUE(driver.found);
  }
  // The quoted text shows the refused character only as "?", so the code point is what identifies
  // it. The search needs one static control whose whole text equals this.
  EXPECT_NE(std::find(messageTexts.begin(), messageTexts.end(),
                      "The typed text (\"?rs@example.hu\") holds the character U+0151, which the ANSI code page 1252 "
                      "cannot hold; the configuration stores its texts in that code page"),
            messageTexts.end());
  EXPECT_EQ(keptText, L"\u0151rs@example.hu") << "the box stayed open with the typed text";
  // The whole text is selected, 14 characters from 0 to 14, which is why the next typing replaces
  // it instead of adding to it. A selection query that timed out would leave 0 and 0 and fail
  // here.
  EXPECT_EQ(keptSelection, std::make_pair(DWORD{0}, DWORD{14}));
  EXPECT_EQ(f.lb_Members->Items(), std::vector<std::string>{"Zo\xEB@example.org"});
  Press(*f.b_OK);
  EXPECT_EQ(FileBytes(f.MembersFile()), "Zo\xEB@example.org\r\n");
}

TEST_F(ListCommandsTest, AddListThroughTheRealInputBoxAndARefusalInTheRealMessageBox) {
  Win32Dialogs real([this] { return form ? form->Handle() : nullptr; });
  auto& f = Open(&real);
  // Builds a driver callback that holds its own copy of the name. The characters go straight to
  // the edit as messages, so it needs no keyboard focus; the cast keeps a byte above 7F from
  // turning into a negative value.
  const auto typeName = [](const std::string& name) {
    return [name](HWND dialog) {
      for (HWND child : tarq::test::ChildWindows(dialog))
        if (tarq::test::ClassOf(child) == "Edit")
          for (char c : name) SendMessageA(child, WM_CHAR, static_cast<unsigned char>(c), 0);
      tarq::test::PressDialogButton(dialog, IDOK);
    };
  };
  f.pc_Main->ChangePage(1);
  {
    tarq::test::DialogDriver driver("Vardel Quorin", typeName("news"));
    Press(*f.b_AddList);
    ASSERT_TRUE(driver.found);
  }
  EXPECT_EQ(f.lb_Lists->Items(), std::vector<std::string>{"news"});
  // The key is there as soon as the list is added, before OK is pressed.
  EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("news")));
  // Ends the editing of the new list, so that Add list can be used again.
  Press(*f.b_OK);

  std::vector<std::string> messageTexts;
  {
    // Differs from the stored "news" only in case, which is enough to count as a duplicate.
    tarq::test::DialogDriver name("Vardel Quorin", typeName("NEWS"));
    // Two drivers wait for the same title: the first answers the input box, this one the refusal.
    // The window it is given is ignored because that may be the input box itself, so it searches
    // again until a dialog without an edit turns up or 10 seconds pass.
    tarq::test::DialogDriver refusal("Vardel Quorin", [&](HWND) {
      // The second box under the title: the message, once the input box is gone.
      const DWORD end = GetTickCount() + 10000;
      while (GetTickCount() < end) {
        HWND dialog = tarq::test::FindOwnDialog("Vardel Quorin");
        if (dialog && tarq::test::ChildTexts(dialog, "Edit").empty()) {
          Sleep(100);
          messageTexts = tarq::test::ChildTexts(dialog, "Static");
          tarq::test::PressDialogButton(dialog, IDOK);
          return;
        }
        Sleep(20);
      }
    });
    Press(*f.b_AddList);
  }
  EXPECT_NE(std::find(messageTexts.begin(), messageTexts.end(),
                      "This name already exists. The list name must be unique"),
            messageTexts.end());
  // The refused name left the lists as they were, with "news" alone.
  EXPECT_EQ(f.lb_Lists->Count(), 1);
}

}  // namespace

// The dialogs of the window without a mouse: each reached, used and closed with the
// keyboard alone, after which the main window takes the keys again.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "interface/unit_Interface_History.h"
#include "tests/interface/edited_list_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::SendKeyPress;

// The window that has the keyboard focus in the thread.
HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  return info.hwndFocus;
}

class KeyboardDialogsTest : public tarq::test::EditedListTest {};

// The history dialog opens with the focus in its list: the arrow keys choose an
// entry (Restore follows), Alt+R asks to restore it, and Esc closes the dialog.
TEST_F(KeyboardDialogsTest, TheHistoryDialogIsUsedAndClosedWithTheKeyboard) {
  auto& f = Open();
  f.pc_Main->ChangePage(1);
  for (const char* name : {"news", "support"}) {
    dialogs.inputAnswers.push_back(name);
    Press(*f.b_AddList);
    Press(*f.b_Cancel);  // Discard
  }
  f.pc_Main->ChangePage(0);
  ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
  dialogs.confirmAnswers.push_back(false);
  const DWORD thread = GetCurrentThreadId();
  struct Seen {
    bool listFocused = false;
    int selected = -2;
    bool restoreEnabled = false;
    bool closed = false;
  } seen;
  std::thread keys([&] {
    HWND history = nullptr;
    for (int waited = 0; !history && waited < 10000; waited += 10, Sleep(10))
      history = FindWindowA(nullptr, kHistoryCaption);
    if (!history) return;
    Sleep(200);
    HWND list = FindWindowExA(history, nullptr, "ListBox", nullptr);
    seen.listFocused = list && FocusOf(thread) == list;
    SendKeyPress(VK_DOWN);
    Sleep(200);
    seen.selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    seen.restoreEnabled = IsWindowEnabled(tarq::test::FindChild(history, "Button", "&Restore...")) != FALSE;
    SendKeyPress('R', {VK_MENU});
    Sleep(300);
    SendKeyPress(VK_ESCAPE);
    for (int waited = 0; IsWindowVisible(history) && waited < 5000; waited += 10) Sleep(10);
    seen.closed = !IsWindowVisible(history);
  });
  f.Window().Focus();
  tarq::test::SendSystemMenuChoice('H');
  tarq::test::PumpUntil([&] { return seen.closed; }, 15000);
  keys.join();
  EXPECT_TRUE(seen.listFocused);
  EXPECT_EQ(seen.selected, 0);
  EXPECT_TRUE(seen.restoreEnabled);
  ASSERT_EQ(dialogs.calls.back().kind, "confirm") << "Alt+R asked to restore the entry";
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(errors.texts.empty());

  // Back in the main window, the keys work there again.
  f.pc_Main->Focus();
  PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), f.e_Admin->Handle());
}

// The input box: Esc cancels, and Tab reaches its buttons, which Enter presses; in a
// message box Enter presses OK, and in a confirmation N answers No and Y Yes.
TEST_F(KeyboardDialogsTest, TheInputBoxAndTheMessageBoxesAreAnsweredWithTheKeyboard) {
  auto& f = Open();
  Win32Dialogs real([&f] { return f.Handle(); });
  const struct {
    const char* what;
    std::vector<std::vector<WORD>> keys;  // each a key with its modifiers first
    std::optional<std::string> answer;
  } inputs[] = {
      {"Esc", {{VK_ESCAPE}}, std::nullopt},
      {"Tab to OK and Enter", {{'A'}, {VK_TAB}, {VK_RETURN}}, "a"},
      {"Tab twice to Cancel and Enter", {{'A'}, {VK_TAB}, {VK_TAB}, {VK_RETURN}}, std::nullopt},
      {"Shift+Tab back to the text, Enter", {{'A'}, {VK_TAB}, {VK_SHIFT, VK_TAB}, {VK_RETURN}}, "a"},
  };
  const auto press = [](const std::vector<std::vector<WORD>>& keys) {
    for (const auto& key : keys) {
      SendKeyPress(key.back(), std::vector<WORD>(key.begin(), key.end() - 1));
      Sleep(100);
    }
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.what);
    tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND) { press(input.keys); });
    EXPECT_EQ(real.InputBox("Add an address to the list", ""), input.answer);
    ASSERT_TRUE(driver.found);
  }
  {
    tarq::test::DialogDriver driver("Vardel Quorin", [&](HWND) { press({{VK_RETURN}}); });
    real.ShowMessage("The list name cannot be empty");
    EXPECT_TRUE(driver.found);
  }
  for (const auto& [key, answer] : {std::pair<WORD, bool>{'N', false}, {'Y', true}}) {
    tarq::test::DialogDriver driver("Confirm", [&, key = key](HWND) { press({{key}}); });
    EXPECT_EQ(real.Confirm("Delete the selected list?"), answer);
    EXPECT_TRUE(driver.found);
  }
  PumpFor(50);
  EXPECT_TRUE(errors.texts.empty());
}

}  // namespace

// The real dialogs, found and driven through their windows from a second thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "interface/winlayer/application.h"
#include "interface/winlayer/controls.h"
#include "interface/winlayer/dialogs.h"
#include "interface/winlayer/form.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::ChildTexts;
using tarq::test::DialogDriver;
using tarq::test::FindChild;
using tarq::test::Press;
using tarq::test::PressDialogButton;
using tarq::test::WindowText;

// Checks the input box, message box, confirmation and folder browser that Win32Dialogs opens, and
// the box shown for an exception that escapes an event handler. A dialog call blocks its test
// until the dialog closes, so each test first makes a DialogDriver with a title and a callback,
// then opens the dialog. The callback reads the dialog's windows into captured locals and presses
// a button, which lets the call return. The test then checks the answer and those locals, which
// keep their starting values if no dialog was found.
class RealDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drivers that look for this title find the input, message and error boxes by it, so it has to
    // be set before a dialog opens.
    Application::Instance().SetTitle("Vardel Quorin");
    FormArgs args;
    args.caption = "Owner";
    owner = std::make_unique<Form>(args);
    owner->Show();
  }
  std::unique_ptr<Form> owner;
  // Constructed before SetUp runs, while owner is still null, so the handle is fetched through a
  // lambda when it is needed.
  Win32Dialogs dialogs{[this] { return owner->Handle(); }};
};

// Looks only at direct children and gives the first edit, or null when there is none.
HWND EditOf(HWND dialog) {
  HWND edit = FindWindowExA(dialog, nullptr, "Edit", nullptr);
  return edit;
}

void Type(HWND window, const std::string& text) {
  // The cast keeps a byte above 127 from being sign-extended: 0xEB would otherwise arrive as a
  // huge WPARAM. SendMessage returns only once the character is handled, so a button pressed
  // afterwards sees the whole text.
  for (char c : text) SendMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 0);
}

TEST_F(RealDialogsTest, InputBoxStartsWithItsTextSelectedAndReturnsWhatIsTyped) {
  std::string initialText;
  std::pair<DWORD, DWORD> selection{};
  std::vector<std::string> statics;
  DialogDriver driver("Vardel Quorin", [&](HWND dialog) {
    HWND edit = EditOf(dialog);
    initialText = WindowText(edit);
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.first), reinterpret_cast<LPARAM>(&selection.second));
    statics = ChildTexts(dialog, "Static");
    // The first character replaces the selected start text, so the answer is the new address alone
    // and not both joined.
    Type(edit, "new@example.org");
    PressDialogButton(dialog, IDOK);
  });
  const auto answer = dialogs.InputBox("Edit this address", "old@example.org");
  ASSERT_TRUE(driver.found);
  EXPECT_EQ(initialText, "old@example.org");
  EXPECT_EQ(selection, std::make_pair(DWORD{0}, DWORD{15}));
  EXPECT_EQ(statics, std::vector<std::string>{"Edit this address"});
  EXPECT_EQ(answer, "new@example.org");
}

TEST_F(RealDialogsTest, InputBoxCancelGivesNothingAndTextStopsAt255Characters) {
  {
    // The block ends this driver before the next one is made, as both look for the same title.
    DialogDriver driver("Vardel Quorin", [](HWND dialog) {
      // Text is typed before Cancel to show that cancelling discards it instead of returning it.
      Type(EditOf(dialog), "typed");
      PressDialogButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(dialogs.InputBox("Add an address to the list", ""), std::nullopt);
    ASSERT_TRUE(driver.found);
  }
  DialogDriver driver("Vardel Quorin", [](HWND dialog) {
    // Of the 300 characters typed, the last 45 must be dropped.
    Type(EditOf(dialog), std::string(300, 'x'));
    PressDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(dialogs.InputBox("Add an address to the list", ""), std::string(255, 'x'));
}

TEST_F(RealDialogsTest, InputBoxGivesALongStartTextBackWholeUnlessItIsEdited) {
  // An entry of a member file edited by hand may be longer than anyone may type.
  const std::string longEntry = std::string(290, 'a') + "@example.org";
  std::string shown;
  {
    DialogDriver driver("Vardel Quorin", [&](HWND dialog) {
      shown = WindowText(EditOf(dialog));
      PressDialogButton(dialog, IDOK);
    });
    EXPECT_EQ(dialogs.InputBox("Edit this address", longEntry), longEntry);
    ASSERT_TRUE(driver.found);
  }
  // The start text has 290 + 12 = 302 characters, beyond the 255 that can be typed. The box itself
  // is measured, because the answer alone would not tell whether it showed the text whole.
  EXPECT_EQ(shown.size(), longEntry.size());
  {
    DialogDriver driver("Vardel Quorin", [](HWND dialog) {
      Type(EditOf(dialog), "new@example.org");  // replaces the selected start text
      PressDialogButton(dialog, IDOK);
    });
    EXPECT_EQ(dialogs.InputBox("Edit this address", longEntry), "new@example.org");
  }
}

// Typed with real keys: the box gives its text in its code page, exactly. A
// character that code page cannot carry is refused in a message over the box, which
// stays open (here to be cancelled).
TEST_F(RealDialogsTest, InputBoxRefusesACharacterItsCodePageCannotCarry) {
  const struct {
    unsigned codePage;
    std::wstring typed;
    std::optional<std::string> answer;
    std::string message;
  } cases[] = {
      {1252, L"Zo\u00EB@example.org", "Zo\xEB@example.org", ""},
      {1252, L"\u65E5\u672C@example.jp", std::nullopt,
       "The typed text (\"??@example.jp\") holds the character U+65E5, which the ANSI code page 1252 cannot hold; the "
       "configuration stores its texts in that code page"},
      {932, L"\u65E5\u672C@example.jp", "\x93\xFA\x96\x7B@example.jp", ""},
      {932, L"Zo\u00EB@example.org", std::nullopt,
       "The typed text (\"Zo?@example.org\") holds the character U+00EB, which the ANSI code page 932 cannot hold; the "
       "configuration stores its texts in that code page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " " << c.answer.value_or("(refused)"));
    // Takes the code page from the case, so both pages are tested whatever the system's own is.
    Win32Dialogs inCodePage([this] { return owner->Handle(); }, c.codePage);
    std::vector<std::string> messageTexts;
    DialogDriver driver("Vardel Quorin", [&](HWND box) {
      // The helper Type sends single bytes and could not carry these characters. The pause gives
      // the box time to take the keys before OK is pressed.
      tarq::test::SendTypedText(c.typed);
      Sleep(300);
      PressDialogButton(box, IDOK);
      // An accepted text closes the box with OK; the rest handles a refusal.
      if (c.answer) return;
      for (const DWORD end = GetTickCount() + 10000; GetTickCount() < end && messageTexts.empty(); Sleep(20)) {
        HWND dialog = tarq::test::FindOwnDialog("Vardel Quorin");
        // The refusal message bears the same title as the input box, so the box has to be ruled
        // out by its handle.
        if (dialog && dialog != box) {
          Sleep(100);
          messageTexts = ChildTexts(dialog, "Static");
          PressDialogButton(dialog, IDOK);
        }
      }
      Sleep(200);
      // After a refusal the box is still open and InputBox still waiting; Cancel lets it return,
      // with no answer.
      PressDialogButton(box, IDCANCEL);
    });
    const auto answer = inCodePage.InputBox("Add an address to the list", "");
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(answer, c.answer);
    if (!c.answer) {
      EXPECT_NE(std::find(messageTexts.begin(), messageTexts.end(), c.message), messageTexts.end());
    }
  }
}

TEST_F(RealDialogsTest, InputBoxWrapsALongPrompt) {
  int promptHeight = 0;
  DialogDriver driver("Vardel Quorin", [&](HWND dialog) {
    HWND prompt = FindWindowExA(dialog, nullptr, "Static", nullptr);
    RECT area{};
    GetClientRect(prompt, &area);
    // A client area starts at 0, so its bottom is its height. If no dialog was found, the height
    // stays 0.
    promptHeight = area.bottom;
    PressDialogButton(dialog, IDCANCEL);
  });
  dialogs.InputBox(std::string(8, ' ') + "To automatically join or leave this list, send a message with the subject "
                   "#REGISTER# or #UNREGISTER# to the list's own address",
                   "");
  ASSERT_TRUE(driver.found);
  EXPECT_GE(promptHeight, 2 * 14);
}

TEST_F(RealDialogsTest, MessageBoxShowsTheTextUnderTheApplicationTitle) {
  std::vector<std::string> statics;
  DialogDriver driver("Vardel Quorin", [&](HWND dialog) {
    statics = ChildTexts(dialog, "Static");
    PressDialogButton(dialog, IDOK);
  });
  dialogs.ShowMessage("You must enter an administrator address");
  ASSERT_TRUE(driver.found);
  // Searched for among the texts, since a message box may hold other static controls, such as one
  // for an icon.
  EXPECT_NE(std::find(statics.begin(), statics.end(), "You must enter an administrator address"), statics.end());
}

TEST_F(RealDialogsTest, ConfirmationAsksWithYesAndNo) {
  for (const int button : {IDYES, IDNO}) {
    bool hasYes = false, hasNo = false;
    DialogDriver driver("Confirm", [&](HWND dialog) {
      // The caption is matched with its "&", the mark of the access key, as the window text
      // contains it.
      hasYes = FindChild(dialog, "Button", "&Yes") != nullptr;
      hasNo = FindChild(dialog, "Button", "&No") != nullptr;
      PressDialogButton(dialog, button);
    });
    EXPECT_EQ(dialogs.Confirm("Delete the selected list?"), button == IDYES);
    ASSERT_TRUE(driver.found);
    EXPECT_TRUE(hasYes);
    EXPECT_TRUE(hasNo);
  }
}

TEST_F(RealDialogsTest, FolderBrowserStartsAtTheGivenFolderAndReturnsTheChosenOne) {
  // Directly on drive C:: the temporary folder lies below a hidden one, which the
  // browser's tree does not show and so cannot select.
  const std::string folder = "C:\\tarq-browse-" + std::to_string(GetCurrentProcessId());
  // The process id in the name keeps test runs at the same time apart. The folder must exist
  // before the browser is asked to start there.
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> statics;
  DialogDriver driver("", [&](HWND dialog) {
    Sleep(300);
    statics = ChildTexts(dialog, "Static");
    PressDialogButton(dialog, IDOK);
  });
  const auto chosen = dialogs.BrowseForFolder("Select a directory", folder);
  // Removed before the checks, because a failed ASSERT leaves the test at once and the folder
  // would stay on the drive.
  RemoveDirectoryA(folder.c_str());
  ASSERT_TRUE(driver.found);
  EXPECT_NE(std::find(statics.begin(), statics.end(), "Select a directory"), statics.end());
  ASSERT_TRUE(chosen);
  // Compared without regard to case, as Windows paths are, so a different spelling of the same
  // folder passes.
  EXPECT_EQ(lstrcmpiA(chosen->c_str(), folder.c_str()), 0) << *chosen;

  DialogDriver cancel("", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  EXPECT_EQ(dialogs.BrowseForFolder("Select a directory", ""), std::nullopt);
}

TEST_F(RealDialogsTest, TheDefaultErrorBoxShowsAnEscapedException) {
  ButtonArgs args;
  args.parent = owner.get();
  args.name = "b_Fail";
  args.caption = "Fail";
  args.bounds = {10, 10, 80, 25};
  Button& fail = owner->Create<Button>(args);
  // Nothing in the handler catches this, so it leaves OnClick and has to be reported by the window
  // layer.
  fail.OnClick = [] { throw std::runtime_error("Invalid data type for 'Interval'"); };
  std::vector<std::string> statics;
  DialogDriver driver("Vardel Quorin", [&](HWND dialog) {
    statics = ChildTexts(dialog, "Static");
    PressDialogButton(dialog, IDOK);
  });
  Press(fail);
  ASSERT_TRUE(driver.found);
  EXPECT_NE(std::find(statics.begin(), statics.end(), "Invalid data type for 'Interval'"), statics.end());
  // The error must not take the form down with it: its window still exists after the box is
  // closed.
  EXPECT_TRUE(IsWindow(owner->Handle()));
}

}  // namespace

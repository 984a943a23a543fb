// The window layer on a small form of its own: keyboard, list boxes, memos,
// mnemonics, errors in handlers, timers and modal showing.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "interface/winlayer/application.h"
#include "interface/winlayer/controls.h"
#include "interface/winlayer/form.h"
#include "tests/support/screen_capture.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::Place;
using tarq::test::Press;
using tarq::test::PressKey;
using tarq::test::PumpFor;
using tarq::test::PumpUntil;

// A form with an edit, a memo, two buttons (default and cancel) and a third one.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormArgs args;
    args.caption = "Layer test";
    args.clientWidth = 420;
    args.clientHeight = 300;
    form = std::make_unique<Form>(args);
    auto editArgs = Place<EditArgs>(*form, "e_Name", {10, 30, 200, 21}, "&Name");
    name = &form->Create<LabelledEdit>(editArgs);
    memo = &form->Create<Memo>(Place<MemoArgs>(*form, "m_Text", {10, 60, 120, 80}));
    box = &form->Create<CheckBox>(Place<ControlArgs>(*form, "cb_Flag", {10, 150, 120, 17}, "&Flag"));
    auto okArgs = Place<ButtonArgs>(*form, "b_OK", {10, 260, 80, 25}, "&OK");
    okArgs.isDefault = true;
    ok = &form->Create<Button>(okArgs);
    other = &form->Create<Button>(Place<ButtonArgs>(*form, "b_Other", {100, 260, 80, 25}, "&Other"));
    auto cancelArgs = Place<ButtonArgs>(*form, "b_Cancel", {190, 260, 80, 25}, "&Cancel");
    cancelArgs.isCancel = true;
    cancel = &form->Create<Button>(cancelArgs);
    ok->OnClick = [this] { ++okClicks; };
    other->OnClick = [this] { ++otherClicks; };
    cancel->OnClick = [this] { ++cancelClicks; };
    box->OnClick = [this] { ++boxClicks; };
    form->Show();
    PumpFor(50);
  }
  void TearDown() override { form.reset(); }

  std::unique_ptr<Form> form;
  // These point to controls made by form->Create and own nothing; they dangle once TearDown has
  // reset the form.
  LabelledEdit* name = nullptr;
  Memo* memo = nullptr;
  CheckBox* box = nullptr;
  Button* ok = nullptr;
  Button* other = nullptr;
  Button* cancel = nullptr;
  int okClicks = 0, otherClicks = 0, cancelClicks = 0, boxClicks = 0;
  // Its texts hold the messages of handler errors, one entry for each error shown, in order.
  tarq::test::ErrorBoxRecorder errors;
};

TEST_F(LayerTest, EnterAndEscInAMemoStayInTheMemo) {
  memo->Focus();
  PressKey('A');
  PressKey(VK_RETURN);
  PressKey('B');
  PressKey(VK_ESCAPE);
  // 'A' and 'B' are virtual key codes pressed without Shift, so they give small letters. Enter
  // adds the CR LF between them and Esc adds no character.
  EXPECT_EQ(memo->Text(), "a\r\nb");
  EXPECT_EQ(okClicks, 0);
  EXPECT_EQ(cancelClicks, 0);
  EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LayerTest, EnterPressesTheFocusedButtonOrElseTheDefaultOneAndEscTheCancelOne) {
  name->EnterByKeyboard();
  // An edit has no use for Enter, so the key presses the default button.
  PressKey(VK_RETURN);
  EXPECT_EQ(okClicks, 1);
  other->Focus();
  // With a button focused, that button takes Enter instead of the default one: otherClicks becomes
  // 1 and okClicks stays at 1.
  PressKey(VK_RETURN);
  EXPECT_EQ(otherClicks, 1);
  EXPECT_EQ(okClicks, 1);
  box->Focus();
  // A check box does not count as the focused button here, so Enter goes to b_OK again and
  // okClicks becomes 2.
  PressKey(VK_RETURN);
  EXPECT_EQ(okClicks, 2);
  PressKey(VK_ESCAPE);
  EXPECT_EQ(cancelClicks, 1);
  // A disabled default button must not be pressed through Enter, so okClicks stays at 2.
  ok->SetEnabled(false);
  name->Focus();
  PressKey(VK_RETURN);
  EXPECT_EQ(okClicks, 2);
}

TEST_F(LayerTest, MemoReadsItsDisplayedLines) {
  // A line break at the end closes the last line and does not open another: "one\r\n" is one line,
  // and "one\r\n\r\n" is "one" and an empty one. An empty line at the start is kept, and an empty
  // memo has no lines at all.
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one\r\n", {"one"}},
      {"one\r\n\r\n", {"one", ""}},
      {"\r\ntwo", {"", "two"}},
  };
  for (const auto& c : cases) {
    memo->SetText(c.text);
    EXPECT_EQ(memo->Lines(), c.lines) << c.text;
  }
  // A line wider than the memo comes back as the lines it is wrapped into.
  memo->SetLines({"alpha beta gamma delta epsilon zeta eta theta"});
  const auto wrapped = memo->Lines();
  EXPECT_GT(wrapped.size(), 1u);
  // Where the text wraps depends on the font, so the test pins no break positions. It only checks
  // that there are several lines and that the first and last words are still among them.
  std::string joined;
  for (const auto& line : wrapped) joined += line;
  EXPECT_NE(joined.find("alpha"), std::string::npos);
  EXPECT_NE(joined.find("theta"), std::string::npos);
}

// Showing a field the text it already holds leaves it as setting that text would:
// the caret at the start, nothing to undo, not modified; another text is set.
TEST_F(LayerTest, AFieldShownItsOwnTextIsLeftAsIfTheTextWereSetAnew) {
  // A memo shows each line with its line end.
  const struct {
    Window* field;
    std::function<void(const std::string&)> show;
    std::wstring lineEnd;
  } cases[] = {
      {name, [this](const std::string& text) { name->ShowText(text); }, L""},
      {memo, [this](const std::string& text) { memo->SetLines({text}); }, L"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->Name());
    const HWND field = c.field->Handle();
    c.field->SetText("");
    c.field->Focus();
    tarq::test::TypeText(L"typed");
    if (!c.lineEnd.empty()) PressKey(VK_RETURN);
    ASSERT_EQ(c.field->WideText(), L"typed" + c.lineEnd);
    ASSERT_NE(SendMessageW(field, EM_CANUNDO, 0, 0), 0);
    ASSERT_NE(SendMessageW(field, EM_GETMODIFY, 0, 0), 0);

    c.show("typed");
    EXPECT_EQ(c.field->WideText(), L"typed" + c.lineEnd);
    DWORD start = 1, end = 1;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(SendMessageW(field, EM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(SendMessageW(field, EM_GETMODIFY, 0, 0), 0);

    // A character the code page lacks is not the one it would be converted to.
    tarq::test::TypeText(L"\u0141");
    ASSERT_EQ(c.field->WideText(), L"\u0141typed" + c.lineEnd);
    c.show("Ltyped");
    EXPECT_EQ(c.field->WideText(), L"Ltyped" + c.lineEnd);
  }
}

TEST_F(LayerTest, LabelCheckBoxAndButtonMnemonics) {
  name->SetText("typed");
  box->Focus();
  PressKey('N', {VK_MENU});  // the label's letter focuses its edit, all selected
  EXPECT_EQ(GetFocus(), name->Handle());
  // Start and end of the selection, the end exclusive: "typed" has five characters, so 0 to 5 is
  // the whole text.
  EXPECT_EQ(name->Selection(), std::make_pair(0, 5));
  PressKey('F', {VK_MENU});  // a check box is toggled with its click event
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(boxClicks, 1);
  PressKey('O', {VK_MENU});  // two buttons share O: focus moves, nothing is pressed
  PressKey('O', {VK_MENU});
  // Neither counter ever goes down, so a sum of 0 proves that neither button was pressed.
  EXPECT_EQ(okClicks + otherClicks, 0);
  EXPECT_TRUE(GetFocus() == ok->Handle() || GetFocus() == other->Handle());
  PressKey('C', {VK_MENU});
  EXPECT_EQ(cancelClicks, 1);
  other->Focus();
  PressKey('C');  // on a button the letter alone is enough
  EXPECT_EQ(cancelClicks, 2);
  name->Focus();
  PressKey('C');  // but typed into an edit it is text
  EXPECT_EQ(cancelClicks, 2);
  // The label's letter must not move the focus to an edit that is disabled.
  name->SetEnabled(false);
  PressKey('N', {VK_MENU});
  EXPECT_NE(GetFocus(), name->Handle());
}

// What is typed reaches an edit or a memo whole, whatever the code page, and
// nothing pasted is cut at the system's default limit of 30,000 characters.
TEST_F(LayerTest, EditsAndMemosKeepEveryTypedCharacterAtAnyLength) {
  // No single-byte code page holds all of these characters, so the text is compared in its wide
  // form. The last one, U+1F600, takes two UTF-16 units, which must both arrive and stay together.
  const std::wstring typed = L"Zo\u00EB \u0151 \u65E5\u672C \U0001F600";
  name->EnterByKeyboard();
  tarq::test::TypeText(typed);
  EXPECT_EQ(name->WideText(), typed);
  memo->Focus();
  tarq::test::TypeText(typed);
  PressKey(VK_RETURN);
  tarq::test::TypeText(L"\u0141");
  EXPECT_EQ(memo->WideText(), typed + L"\r\n\u0141");

  // A character is a button's letter only as the code page has it: "\u0143" is
  // not the "C" of its low byte.
  other->Focus();
  tarq::test::TypeText(L"\u0143");
  EXPECT_EQ(cancelClicks, 0);

  // The memo's text in short lines: Wine's edit control takes time that grows with
  // the square of a line's length to wrap it.
  std::wstring lines;
  while (lines.size() < 40000) lines += L"xxxxxxxx\r\n";
  // Both texts are above the 30,000 limit. The edit gets one line of 40,000 characters; the memo
  // gets 4,000 lines of 10 characters each, CR LF included, which makes exactly 40,000 as well.
  const struct {
    Window* field;
    std::wstring pasted;
  } cases[] = {{name, std::wstring(40000, L'x')}, {memo, lines}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->Name());
    // Removes what was typed above, so that the field holds the pasted text alone when it is
    // compared.
    c.field->SetText("");
    c.field->Focus();
    ASSERT_TRUE(tarq::test::PasteText(c.pasted));
    EXPECT_EQ(c.field->WideText(), c.pasted);
  }
}

TEST_F(LayerTest, AnExceptionInAHandlerIsShownAndTheWindowGoesOn) {
  other->OnClick = [this] {
    ++otherClicks;
    throw std::runtime_error("Failed to set data for 'Lists'");
  };
  Press(*other);
  Press(*other);
  EXPECT_EQ(otherClicks, 2);
  EXPECT_EQ(errors.texts, (std::vector<std::string>{"Failed to set data for 'Lists'", "Failed to set data for 'Lists'"}));
  EXPECT_TRUE(IsWindow(form->Handle()));
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
}

// Enter, Esc, mnemonics and the page keys run their handlers from the message loop,
// not from a window procedure; an error there must end the same way.
TEST_F(LayerTest, AnExceptionFromAKeyIsShownAndTheWindowGoesOn) {
  // Two pages, so that Ctrl+PgDn has another page to move to and OnChange fires.
  auto& pages = form->Create<PageControl>(Place<ControlArgs>(*form, "pc_Pages", {220, 60, 190, 80}));
  form->Create<Page>(Place<ControlArgs>(pages, "tab_One", {}, "One"));
  form->Create<Page>(Place<ControlArgs>(pages, "tab_Two", {}, "Two"));
  ok->OnClick = [] { throw std::runtime_error("from Enter"); };
  cancel->OnClick = [] { throw std::runtime_error("from Esc"); };
  box->OnClick = [] { throw std::runtime_error("from Alt+F"); };
  pages.OnChange = [] { throw std::runtime_error("from Ctrl+PgDn"); };
  name->SetText("typed");
  // Many lines, the caret on the first: a page key that reached the memo would move it.
  memo->SetLines(std::vector<std::string>(40, "line"));
  SendMessageA(memo->Handle(), EM_SETSEL, 0, 0);
  // Each row names the key, its modifiers, the control that has the focus and the text its handler
  // throws. The last row focuses the memo because a memo has its own use for a page key.
  const struct {
    WORD key;
    std::vector<WORD> modifiers;
    Window* focused;
    const char* error;
  } cases[] = {
      {VK_RETURN, {}, name, "from Enter"},
      {VK_ESCAPE, {}, name, "from Esc"},
      {'F', {VK_MENU}, name, "from Alt+F"},
      {VK_NEXT, {VK_CONTROL}, memo, "from Ctrl+PgDn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Texts of the row before would otherwise be compared along with this one's.
    errors.texts.clear();
    c.focused->Focus();
    PressKey(c.key, c.modifiers);
    EXPECT_EQ(errors.texts, std::vector<std::string>{c.error});
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
  }
  // Start at 1 so that the zeros expected below can only come from EM_GETSEL.
  DWORD start = 1;
  DWORD end = 1;
  SendMessageA(memo->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(DWORD{0}, DWORD{0})) << "a key whose handler failed goes no further";
  name->Focus();
  // Puts the caret behind "typed", so that the X is appended and replaces nothing.
  PressKey(VK_END);
  PressKey('X');
  EXPECT_EQ(name->Text(), "typedx") << "the window still takes keys";
}

TEST_F(LayerTest, AnExceptionFromAKeyInsideAModalFormLeavesTheModalFormOpen) {
  FormArgs args;
  args.caption = "Modal";
  Form modal(args);
  auto buttonArgs = Place<ButtonArgs>(modal, "b_Go", {10, 10, 80, 25}, "&Go");
  buttonArgs.isDefault = true;
  Button& go = modal.Create<Button>(buttonArgs);
  int presses = 0;
  // The first press throws and the second closes the form with 5. ShowModal can therefore return 5
  // only if its loop outlived the exception.
  go.OnClick = [&] {
    if (++presses == 1) throw std::runtime_error("first press fails");
    modal.EndModal(5);
  };
  // Set up before ShowModal, which does not return until the form closes; the keys have to come
  // while its loop is running.
  tarq::test::Later keys(50, [] {
    for (int press = 0; press < 2; ++press) {
      INPUT input[2]{};
      // SendInput only queues the events, one for key down and one for key up, and leaves it to
      // the modal form's own loop to take them.
      input[0].type = input[1].type = INPUT_KEYBOARD;
      input[0].ki.wVk = input[1].ki.wVk = VK_RETURN;
      input[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, input, sizeof(INPUT));
    }
  });
  EXPECT_EQ(modal.ShowModal(), 5);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(errors.texts, std::vector<std::string>{"first press fails"});
}

TEST_F(LayerTest, ModalFormDisablesTheOthersUntilItCloses) {
  FormArgs args;
  args.caption = "Modal";
  Form modal(args);
  auto buttonArgs = Place<ButtonArgs>(modal, "b_Close", {10, 10, 80, 25}, "Close");
  Button& close = modal.Create<Button>(buttonArgs);
  close.OnClick = [&] { modal.EndModal(7); };
  bool ownerDisabled = false;
  tarq::test::Later press(50, [&] {
    ownerDisabled = !IsWindowEnabled(form->Handle());
    Press(close);
  });
  EXPECT_EQ(modal.ShowModal(), 7);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  EXPECT_FALSE(IsWindowVisible(modal.Handle()));
}

TEST_F(LayerTest, AQuitMessageEndsAModalLoopAndStaysForTheOuterOne) {
  FormArgs args;
  args.caption = "Modal";
  Form modal(args);
  tarq::test::Later quit(30, [] { PostQuitMessage(3); });
  // Nothing called EndModal, so a loop ended by the quit message gives 0.
  EXPECT_EQ(modal.ShowModal(), 0);
  MSG message{};
  // The modal loop must leave WM_QUIT in the queue, or the outer loop would never learn that the
  // program is to end. Removing it here also keeps it from ending the message loops of later
  // tests.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The exit code given to PostQuitMessage must survive too.
  EXPECT_EQ(message.wParam, 3u);
}

// ---- List boxes, keeping their entries or leaving them to the program ----

class ListBoxTest : public LayerTest, public ::testing::WithParamInterface<bool> {
 protected:
  ListBox& MakeBox(Selection selection) {
    auto args = Place<ListBoxArgs>(*form, "lb_Box", {220, 30, 180, 200});
    args.selection = selection;
    ListBox& created = GetParam() ? static_cast<ListBox&>(form->Create<VirtualListBox>(args))
                                  : static_cast<ListBox&>(form->Create<TextListBox>(args));
    created.OnClick = [this] { ++clicks; };
    created.OnDblClick = [this] { ++doubleClicks; };
    created.OnMouseEnter = [this] { ++enters; };
    return created;
  }
  int clicks = 0, doubleClicks = 0, enters = 0;
};

TEST_P(ListBoxTest, EntriesAndExtendedSelection) {
  ListBox& lb = MakeBox(Selection::Extended);
  // Blanks, commas and quotes are part of an entry and must come back unchanged.
  lb.SetItems({"a", " b ", "c,\"d\"", "e"});
  EXPECT_EQ(lb.Count(), 4);
  EXPECT_EQ(lb.Item(2), "c,\"d\"");
  lb.SetSelected(1, true);
  lb.SetSelected(3, true);
  EXPECT_EQ(lb.SelectedCount(), 2);
  EXPECT_EQ(lb.SelectedIndices(), (std::vector<int>{1, 3}));
  lb.AddItem("f");
  EXPECT_EQ(lb.SelectedIndices(), (std::vector<int>{1, 3}));
  lb.SetItem(1, "B");  // a replaced entry is no longer selected
  EXPECT_EQ(lb.SelectedIndices(), (std::vector<int>{3}));
  // The entries behind the deleted one move up and take their selection along: "e" was selected at
  // index 3 and is now selected at index 2.
  lb.DeleteItem(0);
  EXPECT_EQ(lb.Items(), (std::vector<std::string>{"B", "c,\"d\"", "e", "f"}));
  EXPECT_EQ(lb.SelectedIndices(), (std::vector<int>{2}));
  lb.SetItems({"x"});
  EXPECT_EQ(lb.SelectedCount(), 0);
  // One entry is left, so index 5 does not exist; the call must throw and not be ignored.
  EXPECT_THROW(lb.DeleteItem(5), std::out_of_range);
  EXPECT_EQ(clicks, 0);  // changes by the program fire nothing
}

TEST_P(ListBoxTest, ClickFiresOnEverySelectionChangeByKeyboardOrMouse) {
  ListBox& lb = MakeBox(Selection::Extended);
  lb.SetItems({"a", "b", "c"});
  lb.Focus();
  PressKey(VK_DOWN);
  // The plain Down selected one entry and Shift+Down adds its neighbour: two changes, two clicks,
  // two selected entries.
  PressKey(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(lb.SelectedCount(), 2);
  const int rowHeight = static_cast<int>(SendMessageA(lb.Handle(), LB_GETITEMHEIGHT, 0, 0));
  // Half a row's height down lies inside the first row whatever the font. A click there without
  // Ctrl or Shift replaces the selection with entry 0.
  const LPARAM row0 = MAKELPARAM(5, rowHeight / 2);
  SendMessageA(lb.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, row0);
  SendMessageA(lb.Handle(), WM_LBUTTONUP, 0, row0);
  PumpFor(20);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(lb.SelectedIndices(), std::vector<int>{0});
  SendMessageA(lb.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, row0);
  SendMessageA(lb.Handle(), WM_LBUTTONUP, 0, row0);
  PumpFor(20);
  EXPECT_EQ(doubleClicks, 1);
}

TEST_P(ListBoxTest, MouseEnterFiresOnceUntilTheMouseLeaves) {
  ListBox& lb = MakeBox(Selection::Single);
  SendMessageA(lb.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageA(lb.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
  EXPECT_EQ(enters, 1);
  // Only leaving makes the next move count as entering again; the second move above, still inside
  // the box, fired nothing.
  SendMessageA(lb.Handle(), WM_MOUSELEAVE, 0, 0);
  SendMessageA(lb.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(enters, 2);
}

TEST_P(ListBoxTest, SingleSelection) {
  ListBox& lb = MakeBox(Selection::Single);
  lb.SetItems({"a", "b"});
  EXPECT_EQ(lb.ItemIndex(), -1);
  lb.SetItemIndex(1);
  EXPECT_EQ(lb.ItemIndex(), 1);
  EXPECT_EQ(lb.SelectedCount(), 1);
  lb.SetItemIndex(-1);
  EXPECT_EQ(lb.SelectedCount(), 0);
  lb.Focus();
  // An arrow key selects an entry even when none was selected. The count of 1 also shows that the
  // two SetItemIndex calls above fired no click.
  PressKey(VK_UP);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(lb.SelectedCount(), 1);
}

// Bool() yields false and true, and the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P(BothKinds, ListBoxTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& kind) { return kind.param ? "EntriesKeptByTheProgram" : "EntriesInTheBox"; });

TEST_F(LayerTest, ABoxLeavingItsEntriesToTheProgramTakesAMillionOfThem) {
  auto args = Place<ListBoxArgs>(*form, "lb_Many", {220, 30, 180, 200});
  args.selection = Selection::Extended;
  ListBox& lb = form->Create<VirtualListBox>(args);
  std::vector<std::string> items(1'000'000);
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = "member" + std::to_string(i) + "@example.org";
  lb.SetItems(items);
  EXPECT_EQ(lb.Count(), 1'000'000);
  EXPECT_EQ(SendMessageA(lb.Handle(), LB_GETCOUNT, 0, 0), 1'000'000);
  SendMessageA(lb.Handle(), LB_SELITEMRANGEEX, 999'990, 999'999);
  EXPECT_EQ(lb.SelectedCount(), 10);
  EXPECT_EQ(lb.Item(999'999), "member999999@example.org");
  UpdateWindow(lb.Handle());  // draws from the program's entries
}

// New entries bring the scroll bar with their range, painted, and the box stays shown.
TEST_F(LayerTest, ABoxGivenNewEntriesShowsItsScrollBarForThem) {
  auto args = Place<ListBoxArgs>(*form, "lb_Members", {220, 30, 180, 200});
  args.selection = Selection::Extended;
  ListBox& lb = form->Create<VirtualListBox>(args);
  const HWND handle = lb.Handle();
  PumpFor(50);
  RECT client{};
  GetClientRect(handle, &client);
  MapWindowPoints(handle, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  // The right edge of the empty box, where the scroll bar appears.
  const RECT column{client.right - GetSystemMetrics(SM_CXVSCROLL), client.top, client.right, client.bottom};
  const auto empty = tarq::test::CaptureScreen(column);

  const auto members = [](std::size_t count) {
    std::vector<std::string> items(count);
    for (std::size_t i = 0; i < count; ++i) items[i] = "member" + std::to_string(i) + "@example.org";
    return items;
  };
  lb.SetItems(members(20));
  PumpFor(50);
  EXPECT_NE(tarq::test::CaptureScreen(column), empty) << "the scroll bar was not painted";
  const auto twenty = tarq::test::CaptureScreen(column);
  // A bar already shown gets the thumb of its new range.
  lb.SetItems(members(1000));
  PumpFor(50);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  ASSERT_TRUE(GetScrollInfo(handle, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 999);
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_NE(tarq::test::CaptureScreen(column), twenty) << "the thumb of 20 entries stayed";
  // Scrolled down, then given as many entries again: the thumb goes back to the top.
  const auto top = tarq::test::CaptureScreen(column);
  SendMessageA(handle, LB_SETTOPINDEX, 500, 0);
  PumpFor(50);
  ASSERT_NE(tarq::test::CaptureScreen(column), top);
  lb.SetItems(members(1000));
  PumpFor(50);
  EXPECT_EQ(tarq::test::CaptureScreen(column), top) << "the thumb stayed where the entries were scrolled to";

  lb.SetItems({"one@example.org"});
  PumpFor(50);
  EXPECT_TRUE(IsWindowVisible(handle));
  GetClientRect(handle, &client);
  MapWindowPoints(handle, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_EQ(client.right, column.right) << "the scroll bar of one entry stayed";
}

}  // namespace

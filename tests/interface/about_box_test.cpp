// The About box under Wine: its labels, fonts and places, the ways it closes, its
// links, and the main window's About button that opens it. The program carries
// the file version 7.3.19.2048.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/centring.h"
#include "common/dpi_scaling.h"
#include "interface/about_layout.h"
#include "interface/unit_Interface_About.h"
#include "interface/unit_Interface_Main.h"
#include "interface/winlayer/application.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace tarq::ui;
using tarq::test::Press;
using tarq::kInterfaceTitle;
using tarq::test::ClassOf;
using tarq::test::ClientSize;
using tarq::test::FindChild;
using tarq::test::PumpFor;
using tarq::test::PumpUntil;
using tarq::test::SendDpiChange;
using tarq::test::WindowText;

// Reads the font the window was asked to use, not the one drawn. A window on the system font
// answers WM_GETFONT with null; GetObjectA then fails and the zeroed structure comes back, so a
// comparison with a face name fails instead of reading rubbish.
LOGFONTA FontOf(HWND window) {
  LOGFONTA font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  GetObjectA(handle, sizeof font, &font);
  return font;
}

// The face and weight the system really draws with (a missing font is replaced
// silently), and the size of a text in it.
struct RealisedFont {
  std::string face;
  LONG weight = 0;
};

RealisedFont RealisedFontOf(HWND window) {
  HDC dc = GetDC(window);
  // A fresh device context holds the system font, so the window's own must be selected before the
  // face and metrics mean anything. The old object goes back before the context is released.
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  char face[LF_FACESIZE] = {};
  GetTextFaceA(dc, sizeof face, face);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return {face, metrics.tmWeight};
}

// Measures in the font the window holds now, so the result follows a change of density. The tests
// compare it with a label's bounds.
SIZE TextSize(HWND window, const std::string& text) {
  HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

// The result is in screen coordinates, as SetCursorPos needs them; client coordinates would put
// the click elsewhere.
POINT CentreOnScreen(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Real input through the system's queue, from any thread, without pumping.
void MoveMouseTo(POINT point) {
  SetCursorPos(point.x, point.y);
  // The displacement stays zero: the cursor is already in place, and this event only adds a mouse
  // move to the input stream.
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &move, sizeof move);
}

// Button events carry no position here and land wherever the cursor is, so the move comes first.
// The call returns before the click is handled: the thread that owns the window still has to pump
// or be in a modal loop.
void ClickAt(POINT point) {
  MoveMouseTo(point);
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
}

// The key goes to whichever window has the keyboard focus, so the box must be active by then.
// Press and release are sent in one call so that no other input comes between them.
void TypeKey(WORD key) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

// The visible About box of this process: a window of our class with a dialog frame
// (the main window is a tool window, message boxes are of the dialog class).
HWND FindAboutBox() {
  // Walks the top-level windows from the top of the Z order down. Null means that no box is
  // showing, either because it has not appeared yet or because it has gone, and callers must tell
  // these two apart themselves.
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == "TarqHostWindow" &&
        (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) && WindowText(window) == kInterfaceTitle)
      return window;
  }
  return nullptr;
}

// While the test's thread sits in the box's modal loop, finds the box on a thread
// of its own, looks at it, acts on it like a user and waits for it to go. A box
// that does not go is ended with a quit message, so that the test fails instead of
// hanging.
class ModalDriver {
 public:
  // Both functions run on the driver's thread, not the test's. They should reach the box through
  // real input or posted messages, and what they write may be read only after Join. The thread id
  // is taken here, on the constructing thread, which must therefore be the one that runs the modal
  // loop.
  ModalDriver(std::function<void(HWND)> inspect, std::function<void(HWND)> act)
      : testThread_(GetCurrentThreadId()), thread_([this, inspect = std::move(inspect), act = std::move(act)] {
          HWND box = nullptr;
          // Up to 1000 looks, 10 ms apart, give the box about ten seconds to appear.
          for (int waited = 0; !box && waited < 10000; waited += 10) {
            box = FindAboutBox();
            if (!box) Sleep(10);
          }
          if (box) {
            Sleep(100);  // let the box finish showing
            // Set before the box is acted on, so a test that waits for the box to go can first see
            // that it was there.
            found = true;
            inspect(box);
            act(box);
            // A hidden box counts as closed, because ShowModal may return while the form object
            // and its window still exist. After about five seconds the box is taken to be stuck.
            for (int waited = 0; IsWindow(box) && IsWindowVisible(box) && waited < 5000; waited += 10) Sleep(10);
          }
          if (!box || (IsWindow(box) && IsWindowVisible(box))) {
            // Set before the message is posted, so Join knows that there may be a quit message to
            // remove. A box that was never found ends here too, as the test's thread may still be
            // sitting in a loop.
            stuck = true;
            PostThreadMessageA(testThread_, WM_QUIT, 0, 0);
          }
        }) {}
  // Destroying a std::thread that is still joinable ends the program, so this covers a test that
  // leaves early through a failed ASSERT.
  ~ModalDriver() { Join(); }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  // Call it on the test's thread, since PeekMessageA reads the queue of its caller. It blocks
  // without pumping, so it belongs after the modal loop has returned. A second call, such as the
  // destructor's, finds nothing left to join.
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (stuck) {
      // The modal loop passed the quit message on: it must not end the next test's loop.
      MSG quit;
      PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
  }

  // These flags and the thread id below are declared ahead of thread_. Members are built in order
  // of declaration and the thread starts at once, so a flag declared after it could be initialised
  // over a value the thread had already set.
  std::atomic<bool> found = false;
  std::atomic<bool> stuck = false;

 private:
  DWORD testThread_;
  std::thread thread_;
};

// Each test gets its own box, with link targets recorded in a list instead of opened. The title is
// set first because FindAboutBox recognises the box by it.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Instance().SetTitle(kInterfaceTitle); }
  void TearDown() override {
    // The box goes first, then the messages its destruction left behind are handled, so that none
    // reach the next test.
    box.reset();
    PumpFor(20);
  }

  Tform_About& Create() {
    // The box is built but not shown, which lets a test look at its state before the first show.
    // The callback writes into this fixture, so the box must not outlive it.
    AboutOptions options;
    options.openWithShell = [this](const std::string& target) { opened.push_back(target); };
    box = std::make_unique<Tform_About>(std::move(options));
    return *box;
  }

  // Declared ahead of the box, and so destroyed after it, because the box's callback refers to
  // this list.
  std::vector<std::string> opened;
  tarq::test::ErrorBoxRecorder errors;
  std::unique_ptr<Tform_About> box;
};

TEST_F(AboutBoxTest, LabelsShowTheirTextsInTheirFontsAtTheirTops) {
  auto& about = Create();
  EXPECT_TRUE(about.FirstShow);
  EXPECT_EQ(about.l_Name->Text(), "Program name") << "the design caption until the first show";
  about.Show();
  PumpFor(50);
  EXPECT_FALSE(about.FirstShow);

  struct Row {
    FittedLabel* label;
    int top;
    // A negative height asks for the height of the characters themselves, without the internal
    // leading of the text cell.
    LONG fontHeight;
    LONG weight;
    bool underlined;
    std::string text;
  };
  const Row rows[] = {
      {about.l_Name, 8, -27, FW_BOLD, false, "Vardel Quorin"},
      {about.l_Version, 47, -17, FW_BOLD, false, "7.3.19.2048"},
      {about.l_Copyright, 75, -17, FW_NORMAL, false, "Copyright (c) 2026 Vardel Software"},
      {about.l_Copyright2, 103, -17, FW_NORMAL, false, "All rights reserved"},
      {about.l_Web, 130, -17, FW_NORMAL, true, "https://www.example.com/quorin"},
      {about.l_Mail, 158, -17, FW_NORMAL, true, "quorin@example.com"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label->Name());
    EXPECT_EQ(row.label->Text(), row.text);
    const Rect bounds = row.label->Bounds();
    EXPECT_EQ(bounds.y, row.top);
    const LOGFONTA font = FontOf(row.label->Handle());
    EXPECT_STREQ(font.lfFaceName, "Tahoma");
    EXPECT_EQ(font.lfHeight, row.fontHeight);
    EXPECT_EQ(font.lfWeight, row.weight);
    EXPECT_EQ(font.lfUnderline != 0, row.underlined);
    // The checks above see only what was requested, and would pass with a substitute font on the
    // screen. These ask the device context what it really selected.
    const RealisedFont realised = RealisedFontOf(row.label->Handle());
    EXPECT_EQ(realised.face, "Tahoma") << "the prefix lacks the font";
    EXPECT_EQ(realised.weight, row.weight);
    // Each label is as large as its text, so that centring it centres the text.
    const SIZE text = TextSize(row.label->Handle(), row.text);
    // Without this, a failed measurement of 0 would match a label of width 0 and the next check
    // would prove nothing.
    EXPECT_GT(text.cx, 0);
    EXPECT_EQ(bounds.width, text.cx);
    EXPECT_EQ(bounds.height, text.cy);
  }
  EXPECT_EQ(about.b_OK->Text(), "&OK");
  EXPECT_EQ(FontOf(about.b_OK->Handle()).lfHeight, -13);
  // A plain push button has type 0, so this bit is what sets the default button apart from it.
  EXPECT_TRUE(GetWindowLongA(about.b_OK->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_TRUE(about.b_OK->Focused());
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(AboutBoxTest, ControlsAreCentredOnTheOuterWidthAndTheSecondCopyrightLineFollowsTheFirst) {
  auto& about = Create();
  about.Show();
  PumpFor(50);
  const int outer = about.Bounds().width;
  RECT client{};
  GetClientRect(about.Handle(), &client);
  // If both widths were equal, the checks below could not tell centring on the outer width from
  // centring on the client area, so the test stops here.
  ASSERT_GT(outer, client.right) << "the outer width holds the frame";
  // Each half is truncated by itself. With an outer width of 400 and the button's 75 this gives
  // 200 - 37 = 163, while halving the difference would give 162.
  const auto centredLeft = [outer](Window& control) { return outer / 2 - control.Bounds().width / 2; };
  for (Window* control : std::initializer_list<Window*>{about.l_Name, about.l_Version, about.l_Copyright, about.l_Web,
                                                        about.l_Mail, about.b_OK}) {
    SCOPED_TRACE(control->Name());
    EXPECT_EQ(control->Bounds().x, centredLeft(*control));
  }
  EXPECT_EQ(about.l_Copyright2->Bounds().x, about.l_Copyright->Bounds().x);
  EXPECT_NE(about.l_Copyright2->Bounds().width, about.l_Copyright->Bounds().width)
      << "two lines of different lengths show that the second one is aligned, not centred";
  EXPECT_EQ(about.b_OK->Bounds(), (Rect{outer / 2 - 75 / 2, 191, 75, 25}));
}

// The box moved to a screen of 144 DPI, as the system tells a per-monitor aware
// window: its client area, the tops, the fonts and the OK button grow by half, each
// label keeps the size of its text and the controls stay centred; back at 96 DPI
// every size is as it was.
TEST_F(AboutBoxTest, AtADensityOf144EverySizeAndFontGrowsByHalfAndBackAt96EverySizeIsAsBefore) {
  auto& about = Create();
  about.Show();
  PumpFor(50);
  const std::vector<Window*> controls{about.l_Name, about.l_Version, about.l_Copyright, about.l_Copyright2,
                                      about.l_Web,  about.l_Mail,    about.b_OK};
  // Takes the bounds in the order of controls. The rows further down rely on that order when they
  // look up a label's earlier size.
  const auto placed = [&] {
    std::vector<Rect> bounds;
    for (Window* control : controls) bounds.push_back(control->Bounds());
    return bounds;
  };
  const std::vector<Rect> before = placed();
  const auto scaled = [](int design) { return tarq::ScaledToDpi(design, 144); };

  // The size passed is the one at 96 DPI; the box is expected to arrive at 394 * 144 / 96 = 591 by
  // 224 * 144 / 96 = 336.
  SendDpiChange(about.Handle(), 144, 394, 224);
  EXPECT_EQ(ClientSize(about.Handle()).cx, 591);
  EXPECT_EQ(ClientSize(about.Handle()).cy, 336);
  const int outer = about.Bounds().width;
  const struct {
    FittedLabel* label;
    int top;
    int fontHeight;
  } rows[] = {
      {about.l_Name, 8, -27},       {about.l_Version, 47, -17}, {about.l_Copyright, 75, -17},
      {about.l_Copyright2, 103, -17}, {about.l_Web, 130, -17},    {about.l_Mail, 158, -17},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label->Name());
    const Rect bounds = row.label->Bounds();
    EXPECT_EQ(bounds.y, scaled(row.top));
    EXPECT_EQ(FontOf(row.label->Handle()).lfHeight, scaled(row.fontHeight));
    EXPECT_EQ(RealisedFontOf(row.label->Handle()).face, "Tahoma");
    const SIZE text = TextSize(row.label->Handle(), row.label->Text());
    EXPECT_EQ(bounds.width, text.cx);
    EXPECT_EQ(bounds.height, text.cy);
    // The row's position in the array is its index into the earlier bounds, so rows must list the
    // labels in the same order as controls. The OK button comes last there and has no row.
    const Rect design = before[static_cast<std::size_t>(&row - rows)];
    // Text does not widen by exactly half, since glyph widths are rounded at each font size. A
    // tenth of the old width is allowed for: a label of 200 must exceed 300 - 20 = 280.
    EXPECT_GT(bounds.width, design.width * 3 / 2 - design.width / 10) << "the text grew with its font";
    if (row.label != about.l_Copyright2) {
      EXPECT_EQ(bounds.x, outer / 2 - bounds.width / 2);
    }
  }
  EXPECT_EQ(about.l_Copyright2->Bounds().x, about.l_Copyright->Bounds().x);
  // Halves round up: 191 becomes 286.5 and then 287, 75 becomes 112.5 and then 113, and 25 becomes
  // 37.5 and then 38.
  EXPECT_EQ(about.b_OK->Bounds(), (Rect{outer / 2 - 113 / 2, 287, 113, 38}));
  EXPECT_EQ(FontOf(about.b_OK->Handle()).lfHeight, -20);
  // A result above zero would mean that the caption no longer fits the button in the larger font.
  EXPECT_LE(tarq::test::TextOverflow(about.b_OK->Handle(), about.Host().Font()), 0);

  SendDpiChange(about.Handle(), 96, 394, 224);
  EXPECT_EQ(ClientSize(about.Handle()).cx, 394);
  EXPECT_EQ(ClientSize(about.Handle()).cy, 224);
  // The comparison is exact, so the rounding on the way up to 144 DPI must leave no trace on the
  // way back.
  EXPECT_EQ(placed(), before);
  EXPECT_EQ(FontOf(about.l_Name->Handle()).lfHeight, -27);
  EXPECT_EQ(FontOf(about.b_OK->Handle()).lfHeight, -13);
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(AboutBoxTest, IsAFixedOwnerlessDialogOf394By224WithOnlyACloseButton) {
  auto& about = Create();
  about.Show();
  PumpFor(50);
  EXPECT_EQ(about.Text(), "Vardel Quorin");
  RECT client{};
  GetClientRect(about.Handle(), &client);
  // The client area is checked because the outer size depends on the system's frame and caption
  // metrics.
  EXPECT_EQ(client.right, 394);
  EXPECT_EQ(client.bottom, 224);
  const LONG style = GetWindowLongA(about.Handle(), GWL_STYLE);
  const LONG exStyle = GetWindowLongA(about.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU) << "the title-bar close button";
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(GetWindow(about.Handle(), GW_OWNER), nullptr);
}

TEST_F(AboutBoxTest, ClosesOnOkEnterEscAndTheTitleBarCloseButton) {
  struct Case {
    const char* how;
    // Runs on the driver's thread while the test's thread is inside ShowModal.
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"a mouse click on OK", [](HWND about) { ClickAt(CentreOnScreen(FindChild(about, "Button", "&OK"))); }},
      {"Enter", [](HWND) { TypeKey(VK_RETURN); }},
      {"Esc", [](HWND) { TypeKey(VK_ESCAPE); }},
      {"a mouse click on the title bar's close button",
       [](HWND about) {
         RECT outer{};
         GetWindowRect(about, &outer);
         // Steps in from the top right corner over the frame, then half a button to the left and
         // half a caption down. With a right edge at 500, a frame of 3 and a button of 18, x is
         // 500 - 3 - 9 = 488.
         const POINT closeButton{outer.right - GetSystemMetrics(SM_CXFIXEDFRAME) - GetSystemMetrics(SM_CXSIZE) / 2,
                                 outer.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
         ClickAt(closeButton);
       }},
      {"the close command of the system menu", [](HWND about) { PostMessageA(about, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto& about = Create();
    {
      // The driver has to be running before ShowModal, which does not return until the box closes.
      // The inner scope ends the driver before the box is destroyed.
      ModalDriver driver([](HWND) {}, c.act);
      about.ShowModal();
      driver.Join();
      EXPECT_TRUE(driver.found);
      EXPECT_FALSE(driver.stuck) << "the box did not close";
    }
    EXPECT_FALSE(IsWindowVisible(about.Handle())) << "the box closed";
    // Enter must reach OK and not a link, so none of these ways may leave a target in the list.
    EXPECT_TRUE(opened.empty());
    box.reset();
    PumpFor(20);
  }
  EXPECT_TRUE(errors.texts.empty());
}

TEST_F(AboutBoxTest, LinksShowTheHandAndOpenTheWebAddressAndAMailtoLink) {
  auto& about = Create();
  about.Show();
  PumpFor(100);

  // System cursors are shared, so loading this one again gives the same handle and the handles can
  // be compared directly.
  const HCURSOR hand = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND));
  for (FittedLabel* link : {about.l_Web, about.l_Mail}) {
    SCOPED_TRACE(link->Name());
    MoveMouseTo(CentreOnScreen(link->Handle()));
    // The cursor changes only when this thread handles the mouse messages, hence a wait that
    // pumps.
    EXPECT_TRUE(PumpUntil([&] { return GetCursor() == hand; }, 1000));
  }
  // Comes straight after a link, so the cursor has to change back from the hand for the check to
  // pass.
  MoveMouseTo(CentreOnScreen(about.l_Copyright->Handle()));
  EXPECT_TRUE(PumpUntil([&] { return GetCursor() != hand; }, 1000)) << "plain labels keep the arrow";

  // The links take the system's hyperlink colour, the other labels its text colour.
  HDC dc = CreateCompatibleDC(nullptr);
  for (FittedLabel* label : {about.l_Name, about.l_Version, about.l_Copyright, about.l_Copyright2, about.l_Web,
                            about.l_Mail}) {
    SCOPED_TRACE(label->Name());
    // An arbitrary colour is put in first: if the box left the message unanswered, it would stay
    // and the comparison would fail instead of matching a leftover value.
    SetTextColor(dc, RGB(1, 2, 3));
    // Asks the box what a static control asks its parent before painting. The answer is the text
    // colour set in the device context, so a memory context will do and nothing is drawn.
    SendMessageA(about.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label->Handle()));
    const bool link = label == about.l_Web || label == about.l_Mail;
    EXPECT_EQ(GetTextColor(dc), GetSysColor(link ? COLOR_HOTLIGHT : COLOR_BTNTEXT));
  }
  DeleteDC(dc);

  // Plain labels are clicked in between the links. The list compared below has just two entries,
  // so a click on a plain label must add nothing.
  for (FittedLabel* label : {about.l_Name, about.l_Copyright, about.l_Web, about.l_Copyright2, about.l_Mail}) {
    ClickAt(CentreOnScreen(label->Handle()));
    PumpFor(100);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.com/quorin", "mailto:quorin@example.com"}));
  EXPECT_TRUE(about.Visible()) << "a link leaves the box open";
}

// Without a mouse: the box opens with the focus on OK, Tab goes on to each link,
// which shows that it has the focus, and Enter or Space opens it as a click does.
TEST_F(AboutBoxTest, TabReachesEachLinkAndEnterOrSpaceOpensIt) {
  auto& about = Create();
  about.Show();
  PumpFor(100);
  EXPECT_EQ(GetFocus(), about.b_OK->Handle());
  // The steps build on each other: the focus goes from OK to the web link, the mail link and OK
  // again, then back to the mail link with Shift. Moving or removing a step changes where the next
  // one starts.
  const struct {
    WORD key;
    std::vector<WORD> modifiers;
    Window* focused;
    WORD opens;
    const char* opened;
  } steps[] = {
      {VK_TAB, {}, about.l_Web, VK_RETURN, "https://www.example.com/quorin"},
      {VK_TAB, {}, about.l_Mail, VK_SPACE, "mailto:quorin@example.com"},
      {VK_TAB, {}, about.b_OK, 0, nullptr},
      {VK_TAB, {VK_SHIFT}, about.l_Mail, VK_RETURN, "mailto:quorin@example.com"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.focused->Name());
    tarq::test::PressKey(step.key, step.modifiers);
    EXPECT_EQ(GetFocus(), step.focused->Handle());
    // The step that ends on OK opens nothing and has a null target, from which no string may be
    // built below. Pressing a key there would also close the box.
    if (!step.opens) continue;
    // Emptied for each step, so the comparison sees only what this key press opened.
    opened.clear();
    tarq::test::PressKey(step.opens);
    EXPECT_EQ(opened, std::vector<std::string>{step.opened});
    EXPECT_TRUE(about.Visible()) << "a link leaves the box open";
  }
  EXPECT_TRUE(errors.texts.empty());
}

// The main window's About button, with the main window in this process.
class AboutButtonTest : public tarq::test::MainFormTest<> {
 protected:
  // The order matters: the base class prepares the test, Open makes the main window available, and
  // only then can form be used.
  void SetUp() override {
    MainFormTest::SetUp();
    Open();
    Application::Instance().SetMainForm(&form->Window());
    // Away from the screen's centre, where the box would be without its main window.
    SetWindowPos(form->Handle(), nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpFor(50);
  }
};

TEST_F(AboutButtonTest, EachClickShowsAFreshModalBoxOverTheMainWindowAndReleasesItAfterwards) {
  const HWND main = form->Handle();
  RECT mainRect{};
  GetWindowRect(main, &mainRect);

  // The second round shows that a new box is made after the first has been released, and that the
  // main window can be used again in between.
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    HWND seen = nullptr;
    // These start with values that the checks below reject, so they pass only if the driver really
    // looked at the box.
    bool mainEnabled = true;
    HWND owner = main;
    RECT boxRect{};
    std::string version;
    std::string name;
    // The lambdas hold references to the locals above. The driver is declared after them and so is
    // destroyed, and joined, before they go.
    ModalDriver driver(
        [&](HWND box) {
          seen = box;
          mainEnabled = IsWindowEnabled(main) != FALSE;
          owner = GetWindow(box, GW_OWNER);
          GetWindowRect(box, &boxRect);
          // The label holds a design caption until the first show, so finding the real name proves
          // that this box went through one.
          name = FindChild(box, "Static", "Vardel Quorin") ? "Vardel Quorin" : "";
          version = FindChild(box, "Static", "7.3.19.2048") ? "7.3.19.2048" : "";
        },
        [](HWND box) {
          HWND mail = FindChild(box, "Static", "quorin@example.com");
          if (mail) ClickAt(CentreOnScreen(mail));
          // Gives the test's thread time to handle the click inside the modal loop before the
          // close command arrives.
          Sleep(200);
          PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    Press(*form->b_About);
    // Must come before the locals are read, since the driver's thread writes them.
    driver.Join();
    ASSERT_TRUE(driver.found);
    EXPECT_FALSE(driver.stuck);

    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(mainEnabled) << "the box is modal";
    EXPECT_EQ(name, "Vardel Quorin") << "every showing is a first show";
    EXPECT_EQ(version, "7.3.19.2048");
    const int boxWidth = boxRect.right - boxRect.left;
    const int boxHeight = boxRect.bottom - boxRect.top;
    EXPECT_EQ(boxRect.left, tarq::CentredStart(mainRect.left, mainRect.right - mainRect.left, boxWidth));
    EXPECT_EQ(boxRect.top, tarq::CentredStart(mainRect.top, mainRect.bottom - mainRect.top, boxHeight));

    // Here the window itself must be gone, not just hidden, and the global pointer must be cleared
    // so that the next click makes a new box.
    EXPECT_FALSE(IsWindow(seen)) << "the box is released when it closes";
    EXPECT_EQ(form_About, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowVisible(main));
  }
  // The list is not emptied between the rounds, so it holds one entry for each click on the mail
  // link.
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:quorin@example.com", "mailto:quorin@example.com"}));
  EXPECT_TRUE(errors.texts.empty());
}

// Nothing hands the activation on when a modal box hides (no window manager here,
// and the box has no owner): the box gives it back itself, with the focus.
TEST_F(AboutButtonTest, TheMainWindowTakesKeysAgainOnceTheBoxIsClosedByEnter) {
  const HWND main = form->Handle();
  // Starts on page 0, so that the key at the end has a visible effect by selecting page 1.
  form->pc_Main->SelectPage(0);
  ModalDriver driver([](HWND) {}, [](HWND) { TypeKey(VK_RETURN); });
  ClickAt(CentreOnScreen(form->b_About->Handle()));
  // The click is only queued so far. This wait handles it, and the box's modal loop runs nested
  // inside. Asking for found first is needed because FindAboutBox also gives null before the box
  // has appeared, which would end the wait at once.
  ASSERT_TRUE(PumpUntil([&] { return driver.found && !FindAboutBox(); }, 10000));
  driver.Join();
  EXPECT_FALSE(driver.stuck);
  PumpFor(100);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), form->b_About->Handle()) << "the focus is where it was";

  // Checks real key handling as well, since a window can be active and still not act on its
  // shortcuts.
  tarq::test::PressKey('L', {VK_MENU});
  EXPECT_EQ(form->pc_Main->ActivePageIndex(), 1) << "Alt+L reached the main window";
  EXPECT_TRUE(errors.texts.empty());
}

}  // namespace

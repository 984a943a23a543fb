// The installer's window as it shows (a borderless centred line owned by the
// application window, painted before each wait), its program file, and its windows
// never taken for the interface's.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/resource_owners.h"
#include "tests/installer/installer_runs.h"
#include "tests/support/screen_capture.h"
#include "tests/support/test_files.h"

namespace {

using namespace tarq::test::installer;
using tarq::MakeFont;
using tarq::SelectedObject;
using tarq::UniqueFont;

TEST(InstallerWindow, IsABorderlessCentredLineOwnedByTheApplicationWindow) {
  const Outcome& outcome = OutcomeOf("install");
  ASSERT_EQ(outcome.problem, "");
  const WindowFacts& window = outcome.window;
  ASSERT_TRUE(window.read) << "the window was never seen";

  EXPECT_EQ(window.caption, "Service Installer");
  EXPECT_NE(window.style & WS_POPUP, 0);
  EXPECT_EQ(window.style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME), 0) << "the window has a frame";
  EXPECT_EQ(window.clientRect.right, 275);
  EXPECT_EQ(window.clientRect.bottom, 47);
  EXPECT_EQ(window.windowRect.right - window.windowRect.left, 275);
  EXPECT_EQ(window.windowRect.bottom - window.windowRect.top, 47);
  EXPECT_EQ(window.windowRect.left, (window.screenWidth - 275) / 2);
  EXPECT_EQ(window.windowRect.top, (window.screenHeight - 47) / 2);

  // The task-bar button belongs to the visible, unowned application window.
  EXPECT_EQ(window.ownerCaption, "Vardel Quorin Service Installer");
  EXPECT_TRUE(window.ownerVisible);
  EXPECT_TRUE(window.ownerInSameProcess);
  EXPECT_FALSE(window.ownerHasOwner);
  EXPECT_EQ(window.ownerExtendedStyle & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(window.extendedStyle & WS_EX_APPWINDOW, 0) << "the window would get a button of its own";

  EXPECT_EQ(_stricmp(window.labelClass.c_str(), "Static"), 0);
  EXPECT_TRUE(window.labelOnPanel);
  EXPECT_EQ(window.labelOrigin.x, 8);
  EXPECT_EQ(window.labelOrigin.y, 14);
  EXPECT_EQ(window.labelParentRect.left, 0);
  EXPECT_EQ(window.labelParentRect.top, 0);
  EXPECT_EQ(window.labelParentRect.right, 275);
  EXPECT_EQ(window.labelParentRect.bottom, 47);
}

// The label's part of the window: from 8,14 to the width of the label, one line high.
constexpr RECT kLabelArea{8, 14, 267, 30};
constexpr int kWindowWidth = 275;

std::vector<std::uint32_t> LabelArea(const std::vector<std::uint32_t>& windowPixels) {
  std::vector<std::uint32_t> area;
  for (int y = kLabelArea.top; y < kLabelArea.bottom; ++y) {
    const auto row = windowPixels.begin() + y * kWindowWidth;
    area.insert(area.end(), row + kLabelArea.left, row + kLabelArea.right);
  }
  return area;
}

// The text as a label on the button face shows it in Tahoma with 13-pixel characters.
std::vector<std::uint32_t> RenderedLabel(const std::string& text) {
  const int width = kLabelArea.right - kLabelArea.left;
  const int height = kLabelArea.bottom - kLabelArea.top;
  const tarq::test::PixelCanvas canvas(width, height);
  const UniqueFont font = MakeFont("Tahoma", 13);
  const SelectedObject withFont(canvas.Dc(), font.get());
  RECT rect{0, 0, width, height};
  FillRect(canvas.Dc(), &rect, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(canvas.Dc(), GetSysColor(COLOR_BTNTEXT));
  SetBkColor(canvas.Dc(), GetSysColor(COLOR_BTNFACE));
  DrawTextA(canvas.Dc(), text.c_str(), -1, &rect, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  return canvas.Pixels();
}

std::size_t DifferingPixels(std::vector<std::uint32_t> shown, const std::vector<std::uint32_t>& expected) {
  std::size_t differing = 0;
  for (std::size_t index = 0; index < shown.size() && index < expected.size(); ++index)
    differing += (shown[index] & 0xFFFFFF) != expected[index];
  return differing + (shown.size() > expected.size() ? shown.size() - expected.size() : expected.size() - shown.size());
}

TEST(InstallerWindow, PaintsEachProgressLineBeforeItsWait) {
  const Outcome& outcome = OutcomeOf("install");
  SCOPED_TRACE(Describe(outcome));
  ASSERT_EQ(outcome.problem, "");
  // Taken while the installer waits for the timer and then blocks in each wait: the
  // screen shows only what was painted before the wait began.
  std::vector<std::string> captured;
  for (const Capture& capture : outcome.captures) captured.push_back(capture.text);
  // The closing "Wait..." may still be on the screen for a capture.
  if (captured.size() == 4 && captured.back() == kWait) captured.pop_back();
  ASSERT_EQ(captured, (std::vector<std::string>{kWait, kInstalling, kStarting}));
  for (std::size_t index = 0; index < captured.size(); ++index) {
    EXPECT_EQ(DifferingPixels(LabelArea(outcome.captures[index].pixels), RenderedLabel(captured[index])), 0u)
        << "the screen does not show \"" << captured[index] << "\" in Tahoma at 8,14";
  }
}

TEST(InstallerProgram, IsAWindowsProgramWithItsVersionAndManifest) {
  const std::string program = WindowsPath(TARQ_INSTALLER_PROGRAM);
  const std::string image = tarq::test::FileBytes(program).value_or("");
  ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  const auto fileHeaderAt = static_cast<std::size_t>(dosHeader->e_lfanew) + sizeof(DWORD);
  ASSERT_GT(image.size(), fileHeaderAt + sizeof(IMAGE_FILE_HEADER) + sizeof(IMAGE_OPTIONAL_HEADER32));
  // The subsystem lies at the same place in the 32-bit and the 64-bit optional header.
  const auto* optionalHeader =
      reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(image.data() + fileHeaderAt + sizeof(IMAGE_FILE_HEADER));
  EXPECT_EQ(optionalHeader->Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  DWORD ignored = 0;
  std::vector<char> version(GetFileVersionInfoSizeA(program.c_str(), &ignored));
  ASSERT_FALSE(version.empty()) << "no version resource";
  ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  char root[] = "\\";
  ASSERT_TRUE(VerQueryValueA(version.data(), root, reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 0));  // .0.0

  const tarq::UniqueLibrary resources(
      LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_NE(resources, nullptr);
  HRSRC manifest = FindResourceA(resources.get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr) << "no manifest with the id 1";
  const std::string text(static_cast<const char*>(LockResource(LoadResource(resources.get(), manifest))),
                         SizeofResource(resources.get(), manifest));
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos) << text;
  // Unelevated, its quit message to the elevated interface would be dropped.
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"requireAdministrator\""), std::string::npos) << text;
  // It scales its window itself on every monitor instead of being stretched.
  EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << text;
  EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos) << text;
}

TEST(InstallerWindow, OwnWindowsNeverMatchTheSearchForTheInterface) {
  // The remove direction searches for the interface itself; no interface runs on the
  // desktop it shares with the other cases' installers.
  const Outcome& outcome = OutcomeOf("remove_without_library");
  ASSERT_EQ(outcome.problem, "");
  EXPECT_TRUE(outcome.installerSearchMatched) << "the search did not see the installer's desktop";
  EXPECT_FALSE(outcome.interfaceSearchMatched);
}

}  // namespace

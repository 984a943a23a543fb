// The real TarqQuorinI.exe, copied into a folder of its own and driven from outside
// the way the installer and the system do it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/dpi_scaling.h"
#include "common/file_system.h"
#include "common/resource_owners.h"
#include "common/running_interface.h"
#include "common/windows_text.h"
#include "tests/interface/high_contrast_support.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/start_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_test_support.h"

namespace {

using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;

// The built program, as a Windows path (the build tree is on drive Z:).
std::string BuiltProgram() {
  std::string path = "Z:" TARQ_INTERFACE_EXE;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct TopWindow {
  DWORD process;
  HWND found = nullptr;
};

HWND WaitForWindowOf(DWORD process, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, nullptr, "Vardel Quorin")) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == process && IsWindowVisible(window)) return window;
    }
    Sleep(20);
  }
  return nullptr;
}

class ProgramTest : public tarq::test::CleanRegistryTest {
 protected:
  void SetUp() override {
    CleanRegistryTest::SetUp();
    program = folder.Path() + "\\TarqQuorinI.exe";
    ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), program.c_str(), FALSE)) << BuiltProgram();
  }
  void TearDown() override {
    if (process.hProcess) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    CleanRegistryTest::TearDown();
  }
  HWND Start() {
    if (!StartAnother(process)) return nullptr;
    return WaitForWindowOf(process.dwProcessId, 15000);
  }

  // Starts the program once more, as a person does with its icon.
  bool StartAnother(PROCESS_INFORMATION& started) const {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\"";
    return tarq::test::StartProcess(program.c_str(), commandLine, FALSE, 0, folder.Path().c_str(), startup, started);
  }

  // The exit code of a process that ends within the time; nothing when it does not.
  static std::optional<DWORD> Ended(PROCESS_INFORMATION& started, DWORD timeoutMs) {
    std::optional<DWORD> code;
    if (WaitForSingleObject(started.hProcess, timeoutMs) == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(started.hProcess, &exitCode);
      code = exitCode;
    } else {
      TerminateProcess(started.hProcess, 1);
      WaitForSingleObject(started.hProcess, 5000);
    }
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    started = {};
    return code;
  }

  // Wine takes a program's ANSI code page from the locale on its command line; a
  // program started from a Windows one gets the locale of that one's, whatever the
  // environment block says. So the program is started as from a shell: Wine's
  // loader run as a Unix process (ntdll's __wine_unix_spawnvp), with the variables
  // given, in this test's prefix and display. Gives its main window, and its process
  // for TearDown.
  HWND StartOnTheWineCommandLine(const std::vector<std::string>& variables) {
    using Spawn = LONG(__cdecl*)(char* const argv[], int wait);
    const auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn) {
      ADD_FAILURE() << "not under Wine: no __wine_unix_spawnvp";
      return nullptr;
    }
    std::vector<std::string> words{"/usr/bin/env"};
    words.insert(words.end(), variables.begin(), variables.end());
    words.insert(words.end(), {"/usr/lib/wine/wine64", program});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (spawn(argv.data(), 0) != 0) return nullptr;
    for (int waited = 0; waited < 15000; waited += 20) {
      for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, "Vardel Quorin"); window;
           window = FindWindowExA(nullptr, window, nullptr, "Vardel Quorin")) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == GetCurrentProcessId() || !IsWindowVisible(window)) continue;
        process.dwProcessId = owner;
        process.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, owner);
        return window;
      }
      Sleep(20);
    }
    return nullptr;
  }

  tarq::test::TempFolder folder;
  std::string program;
  PROCESS_INFORMATION process{};
};

TEST_F(ProgramTest, RefusesToCloseAndEndsAtOnceOnAQuitMessageWithoutSaving) {
  const HWND window = Start();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(tarq::DirectoryExists(folder.Path() + "\\Archive"));
  EXPECT_TRUE(tarq::DirectoryExists(folder.Path() + "\\Lists"));
  // The installer finds it by its title.
  EXPECT_EQ(FindWindowA(nullptr, "Vardel Quorin"), window);

  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD_PTR answer = 1;
  ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 5000, &answer));
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(IsWindowVisible(window));

  ASSERT_TRUE(PostMessageA(window, WM_QUIT, 0, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(tarq::test::ReadRaw(ProductKeyPath(), "IPC"));
  EXPECT_FALSE(tarq::test::ReadRaw(SettingsKeyPath(), "Administrators mail"));
}

// The edit of the window that sits under the shown label with the caption (labels
// of labelled edits sit 3 pixels above their edits).
HWND EditUnderLabel(HWND window, const std::string& caption) {
  RECT label{};
  for (HWND child : tarq::test::ChildWindows(window))
    if (tarq::test::ClassOf(child) == "Static" && tarq::test::WindowText(child) == caption && IsWindowVisible(child))
      GetWindowRect(child, &label);
  for (HWND child : tarq::test::ChildWindows(window)) {
    RECT edit{};
    GetWindowRect(child, &edit);
    if (lstrcmpiA(tarq::test::ClassOf(child).c_str(), "Edit") == 0 && edit.left == label.left &&
        edit.top == label.bottom + 3)
      return child;
  }
  return nullptr;
}

// A visible dialog (a message box) of the process.
HWND WaitForDialogOf(DWORD process, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == process && IsWindowVisible(window) && tarq::test::ClassOf(window) == "#32770") return window;
    }
    Sleep(20);
  }
  return nullptr;
}

std::wstring WideWindowText(HWND window) {
  wchar_t text[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, nullptr);
  return text;
}

// A REG_SZ as the registry holds it, in UTF-16: what a program of any code page wrote.
std::wstring StoredWideText(const std::string& keyPath, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, tarq::WideFromAnsi(keyPath).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS)
    return L"<no key>";
  wchar_t text[256] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  const LONG status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? text : L"<no value>";
}

// The real program on a system set to Japanese, whose ANSI code page is the
// double-byte 932 (Wine takes it from LC_ALL), typed into with real keys: "\u00EB"
// is refused at OK, and "\u65E5\u672C" stored as typed.
TEST_F(ProgramTest, UnderADoubleByteCodePageTypedTextIsStoredAsTypedOrRefused) {
  tarq::test::WriteRaw(SettingsKeyPath(), "Administrators mail", REG_SZ, tarq::test::SzData("admin@example.org"));
  tarq::test::WriteRaw(SettingsKeyPath(), "Trash address", REG_SZ, tarq::test::SzData("trash@example.org"));
  tarq::test::WriteRaw(SettingsKeyPath(), "SMTP Host", REG_SZ, tarq::test::SzData("smtp.example.org"));
  const HWND window = StartOnTheWineCommandLine({"LC_ALL=ja_JP.UTF-8"});
  ASSERT_NE(window, nullptr);
  const HWND agent = EditUnderLabel(window, "Mailer agent");
  ASSERT_NE(agent, nullptr);

  tarq::test::ClickCentre(agent);
  tarq::test::SendTypedText(L"\u65E5\u672C Zo\u00EB");
  tarq::test::PumpFor(300);
  EXPECT_EQ(WideWindowText(agent), L"\u65E5\u672C Zo\u00EB");
  tarq::test::PressKey(VK_RETURN);
  const HWND message = WaitForDialogOf(process.dwProcessId, 5000);
  ASSERT_NE(message, nullptr);
  std::wstring texts;
  for (HWND child : tarq::test::ChildWindows(message))
    if (tarq::test::ClassOf(child) == "Static") texts += WideWindowText(child) + L"\n";
  EXPECT_NE(texts.find(L"The field \"Mailer agent\" (\"\u65E5\u672C Zo?\") holds the character U+00EB, which the "
                       L"ANSI code page 932 cannot hold; the configuration stores its texts in that code page\n"),
            std::wstring::npos)
      << tarq::Utf8FromWide(texts);
  tarq::test::PressDialogButton(message, IDOK);
  tarq::test::PumpFor(300);
  EXPECT_FALSE(tarq::test::ReadRaw(SettingsKeyPath(), "SMTP Mailer agent")) << "nothing stored";
  EXPECT_FALSE(tarq::test::ReadRaw(ProductKeyPath(), "IPC"));

  // The whole field typed again.
  tarq::test::ClickCentre(agent);
  tarq::test::PressKey(VK_HOME);
  tarq::test::PressKey(VK_END, {VK_SHIFT});
  tarq::test::SendTypedText(L"\u65E5\u672C");
  tarq::test::PumpFor(300);
  tarq::test::PressKey(VK_RETURN);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0) << "OK did not close the window";
  EXPECT_EQ(StoredWideText(SettingsKeyPath(), L"SMTP Mailer agent"), L"\u65E5\u672C");
}

// The real program typed into with real keys: a port that the configuration check
// calls an error is refused at OK with the check's rule, and nothing is stored; a
// port typed again within the range is.
TEST_F(ProgramTest, APortTheCheckCallsAnErrorIsRefusedAtOk) {
  tarq::test::WriteRaw(SettingsKeyPath(), "Administrators mail", REG_SZ, tarq::test::SzData("admin@example.org"));
  tarq::test::WriteRaw(SettingsKeyPath(), "Trash address", REG_SZ, tarq::test::SzData("trash@example.org"));
  tarq::test::WriteRaw(SettingsKeyPath(), "SMTP Host", REG_SZ, tarq::test::SzData("smtp.example.org"));
  const HWND window = Start();
  ASSERT_NE(window, nullptr);
  const HWND port = EditUnderLabel(window, "Port");  // the SMTP server's; the POP page is hidden
  ASSERT_NE(port, nullptr);
  const auto typeOver = [port](const wchar_t* text) {
    tarq::test::ClickCentre(port);
    tarq::test::PressKey(VK_HOME);
    tarq::test::PressKey(VK_END, {VK_SHIFT});
    tarq::test::SendTypedText(text);
    tarq::test::PumpFor(300);
    tarq::test::PressKey(VK_RETURN);
  };

  typeOver(L"99999");
  const HWND message = WaitForDialogOf(process.dwProcessId, 5000);
  ASSERT_NE(message, nullptr);
  std::wstring texts;
  for (HWND child : tarq::test::ChildWindows(message))
    if (tarq::test::ClassOf(child) == "Static") texts += WideWindowText(child) + L"\n";
  EXPECT_NE(texts.find(L"The field \"Port\" is 99999, not a port from 1 to 65535\n"), std::wstring::npos)
      << tarq::Utf8FromWide(texts);
  tarq::test::PressDialogButton(message, IDOK);
  tarq::test::PumpFor(300);
  EXPECT_EQ(WideWindowText(port), L"99999") << "the typed text stays to be corrected";
  EXPECT_FALSE(tarq::test::ReadRaw(SettingsKeyPath(), "SMTP Port")) << "nothing stored";
  EXPECT_FALSE(tarq::test::ReadRaw(ProductKeyPath(), "IPC"));

  typeOver(L"2525");
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0) << "OK did not close the window";
  EXPECT_EQ(tarq::test::StoredInteger(SettingsKeyPath(), "SMTP Port"), 2525);
}

TEST_F(ProgramTest, CarriesItsVersionAndAManifestOfCommonControlsElevationAndDpiAwareness) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::string buffer(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, buffer.data()));
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  char root[] = "\\";
  ASSERT_TRUE(VerQueryValueA(buffer.data(), root, reinterpret_cast<void**>(&info), &length));
  EXPECT_EQ(info->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(info->dwFileVersionLS, 0u);

  HMODULE image = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  HRSRC manifest = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                         SizeofResource(image, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("6.0.0.0"), std::string::npos);
  // Unelevated, a 32-bit program's writes below HKEY_LOCAL_MACHINE would be
  // virtualised where the service never looks.
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"requireAdministrator\""), std::string::npos) << text;
  // Per-monitor aware (v2, and per-monitor before Windows 10 1703): it scales its own
  // layout by each monitor's density instead of being stretched as a bitmap.
  EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << text;
  EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos) << text;
  FreeLibrary(image);
}

// ---- What the prefix's user has chosen ----

// A value of the slot prefix's user key, which Wine reads when a program starts: set
// for the programs started while it lives, and given back as it was, absent
// included, however the test ends.
class PrefixUserValue {
 public:
  PrefixUserValue(const char* key, const char* name, DWORD type, const std::string& data) : name_(name) {
    RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
    DWORD size = 0;
    hadValue_ = RegQueryValueExA(key_, name, nullptr, &previousType_, nullptr, &size) == ERROR_SUCCESS;
    previous_.resize(size);
    if (hadValue_)
      RegQueryValueExA(key_, name, nullptr, &previousType_, reinterpret_cast<BYTE*>(previous_.data()), &size);
    written_ = RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
  }
  ~PrefixUserValue() {
    if (hadValue_)
      RegSetValueExA(key_, name_.c_str(), 0, previousType_, reinterpret_cast<const BYTE*>(previous_.data()),
                     static_cast<DWORD>(previous_.size()));
    else
      RegDeleteValueA(key_, name_.c_str());
    RegCloseKey(key_);
  }
  PrefixUserValue(const PrefixUserValue&) = delete;
  PrefixUserValue& operator=(const PrefixUserValue&) = delete;
  bool Written() const { return written_; }

 private:
  std::string name_;
  HKEY key_ = nullptr;
  DWORD previousType_ = REG_NONE;
  std::string previous_;
  bool hadValue_ = false;
  bool written_ = false;
};

// The density of the prefix's screen (HKCU\Control Panel\Desktop "LogPixels").
PrefixUserValue ScreenDensity(DWORD dpi) {
  return PrefixUserValue("Control Panel\\Desktop", "LogPixels", REG_DWORD, tarq::test::Dword(dpi));
}

// A window of the program as the screen shows it: its kind, its text, its place in
// its parent's client area, and the pixels its text takes beyond its width in the
// window font at the screen's density (0 or less: the text fits; measured for
// labels, check boxes and buttons that are shown, not for a list box's label, which
// only names it for screen readers).
struct ShownWindow {
  std::string kind;
  std::string parentKind;
  std::string text;
  RECT bounds{};
  int overflow = 0;
};

// Every window below the top-level one, parents before their children.
std::vector<ShownWindow> ShownWindows(HWND top, int dpi) {
  const tarq::UniqueFont font = tarq::MakeFont("Tahoma", tarq::ScaledToDpi(13, dpi));
  std::vector<ShownWindow> shown;
  for (HWND child : tarq::test::ChildWindows(top)) {
    ShownWindow window{tarq::test::ClassOf(child), tarq::test::ClassOf(GetParent(child)), tarq::test::WindowText(child)};
    GetWindowRect(child, &window.bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&window.bounds), 2);
    // Edits scroll their text; labels, check boxes and buttons must show it whole.
    const bool showsItself = (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (showsItself && (window.kind == "Static" || window.kind == "Button"))
      window.overflow = tarq::test::TextOverflow(child, font.get());
    shown.push_back(window);
  }
  return shown;
}

// The About box of the program, opened with its window's About button.
HWND OpenAboutBox(HWND mainWindow) {
  const HWND button = tarq::test::FindChild(mainWindow, "Button", "&About");
  if (!button) return nullptr;
  tarq::test::Press(button);
  DWORD process = 0;
  GetWindowThreadProcessId(mainWindow, &process);
  for (int waited = 0; waited < 5000; waited += 20) {
    for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, "Vardel Quorin"); window;
         window = FindWindowExA(nullptr, window, nullptr, "Vardel Quorin")) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == process && window != mainWindow && IsWindowVisible(window) &&
          (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME))
        return window;
    }
    Sleep(20);
  }
  return nullptr;
}

// Whether a length on the dense screen is one and a half times the one at 96 DPI:
// sizes of the layout are scaled each on its own and rounded, a place inside a
// page adds the rounding of its page, and a text's width follows its font's
// hinting, so a few pixels (at most 3 % of a long text) may differ.
bool HalfAsLargeAgain(LONG design, LONG dense) {
  const LONG expected = tarq::ScaledToDpi(static_cast<int>(design), 144);
  return std::labs(dense - expected) <= std::max<LONG>(2, std::labs(expected) * 3 / 100);
}

void ExpectHalfAsLargeAgain(const std::vector<ShownWindow>& design, const std::vector<ShownWindow>& dense) {
  ASSERT_EQ(dense.size(), design.size());
  for (std::size_t i = 0; i < design.size(); ++i) {
    SCOPED_TRACE(design[i].kind + " \"" + design[i].text + "\" #" + std::to_string(i));
    EXPECT_EQ(dense[i].kind, design[i].kind);
    EXPECT_EQ(dense[i].text, design[i].text);
    const RECT& from = design[i].bounds;
    const RECT& to = dense[i].bounds;
    EXPECT_TRUE(HalfAsLargeAgain(from.left, to.left)) << from.left << " -> " << to.left;
    // A page starts below the row of tabs, whose height Wine's tab control gives
    // from the font and the padding (both scaled) and edges it does not scale.
    if (design[i].parentKind == "SysTabControl32") {
      EXPECT_GT(to.top, from.top) << "the row of tabs grew with its font";
    } else {
      EXPECT_TRUE(HalfAsLargeAgain(from.top, to.top)) << from.top << " -> " << to.top;
    }
    EXPECT_TRUE(HalfAsLargeAgain(from.right - from.left, to.right - to.left))
        << from.right - from.left << " -> " << to.right - to.left;
    EXPECT_TRUE(HalfAsLargeAgain(from.bottom - from.top, to.bottom - to.top))
        << from.bottom - from.top << " -> " << to.bottom - to.top;
  }
}

// The program started in a prefix whose screen has 144 DPI: the main window, every
// control of every page, and the About box are one and a half times as large as at
// 96 DPI, and no caption outgrows its control at either density.
TEST_F(ProgramTest, OnAScreenOf144DpiTheWindowItsPagesAndTheAboutBoxAreHalfAsLargeAgain) {
  const auto shownAt = [&](DWORD dpi, std::vector<ShownWindow>& main, std::vector<ShownWindow>& about, SIZE& mainClient,
                           SIZE& aboutClient) {
    HWND window = nullptr;
    {
      const PrefixUserValue density = ScreenDensity(dpi);
      ASSERT_TRUE(density.Written());
      window = Start();
    }
    ASSERT_NE(window, nullptr);
    mainClient = tarq::test::ClientSize(window);
    main = ShownWindows(window, static_cast<int>(dpi));
    const HWND box = OpenAboutBox(window);
    ASSERT_NE(box, nullptr);
    aboutClient = tarq::test::ClientSize(box);
    about = ShownWindows(box, static_cast<int>(dpi));
    EXPECT_FALSE(Ended(process, 0).has_value()) << "the program ended by itself";
  };
  std::vector<ShownWindow> main96, about96, main144, about144;
  SIZE mainClient96{}, aboutClient96{}, mainClient144{}, aboutClient144{};
  shownAt(96, main96, about96, mainClient96, aboutClient96);
  shownAt(144, main144, about144, mainClient144, aboutClient144);

  EXPECT_EQ(mainClient96.cx, 594);
  EXPECT_EQ(mainClient96.cy, 422);
  EXPECT_EQ(aboutClient96.cx, 394);
  EXPECT_EQ(aboutClient96.cy, 224);
  EXPECT_EQ(mainClient144.cx, 891);
  EXPECT_EQ(mainClient144.cy, 633);
  EXPECT_EQ(aboutClient144.cx, 591);
  EXPECT_EQ(aboutClient144.cy, 336);
  ExpectHalfAsLargeAgain(main96, main144);
  ExpectHalfAsLargeAgain(about96, about144);
  for (const auto* shown : {&main96, &main144}) {
    for (const ShownWindow& window : *shown) {
      EXPECT_LE(window.overflow, 0) << window.kind << " \"" << window.text << "\"";
    }
  }
}

// ---- High contrast ----

// Windows' "High Contrast Black" chosen in the slot as Windows sets a high-contrast
// theme: its colours, and visual styles off. The program started then shows the
// texts of its pages (a label, a check box, a group's caption) and the About box its
// link in the scheme's colours, on its background.
TEST_F(ProgramTest, UnderAHighContrastSchemeThePagesTextsAndTheAboutBoxsLinkTakeItsColours) {
  using tarq::test::HighContrastBlack;
  using tarq::test::Shown;
  const PrefixUserValue stylesOff("Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "ThemeActive",
                                  REG_SZ, tarq::test::SzData("0"));
  ASSERT_TRUE(stylesOff.Written());
  const HighContrastBlack scheme;
  ASSERT_TRUE(scheme.Set());
  const HWND window = Start();
  ASSERT_NE(window, nullptr);
  Sleep(500);

  const HWND label = tarq::test::FindChild(window, "Static", "Administrator's mail");
  const HWND checkBox = tarq::test::FindChild(window, "Button", "Can broadcast");
  const HWND group = tarq::test::FindChild(window, "TarqHostWindow", "Options");
  ASSERT_TRUE(label && checkBox && group);
  RECT checkBoxText = tarq::test::ClientArea(checkBox);
  checkBoxText.left += GetSystemMetrics(SM_CXMENUCHECK) + 2;
  RECT groupCaption = tarq::test::ClientArea(group);
  groupCaption.bottom = 16;
  const struct {
    const char* what;
    HWND window;
    RECT area;
    COLORREF text;
  } texts[] = {
      {"a label", label, tarq::test::ClientArea(label), HighContrastBlack::kText},
      {"a check box", checkBox, checkBoxText, HighContrastBlack::kText},
      {"a group's caption", group, groupCaption, HighContrastBlack::kText},
  };
  const auto expectShownIn = [](const Shown& shown, COLORREF text) {
    EXPECT_GT(shown.Of(text), 0u) << "the text";
    EXPECT_GT(shown.Of(HighContrastBlack::kBackground), shown.Total() / 3) << "the background";
    EXPECT_EQ(shown.NotBetween(HighContrastBlack::kBackground, text), 0u);
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.what);
    expectShownIn(Shown(text.window, text.area), text.text);
  }

  const HWND box = OpenAboutBox(window);
  ASSERT_NE(box, nullptr);
  Sleep(300);
  const HWND link = tarq::test::FindChild(box, "Static", "https://www.example.com/quorin");
  ASSERT_NE(link, nullptr);
  SCOPED_TRACE("the About box's link");
  expectShownIn(Shown(link), HighContrastBlack::kHyperlink);
}

// ---- One window at a time ----

// A top-level window of the test's own, to hold the activation.
class OtherActiveWindow {
 public:
  OtherActiveWindow()
      : window_(CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 100,
                                nullptr, nullptr, nullptr, nullptr)) {
    SetForegroundWindow(window_);
    for (int waited = 0; waited < 3000 && GetForegroundWindow() != window_; waited += 20) Pump(20);
  }
  ~OtherActiveWindow() { DestroyWindow(window_); }
  OtherActiveWindow(const OtherActiveWindow&) = delete;
  OtherActiveWindow& operator=(const OtherActiveWindow&) = delete;
  HWND Handle() const { return window_; }

  static void Pump(DWORD ms) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(ms);
  }

 private:
  HWND window_;
};

// Where the running window is when the program is started again.
enum class RunningWindowIs { BehindAnother, Minimized, MinimizedByItsSystemCommand };

TEST_F(ProgramTest, ASecondStartBringsTheRunningWindowToTheFrontRestoredAndEnds) {
  const struct {
    const char* what;
    RunningWindowIs where;
  } cases[] = {
      {"behind another program's window", RunningWindowIs::BehindAnother},
      {"minimized", RunningWindowIs::Minimized},
      {"minimized through its system menu's command", RunningWindowIs::MinimizedByItsSystemCommand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND window = Start();
    ASSERT_NE(window, nullptr);
    OtherActiveWindow other;
    if (c.where == RunningWindowIs::Minimized) {
      ShowWindow(window, SW_MINIMIZE);
    } else if (c.where == RunningWindowIs::MinimizedByItsSystemCommand) {
      SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    OtherActiveWindow::Pump(100);
    ASSERT_EQ(IsIconic(window) != FALSE, c.where != RunningWindowIs::BehindAnother);
    SetForegroundWindow(other.Handle());
    for (int waited = 0; waited < 3000 && GetForegroundWindow() != other.Handle(); waited += 20)
      OtherActiveWindow::Pump(20);
    ASSERT_EQ(GetForegroundWindow(), other.Handle()) << "the test could not take the activation";

    PROCESS_INFORMATION second{};
    ASSERT_TRUE(StartAnother(second));
    const DWORD secondId = second.dwProcessId;
    EXPECT_EQ(Ended(second, 15000), std::optional<DWORD>(0));
    EXPECT_EQ(WaitForWindowOf(secondId, 300), nullptr) << "the second start opened a window";
    EXPECT_EQ(tarq::RunningInterfaceWindows(), std::vector<HWND>{window}) << "one window";
    for (int waited = 0; waited < 3000 && GetForegroundWindow() != window; waited += 20) OtherActiveWindow::Pump(20);
    EXPECT_EQ(GetForegroundWindow(), window) << "the running window is the active one";
    EXPECT_FALSE(IsIconic(window)) << "restored";
    EXPECT_TRUE(IsWindowVisible(window));

    // Once it has ended, a start opens a window again: the next case's, and the last.
    ASSERT_TRUE(PostMessageA(window, WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    process = {};
  }
  EXPECT_NE(Start(), nullptr);
}

TEST_F(ProgramTest, AStartWhileAWindowOfAnotherSessionIsOpenSaysWhoseItIsAndEnds) {
  // The claim of a window that another administrator has open in session 7.
  auto claim = tarq::InterfaceClaim::Take();
  ASSERT_TRUE(claim);
  tarq::InterfaceOwner other;
  other.processId = 4242;
  other.sessionId = 7;
  other.user = "OTHERPC\\ann";
  claim->SetOwner(other);

  PROCESS_INFORMATION started{};
  ASSERT_TRUE(StartAnother(started));
  HWND box = nullptr;
  for (int waited = 0; waited < 15000 && !box; waited += 20) {
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(top, &owner);
      char className[16] = {};
      GetClassNameA(top, className, sizeof className);
      if (owner == started.dwProcessId && IsWindowVisible(top) && std::string(className) == "#32770") box = top;
    }
    Sleep(20);
  }
  ASSERT_NE(box, nullptr) << "no message box";
  std::string text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char part[512] = {};
    GetWindowTextA(child, part, sizeof part);
    text += part;
  }
  EXPECT_NE(text.find("The Vardel Quorin configuration window is already open for OTHERPC\\ann in session 7."),
            std::string::npos)
      << text;
  // The box bears the title too; no window of the configuration's class opened.
  for (HWND window : tarq::RunningInterfaceWindows()) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_NE(owner, started.dwProcessId) << "a configuration window opened";
  }
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(Ended(started, 10000), std::optional<DWORD>(1));
}

}  // namespace

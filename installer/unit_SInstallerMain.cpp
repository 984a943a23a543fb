#include "installer/unit_SInstallerMain.h"

#include <type_traits>

#include "common/file_system.h"
#include "common/running_interface.h"
#include "common/screen.h"
#include "common/unit_Common.h"
#include "common/window_centring.h"
#include "installer/command_line.h"

namespace tarq::installer {
namespace {

constexpr char kServiceProgram[] = "TarqQuorinS.exe";
constexpr char kServiceLibrary[] = "TarqNT.dll";
constexpr char kServiceName[] = "TarqQuorin";
constexpr char kFormCaption[] = "Service Installer";
constexpr char kWaitText[] = "Wait...";

// Pixels of a 96-DPI screen, scaled by the density of the screen the window shows on.
constexpr int kFormWidth = 275;  // client area; the form has no frame
constexpr int kFormHeight = 47;
constexpr Rect kFormBounds{0, 0, kFormWidth, kFormHeight};
constexpr Rect kLabelBounds{8, 14, kFormWidth - 16, 16};

void Place(HWND window, const Rect& bounds) {
  SetWindowPos(window, nullptr, bounds.x, bounds.y, bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerInterval = 1000;  // from the first show to the start of the work
constexpr DWORD kStepWait = 4000;      // the time each outside component gets for a step

// The exports of the service-control library, called as Windows API functions are:
// the callee removes the arguments. Only the 32-bit build can tell the difference,
// and a mismatch there corrupts the stack, so the types are pinned at compile time.
using StartAServiceFunction = int(WINAPI*)(const char* serviceName, int argument);
using StopAServiceFunction = int(WINAPI*)(const char* serviceName);
static_assert(std::is_same_v<StartAServiceFunction, int(__stdcall*)(const char*, int)>,
              "StartAService is called with the stdcall convention");
static_assert(std::is_same_v<StopAServiceFunction, int(__stdcall*)(const char*)>,
              "StopAService is called with the stdcall convention");

enum class StepKind { Show, RunServiceProgram, StartService, StopService, CloseInterface, Wait };

struct Step {
  StepKind kind;
  const char* text = nullptr;  // the progress line, or the service program's parameters
};

constexpr Step kInstallSequence[] = {
    {StepKind::Show, "Installing the service"},
    {StepKind::RunServiceProgram, "-install -silent"},
    {StepKind::Wait},
    {StepKind::Show, "Starting the service"},
    {StepKind::StartService},
    {StepKind::Wait},
    {StepKind::Show, kWaitText},
};

constexpr Step kRemoveSequence[] = {
    {StepKind::Show, "Closing the interface"},
    {StepKind::CloseInterface},
    {StepKind::Wait},
    {StepKind::Show, "Stopping the service"},
    {StepKind::StopService},
    {StepKind::Wait},
    {StepKind::Show, "Uninstalling the service"},
    {StepKind::RunServiceProgram, "-uninstall -silent"},
    {StepKind::Wait},
    {StepKind::Show, kWaitText},
};

// Loads the library by its full path only, calls one export when it is there, and
// releases the library again, also when the export is missing.
template <typename Function, typename... Arguments>
void CallLibraryExport(const std::string& libraryPath, const char* exportName, Arguments... arguments) {
  UniqueLibrary library(LoadLibraryExA(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return;
  if (const FARPROC address = GetProcAddress(library.get(), exportName)) {
    // Through the generic function pointer type, which converts to any other.
    reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address))(arguments...);
  }
}

// Paints what the last step changed before the thread blocks in the next one. A quit
// message found here is dropped: the sequence goes on and closes the window itself.
void ProcessPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

constexpr char kWindowClass[] = "TarqQuorinSetupWindow";

// Registers the class on first use; the background is the button face, which every
// window of the installer shows.
const char* WindowClass(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExA(&windowClass);
  }();
  return atom != 0 ? kWindowClass : nullptr;
}

}  // namespace

// ---- InstallerWindow ----

bool InstallerWindow::Create(DWORD style, const char* title, const Rect& bounds, HWND parent) {
  const char* windowClass = WindowClass(WindowProcedure);
  if (windowClass == nullptr) return false;
  // WM_NCCREATE gives the object its handle before this returns.
  CreateWindowExA(0, windowClass, title, style, bounds.x, bounds.y, bounds.width, bounds.height, parent, nullptr,
                  GetModuleHandleA(nullptr), this);
  return handle_ != nullptr;
}

void InstallerWindow::Destroy() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

LRESULT InstallerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(handle_, message, wParam, lParam);
}

LRESULT CALLBACK InstallerWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<InstallerWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    created->handle_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no object yet.
  auto* self = reinterpret_cast<InstallerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // The installer reports nothing: a failed handler leaves the window as it was.
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

// ---- ApplicationWindow ----

// No size of its own: it exists for its title and task-bar button and as the owner of
// the other windows.
ApplicationWindow::ApplicationWindow(const char* title) {
  Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, title,
         {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0}, nullptr);
}

// ---- ProgressPanel ----

bool ProgressPanel::Create(HWND form, const Rect& bounds) {
  return InstallerWindow::Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, "", bounds, form);
}

void ProgressPanel::Place(const Rect& bounds) {
  if (Handle() != nullptr) installer::Place(Handle(), bounds);
}

LRESULT ProgressPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      const PaintDc dc(Handle());
      RECT frame;
      GetClientRect(Handle(), &frame);
      DrawEdge(dc.Get(), &frame, BDR_RAISEDOUTER | BDR_SUNKENINNER, BF_RECT);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default: return InstallerWindow::HandleMessage(message, wParam, lParam);
  }
}

// ---- Tform_Main ----

Tform_Main::Tform_Main(const char* applicationTitle) : applicationWindow_(applicationTitle) {
  if (applicationWindow_.Handle() == nullptr) return;
  // WM_CREATE runs FormCreate before this returns.
  dpi_ = WindowDpi(nullptr);
  if (!Create(WS_POPUP | WS_CLIPCHILDREN, kFormCaption, ScaledToDpi(kFormBounds, dpi_), applicationWindow_.Handle()))
    return;
  if (WindowDpi(Handle()) != dpi_) ScaleTo(WindowDpi(Handle()));
}

void Tform_Main::Run() {
  if (applicationWindow_.Handle() == nullptr || Handle() == nullptr) return;
  ShowWindow(applicationWindow_.Handle(), SW_SHOWNOACTIVATE);
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

LRESULT Tform_Main::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: FormCreate(); return 0;
    case WM_SHOWWINDOW:
      if (wParam) {
        CentreWindow(Handle(), ScreenArea());
        FormShow();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kTimerId) tim_TimerTimer();
      return 0;
    case WM_DPICHANGED: {
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      ScaleTo(LOWORD(wParam));
      return 0;
    }
    case WM_CLOSE:
      if (!working_) Close();
      return 0;
    case WM_DESTROY:
      if (timerEnabled_) KillTimer(Handle(), kTimerId);
      PostQuitMessage(0);
      return 0;
    default: return InstallerWindow::HandleMessage(message, wParam, lParam);
  }
}

void Tform_Main::FormCreate() {
  FirstShow = true;
  ApplicationDirectory = GetApplicationPath();  // ends in a backslash, or is empty
  const auto firstArgument = FirstArgument(GetCommandLineA());
  // An empty or blank first argument (a setup script's unset variable) asks for
  // nothing, as no argument does: it must never remove the service.
  NoArguments = !firstArgument.has_value() || IsBlankArgument(*firstArgument);
  InstallMode = !NoArguments && IsInstallArgument(*firstArgument);

  font_ = MakeWindowFont(dpi_);
  if (!p_Main.Create(Handle(), ScaledToDpi(kFormBounds, dpi_))) return;
  const Rect label = ScaledToDpi(kLabelBounds, dpi_);
  l_Main = CreateWindowExA(0, "STATIC", kWaitText, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, label.x, label.y,
                           label.width, label.height, p_Main.Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
  if (l_Main != nullptr && font_) SendMessageA(l_Main, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

void Tform_Main::ScaleTo(int dpi) {
  dpi_ = dpi;
  // The old font lives until the label draws with the new one.
  const UniqueFont replaced = std::move(font_);
  font_ = MakeWindowFont(dpi_);
  const Rect form = ScaledToDpi(kFormBounds, dpi_);
  SetWindowPos(Handle(), nullptr, 0, 0, form.width, form.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  p_Main.Place(form);
  if (l_Main != nullptr) {
    Place(l_Main, ScaledToDpi(kLabelBounds, dpi_));
    SendMessageA(l_Main, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  }
}

void Tform_Main::FormShow() {
  if (!FirstShow) return;
  timerEnabled_ = SetTimer(Handle(), kTimerId, kTimerInterval, nullptr) != 0;
  FirstShow = false;
}

void Tform_Main::tim_TimerTimer() {
  KillTimer(Handle(), kTimerId);
  timerEnabled_ = false;
  if (NoArguments) {
    Close();
    return;
  }
  // The outside components are looked for beside the installer only: without a full
  // directory of its own the installer does nothing.
  if (ApplicationDirectory.empty() || !FileExists(ApplicationDirectory + kServiceProgram)) {
    Close();
    return;
  }

  // However the sequence ends, the window closes and the program ends.
  struct SequenceEnd {
    Tform_Main& form;
    ~SequenceEnd() {
      form.working_ = false;
      form.Close();
    }
  } sequenceEnd{*this};
  working_ = true;
  const auto run = [this](const auto& sequence) {
    for (const Step& step : sequence) {
      switch (step.kind) {
        case StepKind::Show: ShowProgress(step.text); break;
        case StepKind::RunServiceProgram: RunServiceProgram(step.text); break;
        case StepKind::StartService: StartMailService(); break;
        case StepKind::StopService: StopMailService(); break;
        case StepKind::CloseInterface: CloseInterface(); break;
        case StepKind::Wait: Sleep(kStepWait); break;
      }
    }
  };
  if (InstallMode) {
    run(kInstallSequence);
  } else {
    run(kRemoveSequence);
  }
}

void Tform_Main::Close() { Destroy(); }

void Tform_Main::ShowProgress(const char* text) {
  SetWindowTextA(l_Main, text);
  ProcessPendingMessages();
}

void Tform_Main::RunServiceProgram(const char* parameters) {
  // The program registers or removes the service on its own; nothing of its outcome
  // comes back, and the wait that follows is all the time it gets.
  const std::string program = ApplicationDirectory + kServiceProgram;
  ShellOpen(applicationWindow_.Handle(), program, parameters, SW_HIDE);
}

void Tform_Main::StartMailService() {
  CallLibraryExport<StartAServiceFunction>(ApplicationDirectory + kServiceLibrary, "StartAService", kServiceName, 0);
}

void Tform_Main::StopMailService() {
  CallLibraryExport<StopAServiceFunction>(ApplicationDirectory + kServiceLibrary, "StopAService", kServiceName);
}

// Every configuration window: a second running one is ended too, and a window of
// another program that bears the title (an Explorer window open on the install
// folder) is left alone.
void Tform_Main::CloseInterface() {
  for (HWND window : RunningInterfaceWindows()) PostMessageA(window, WM_QUIT, 0, 0);
}

}  // namespace tarq::installer

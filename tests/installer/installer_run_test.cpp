// End-to-end runs of TarqQuorinSetup.exe: each case copies the installer and the
// stand-ins of the service program and library into a folder of its own, starts the
// installer, reads its progress line from outside while it works, and reads the logs
// the stand-ins leave. Most cases run side by side on desktops other than the visible
// one: every case with a running interface has a desktop of its own, so no other
// case's installer can find that interface; the rest share one desktop, where no
// interface ever runs. Wine still draws the windows of every desktop on the one
// screen, so the case whose painting is checked runs alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/interface_window.h"
#include "common/resource_owners.h"
#include "tests/fixtures/stand_in_log.h"
#include "tests/support/screen_capture.h"
#include "tests/support/start_process.h"
#include "tests/support/test_files.h"

namespace {

using tarq::MakeFont;
using tarq::SelectedObject;
using tarq::UniqueFont;
using tarq::test::CaptureScreen;
using tarq::test::RunningProgram;
using tarq::fixtures::NowMilliseconds;
namespace fs = std::filesystem;

constexpr char kWait[] = "Wait...";
constexpr char kInstalling[] = "Installing the service";
constexpr char kStarting[] = "Starting the service";
constexpr char kClosing[] = "Closing the interface";
constexpr char kStopping[] = "Stopping the service";
constexpr char kUninstalling[] = "Uninstalling the service";

// ---------------------------------------------------------------------------------
// Timing, in milliseconds. Wide enough for a loaded two-core machine, narrow enough
// that a missing or a doubled wait fails.

struct Span {
  std::int64_t low;
  std::int64_t high;
};
constexpr Span kTimerDelay{700, 3000};      // first show to the first step (1000)
constexpr Span kStepWait{3500, 6500};       // one step to the next (4000)
constexpr Span kInstallTotal{7500, 11500};  // first show to the end (9000)
constexpr Span kRemoveTotal{11500, 15500};  // first show to the end (13000)
constexpr Span kNothingToDo{700, 2500};     // first show to the end (1000)
constexpr std::int64_t kPollSlack = 250;    // a progress line is seen a poll after it is set
constexpr std::int64_t kQuitTakesEffect = 2000;
constexpr DWORD kPollInterval = 20;
constexpr std::int64_t kRunLimit = 45000;
// Between the starts of two cases, to spread the load of starting Wine programs;
// longer for the timed sequences.
constexpr DWORD kShortCaseStagger = 150;
constexpr DWORD kSequenceStagger = 400;

// ---------------------------------------------------------------------------------
// Cases.

enum class Library { Present, Missing, NotLoadable, WithoutStart, WithoutStop };
enum class ServiceProgram { Present, Missing, Directory };

struct Scenario {
  std::string name;
  std::string arguments;  // the command line after the installer's quoted path
  Library library = Library::Present;
  ServiceProgram serviceProgram = ServiceProgram::Present;
  bool withInterface = false;
  // Beside the interface: a second one, and the windows of kDecoys.
  bool withSecondInterfaceAndDecoy = false;
  bool onVisibleDesktop = false;       // the default desktop, where painting can be seen
  bool endOnceDirectionShows = false;  // argument cases need only the first step
};

// Windows that a removal must leave alone: another program's window bearing the
// interface's title (as an Explorer window on the install folder does), and windows
// of the interface's class whose title is not exactly the interface's.
struct Decoy {
  const char* windowClass;
  const char* title;
};
const Decoy kDecoys[] = {
    {"CabinetWClass", tarq::kInterfaceTitle},
    {tarq::kInterfaceWindowClass, "vardel quorin"},
    {tarq::kInterfaceWindowClass, "Vardel Quorin - news"},
};

// Full sequences: the install and remove directions with every kind of library.
struct SequenceCase {
  const char* name;
  bool install;
  Library library;
  bool withInterface;
  bool onVisibleDesktop;
};
const SequenceCase kSequenceCases[] = {
    {"install", true, Library::Present, false, true},
    {"install_without_library", true, Library::Missing, false, false},
    {"install_with_broken_library", true, Library::NotLoadable, false, false},
    {"install_without_start_export", true, Library::WithoutStart, false, false},
    {"remove", false, Library::Present, true, false},
    {"remove_without_library", false, Library::Missing, false, false},
    {"remove_without_stop_export", false, Library::WithoutStop, false, false},
};

// Cases in which the installer closes after a second and calls nothing, while an
// interface is running that must stay.
struct IdleCase {
  const char* name;
  const char* arguments;
  ServiceProgram serviceProgram;
};
const IdleCase kIdleCases[] = {
    {"no_arguments", "", ServiceProgram::Present},
    // A setup script passing an unset variable: like no argument, never a removal.
    {"empty_argument", "\"\"", ServiceProgram::Present},
    {"blank_argument", "\" \t\"", ServiceProgram::Present},
    {"empty_argument_before_install", "\"\" -INSTALL", ServiceProgram::Present},
    {"install_without_service_program", "-INSTALL", ServiceProgram::Missing},
    {"install_with_folder_for_service_program", "-INSTALL", ServiceProgram::Directory},
    {"remove_without_service_program", "-REMOVE", ServiceProgram::Missing},
    {"remove_with_folder_for_service_program", "-REMOVE", ServiceProgram::Directory},
};

// Which direction the first argument selects.
struct ArgumentCase {
  const char* name;
  const char* arguments;
  bool installs;
};
const ArgumentCase kArgumentCases[] = {
    {"lower_case", "-install", true},
    {"mixed_case", "-Install", true},
    {"upper_case", "-INSTALL", true},
    {"quoted", "\"-INSTALL\"", true},
    {"followed_by_another", "-INSTALL second", true},
    {"slash", "/install", false},
    {"without_dash", "install", false},
    {"blank_inside_quotes", "\"-INSTALL x\"", false},
    {"after_another", "other -INSTALL", false},
};

const char* DirectionArgument(bool install) { return install ? "-INSTALL" : "-REMOVE"; }

// Phases run one after the other: the case on the visible desktop alone, the short
// cases, then the timed sequences, which so run while few processes start beside them.
std::vector<std::vector<Scenario>> ScenarioPhases() {
  std::vector<Scenario> shortCases;
  for (const IdleCase& c : kIdleCases)
    shortCases.push_back({c.name, c.arguments, Library::Present, c.serviceProgram, true});
  for (const ArgumentCase& c : kArgumentCases) {
    Scenario scenario{std::string("argument_") + c.name, c.arguments};
    scenario.endOnceDirectionShows = true;
    shortCases.push_back(scenario);
  }
  std::vector<Scenario> visible;
  std::vector<Scenario> sequences;
  for (const SequenceCase& c : kSequenceCases) {
    (c.onVisibleDesktop ? visible : sequences)
        .push_back({c.name, DirectionArgument(c.install), c.library, ServiceProgram::Present, c.withInterface,
                    c.withInterface, c.onVisibleDesktop});
  }
  // The longest first, so the phase ends soonest.
  std::stable_partition(sequences.begin(), sequences.end(),
                        [](const Scenario& scenario) { return scenario.arguments == DirectionArgument(false); });
  return {visible, shortCases, sequences};
}

// ---------------------------------------------------------------------------------
// What a run leaves.

struct TextSeen {
  std::string text;
  std::int64_t at;
};

struct LogLine {
  std::int64_t at = 0;
  std::vector<std::string> fields;
};

struct Capture {
  std::string text;  // the progress line shown when it was taken
  std::vector<std::uint32_t> pixels;
};

struct WindowFacts {
  bool read = false;
  std::string caption;
  LONG style = 0;
  LONG extendedStyle = 0;
  RECT windowRect{};
  RECT clientRect{};
  int screenWidth = 0;
  int screenHeight = 0;
  std::string ownerCaption;
  bool ownerVisible = false;
  bool ownerInSameProcess = false;
  bool ownerHasOwner = true;
  LONG ownerExtendedStyle = 0;
  std::string labelClass;
  POINT labelOrigin{};        // in the window's client area
  RECT labelParentRect{};     // the panel, in the window's client area
  bool labelOnPanel = false;  // the label's parent is a child of the window, not the window
};

struct Outcome {
  std::string problem;  // why the run could not be made as planned
  std::string workDirectory;
  std::int64_t startedAt = 0;
  std::int64_t shownAt = -1;
  std::int64_t closedAt = -1;  // the window went away
  std::int64_t endedAt = -1;   // the process ended
  DWORD exitCode = STILL_ACTIVE;
  bool endedEarly = false;
  std::vector<TextSeen> texts;
  std::vector<LogLine> serviceRuns;         // TarqQuorinS.log beside the installer
  std::vector<LogLine> libraryEvents;       // TarqNT.log beside the installer
  std::vector<LogLine> strayLibraryEvents;  // TarqNT.log of the copy in the current directory
  std::optional<std::int64_t> interfaceEndedAt;
  DWORD interfaceExitCode = STILL_ACTIVE;
  std::optional<std::int64_t> secondInterfaceEndedAt;
  std::vector<bool> decoysRanToTheEnd;  // each of kDecoys was left alone
  bool interfaceSearchMatched = false;  // FindWindowA(nullptr, "Vardel Quorin") found a window
  bool installerSearchMatched = false;  // the same search for "Service Installer" did
  WindowFacts window;
  std::vector<Capture> captures;
};

std::string Describe(const Outcome& outcome) {
  std::ostringstream text;
  const auto relative = [&](std::int64_t at) { return outcome.shownAt < 0 ? at : at - outcome.shownAt; };
  text << "problem: " << (outcome.problem.empty() ? "none" : outcome.problem) << "\nshown at 0, closed at "
       << relative(outcome.closedAt) << ", ended at " << relative(outcome.endedAt) << ", exit code " << outcome.exitCode
       << (outcome.endedEarly ? " (ended by the test)" : "") << "\n";
  for (const TextSeen& seen : outcome.texts) text << "  text " << relative(seen.at) << ": " << seen.text << "\n";
  const auto lines = [&](const char* what, const std::vector<LogLine>& log) {
    for (const LogLine& line : log) {
      text << "  " << what << " " << relative(line.at) << ":";
      for (const std::string& field : line.fields) text << " [" << field << "]";
      text << "\n";
    }
  };
  lines("service program", outcome.serviceRuns);
  lines("library", outcome.libraryEvents);
  lines("stray library", outcome.strayLibraryEvents);
  if (outcome.interfaceEndedAt) text << "  interface ended " << relative(*outcome.interfaceEndedAt) << "\n";
  return text.str();
}

// ---------------------------------------------------------------------------------
// Running one case.

std::string WindowsPath(std::string path) {
  if (!path.empty() && path.front() == '/') path = "Z:" + path;  // Wine maps the Unix root to Z:
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string TempDirectory() {
  char buffer[MAX_PATH + 1]{};
  GetTempPathA(MAX_PATH + 1, buffer);
  return buffer;
}

std::vector<LogLine> ReadLog(const fs::path& path) {
  std::vector<LogLine> log;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    // A line is complete once its CR LF is there; the writer may still be at work.
    if (line.empty() || line.back() != '\r' || file.eof()) break;
    line.pop_back();
    LogLine entry;
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, '\t');
    entry.at = std::stoll(field);
    while (std::getline(fields, field, '\t')) entry.fields.push_back(field);
    log.push_back(entry);
  }
  return log;
}

std::string WindowText(HWND window) {
  char text[256]{};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassName(HWND window) {
  char name[256]{};
  GetClassNameA(window, name, sizeof name);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// The top-level window of this desktop with this title that belongs to the process.
HWND FindTopLevel(const char* title, DWORD process) {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    if (ProcessOf(window) == process && WindowText(window) == title) return window;
  }
  return nullptr;
}

HWND FindLabel(HWND form) {
  std::vector<HWND> windows;
  EnumChildWindows(form, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    if (_stricmp(ClassName(window).c_str(), "Static") == 0) return window;
  }
  return nullptr;
}

RECT InClientArea(HWND form, HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

WindowFacts ReadWindowFacts(HWND form) {
  WindowFacts facts;
  facts.read = true;
  facts.caption = WindowText(form);
  facts.style = GetWindowLongA(form, GWL_STYLE);
  facts.extendedStyle = GetWindowLongA(form, GWL_EXSTYLE);
  GetWindowRect(form, &facts.windowRect);
  GetClientRect(form, &facts.clientRect);
  facts.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  facts.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (HWND owner = GetWindow(form, GW_OWNER)) {
    facts.ownerCaption = WindowText(owner);
    facts.ownerVisible = IsWindowVisible(owner) != FALSE;
    facts.ownerInSameProcess = ProcessOf(owner) == ProcessOf(form);
    facts.ownerHasOwner = GetWindow(owner, GW_OWNER) != nullptr;
    facts.ownerExtendedStyle = GetWindowLongA(owner, GWL_EXSTYLE);
  }
  if (HWND label = FindLabel(form)) {
    facts.labelClass = ClassName(label);
    const RECT labelRect = InClientArea(form, label);
    facts.labelOrigin = {labelRect.left, labelRect.top};
    HWND parent = GetParent(label);
    facts.labelOnPanel = parent != form && GetParent(parent) == form;
    facts.labelParentRect = InClientArea(form, parent);
  }
  return facts;
}

struct Paths {
  fs::path root;
  fs::path application;  // holds the installer and the stand-ins
  fs::path work;         // the installer's current directory
  fs::path interfaceFolder;
};

bool Prepare(const Scenario& scenario, const Paths& paths, std::string& problem) {
  std::error_code error;
  fs::remove_all(paths.root, error);
  for (const fs::path& directory : {paths.application, paths.work, paths.interfaceFolder})
    fs::create_directories(directory, error);
  const auto copy = [&](const char* from, const fs::path& to) {
    if (!fs::copy_file(WindowsPath(from), to, fs::copy_options::overwrite_existing, error))
      problem += "cannot copy " + std::string(from) + " to " + to.string() + ": " + error.message() + "\n";
  };
  copy(TARQ_INSTALLER_PROGRAM, paths.application / "TarqQuorinSetup.exe");
  switch (scenario.serviceProgram) {
    case ServiceProgram::Present: copy(TARQ_SERVICE_PROGRAM, paths.application / "TarqQuorinS.exe"); break;
    case ServiceProgram::Directory: fs::create_directories(paths.application / "TarqQuorinS.exe", error); break;
    case ServiceProgram::Missing: break;
  }
  switch (scenario.library) {
    case Library::Present: copy(TARQ_SERVICE_LIBRARY, paths.application / "TarqNT.dll"); break;
    case Library::WithoutStart: copy(TARQ_SERVICE_LIBRARY_WITHOUT_START, paths.application / "TarqNT.dll"); break;
    case Library::WithoutStop: copy(TARQ_SERVICE_LIBRARY_WITHOUT_STOP, paths.application / "TarqNT.dll"); break;
    case Library::NotLoadable: std::ofstream(paths.application / "TarqNT.dll") << "not a library\r\n"; break;
    case Library::Missing: break;
  }
  // A library in the current directory must never be the one that is loaded.
  copy(TARQ_SERVICE_LIBRARY, paths.work / "TarqNT.dll");
  if (scenario.withInterface)
    copy(TARQ_INTERFACE_PROGRAM, paths.interfaceFolder / fs::path(WindowsPath(TARQ_INTERFACE_PROGRAM)).filename());
  return problem.empty();
}

// Runs on a thread of its own, which it moves to the case's desktop first.
Outcome Run(const Scenario& scenario, HDESK desktop, const std::string& desktopName) {
  Outcome outcome;
  if (!desktopName.empty() && (desktop == nullptr || !SetThreadDesktop(desktop))) {
    outcome.problem = "cannot move to the desktop " + desktopName;
    return outcome;
  }
  const char* desktopForProcesses = desktop != nullptr ? desktopName.c_str() : nullptr;

  Paths paths;
  paths.root =
      fs::path(TempDirectory()) / ("tarq-installer-" + std::to_string(GetCurrentProcessId()) + "-" + scenario.name);
  paths.application = paths.root / "Program Files" / "Vardel Quorin";
  paths.work = paths.root / "work";
  paths.interfaceFolder = paths.root / "interface";
  outcome.workDirectory = paths.work.string();
  if (!Prepare(scenario, paths, outcome.problem)) return outcome;

  RunningProgram interfaceProcess;
  if (scenario.withInterface) {
    const fs::path program = paths.interfaceFolder / fs::path(WindowsPath(TARQ_INTERFACE_PROGRAM)).filename();
    if (!interfaceProcess.Start("\"" + program.string() + "\"", paths.interfaceFolder.string(), desktopForProcesses)) {
      outcome.problem = "cannot start the interface";
      return outcome;
    }
    const std::int64_t limit = NowMilliseconds() + 20000;
    while (FindTopLevel("Vardel Quorin", interfaceProcess.Id()) == nullptr && NowMilliseconds() < limit)
      Sleep(kPollInterval);
    if (FindTopLevel("Vardel Quorin", interfaceProcess.Id()) == nullptr) {
      outcome.problem = "the interface shows no window";
      return outcome;
    }
  }

  RunningProgram secondInterface;
  std::vector<std::unique_ptr<RunningProgram>> decoys;
  if (scenario.withSecondInterfaceAndDecoy) {
    const std::string program =
        "\"" + (paths.interfaceFolder / fs::path(WindowsPath(TARQ_INTERFACE_PROGRAM)).filename()).string() + "\"";
    bool started = secondInterface.Start(program, paths.interfaceFolder.string(), desktopForProcesses);
    for (const Decoy& decoy : kDecoys) {
      decoys.push_back(std::make_unique<RunningProgram>());
      started = started && decoys.back()->Start(program + " " + decoy.windowClass + " " + decoy.title,
                                                paths.interfaceFolder.string(), desktopForProcesses);
    }
    if (!started) {
      outcome.problem = "cannot start the second interface or a decoy";
      return outcome;
    }
    const std::int64_t limit = NowMilliseconds() + 20000;
    const auto shown = [&] {
      bool all = FindTopLevel("Vardel Quorin", secondInterface.Id()) != nullptr;
      for (std::size_t i = 0; i < decoys.size(); ++i)
        all = all && FindTopLevel(kDecoys[i].title, decoys[i]->Id()) != nullptr;
      return all;
    };
    while (!shown() && NowMilliseconds() < limit) Sleep(kPollInterval);
    if (!shown()) {
      outcome.problem = "the second interface or a decoy shows no window";
      return outcome;
    }
  }

  std::string commandLine = "\"" + (paths.application / "TarqQuorinSetup.exe").string() + "\"";
  if (!scenario.arguments.empty()) commandLine += " " + scenario.arguments;
  RunningProgram installer;
  outcome.startedAt = NowMilliseconds();
  if (!installer.Start(commandLine, paths.work.string(), desktopForProcesses)) {
    outcome.problem = "cannot start the installer";
    return outcome;
  }

  const fs::path serviceLog = paths.application / "TarqQuorinS.log";
  std::int64_t lastTextAt = 0;
  bool capturePending = scenario.onVisibleDesktop;
  HWND form = nullptr;
  HWND label = nullptr;
  while (true) {
    const std::int64_t now = NowMilliseconds();
    const bool ended = !installer.Running();
    if (form == nullptr) form = FindTopLevel("Service Installer", installer.Id());
    if (form != nullptr && outcome.closedAt < 0 &&
        (ended || !IsWindow(form) || (outcome.shownAt >= 0 && (GetWindowLongA(form, GWL_STYLE) & WS_VISIBLE) == 0)))
      outcome.closedAt = now;
    if (form != nullptr && outcome.closedAt < 0) {
      if (outcome.shownAt < 0 && (GetWindowLongA(form, GWL_STYLE) & WS_VISIBLE) != 0) outcome.shownAt = now;
      if (label == nullptr) label = FindLabel(form);
      if (label != nullptr) {
        const std::string text = WindowText(label);
        if (IsWindow(label) && (outcome.texts.empty() || outcome.texts.back().text != text)) {
          outcome.texts.push_back({text, now});
          lastTextAt = now;
          capturePending = scenario.onVisibleDesktop;
        }
      }
      if (!outcome.window.read && outcome.shownAt >= 0 && now - outcome.shownAt > 300)
        outcome.window = ReadWindowFacts(form);
      // Mid-wait, when the installer is blocked and can paint nothing more.
      if (capturePending && outcome.shownAt >= 0 && now - std::max(lastTextAt, outcome.shownAt) > 600) {
        RECT rect;
        GetWindowRect(form, &rect);
        outcome.captures.push_back({outcome.texts.back().text, CaptureScreen(rect)});
        capturePending = false;
      }
    }
    if (desktop != nullptr && !scenario.withInterface && !ended) {
      outcome.interfaceSearchMatched |= FindWindowA(nullptr, "Vardel Quorin") != nullptr;
      outcome.installerSearchMatched |= FindWindowA(nullptr, "Service Installer") != nullptr;
    }
    if (scenario.withInterface && !outcome.interfaceEndedAt && !interfaceProcess.Running()) {
      outcome.interfaceEndedAt = now;
      outcome.interfaceExitCode = interfaceProcess.ExitCode();
    }
    if (ended) {
      if (outcome.closedAt < 0) outcome.closedAt = now;
      outcome.endedAt = now;
      outcome.exitCode = installer.ExitCode();
      break;
    }
    if (scenario.endOnceDirectionShows && outcome.texts.size() > 1) {
      // The remove direction shows itself by its first line; the install direction
      // also by the service program's first run.
      const bool removing = outcome.texts[1].text == kClosing;
      if (removing || !ReadLog(serviceLog).empty() || now - lastTextAt > 3000) {
        installer.Terminate();
        outcome.endedEarly = true;
        outcome.closedAt = outcome.endedAt = now;
        break;
      }
    }
    if (now - outcome.startedAt > kRunLimit) {
      installer.Terminate();
      outcome.problem = "the installer did not end";
      break;
    }
    Sleep(kPollInterval);
  }

  if (scenario.withInterface && !outcome.interfaceEndedAt && interfaceProcess.WaitForEnd(500)) {
    // A quit posted at the installer's last moment would end the interface now.
    outcome.interfaceEndedAt = NowMilliseconds();
    outcome.interfaceExitCode = interfaceProcess.ExitCode();
  }
  if (scenario.withSecondInterfaceAndDecoy) {
    if (secondInterface.WaitForEnd(500)) outcome.secondInterfaceEndedAt = NowMilliseconds();
    for (const auto& decoy : decoys) outcome.decoysRanToTheEnd.push_back(decoy->Running());
  }
  outcome.serviceRuns = ReadLog(serviceLog);
  outcome.libraryEvents = ReadLog(paths.application / "TarqNT.log");
  outcome.strayLibraryEvents = ReadLog(paths.work / "TarqNT.log");
  return outcome;
}

// A desktop of the cases': CloseDesktop.
struct DesktopCloser {
  void operator()(HDESK desktop) const { CloseDesktop(desktop); }
};
using UniqueDesktop = std::unique_ptr<std::remove_pointer_t<HDESK>, DesktopCloser>;

// Holds a thread on a desktop from before its first case starts until its last case
// ends. Its explorer, which Wine starts for the first window there, is then up
// before the cases need it, and the desktop always has someone on it.
class DesktopKeeper {
 public:
  explicit DesktopKeeper(HDESK desktop) {
    thread_ = std::thread([this, desktop] {
      SetThreadDesktop(desktop);
      GetDesktopWindow();
      std::unique_lock<std::mutex> lock(mutex_);
      ready_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
  }
  DesktopKeeper(const DesktopKeeper&) = delete;
  DesktopKeeper& operator=(const DesktopKeeper&) = delete;
  ~DesktopKeeper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool released_ = false;
  std::thread thread_;
};

// Starts every case once, before the first test, phase by phase and side by side
// within a phase; each test then waits for the outcome of its own.
class ScenarioRuns : public testing::Environment {
 public:
  void SetUp() override {
    const std::vector<std::vector<Scenario>> phases = ScenarioPhases();
    for (const std::vector<Scenario>& phase : phases) {
      // A desktop that all processes have left is not used again: Wine then no
      // longer finds the windows of processes that join it later.
      std::vector<std::string> desktopNames;
      std::string shared;
      for (const Scenario& scenario : phase) {
        if (scenario.onVisibleDesktop) {
          desktopNames.push_back("");
        } else if (scenario.withInterface) {
          desktopNames.push_back(NewDesktop());
        } else {
          if (shared.empty()) shared = NewDesktop();
          desktopNames.push_back(shared);
        }
      }
      std::vector<std::unique_ptr<DesktopKeeper>> keepers;
      for (const auto& [name, desktop] : desktops_) {
        if (desktop && std::find(desktopNames.begin(), desktopNames.end(), name) != desktopNames.end())
          keepers.push_back(std::make_unique<DesktopKeeper>(desktop.get()));
      }
      for (std::size_t index = 0; index < phase.size(); ++index) {
        const Scenario scenario = phase[index];
        const std::string desktopName = desktopNames[index];
        const HDESK desktop = DesktopNamed(desktopName);
        outcomes()[scenario.name] = std::async(std::launch::async, [scenario, desktop, desktopName] {
                                      Outcome outcome = Run(scenario, desktop, desktopName);
                                      std::error_code error;
                                      fs::remove_all(fs::path(outcome.workDirectory).parent_path(), error);
                                      return outcome;
                                    }).share();
        Sleep(&phase == &phases.back() ? kSequenceStagger : kShortCaseStagger);
      }
      for (const Scenario& scenario : phase) outcomes()[scenario.name].wait();
    }
  }

  void TearDown() override { desktops_.clear(); }

  static const Outcome& Of(const std::string& name) { return outcomes().at(name).get(); }

 private:
  static std::map<std::string, std::shared_future<Outcome>>& outcomes() {
    static std::map<std::string, std::shared_future<Outcome>> all;
    return all;
  }

  std::string NewDesktop() {
    const std::string name =
        "tarq-installer-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(desktops_.size());
    desktops_[name] = UniqueDesktop(CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr));
    return name;
  }

  // The desktop of the name; nullptr for "", the visible desktop.
  HDESK DesktopNamed(const std::string& name) const {
    const auto found = desktops_.find(name);
    return found == desktops_.end() ? nullptr : found->second.get();
  }

  std::map<std::string, UniqueDesktop> desktops_;  // the desktops made for the cases
};

testing::Environment* const scenarioRuns = testing::AddGlobalTestEnvironment(new ScenarioRuns);

// ---------------------------------------------------------------------------------
// Checks shared by the tests.

std::vector<std::string> Texts(const Outcome& outcome) {
  std::vector<std::string> texts;
  for (const TextSeen& seen : outcome.texts) texts.push_back(seen.text);
  return texts;
}

// When the progress line first showed the text.
std::int64_t TextAt(const Outcome& outcome, const char* text) {
  for (const TextSeen& seen : outcome.texts) {
    if (seen.text == text && &seen != &outcome.texts.front()) return seen.at;
  }
  ADD_FAILURE() << "the progress line never showed \"" << text << "\"";
  return 0;
}

void ExpectWithin(std::int64_t from, std::int64_t to, Span span, const char* what) {
  EXPECT_GE(to - from, span.low) << what;
  EXPECT_LE(to - from, span.high) << what;
}

void ExpectTexts(const Outcome& outcome, std::vector<std::string> expected) {
  expected.insert(expected.begin(), kWait);
  std::vector<std::string> seen = Texts(outcome);
  // The closing "Wait..." lives only while the window goes away; a poll may miss it.
  if (seen.size() == expected.size() + 1 && seen.back() == kWait) seen.pop_back();
  EXPECT_EQ(seen, expected);
}

std::vector<std::vector<std::string>> Fields(const std::vector<LogLine>& log) {
  std::vector<std::vector<std::string>> fields;
  for (const LogLine& line : log) fields.push_back(line.fields);
  return fields;
}

// Every line of the log lies between the two moments (the first one seen by a poll).
void ExpectLogBetween(const std::vector<LogLine>& log, std::int64_t from, std::int64_t to, const char* what) {
  for (const LogLine& line : log) {
    EXPECT_GE(line.at, from - kPollSlack) << what;
    EXPECT_LE(line.at, to) << what;
  }
}

// The service program ran once, hidden, in the installer's current directory.
void ExpectOneServiceRun(const Outcome& outcome, const char* parameters) {
  ASSERT_EQ(outcome.serviceRuns.size(), 1u);
  const std::vector<std::string> expected{parameters, outcome.workDirectory, std::to_string(SW_HIDE)};
  EXPECT_EQ(outcome.serviceRuns[0].fields, expected);
}

std::vector<std::vector<std::string>> ExpectedLibraryEvents(Library library, std::vector<std::string> call) {
  switch (library) {
    case Library::Present: return {{"attach"}, call, {"detach", "free"}};
    case Library::WithoutStart:
    case Library::WithoutStop: return {{"attach"}, {"detach", "free"}};
    case Library::Missing:
    case Library::NotLoadable: return {};
  }
  return {};
}

// ---------------------------------------------------------------------------------
// The tests.

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& tested) {
  return tested.param.name;
}

// What gtest prints for a case: its name rather than its bytes.
void PrintTo(const SequenceCase& tested, std::ostream* out) { *out << tested.name; }
void PrintTo(const IdleCase& tested, std::ostream* out) { *out << tested.name; }
void PrintTo(const ArgumentCase& tested, std::ostream* out) { *out << tested.name; }

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, RunsEachStepInOrderWithItsWait) {
  const SequenceCase& c = GetParam();
  const Outcome& outcome = ScenarioRuns::Of(c.name);
  SCOPED_TRACE(Describe(outcome));
  ASSERT_EQ(outcome.problem, "");
  ASSERT_GE(outcome.shownAt, 0) << "the window was never shown";
  EXPECT_FALSE(outcome.endedEarly);
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_TRUE(outcome.strayLibraryEvents.empty()) << "a library outside the installer's folder was loaded";

  std::printf("[ figures  ] %s: first step %lld ms after the first show, window closed after %lld ms\n", c.name,
              static_cast<long long>((outcome.texts.size() > 1 ? outcome.texts[1].at : 0) - outcome.shownAt),
              static_cast<long long>(outcome.closedAt - outcome.shownAt));
  if (c.install) {
    ExpectTexts(outcome, {kInstalling, kStarting});
    const std::int64_t installing = TextAt(outcome, kInstalling);
    const std::int64_t starting = TextAt(outcome, kStarting);
    ExpectWithin(outcome.shownAt, installing, kTimerDelay, "first show to installing");
    ExpectWithin(installing, starting, kStepWait, "installing to starting");
    ExpectWithin(starting, outcome.closedAt, kStepWait, "starting to closing");
    ExpectWithin(outcome.shownAt, outcome.closedAt, kInstallTotal, "whole installation");

    ExpectOneServiceRun(outcome, "-install -silent");
    ExpectLogBetween(outcome.serviceRuns, installing, starting, "service program run");
    EXPECT_EQ(Fields(outcome.libraryEvents), ExpectedLibraryEvents(c.library, {"StartAService", "TarqQuorin", "0"}));
    ExpectLogBetween(outcome.libraryEvents, starting, outcome.closedAt, "library use");
  } else {
    ExpectTexts(outcome, {kClosing, kStopping, kUninstalling});
    const std::int64_t closing = TextAt(outcome, kClosing);
    const std::int64_t stopping = TextAt(outcome, kStopping);
    const std::int64_t uninstalling = TextAt(outcome, kUninstalling);
    ExpectWithin(outcome.shownAt, closing, kTimerDelay, "first show to closing");
    ExpectWithin(closing, stopping, kStepWait, "closing to stopping");
    ExpectWithin(stopping, uninstalling, kStepWait, "stopping to uninstalling");
    ExpectWithin(uninstalling, outcome.closedAt, kStepWait, "uninstalling to closing");
    ExpectWithin(outcome.shownAt, outcome.closedAt, kRemoveTotal, "whole removal");

    if (c.withInterface) {
      EXPECT_TRUE(outcome.secondInterfaceEndedAt.has_value()) << "a second running interface was not closed";
      ASSERT_EQ(outcome.decoysRanToTheEnd.size(), std::size(kDecoys));
      for (std::size_t i = 0; i < std::size(kDecoys); ++i)
        EXPECT_TRUE(outcome.decoysRanToTheEnd[i])
            << "a window of the class " << kDecoys[i].windowClass << " titled \"" << kDecoys[i].title << "\" was ended";
      ASSERT_TRUE(outcome.interfaceEndedAt.has_value()) << "the interface was not closed";
      EXPECT_EQ(outcome.interfaceExitCode, 0u) << "the interface did not end through its message loop";
      EXPECT_GE(*outcome.interfaceEndedAt, closing - kPollSlack);
      EXPECT_LE(*outcome.interfaceEndedAt, closing + kQuitTakesEffect);
    }
    EXPECT_EQ(Fields(outcome.libraryEvents), ExpectedLibraryEvents(c.library, {"StopAService", "TarqQuorin"}));
    ExpectLogBetween(outcome.libraryEvents, stopping, uninstalling, "library use");
    ExpectOneServiceRun(outcome, "-uninstall -silent");
    ExpectLogBetween(outcome.serviceRuns, uninstalling, outcome.closedAt, "service program run");
  }
}

INSTANTIATE_TEST_SUITE_P(Installer, SequenceTest, testing::ValuesIn(kSequenceCases), CaseName<SequenceCase>);

class IdleTest : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleTest, ClosesAfterASecondAndCallsNothing) {
  const Outcome& outcome = ScenarioRuns::Of(GetParam().name);
  SCOPED_TRACE(Describe(outcome));
  ASSERT_EQ(outcome.problem, "");
  ASSERT_GE(outcome.shownAt, 0) << "the window was never shown";
  EXPECT_EQ(outcome.exitCode, 0u);
  ExpectWithin(outcome.shownAt, outcome.closedAt, kNothingToDo, "first show to the end");
  EXPECT_EQ(Texts(outcome), std::vector<std::string>{kWait});
  EXPECT_TRUE(outcome.serviceRuns.empty());
  EXPECT_TRUE(outcome.libraryEvents.empty());
  EXPECT_TRUE(outcome.strayLibraryEvents.empty());
  EXPECT_FALSE(outcome.interfaceEndedAt.has_value()) << "the running interface was closed";
}

INSTANTIATE_TEST_SUITE_P(Installer, IdleTest, testing::ValuesIn(kIdleCases), CaseName<IdleCase>);

class ArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, FirstArgumentSelectsTheDirection) {
  const Outcome& outcome = ScenarioRuns::Of(std::string("argument_") + GetParam().name);
  SCOPED_TRACE(Describe(outcome));
  ASSERT_EQ(outcome.problem, "");
  ASSERT_GE(outcome.texts.size(), 2u) << "no step was taken";
  if (GetParam().installs) {
    EXPECT_EQ(outcome.texts[1].text, kInstalling);
    ExpectOneServiceRun(outcome, "-install -silent");
  } else {
    EXPECT_EQ(outcome.texts[1].text, kClosing);
    EXPECT_TRUE(outcome.serviceRuns.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Installer, ArgumentTest, testing::ValuesIn(kArgumentCases), CaseName<ArgumentCase>);

TEST(InstallerWindow, IsABorderlessCentredLineOwnedByTheApplicationWindow) {
  const Outcome& outcome = ScenarioRuns::Of("install");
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
  const Outcome& outcome = ScenarioRuns::Of("install");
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
  const Outcome& outcome = ScenarioRuns::Of("remove_without_library");
  ASSERT_EQ(outcome.problem, "");
  EXPECT_TRUE(outcome.installerSearchMatched) << "the search did not see the installer's desktop";
  EXPECT_FALSE(outcome.interfaceSearchMatched);
}

}  // namespace

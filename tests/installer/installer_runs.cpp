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

#include "common/resource_owners.h"
#include "tests/fixtures/stand_in_log.h"
#include "tests/installer/installer_runs.h"
#include "tests/support/screen_capture.h"
#include "tests/support/start_process.h"
#include "tests/support/test_files.h"

namespace tarq::test::installer {
namespace {

using tarq::fixtures::NowMilliseconds;
namespace fs = std::filesystem;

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
// Running one case.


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

}  // namespace

std::string WindowsPath(std::string path) {
  if (!path.empty() && path.front() == '/') path = "Z:" + path;  // Wine maps the Unix root to Z:
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

const Outcome& OutcomeOf(const std::string& caseName) { return ScenarioRuns::Of(caseName); }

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

}  // namespace tarq::test::installer

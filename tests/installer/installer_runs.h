// The end-to-end runs of TarqQuorinSetup.exe that its tests look at: the progress
// texts and the timing they are held to, the cases (full sequences, idle runs, the
// first argument), and what a run leaves. Every case runs once, before the first
// test (installer_runs.cpp); a test reads the outcome of its case.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/interface_window.h"

namespace tarq::test::installer {

inline constexpr char kWait[] = "Wait...";
inline constexpr char kInstalling[] = "Installing the service";
inline constexpr char kStarting[] = "Starting the service";
inline constexpr char kClosing[] = "Closing the interface";
inline constexpr char kStopping[] = "Stopping the service";
inline constexpr char kUninstalling[] = "Uninstalling the service";

// ---------------------------------------------------------------------------------
// Timing, in milliseconds. Wide enough for a loaded two-core machine, narrow enough
// that a missing or a doubled wait fails.

struct Span {
  std::int64_t low;
  std::int64_t high;
};
inline constexpr Span kTimerDelay{700, 3000};      // first show to the first step (1000)
inline constexpr Span kStepWait{3500, 6500};       // one step to the next (4000)
inline constexpr Span kInstallTotal{7500, 11500};  // first show to the end (9000)
inline constexpr Span kRemoveTotal{11500, 15500};  // first show to the end (13000)
inline constexpr Span kNothingToDo{700, 2500};     // first show to the end (1000)
inline constexpr std::int64_t kPollSlack = 250;    // a progress line is seen a poll after it is set
inline constexpr std::int64_t kQuitTakesEffect = 2000;
inline constexpr DWORD kPollInterval = 20;
inline constexpr std::int64_t kRunLimit = 45000;
// Between the starts of two cases, to spread the load of starting Wine programs;
// longer for the timed sequences.
inline constexpr DWORD kShortCaseStagger = 150;
inline constexpr DWORD kSequenceStagger = 400;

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
inline const Decoy kDecoys[] = {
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
inline const SequenceCase kSequenceCases[] = {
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
inline const IdleCase kIdleCases[] = {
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
inline const ArgumentCase kArgumentCases[] = {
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

// What gtest prints for a case: its name rather than its bytes.
inline void PrintTo(const SequenceCase& tested, std::ostream* out) { *out << tested.name; }
inline void PrintTo(const IdleCase& tested, std::ostream* out) { *out << tested.name; }
inline void PrintTo(const ArgumentCase& tested, std::ostream* out) { *out << tested.name; }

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

// The outcome as the test reads it, and the same in words for a failure's trace.
const Outcome& OutcomeOf(const std::string& caseName);
std::string Describe(const Outcome& outcome);

// A path of this machine as Windows programs under Wine name it.
std::string WindowsPath(std::string path);

}  // namespace tarq::test::installer

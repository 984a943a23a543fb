#include "console/change_session.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "common/interface_window.h"
#include "common/running_interface.h"
#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "common/windows_text.h"
#include "console/tool_support.h"
#include "store/global_settings.h"

namespace tarq::console {
namespace {

std::atomic<int> activeSessions{0};
std::atomic<bool> breakCame{false};

// What a break leaves, said after "interrupted": nothing written, or some of it.
constexpr char kNothingWrittenYet[] = "nothing was changed";
constexpr char kSomeWritten[] = "what was written so far stands, and the change signal was written";

// The system ends the process this long after it tells of a closed console, a log-off
// or a shut-down (5 s for a closed console); the command's step is to be finished,
// or undone, and the process ended by then.
constexpr DWORD kEndingGraceMs = 4500;

// A break, or the end of the console, the session or the system: the command stops
// at its next checkpoint, where nothing is half done; outside a session it ends at
// once, since nothing has been written.
void StopTheCommand() {
  breakCame = true;
  if (activeSessions == 0) {
    std::fputs((std::string(kToolName) + ": interrupted; " + kNothingWrittenYet + "\n").c_str(), stderr);
    std::fflush(stderr);
    ExitProcess(kInterrupted);
  }
}

// For an ending the system carries out once it has told of it: holds the system off
// while the command reaches its checkpoint, unwinds (temporary files go, the change
// signal follows what was written) and ends the process itself.
void StopTheCommandBeforeTheEnd() {
  StopTheCommand();
  Sleep(kEndingGraceMs);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      StopTheCommand();
      return TRUE;
    case CTRL_LOGOFF_EVENT: {
      // In session 0 (a scheduled task, a service) this is another user logging off.
      DWORD session = 0;
      if (ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == 0) return TRUE;
      StopTheCommandBeforeTheEnd();
      return TRUE;
    }
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      StopTheCommandBeforeTheEnd();
      return TRUE;
    default:
      return FALSE;
  }
}

// Set for good once the session-end window holds the system off: the process is
// about to be ended, and that window's thread must not be waited for.
HANDLE HoldingTheEnd() {
  static const UniqueHandle holding{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  return holding.Get();
}

// A program that uses windows hears of a log-off or a shut-down as the end of its
// session, through a top-level window, not through the console: a hidden one on a
// thread of its own.
LRESULT CALLBACK EndingWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (wParam) {
      SetEvent(HoldingTheEnd());
      StopTheCommandBeforeTheEnd();
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// `queueMade` is set once the thread has a message queue, so that the session's end
// can post it WM_QUIT, however early.
DWORD WINAPI WatchTheSessionsEndThread(void* queueMade) {
  MSG message;
  PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(queueMade);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = EndingWindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kSessionEndWindowClass;
  // The class stays registered after an earlier session of this process.
  if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 1;
  if (!CreateWindowExA(0, kSessionEndWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                       nullptr))
    return 1;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

// The longest --wait: a day.
constexpr std::int32_t kLongestWaitSeconds = 24 * 60 * 60;

DWORD WaitMilliseconds(const Invocation& invocation) {
  const std::string* seconds = invocation.Value(kWaitOption);
  if (!seconds) return 0;
  const auto parsed = ParseInteger(*seconds);
  if (!parsed || *parsed < 0 || *parsed > kLongestWaitSeconds)
    throw OptionValueRefused(kWaitOption, "a number of seconds from 0 to " + std::to_string(kLongestWaitSeconds),
                             *seconds);
  return static_cast<DWORD>(*parsed) * 1000;
}

UniqueHandle OpenChangeMutex() {
  // A global name reaches the runs of every session (a scheduled task, another
  // administrator); creating one needs a right that an elevated run has. Its
  // security lets a run as SYSTEM and an elevated run open each other's.
  AdministratorsAndSystemOnly security;
  if (UniqueHandle mutex{CreateMutexA(security.Attributes(), FALSE, kChangeMutexName)}) return mutex;
  const DWORD createError = GetLastError();
  // One made by a run with other rights may still be waited on and released.
  if (UniqueHandle mutex{OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kChangeMutexName)}) return mutex;
  if (UniqueHandle mutex{OpenMutexA(SYNCHRONIZE, FALSE, kChangeMutexName)}) return mutex;
  // Only where there is no global one, and none can be made, a local one.
  if (GetLastError() == ERROR_FILE_NOT_FOUND) {
    if (UniqueHandle mutex{CreateMutexA(security.Attributes(), FALSE, kLocalChangeMutexName)}) return mutex;
  }
  throw CommandError("Cannot create the mutex that keeps two runs of the tool apart: " + SystemErrorText(createError));
}

DWORD Elapsed(ULONGLONG since) { return static_cast<DWORD>(GetTickCount64() - since); }

}  // namespace

// Only a run that changes the configuration needs to hear of the session's end: one
// that reads has nothing to finish, and a window of its own costs a program start
// its time. The thread is ended and waited for before the session ends. Under Wine,
// ending a process ends its other threads by a signal each handles itself; one caught
// while still making its window, inside the C library's allocator, deadlocks in its
// own ending, the process's exit waits for it, and wineserver kills the process after
// it has reported: a script reads exit status 137. The one thread not waited for is
// one holding the system off (WM_ENDSESSION): it only waits for the process to end.
class SessionEndWatch {
 public:
  SessionEndWatch() : queueMade_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (queueMade_)
      thread_ = UniqueHandle(CreateThread(nullptr, 0, WatchTheSessionsEndThread, queueMade_.Get(), 0, &threadId_));
  }
  ~SessionEndWatch() {
    if (!thread_) return;
    const HANDLE started[] = {queueMade_.Get(), thread_.Get()};
    if (WaitForMultipleObjects(2, started, FALSE, INFINITE) == WAIT_OBJECT_0)
      PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    const HANDLE ended[] = {thread_.Get(), HoldingTheEnd()};
    WaitForMultipleObjects(2, ended, FALSE, INFINITE);
  }
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

 private:
  UniqueHandle queueMade_;
  UniqueHandle thread_;
  DWORD threadId_ = 0;
};

void InstallBreakHandling() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void WarnOfCutOffChanges(std::ostream& err, const std::string& restoring) {
  std::vector<store::HistoryListing> cutOff;
  try {
    cutOff = store::UnsettledCutOffs(HistoryDirectory());
  } catch (const std::exception&) {
    return;  // a history that cannot be read is the change's to report, if it needs it
  }
  for (const store::HistoryListing& entry : cutOff) {
    if (entry.name == restoring) continue;
    err << kToolName << ": warning: the change " << Quoted(entry.record.what) << " that "
        << (entry.record.who.empty() ? "an unknown user" : entry.record.who) << " made with "
        << (entry.record.program.empty() ? "an unknown program" : entry.record.program) << " at " << entry.time
        << " UTC was cut off before it finished and may have left the configuration half changed. \"" << kToolName
        << " restore " << entry.name << "\" brings back the configuration as it was before it (--dry-run shows how); \""
        << kToolName << " history accept " << entry.name << "\" leaves it as it is.\n";
  }
}

ChangeSession::ChangeSession(const Invocation& invocation, std::string what)
    : withHistory_(!invocation.Has(kNoHistoryOption)), what_(std::move(what)) {
  const DWORD wait = WaitMilliseconds(invocation);
  const ULONGLONG started = GetTickCount64();
  // A change the service cannot be told of would wait unseen for the next one.
  store::CheckChangeSignalWritable();
  mutex_ = OpenChangeMutex();
  const DWORD outcome = WaitForSingleObject(mutex_.Get(), wait);
  // An abandoned mutex means the other run died: its changes stand as they are.
  if (outcome != WAIT_OBJECT_0 && outcome != WAIT_ABANDONED) {
    mutex_.Close();
    throw CommandError("Another run of the tool is changing the configuration" +
                       std::string(wait > 0 ? " and did not finish in time" : "") +
                       "; nothing was changed (--wait SECONDS waits for it)");
  }
  ++activeSessions;
  watch_ = std::make_unique<SessionEndWatch>();
  // The window of any session, looked for once this run has its turn, within what
  // is left of --wait.
  if (invocation.Has(kForceOption) || WaitUntilNoInterface(wait - std::min(wait, Elapsed(started)))) return;
  const ClaimState window = LookAtInterfaceClaim();
  if (!window.held) return;  // closed in the meantime
  watch_.reset();
  ReleaseMutex(mutex_.Get());
  mutex_.Close();
  --activeSessions;
  throw CommandError("The configuration window " + Quoted(kInterfaceTitle) + " is open (" +
                     DescribeOwner(window.owner) + ")" +
                     (wait > 0 ? " and was not closed in time" : "") +
                     ": its OK would write its own copy of the settings back over this change. Close it first, "
                     "or give --force; nothing was changed");
}

ChangeSession::~ChangeSession() {
  // An entry still open was ended by an error: it closes as failed, or goes.
  entry_.reset();
  if (wrote_ && !signalled_) {
    try {
      store::SignalChange(store::SavePolicy::OnItsOwn);
    } catch (...) {
      // The error that ended the command is the one reported.
    }
  }
  // Before a break can end the process at once (outside a session).
  watch_.reset();
  if (mutex_) {
    ReleaseMutex(mutex_.Get());
    --activeSessions;
  }
}

void ChangeSession::Checkpoint() const {
  if (breakCame)
    throw Interrupted(wrote_ ? kSomeWritten : kNothingWrittenYet);
}

void ChangeSession::Finish() {
  if (entry_) {
    entry_->Commit();
    entry_.reset();
  }
  if (wrote_ && !signalled_) store::SignalChange(store::SavePolicy::StepOfAChange);
  signalled_ = true;
}

store::HistoryEntry& ChangeSession::Entry() {
  if (!entry_) entry_.emplace(HistoryDirectory(), what_, kToolName);
  return *entry_;
}

void ChangeSession::RecordKey(const std::string& path) {
  if (withHistory_) Entry().RecordKey(path);
}

void ChangeSession::RecordMemberFile(const std::string& path) {
  if (withHistory_) Entry().RecordMemberFile(path);
}

std::optional<std::string> ChangeSession::BackupFor(const std::string& path) {
  if (!withHistory_) return std::nullopt;
  return Entry().BackupPathFor(path);
}

void ChangeSession::BackupTaken(const std::string& path, const store::MembersReplaced& replaced,
                                std::optional<store::MemberChange> change) {
  if (entry_) entry_->Replaced(path, replaced, std::move(change));
}

void ChangeSession::Describe(std::string what) {
  what_ = what;
  if (entry_) entry_->SetWhat(std::move(what));
}

}  // namespace tarq::console

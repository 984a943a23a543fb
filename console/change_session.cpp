#include "change_session.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "global_settings.h"
#include "running_interface.h"
#include "tool_support.h"
#include "unit_Common_Custom.h"

namespace tarq::console {
namespace {

std::atomic<int> activeSessions{0};
std::atomic<bool> breakCame{false};

BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakCame = true;
  if (activeSessions == 0) {
    // Nothing has been written: nothing to finish or undo.
    std::fputs("TarqQuorinCmd: interrupted; nothing was changed\n", stderr);
    std::fflush(stderr);
    ExitProcess(kInterrupted);
  }
  return TRUE;
}

DWORD WaitMilliseconds(const Invocation& invocation) {
  const std::string* seconds = invocation.Value(kWaitOption);
  if (!seconds) return 0;
  const auto parsed = ParseInteger(*seconds);
  if (!parsed || *parsed < 0 || *parsed > 24 * 60 * 60)
    throw UsageError("--wait takes a number of seconds from 0 to 86400, not " + Quoted(*seconds));
  return static_cast<DWORD>(*parsed) * 1000;
}

UniqueHandle OpenChangeMutex() {
  // A global name reaches the runs of every session (a scheduled task, another
  // administrator); creating one needs a right that an elevated run has.
  if (UniqueHandle mutex{CreateMutexA(nullptr, FALSE, kChangeMutexName)}) return mutex;
  if (UniqueHandle mutex{CreateMutexA(nullptr, FALSE, kLocalChangeMutexName)}) return mutex;
  throw CommandError("Cannot create the mutex that keeps two runs of the tool apart: " +
                     std::to_string(GetLastError()));
}

}  // namespace

void InstallBreakHandling() { SetConsoleCtrlHandler(OnBreak, TRUE); }

ChangeSession::ChangeSession(const Invocation& invocation) {
  const DWORD wait = WaitMilliseconds(invocation);
  // A change the service cannot be told of would wait unseen for the next one.
  store::CheckChangeSignalWritable();
  if (!invocation.Has(kForceOption) && !RunningInterfaceWindows().empty())
    throw CommandError(
        "The configuration window \"Vardel Quorin\" is open: its OK would write its own copy of the settings back "
        "over this change. Close it first, or give --force; nothing was changed");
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
}

ChangeSession::~ChangeSession() {
  if (wrote_ && !signalled_) {
    try {
      store::SignalChange();
    } catch (...) {
      // The error that ended the command is the one reported.
    }
  }
  if (mutex_) {
    ReleaseMutex(mutex_.Get());
    --activeSessions;
  }
}

void ChangeSession::Checkpoint() const {
  if (breakCame)
    throw Interrupted(wrote_ ? "what was written so far stands, and the change signal was written"
                             : "nothing was changed");
}

void ChangeSession::Finish() {
  if (wrote_ && !signalled_) store::WriteChangeSignal();
  signalled_ = true;
}

}  // namespace tarq::console

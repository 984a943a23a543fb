// A changing command's hold on the configuration, from its first write to its end:
//   - it takes the tool's named mutex, so two runs never change the configuration
//     at once (--wait SECONDS waits for the other run, else it refuses at once);
//   - then it refuses while a configuration window is open, in any session, whose OK
//     would write its own copy of the settings back over the change (--wait waits,
//     within the same time, for the window to close; --force goes on all the same);
//   - it refuses before anything when it could not write the change signal;
//   - a Ctrl+C or Ctrl+Break that comes while it lasts takes effect at the next
//     checkpoint, where nothing is half done; outside a session it ends the tool at
//     once, since nothing has been written. Closing the console, logging off and
//     shutting down are taken the same way, within the seconds the system gives;
//   - the change signal is written once, when anything was written: at Finish, or
//     when an error or a break ends the command early.
#pragma once

#include <windows.h>

#include "command.h"
#include "resource_owners.h"

namespace tarq::console {

// The mutex every run of the tool that changes the configuration holds; the local
// one only where no global one exists or can be made.
inline constexpr char kChangeMutexName[] = "Global\\Vardel Quorin configuration tool";
inline constexpr char kLocalChangeMutexName[] = "Local\\Vardel Quorin configuration tool";

// Installs the tool's handling of Ctrl+C, Ctrl+Break, the console's closing, log-off
// and shut-down; main calls it first.
void InstallBreakHandling();

// The hidden window's class through which the tool hears of a log-off or shut-down.
inline constexpr char kSessionEndWindowClass[] = "TarqQuorinCmdSessionEnd";

class ChangeSession {
 public:
  // Throws CommandError when another run holds the configuration or a window is open
  // (without --force), past --wait; KeyError when the change signal could not be
  // written; UsageError for a bad --wait.
  explicit ChangeSession(const Invocation& invocation);
  ~ChangeSession();
  ChangeSession(const ChangeSession&) = delete;
  ChangeSession& operator=(const ChangeSession&) = delete;

  // Something was written: the service must hear of it.
  void Wrote() { wrote_ = true; }
  // What was written has been put back as it was: nothing for the service to hear.
  void Undone() { wrote_ = false; }
  bool HasWritten() const { return wrote_; }
  // Throws Interrupted when a break has come.
  void Checkpoint() const;
  // Writes the change signal when anything was written.
  void Finish();

 private:
  UniqueHandle mutex_;
  bool wrote_ = false;
  bool signalled_ = false;
};

}  // namespace tarq::console

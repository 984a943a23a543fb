// A changing command's hold on the configuration, from its first write to its end:
//   - it refuses while the configuration window is open, whose OK would write its
//     own copy of the settings back over the change (--force goes on all the same);
//   - it takes the tool's named mutex, so two runs never change the configuration
//     at once (--wait SECONDS waits for the other run, else it refuses at once);
//   - a Ctrl+C or Ctrl+Break that comes while it lasts takes effect at the next
//     checkpoint, where nothing is half done; outside a session it ends the tool at
//     once, since nothing has been written;
//   - the change signal is written once, when anything was written: at Finish, or
//     when an error or a break ends the command early.
#pragma once

#include <windows.h>

#include "command.h"
#include "resource_owners.h"

namespace tarq::console {

// The mutex every run of the tool that changes the configuration holds.
inline constexpr char kChangeMutexName[] = "Global\\Vardel Quorin configuration tool";
inline constexpr char kLocalChangeMutexName[] = "Local\\Vardel Quorin configuration tool";

// Installs the tool's handling of Ctrl+C and Ctrl+Break; main calls it first.
void InstallBreakHandling();

class ChangeSession {
 public:
  // Throws CommandError when the window is open (without --force) or another run
  // holds the configuration (past --wait); UsageError for a bad --wait.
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

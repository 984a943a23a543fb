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
//     when an error or a break ends the command early;
//   - what the change is about to write is recorded in the configuration history
//     first (unless --no-history): the entry is made at the first record, and a
//     history that cannot be written fails the command before anything is written.
//     At Finish the entry records how the change left things; a run that ends by an
//     error closes it as failed; an entry of a run that wrote nothing goes again.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "common/resource_owners.h"
#include "console/command.h"
#include "store/history.h"
#include "store/member_file.h"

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

// Tells on standard error of each change that was cut off midway and that nobody has
// seen to since: what it was, who made it with which program and when, and the
// restore that takes it back. `restoring`, the entry a restore is about to take
// back, is not told of.
void WarnOfCutOffChanges(std::ostream& err, const std::string& restoring);

class SessionEndWatch;

class ChangeSession {
 public:
  // Throws CommandError when another run holds the configuration or a window is open
  // (without --force), past --wait; KeyError when the change signal could not be
  // written; UsageError for a bad --wait.
  // `what` is the change as the history first describes it ("add-members news").
  ChangeSession(const Invocation& invocation, std::string what);
  ~ChangeSession();
  ChangeSession(const ChangeSession&) = delete;
  ChangeSession& operator=(const ChangeSession&) = delete;

  // Something was written: the service must hear of it.
  void Wrote() { wrote_ = true; }
  // What was written has been put back as it was: nothing for the service to hear.
  void Undone() { wrote_ = false; }
  // Throws Interrupted when a break has come.
  void Checkpoint() const;
  // Writes the change signal when anything was written, and completes the history's
  // entry (which goes, when nothing was changed).
  void Finish();

  // Record in the history, before the write, a key with everything below it, or a
  // member file (by a copy). Throws HistoryError when the history cannot be written.
  void RecordKey(const std::string& path);
  void RecordMemberFile(const std::string& path);
  // Where a member file's replacement is to put the file it replaces, as the
  // history's record of it; nothing without a history. Then what it did, and what it
  // changed of the entries where the command knows it.
  std::optional<std::string> BackupFor(const std::string& path);
  void BackupTaken(const std::string& path, const store::MembersReplaced& replaced,
                   std::optional<store::MemberChange> change = std::nullopt);
  // The change as the history describes it, once its outcome is known.
  void Describe(std::string what);
  // The history's entry of this run, made now; nothing with --no-history.
  store::HistoryEntry* History() { return withHistory_ ? &Entry() : nullptr; }

 private:
  store::HistoryEntry& Entry();

  UniqueHandle mutex_;
  std::unique_ptr<SessionEndWatch> watch_;  // from the mutex's taking to the session's end
  bool wrote_ = false;
  bool signalled_ = false;
  bool withHistory_ = true;
  std::string what_;
  std::optional<store::HistoryEntry> entry_;
};

}  // namespace tarq::console

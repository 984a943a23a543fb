// The configuration windows that run, seen two ways:
//   - by their top-level windows (the interface's window class, titled exactly
//     "Vardel Quorin", interface_window.h): the installer ends them;
//   - by the claim a running window holds on the configuration: a mutex in the
//     Global\ namespace, which every session sees, owned for the window's whole life,
//     and beside it a small shared record of who holds it. A second start of the
//     window and the console tool meet it whatever session they run in (a scheduled
//     task, a second administrator over Remote Desktop).
// Named objects are made with a security descriptor that gives Administrators and
// SYSTEM full access, so an elevated window, an elevated tool and a tool run as SYSTEM
// all open the same objects.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/resource_owners.h"

namespace tarq {

std::vector<HWND> RunningInterfaceWindows();

// Names of the claim's objects.
inline constexpr char kInterfaceMutexName[] = "Global\\Vardel Quorin configuration window";
inline constexpr char kInterfaceRecordName[] = "Global\\Vardel Quorin configuration window owner";

// Security attributes that give Administrators and SYSTEM full access, and nobody
// else any, for the named objects of the window and the tool.
class AdministratorsAndSystemOnly {
 public:
  AdministratorsAndSystemOnly();
  ~AdministratorsAndSystemOnly();
  AdministratorsAndSystemOnly(const AdministratorsAndSystemOnly&) = delete;
  AdministratorsAndSystemOnly& operator=(const AdministratorsAndSystemOnly&) = delete;
  SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// Who holds the claim, as the holder's record tells it.
struct InterfaceOwner {
  DWORD processId = 0;
  DWORD sessionId = 0;
  std::string user;       // "DOMAIN\user" as the system names the account; empty when unknown
  HWND window = nullptr;  // nothing until the holder's window exists
};

// This process as a holder of the claim records it: its id, session and user.
InterfaceOwner ThisProcessAsOwner();

// The account this process runs as, "DOMAIN\user"; empty when the system cannot tell.
std::string ThisAccountName();

class InterfaceClaim {
 public:
  // Takes the claim for this process and records it as the holder (ThisProcessAsOwner);
  // nothing when a window of another process holds it. A claim whose holder died is
  // taken over.
  static std::optional<InterfaceClaim> Take();

  InterfaceClaim(InterfaceClaim&& other) noexcept;
  InterfaceClaim& operator=(InterfaceClaim&& other) noexcept;
  InterfaceClaim(const InterfaceClaim&) = delete;
  InterfaceClaim& operator=(const InterfaceClaim&) = delete;
  // Lets go of the claim: a second start may take it.
  ~InterfaceClaim();

  // What the record tells others: the window once it exists; a test's stand-in may
  // say another session.
  void SetWindow(HWND window);
  void SetOwner(const InterfaceOwner& owner);

 private:
  InterfaceClaim(UniqueHandle mutex, UniqueHandle record, void* view);
  void Release();
  UniqueHandle mutex_;
  UniqueHandle record_;
  void* view_ = nullptr;
};

// What a look at the claim found.
struct ClaimState {
  bool held = false;
  // The holder as its record tells it, when it could be read; a holder that has only
  // just taken the claim may not have written it yet.
  std::optional<InterfaceOwner> owner;
};

// Whether a window holds the claim, and who. A claim whose objects this process may
// not open (an unelevated run) counts as held, by someone unknown.
ClaimState LookAtInterfaceClaim();

// Waits up to the time for no window to hold the claim; true when none does.
bool WaitUntilNoInterface(DWORD milliseconds);

// "CONTOSO\ann in session 2", or what of it is known.
std::string DescribeOwner(const std::optional<InterfaceOwner>& owner);

}  // namespace tarq

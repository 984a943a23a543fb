#include "common/running_interface.h"

#include <sddl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/interface_window.h"
#include "common/windows_text.h"

namespace tarq {
namespace {

// The shared record of the claim's holder. Fixed-size fields, so that a 32-bit and
// a 64-bit program read it alike.
struct ClaimRecord {
  std::uint32_t processId;  // 0: not (yet) written
  std::uint32_t sessionId;
  std::uint64_t window;
  wchar_t user[256];
};

// How long a look at the claim waits for a holder that has only just taken it to
// write its record.
constexpr int kRecordPatienceMs = 1000;

// A view of the record's mapping: UnmapViewOfFile.
class RecordView {
 public:
  RecordView(HANDLE mapping, DWORD access) : view_(MapViewOfFile(mapping, access, 0, 0, sizeof(ClaimRecord))) {}
  ~RecordView() {
    if (view_) UnmapViewOfFile(view_);
  }
  RecordView(const RecordView&) = delete;
  RecordView& operator=(const RecordView&) = delete;
  ClaimRecord* Get() const { return static_cast<ClaimRecord*>(view_); }

 private:
  void* view_;
};

// A null view is allowed: a claim without a record stays valid and tells nobody who holds it. An
// empty owner blanks the record, since process id 0 reads as unwritten.
void WriteRecord(void* view, const InterfaceOwner& owner) {
  if (!view) return;
  ClaimRecord record{};
  record.processId = owner.processId;
  record.sessionId = owner.sessionId;
  record.window = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner.window));
  const std::wstring user = WideFromAnsi(owner.user);
  // At most 255 units are copied, so the last one stays the zero of the fresh record: a name of
  // 300 units keeps its first 255 and a terminator.
  std::copy_n(user.begin(), std::min(user.size(), std::size(record.user) - 1), record.user);
  std::memcpy(view, &record, sizeof record);
}

// Tries at 0, 20, 40 and so on up to 1000 ms, 51 tries with 50 sleeps between them, then gives up.
// The mapping is opened anew each round because the holder may not have created it yet.
std::optional<InterfaceOwner> ReadRecord() {
  for (int waited = 0;; waited += 20) {
    const UniqueHandle mapping(OpenFileMappingA(FILE_MAP_READ, FALSE, kInterfaceRecordName));
    if (mapping) {
      const RecordView view(mapping.Get(), FILE_MAP_READ);
      if (view.Get() && view.Get()->processId != 0) {
        ClaimRecord record;
        std::memcpy(&record, view.Get(), sizeof record);
        InterfaceOwner owner;
        owner.processId = record.processId;
        owner.sessionId = record.sessionId;
        owner.window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.window));
        record.user[std::size(record.user) - 1] = L'\0';
        owner.user = AnsiFromWide(record.user);
        return owner;
      }
    }
    if (waited >= kRecordPatienceMs) return std::nullopt;
    Sleep(20);
  }
}

// The claim's mutex, for waiting on it; nothing when there is none. `refused` tells
// when there is one this process may not open.
UniqueHandle OpenClaimMutex(bool& refused) {
  UniqueHandle mutex(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kInterfaceMutexName));
  if (!mutex) mutex = UniqueHandle(OpenMutexA(SYNCHRONIZE, FALSE, kInterfaceMutexName));
  // Only a missing object means that there is no claim; any other error, such as denied access,
  // counts as refused.
  refused = !mutex && GetLastError() != ERROR_FILE_NOT_FOUND;
  return mutex;
}

// An abandoned mutex, whose owning thread ended without releasing it, also passes to the waiter,
// so after true the caller owns it and must release it. A timeout and a failed wait both give
// false.
bool Acquired(DWORD outcome) { return outcome == WAIT_OBJECT_0 || outcome == WAIT_ABANDONED; }

std::string AccountNameOfThisProcess() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueHandle ownedToken(token);
  std::array<unsigned char, 512> buffer{};
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size)) return {};
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  std::array<wchar_t, 256> name{};
  std::array<wchar_t, 256> domain{};
  DWORD nameSize = static_cast<DWORD>(name.size());
  DWORD domainSize = static_cast<DWORD>(domain.size());
  SID_NAME_USE use{};
  if (!LookupAccountSidW(nullptr, sid, name.data(), &nameSize, domain.data(), &domainSize, &use)) return {};
  const std::wstring account =
      domainSize > 0 ? std::wstring(domain.data()) + L"\\" + name.data() : std::wstring(name.data());
  return AnsiFromWide(account);
}

}  // namespace

std::vector<HWND> RunningInterfaceWindows() {
  std::vector<HWND> windows;
  // The class narrows the title search; the title must then match exactly, where
  // the search ignores letter case.
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, kInterfaceWindowClass, kInterfaceTitle));) {
    // Room for one character more than the title, so that a longer one is not cut down to an equal
    // text.
    std::array<char, sizeof kInterfaceTitle + 1> title{};
    const int length = GetWindowTextA(window, title.data(), static_cast<int>(title.size()));
    if (std::string_view(title.data(), static_cast<std::size_t>(std::max(length, 0))) == kInterfaceTitle)
      windows.push_back(window);
  }
  return windows;
}

AdministratorsAndSystemOnly::AdministratorsAndSystemOnly() {
  // Protected from inheritance: full access for the Administrators group and for
  // SYSTEM, none for anyone else.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1,
                                                            &descriptor_, nullptr))
    descriptor_ = nullptr;
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
}

AdministratorsAndSystemOnly::~AdministratorsAndSystemOnly() {
  if (descriptor_) LocalFree(descriptor_);
}

std::string ThisAccountName() { return AccountNameOfThisProcess(); }

InterfaceOwner ThisProcessAsOwner() {
  InterfaceOwner owner;
  owner.processId = GetCurrentProcessId();
  ProcessIdToSessionId(owner.processId, &owner.sessionId);
  owner.user = ThisAccountName();
  return owner;
}

InterfaceClaim::InterfaceClaim(UniqueHandle mutex, UniqueHandle record, void* view)
    : mutex_(std::move(mutex)), record_(std::move(record)), view_(view) {}

// The view is a plain pointer, so the source's copy is nulled by hand; otherwise its destructor
// would blank and unmap the record this claim now uses.
InterfaceClaim::InterfaceClaim(InterfaceClaim&& other) noexcept
    : mutex_(std::move(other.mutex_)), record_(std::move(other.record_)), view_(std::exchange(other.view_, nullptr)) {}

std::optional<InterfaceClaim> InterfaceClaim::Take() {
  AdministratorsAndSystemOnly security;
  UniqueHandle mutex(CreateMutexA(security.Attributes(), FALSE, kInterfaceMutexName));
  bool refused = false;
  if (!mutex) mutex = OpenClaimMutex(refused);
  // Where no claim can be made at all, the window runs without one, as it always
  // could; one this process may not open is another's.
  if (!mutex) {
    if (refused) return std::nullopt;
    return InterfaceClaim(UniqueHandle(), UniqueHandle(), nullptr);
  }
  // A zero wait never blocks. The mutex is created unowned, so this one step settles both a new
  // mutex and one that existed already.
  if (!Acquired(WaitForSingleObject(mutex.Get(), 0))) return std::nullopt;
  UniqueHandle record(CreateFileMappingA(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0,
                                         sizeof(ClaimRecord), kInterfaceRecordName));
  // Without a mapping or a view the claim still holds by its mutex; SetOwner and SetWindow then do
  // nothing.
  void* view = record ? MapViewOfFile(record.Get(), FILE_MAP_WRITE, 0, 0, sizeof(ClaimRecord)) : nullptr;
  InterfaceClaim claim(std::move(mutex), std::move(record), view);
  claim.SetOwner(ThisProcessAsOwner());
  return claim;
}

InterfaceClaim& InterfaceClaim::operator=(InterfaceClaim&& other) noexcept {
  if (this != &other) {
    Release();
    mutex_ = std::move(other.mutex_);
    record_ = std::move(other.record_);
    view_ = std::exchange(other.view_, nullptr);
  }
  return *this;
}

InterfaceClaim::~InterfaceClaim() { Release(); }

void InterfaceClaim::Release() {
  if (view_) {
    // Blanked while the mutex is still held: once it is released, a successor may write its own
    // record into the same mapping, and a later blanking would wipe that out.
    WriteRecord(view_, InterfaceOwner{});
    UnmapViewOfFile(std::exchange(view_, nullptr));
  }
  record_.Close();
  if (mutex_) ReleaseMutex(mutex_.Get());
  mutex_.Close();
}

void InterfaceClaim::SetWindow(HWND window) {
  if (!view_) return;
  ClaimRecord record;
  std::memcpy(&record, view_, sizeof record);
  record.window = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
  std::memcpy(view_, &record, sizeof record);
}

void InterfaceClaim::SetOwner(const InterfaceOwner& owner) { WriteRecord(view_, owner); }

// Getting the mutex without waiting shows that no other thread held it, so it is given back at
// once. Otherwise reading the owner may take about a second. The thread that owns the claim would
// acquire the mutex again and see the claim as free.
ClaimState LookAtInterfaceClaim() {
  bool refused = false;
  const UniqueHandle mutex = OpenClaimMutex(refused);
  if (!mutex) return refused ? ClaimState{true, ReadRecord()} : ClaimState{};
  if (Acquired(WaitForSingleObject(mutex.Get(), 0))) {
    ReleaseMutex(mutex.Get());
    return {};
  }
  return {true, ReadRecord()};
}

bool WaitUntilNoInterface(DWORD milliseconds) {
  bool refused = false;
  const UniqueHandle mutex = OpenClaimMutex(refused);
  // Without a mutex to wait on the answer comes at once, whatever the time given: true when none
  // exists, false when it may not be opened.
  if (!mutex) return !refused;
  if (!Acquired(WaitForSingleObject(mutex.Get(), milliseconds))) return false;
  ReleaseMutex(mutex.Get());
  return true;
}

std::string DescribeOwner(const std::optional<InterfaceOwner>& owner) {
  if (!owner) return "a user who cannot be told";
  return (owner->user.empty() ? std::string("an unknown user") : owner->user) + " in session " +
         std::to_string(owner->sessionId);
}

}  // namespace tarq

/*
 * Lets a test steer this process through environment variables: hold it at one point with a pair
 * of named events, or end it after a given number of writes.
 */
#include "store/test_only_hooks.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "common/resource_owners.h"

namespace tarq::store {
namespace {

// The k of the variable, read once; 0 when it is not set.
unsigned long WritesBeforeTheEnd() {
  static const unsigned long writes = [] {
    char text[32] = {};
    const DWORD length = GetEnvironmentVariableA(kTestOnlyEndVariable, text, sizeof text);
    // For a value too long for the buffer the call returns the size it needs, so such a value
    // counts as unset.
    if (length == 0 || length >= sizeof text) return 0ul;
    return std::strtoul(text, nullptr, 10);
  }();
  return writes;
}

}  // namespace

void TestOnlyPauseBeforeSwapCheck() {
  char name[200] = {};
  const DWORD length = GetEnvironmentVariableA(kTestOnlyPauseVariable, name, sizeof name);
  if (length == 0 || length >= sizeof name) return;
  const std::string events(name, length);
  const UniqueHandle paused(OpenEventA(EVENT_MODIFY_STATE, FALSE, (events + ".paused").c_str()));
  const UniqueHandle go(OpenEventA(SYNCHRONIZE, FALSE, (events + ".go").c_str()));
  if (!paused || !go) return;
  SetEvent(paused.Get());
  WaitForSingleObject(go.Get(), 60000);
}

void TestOnlyAfterWrite() {
  static std::atomic<unsigned long> written{0};
  const unsigned long end = WritesBeforeTheEnd();
  // With 3, the third call ends the process; the atomic count gives each call its own number, so
  // concurrent writers cannot skip it.
  if (end != 0 && ++written == end) TerminateProcess(GetCurrentProcess(), kTestOnlyEndExitCode);
}

}  // namespace tarq::store

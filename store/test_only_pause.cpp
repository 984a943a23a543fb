/*
 * Holds the calling thread between two named events, which must exist beforehand and whose common
 * name comes from an environment variable.
 */
#include "test_only_pause.h"

#include <windows.h>

#include <string>

#include "resource_owners.h"

namespace tarq::store {

void TestOnlyPauseBeforeSwapCheck() {
  char name[200] = {};
  const DWORD length = GetEnvironmentVariableA(kTestOnlyPauseVariable, name, sizeof name);
  if (length == 0 || length >= sizeof name) return;
  const std::string events(name, length);
  const UniqueHandle paused(OpenEventA(EVENT_MODIFY_STATE, FALSE, (events + ".paused").c_str()));
  const UniqueHandle go(OpenEventA(SYNCHRONIZE, FALSE, (events + ".go").c_str()));
  // Checked before signalling, so that no pause is announced that cannot wait.
  if (!paused || !go) return;
  SetEvent(paused.Get());
  WaitForSingleObject(go.Get(), 60000);
}

}  // namespace tarq::store

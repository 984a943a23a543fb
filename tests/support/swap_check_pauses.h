// Holds the programs a test starts at every member file replacement, between their
// read of the file and their check before the swap (the test build's pause,
// store/test_only_hooks.h), and runs the test's action there: another program's
// change made at the one moment it must be caught, every time, not by timing.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "common/resource_owners.h"
#include "store/test_only_hooks.h"

namespace tarq::test {

class SwapCheckPauses {
 public:
  // `atPause(n)` runs at the n-th pause (1, 2, ...) while the program waits. Programs
  // started while the object lives pause; those started before or after do not.
  explicit SwapCheckPauses(std::function<void(int pause)> atPause) : atPause_(std::move(atPause)) {
    static int serial = 0;
    const std::string name =
        "tarq-swap-check-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    paused_ = UniqueHandle(CreateEventA(nullptr, FALSE, FALSE, (name + ".paused").c_str()));
    go_ = UniqueHandle(CreateEventA(nullptr, FALSE, FALSE, (name + ".go").c_str()));
    SetEnvironmentVariableA(store::kTestOnlyPauseVariable, name.c_str());
  }
  ~SwapCheckPauses() { SetEnvironmentVariableA(store::kTestOnlyPauseVariable, nullptr); }
  SwapCheckPauses(const SwapCheckPauses&) = delete;
  SwapCheckPauses& operator=(const SwapCheckPauses&) = delete;

  // Serves the pauses of the process until it ends; how many there were.
  int ServeUntilEnd(HANDLE process) {
    int pauses = 0;
    const HANDLE waits[] = {paused_.Get(), process};
    for (;;) {
      const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, 60000);
      if (woken != WAIT_OBJECT_0) {
        EXPECT_EQ(woken, WAIT_OBJECT_0 + 1) << "the program neither paused nor ended";
        return pauses;
      }
      atPause_(++pauses);
      SetEvent(go_.Get());
    }
  }

 private:
  std::function<void(int)> atPause_;
  UniqueHandle paused_;
  UniqueHandle go_;
};

}  // namespace tarq::test

// What only test builds have (TARQ_TEST_ONLY_HOOKS, defined where BUILD_TESTING is;
// the shipped build is made without it, so no setting on a customer's machine can
// reach it), so that a test makes things happen at one exact moment of ours instead
// of leaving them to timing:
//   - a member file replacement pauses between its read of the file and its check
//     before the swap, so that a test can change the file right then, as the service
//     may;
//   - the process ends, as a kill would end it, right after its k-th write to the
//     registry or to a file it replaces in one step, so that a test can cut a change
//     off after each of its steps in turn.
#pragma once

namespace tarq::store {

// The environment variable that names the test's two events: NAME.paused, which the
// pause sets, and NAME.go, which it waits for (a minute at most).
inline constexpr char kTestOnlyPauseVariable[] = "TARQ_TEST_ONLY_PAUSE_BEFORE_SWAP_CHECK";

// With the variable set and both events there: signals the one and waits for the
// other; otherwise returns at once.
void TestOnlyPauseBeforeSwapCheck();

// The environment variable that holds k, and the exit code of the process it ends.
inline constexpr char kTestOnlyEndVariable[] = "TARQ_TEST_ONLY_END_AFTER_WRITES";
inline constexpr unsigned kTestOnlyEndExitCode = 222;

// Counts one write; ends the process at once, without a word and without cleaning up,
// once the count reaches the variable's number.
#ifdef TARQ_TEST_ONLY_HOOKS
void TestOnlyAfterWrite();
#else
inline void TestOnlyAfterWrite() {}
#endif

}  // namespace tarq::store

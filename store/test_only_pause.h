// A pause that only test builds have (TARQ_TEST_ONLY_PAUSES, defined where
// BUILD_TESTING is; the shipped build is made without it, so no setting on a
// customer's machine can reach it): a member file replacement stops between its read
// of the file and its check before the swap, so that a test can change the file at
// exactly that moment, as the service may, instead of leaving it to timing.
#pragma once

namespace tarq::store {

// The environment variable that names the test's two events: NAME.paused, which the
// pause sets, and NAME.go, which it waits for (a minute at most).
inline constexpr char kTestOnlyPauseVariable[] = "TARQ_TEST_ONLY_PAUSE_BEFORE_SWAP_CHECK";

// With the variable set and both events there: signals the one and waits for the
// other; otherwise returns at once. Defined in test builds only.
void TestOnlyPauseBeforeSwapCheck();

}  // namespace tarq::store

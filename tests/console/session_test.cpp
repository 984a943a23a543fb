// The change session in this process: a real Ctrl+C, sent to the test's own console
// while a session lasts, ends the command at its next checkpoint, and the change
// signal follows when anything had been written.
#include <gtest/gtest.h>
#include <windows.h>

#include "console/change_session.h"
#include "tests/support/registry_fixture.h"

namespace {

using tarq::console::ChangeSession;
using tarq::console::Interrupted;
using tarq::console::Invocation;

class BreakTest : public tarq::test::CleanRegistryTest {
 protected:
  static void SetUpTestSuite() {
    FreeConsole();
    AllocConsole();
    tarq::console::InstallBreakHandling();
  }
  static void TearDownTestSuite() { FreeConsole(); }

  // Presses Ctrl+C in the console and waits until the session's checkpoint sees it.
  static bool PressCtrlCAndWait(const ChangeSession& session) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    for (int waited = 0; waited < 5000; waited += 10) {
      try {
        session.Checkpoint();
      } catch (const Interrupted&) {
        return true;
      }
      Sleep(10);
    }
    return false;
  }
};

TEST_F(BreakTest, ABreakEndsTheCommandAtItsCheckpointAndSignalsWhatWasWritten) {
  {
    ChangeSession session{Invocation{}, "a test of breaks"};
    ASSERT_TRUE(PressCtrlCAndWait(session)) << "the break never reached the checkpoint";
    try {
      session.Checkpoint();
      ADD_FAILURE() << "a later checkpoint let the command go on";
    } catch (const Interrupted& interrupted) {
      EXPECT_STREQ(interrupted.what(), "nothing was changed");
    }
  }
  EXPECT_FALSE(tarq::test::ReadRaw(tarq::store::ProductKeyPath(), "IPC")) << "nothing written, nothing to hear of";

  {
    ChangeSession session{Invocation{}, "a test of breaks"};
    session.Wrote();
    try {
      session.Checkpoint();
      ADD_FAILURE() << "the break was forgotten";
    } catch (const Interrupted& interrupted) {
      EXPECT_STREQ(interrupted.what(), "what was written so far stands, and the change signal was written");
    }
  }
  EXPECT_TRUE(tarq::test::ChangeSignalled()) << "the session's end tells the service";
}

}  // namespace

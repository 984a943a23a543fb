// The installer's two directions end to end: each step in order with its wait, the
// runs that close after a second and call nothing, and how the first argument
// selects the direction.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/installer/installer_runs.h"

namespace {

using namespace tarq::test::installer;

// ---------------------------------------------------------------------------------
// Checks shared by the tests.

std::vector<std::string> Texts(const Outcome& outcome) {
  std::vector<std::string> texts;
  for (const TextSeen& seen : outcome.texts) texts.push_back(seen.text);
  return texts;
}

// When the progress line first showed the text.
std::int64_t TextAt(const Outcome& outcome, const char* text) {
  for (const TextSeen& seen : outcome.texts) {
    // The label's first text is passed over by address, so a later return to the same words still
    // counts. A text never seen records a failure and yields 0, and the caller's span checks then
    // run against that 0.
    if (seen.text == text && &seen != &outcome.texts.front()) return seen.at;
  }
  ADD_FAILURE() << "the progress line never showed \"" << text << "\"";
  return 0;
}

// Both bounds are inclusive milliseconds. The checks do not stop the test, so one late step still
// leaves the others reported.
void ExpectWithin(std::int64_t from, std::int64_t to, Span span, const char* what) {
  EXPECT_GE(to - from, span.low) << what;
  EXPECT_LE(to - from, span.high) << what;
}

// Callers name only the steps; the opening kWait is put in front here. For {kInstalling,
// kStarting} three texts must have been seen, or four when a poll also caught the closing kWait.
void ExpectTexts(const Outcome& outcome, std::vector<std::string> expected) {
  expected.insert(expected.begin(), kWait);
  std::vector<std::string> seen = Texts(outcome);
  // The closing "Wait..." lives only while the window goes away; a poll may miss it.
  if (seen.size() == expected.size() + 1 && seen.back() == kWait) seen.pop_back();
  EXPECT_EQ(seen, expected);
}

// Drops the times so that a whole log can be compared exactly; ExpectLogBetween judges the times.
std::vector<std::vector<std::string>> Fields(const std::vector<LogLine>& log) {
  std::vector<std::vector<std::string>> fields;
  for (const LogLine& line : log) fields.push_back(line.fields);
  return fields;
}

// Every line of the log lies between the two moments (the first one seen by a poll).
void ExpectLogBetween(const std::vector<LogLine>& log, std::int64_t from, std::int64_t to, const char* what) {
  // A poll notices a text only after the installer has set it, so a line may carry a time slightly
  // before `from`. A late `to` only widens the range and needs no slack. An empty log passes, so
  // callers check the content separately.
  for (const LogLine& line : log) {
    EXPECT_GE(line.at, from - kPollSlack) << what;
    EXPECT_LE(line.at, to) << what;
  }
}

// The service program ran once, hidden, in the installer's current directory.
void ExpectOneServiceRun(const Outcome& outcome, const char* parameters) {
  // Guards the index below. A failure leaves only this helper, and the calling test goes on.
  ASSERT_EQ(outcome.serviceRuns.size(), 1u);
  const std::vector<std::string> expected{parameters, outcome.workDirectory, std::to_string(SW_HIDE)};
  EXPECT_EQ(outcome.serviceRuns[0].fields, expected);
}

// The direction is not looked at: a case must pair WithoutStart with installing and WithoutStop
// with removing. Such a library is still loaded and freed, but no call is logged. One that is
// missing or cannot be loaded leaves no log at all.
std::vector<std::vector<std::string>> ExpectedLibraryEvents(Library library, std::vector<std::string> call) {
  switch (library) {
    case Library::Present: return {{"attach"}, call, {"detach", "free"}};
    case Library::WithoutStart:
    case Library::WithoutStop: return {{"attach"}, {"detach", "free"}};
    case Library::Missing:
    case Library::NotLoadable: return {};
  }
  return {};
}

// ---------------------------------------------------------------------------------
// The tests.

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& tested) {
  // gtest accepts only letters, digits and underscores here, and no name twice in a suite. The
  // same name is the key under which OutcomeOf finds the run.
  return tested.param.name;
}

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

// Starts nothing itself: OutcomeOf hands over a run begun before the first test. The texts are
// checked first, since their moments then bound each step's wait and the log lines that belong to
// it.
TEST_P(SequenceTest, RunsEachStepInOrderWithItsWait) {
  const SequenceCase& c = GetParam();
  const Outcome& outcome = OutcomeOf(c.name);
  SCOPED_TRACE(Describe(outcome));
  // A run that could not be prepared returns early with its other fields unset, so nothing after
  // this would mean anything.
  ASSERT_EQ(outcome.problem, "");
  ASSERT_GE(outcome.shownAt, 0) << "the window was never shown";
  EXPECT_FALSE(outcome.endedEarly);
  EXPECT_EQ(outcome.exitCode, 0u);
  // Each run has a loadable copy of the library in the installer's current directory; a line in
  // that copy's log means the wrong one was picked.
  EXPECT_TRUE(outcome.strayLibraryEvents.empty()) << "a library outside the installer's folder was loaded";

  // Printed for information only. texts[0] is the opening text, so the first step is texts[1].
  std::printf("[ figures  ] %s: first step %lld ms after the first show, window closed after %lld ms\n", c.name,
              static_cast<long long>((outcome.texts.size() > 1 ? outcome.texts[1].at : 0) - outcome.shownAt),
              static_cast<long long>(outcome.closedAt - outcome.shownAt));
  if (c.install) {
    ExpectTexts(outcome, {kInstalling, kStarting});
    const std::int64_t installing = TextAt(outcome, kInstalling);
    const std::int64_t starting = TextAt(outcome, kStarting);
    ExpectWithin(outcome.shownAt, installing, kTimerDelay, "first show to installing");
    ExpectWithin(installing, starting, kStepWait, "installing to starting");
    ExpectWithin(starting, outcome.closedAt, kStepWait, "starting to closing");
    ExpectWithin(outcome.shownAt, outcome.closedAt, kInstallTotal, "whole installation");

    ExpectOneServiceRun(outcome, "-install -silent");
    ExpectLogBetween(outcome.serviceRuns, installing, starting, "service program run");
    EXPECT_EQ(Fields(outcome.libraryEvents), ExpectedLibraryEvents(c.library, {"StartAService", "TarqQuorin", "0"}));
    ExpectLogBetween(outcome.libraryEvents, starting, outcome.closedAt, "library use");
  } else {
    // The closing step shows its text and takes its wait even when no interface is running.
    ExpectTexts(outcome, {kClosing, kStopping, kUninstalling});
    const std::int64_t closing = TextAt(outcome, kClosing);
    const std::int64_t stopping = TextAt(outcome, kStopping);
    const std::int64_t uninstalling = TextAt(outcome, kUninstalling);
    ExpectWithin(outcome.shownAt, closing, kTimerDelay, "first show to closing");
    ExpectWithin(closing, stopping, kStepWait, "closing to stopping");
    ExpectWithin(stopping, uninstalling, kStepWait, "stopping to uninstalling");
    ExpectWithin(uninstalling, outcome.closedAt, kStepWait, "uninstalling to closing");
    ExpectWithin(outcome.shownAt, outcome.closedAt, kRemoveTotal, "whole removal");

    if (c.withInterface) {
      EXPECT_TRUE(outcome.secondInterfaceEndedAt.has_value()) << "a second running interface was not closed";
      // The results were stored in the order of kDecoys, so one index serves both once the sizes
      // agree.
      ASSERT_EQ(outcome.decoysRanToTheEnd.size(), std::size(kDecoys));
      for (std::size_t i = 0; i < std::size(kDecoys); ++i)
        EXPECT_TRUE(outcome.decoysRanToTheEnd[i])
            << "a window of the class " << kDecoys[i].windowClass << " titled \"" << kDecoys[i].title << "\" was ended";
      ASSERT_TRUE(outcome.interfaceEndedAt.has_value()) << "the interface was not closed";
      EXPECT_EQ(outcome.interfaceExitCode, 0u) << "the interface did not end through its message loop";
      // `closing` is the moment a poll saw the text, so the interface may have ended just before
      // it.
      EXPECT_GE(*outcome.interfaceEndedAt, closing - kPollSlack);
      EXPECT_LE(*outcome.interfaceEndedAt, closing + kQuitTakesEffect);
    }
    // Removal uses the library before the service program, the reverse of installation.
    EXPECT_EQ(Fields(outcome.libraryEvents), ExpectedLibraryEvents(c.library, {"StopAService", "TarqQuorin"}));
    ExpectLogBetween(outcome.libraryEvents, stopping, uninstalling, "library use");
    ExpectOneServiceRun(outcome, "-uninstall -silent");
    ExpectLogBetween(outcome.serviceRuns, uninstalling, outcome.closedAt, "service program run");
  }
}

INSTANTIATE_TEST_SUITE_P(Installer, SequenceTest, testing::ValuesIn(kSequenceCases), CaseName<SequenceCase>);

class IdleTest : public testing::TestWithParam<IdleCase> {};

// These runs have a working library and a running interface at hand, so a wrongly taken step would
// leave a trace in the logs or end the interface.
TEST_P(IdleTest, ClosesAfterASecondAndCallsNothing) {
  const Outcome& outcome = OutcomeOf(GetParam().name);
  SCOPED_TRACE(Describe(outcome));
  ASSERT_EQ(outcome.problem, "");
  ASSERT_GE(outcome.shownAt, 0) << "the window was never shown";
  EXPECT_EQ(outcome.exitCode, 0u);
  ExpectWithin(outcome.shownAt, outcome.closedAt, kNothingToDo, "first show to the end");
  // A text is recorded only when it changes, so a closing kWait adds no second entry here.
  EXPECT_EQ(Texts(outcome), std::vector<std::string>{kWait});
  EXPECT_TRUE(outcome.serviceRuns.empty());
  EXPECT_TRUE(outcome.libraryEvents.empty());
  EXPECT_TRUE(outcome.strayLibraryEvents.empty());
  EXPECT_FALSE(outcome.interfaceEndedAt.has_value()) << "the running interface was closed";
}

INSTANTIATE_TEST_SUITE_P(Installer, IdleTest, testing::ValuesIn(kIdleCases), CaseName<IdleCase>);

class ArgumentTest : public testing::TestWithParam<ArgumentCase> {};

// The prefix must match the one ScenarioPhases gives these cases, or the lookup throws. The runs
// are terminated once the direction is known, so exit code and closing time are not checked.
TEST_P(ArgumentTest, FirstArgumentSelectsTheDirection) {
  const Outcome& outcome = OutcomeOf(std::string("argument_") + GetParam().name);
  SCOPED_TRACE(Describe(outcome));
  ASSERT_EQ(outcome.problem, "");
  ASSERT_GE(outcome.texts.size(), 2u) << "no step was taken";
  if (GetParam().installs) {
    EXPECT_EQ(outcome.texts[1].text, kInstalling);
    // An installing run is kept alive until the service program has logged a line or three seconds
    // have passed since the last text.
    ExpectOneServiceRun(outcome, "-install -silent");
  } else {
    EXPECT_EQ(outcome.texts[1].text, kClosing);
    // A removing run is ended at its first step, before the service program's turn comes.
    EXPECT_TRUE(outcome.serviceRuns.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Installer, ArgumentTest, testing::ValuesIn(kArgumentCases), CaseName<ArgumentCase>);

}  // namespace

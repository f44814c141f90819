/*
 * Checks when coroutine routines run, wait and end. A routine belongs to a behaviour, runs up to
 * its first wait inside StartRoutine(), and is then resumed by world frames once its wait is over.
 * The small routines below leave a trace in a log or a counter, from which the tests read exactly
 * how many steps ran.
 */
#include "host/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"
#include "support/host/recorder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
using testing_support::Host;

// Parameters are copied into the coroutine's frame, so the log is passed as a pointer and must
// outlive the routine.
host::Routine WaitGame(std::vector<std::string>* log, float seconds) {
  log->push_back("begin");
  co_await host::WaitSeconds{seconds};
  log->push_back("end");
}

host::Routine WaitReal(std::vector<std::string>* log, float seconds) {
  co_await host::WaitRealSeconds{seconds};
  log->push_back("real");
}

host::Routine Forever(int* ticks) {
  for (;;) {
    // The count includes the first step, which runs at the start, so it is one ahead of the frames
    // that follow.
    ++*ticks;
    co_await host::NextFrame{};
  }
}

struct RoutineTest : ::testing::Test {
  // Must stay above owner, whose initializer creates an object in this world.
  host::World world;
  std::vector<std::string> log;
  Host& owner = world.CreateObject("owner").Add<Host>();
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndAZeroWaitEndsNextFrame) {
  auto handle = owner.StartRoutine(WaitGame(&log, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(handle.Running());
  world.Frame(kFrame);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(handle.Running());
}

struct StartsInFrame : host::Behaviour {
  std::vector<std::string>* log = nullptr;
  bool started = false;
  void OnFrame() override {
    // OnFrame() runs again on later frames; the flag keeps it to a single routine.
    if (started) return;
    started = true;
    StartRoutine(WaitGame(log, 0));
  }
};

TEST_F(RoutineTest, AZeroWaitStartedDuringAFrameDoesNotEndInThatFrame) {
  world.CreateObject("s").Add<StartsInFrame>().log = &log;
  world.Frame(kFrame);
  // A wait of zero still means the next frame, even when the routine starts before the current one
  // is over.
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  world.Frame(kFrame);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(RoutineTest, WaitsCountGameTimeToTheFrame) {
  owner.StartRoutine(WaitGame(&log, 0.2f));
  // Eleven frames make about 0.183 s, still short of 0.2.
  world.Frames(11, kFrame);
  EXPECT_EQ(log.size(), 1u);
  world.Frame(kFrame);  // twelve frames of 1/60 s make 0.2 s
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(RoutineTest, GameTimeFreezesAtScaleZeroWhileRealTimeRuns) {
  owner.StartRoutine(WaitGame(&log, 0.5f));
  owner.StartRoutine(WaitReal(&log, 0.5f));
  world.GetTime().SetScale(0);
  world.Frames(60, kFrame);
  // Sixty frames are one real second, enough for the real wait, while the game wait has not moved.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "real"}));
  world.GetTime().SetScale(1);
  world.Frames(31, kFrame);
  EXPECT_EQ(log.back(), "end");
}

TEST_F(RoutineTest, DeactivatingTheOwnerStopsItsRoutinesForGood) {
  int ticks = 0;
  auto handle = owner.StartRoutine(Forever(&ticks));
  owner.StartRoutine(WaitGame(&log, 0.1f));
  world.Frame(kFrame);
  owner.Owner().SetActive(false);
  EXPECT_FALSE(handle.Running());
  owner.Owner().SetActive(true);
  world.Frames(30, kFrame);
  // One tick at the start and one in the first frame; the thirty frames after reactivation add
  // none.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutines) {
  int ticks = 0;
  owner.StartRoutine(Forever(&ticks));
  world.DestroyNow(owner.Owner());
  world.Frames(3, kFrame);
  EXPECT_EQ(ticks, 1);
  // The scheduler must also drop its own entry, not just skip the routine.
  EXPECT_EQ(world.Routines().WaitingCount(), 0u);
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
  int a = 0, b = 0;
  auto first = owner.StartRoutine(Forever(&a));
  owner.StartRoutine(Forever(&b));
  world.Frame(kFrame);
  first.Stop();
  EXPECT_FALSE(first.Running());
  world.Frame(kFrame);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  owner.StopAllRoutines();
  world.Frame(kFrame);
  EXPECT_EQ(b, 3);
}

host::Routine StopsItself(Host* self, std::vector<std::string>* log) {
  co_await host::NextFrame{};
  // Stopping cannot cut off code that is already running; it takes hold at the next co_await.
  self->StopAllRoutines();
  log->push_back("rest of the step still runs");
  co_await host::NextFrame{};
  log->push_back("never");
}

TEST_F(RoutineTest, ARoutineStoppedDuringItsStepEndsAtItsNextWait) {
  auto handle = owner.StartRoutine(StopsItself(&owner, &log));
  world.Frames(3, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"rest of the step still runs"}));
  EXPECT_FALSE(handle.Running());
}

host::Routine WaitFlag(const bool* flag, std::vector<std::string>* log) {
  co_await host::WaitUntil{[flag] { return *flag; }};
  log->push_back("flag");
}

TEST_F(RoutineTest, WaitUntilResumesOnTheFirstFrameItHolds) {
  bool flag = false;
  owner.StartRoutine(WaitFlag(&flag, &log));
  world.Frames(5, kFrame);
  EXPECT_TRUE(log.empty());
  flag = true;
  world.Frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"flag"}));
}

TEST_F(RoutineTest, AnInactiveOwnerCannotStartOne) {
  owner.Owner().SetActive(false);
  host::LogCapture capture;
  auto handle = owner.StartRoutine(WaitGame(&log, 0));
  EXPECT_FALSE(handle.Running());
  // Not even the first step may run, or "begin" would be here.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(capture.ContainsError("inactive"));
}

}  // namespace

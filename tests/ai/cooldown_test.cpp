/*
 * Checks how a cooldown counts time, reports it and ends, one simulated frame at a time. The
 * fixture's callbacks write to a journal and Take empties it, so an expectation covers just the
 * calls since the one before. The cases move from plain timing through restarting and killing,
 * also from inside the cooldown's own actions, to its lifetime: an inactive owner, destruction,
 * moving and a world with no BrimUtils. Comparing whole journals means that an extra, missing or
 * misplaced call fails a test.
 */
#include "ai/cooldown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/log.h"
#include "host/world.h"
#include "util/brim_utils.h"

namespace {

using shardkeep::BrimUtils;
using shardkeep::Cooldown;
using Journal = std::vector<std::string>;

constexpr float kFrame = 0.25f;  // exact in binary, so sums of frames are exact too

struct CooldownTest : ::testing::Test {
  host::World world;
  // This object has to exist in the world, since Start refuses to count without a BrimUtils.
  // `cooldown` is declared after `world`, so it is destroyed first.
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  Cooldown cooldown;
  Journal journal;

  // Journals "update 0.5" and "complete".
  Cooldown& Watched(Cooldown& target) {
    return target.OnUpdate([this](float elapsed) { journal.push_back("update " + Text(elapsed)); })
        .OnComplete([this] { journal.push_back("complete"); });
  }
  static std::string Text(float value) {
    // to_string gives six decimals: 0.5 becomes "0.500000" and then "0.5", while 0 becomes
    // "0.000000", then "0.", and loses the point in the last step.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
  Journal Take() { return std::exchange(journal, {}); }
};

TEST_F(CooldownTest, ReportsElapsedTimeEachFrameAndCompletesInTheFrameItIsReached) {
  struct Case {
    float time;
    Journal expected;
  };
  // A time of 0.6 falls between frames, so it completes on the third one, and the reported 0.75 is
  // not cut back to 0.6. The frames left over out of six would show a call made after completion.
  for (const Case& c : {
           Case{0.5f, {"update 0.25", "update 0.5", "complete"}},
           Case{0.6f, {"update 0.25", "update 0.5", "update 0.75", "complete"}},
           Case{0.1f, {"update 0.25", "complete"}},
       }) {
    Watched(cooldown).Start(world, c.time);
    EXPECT_TRUE(Take().empty()) << "nothing runs inside Start for " << c.time;
    world.Frames(6, kFrame);
    EXPECT_EQ(Take(), c.expected) << "time " << c.time;
  }
}

TEST_F(CooldownTest, TheCountEndsOneFrameAfterCompletionButKeepsItsHandle) {
  Watched(cooldown).Start(world, 0.25f);
  world.Frame(kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25", "complete"}));
  EXPECT_TRUE(cooldown.Running());
  world.Frame(kFrame);
  EXPECT_FALSE(cooldown.Running());
  EXPECT_TRUE(cooldown.coroutine().has_value());
  cooldown.Kill();
  EXPECT_FALSE(cooldown.coroutine().has_value());
}

// Started from a frame callback, the first delta is that frame's own.
struct StartsInFrame : host::Behaviour {
  Cooldown* cooldown = nullptr;
  void OnFrame() override {
    if (cooldown) std::exchange(cooldown, nullptr)->Start(GetWorld(), 1);
  }
};

TEST_F(CooldownTest, StartedDuringAFrameCountsThatFrame) {
  Watched(cooldown);
  world.CreateObject("starter").Add<StartsInFrame>().cooldown = &cooldown;
  world.Frame(kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25"}));
}

TEST_F(CooldownTest, ANonPositiveTimeCompletesInsideStartWithTheActionsSetBefore) {
  for (float time : {0.0f, -1.0f}) {
    Watched(cooldown).Start(world, time);
    EXPECT_EQ(Take(), (Journal{"complete"})) << time;
    // Set too late for this run, whose completion has already happened, and replaced by Watched on
    // the next pass.
    cooldown.OnComplete([this] { journal.push_back("late"); });
    world.Frames(4, kFrame);
    EXPECT_TRUE(Take().empty()) << time;
  }
}

TEST_F(CooldownTest, RunningOutWithoutACompletionActionIsReported) {
  host::LogCapture capture;
  // The count of 0 runs out inside Start, before the chained OnComplete is reached, so there is no
  // action to call yet.
  cooldown.Start(world, 0).OnComplete([this] { journal.push_back("late"); });
  EXPECT_TRUE(capture.ContainsError("a cooldown ran out with no completion action"));
  world.Frames(2, kFrame);
  EXPECT_TRUE(journal.empty());
}

TEST_F(CooldownTest, NewStartsWithItsCompletionAction) {
  Cooldown now = Cooldown::New(world, 0, [this] { journal.push_back("now"); });
  EXPECT_EQ(Take(), (Journal{"now"}));
  Cooldown later = Cooldown::New(world, 0.5f, [this] { journal.push_back("later"); });
  world.Frame(kFrame);
  EXPECT_TRUE(journal.empty());
  world.Frame(kFrame);
  EXPECT_EQ(Take(), (Journal{"later"}));
}

TEST_F(CooldownTest, StartWhileCountingDropsTheOldCountSilently) {
  Watched(cooldown).Start(world, 0.5f);
  world.Frame(kFrame);
  // The second count starts again from 0, which is why 0.25 is journaled twice; the first one
  // leaves no "complete".
  cooldown.Start(world, 0.5f);
  world.Frames(4, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25", "update 0.25", "update 0.5", "complete"}));
}

TEST_F(CooldownTest, KillStopsACountAndIsHarmlessWhenIdle) {
  cooldown.Kill();
  EXPECT_FALSE(cooldown.coroutine().has_value());

  Watched(cooldown).Start(world, 1);
  world.Frame(kFrame);
  cooldown.Kill();
  cooldown.Kill();
  world.Frames(8, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25"}));
  EXPECT_FALSE(cooldown.coroutine().has_value());
}

TEST_F(CooldownTest, KillFromTheFrameActionStillCompletesAFrameThatReachedTheTime) {
  struct Case {
    float killAt;
    Journal expected;
  };
  // With a time of 0.5, a kill at 0.25 ends everything, but one at 0.5 comes in a frame that has
  // already reached the time, and its completion still follows.
  for (const Case& c :
       {Case{0.25f, {"update 0.25"}}, Case{0.5f, {"update 0.25", "update 0.5", "complete"}}}) {
    cooldown.OnComplete([this] { journal.push_back("complete"); })
        .OnUpdate([this, &c](float elapsed) {
          journal.push_back("update " + Text(elapsed));
          if (elapsed >= c.killAt) cooldown.Kill();
        })
        .Start(world, 0.5f);
    world.Frames(4, kFrame);
    EXPECT_EQ(Take(), c.expected) << "killed at " << c.killAt;
  }
}

TEST_F(CooldownTest, StartFromTheCompletionActionBeginsAFreshCount) {
  // The completion replaces itself, as the hit-reaction state does on every hit.
  const std::string tag(64, 'x');  // big enough that the action lives on the heap
  int completions = 0;
  cooldown.OnUpdate([this](float elapsed) { journal.push_back("update " + Text(elapsed)); })
      .OnComplete([&, tag] {
        cooldown.Start(world, 0.5f).OnComplete(
            [&, tag] { journal.push_back("again " + tag.substr(0, 1)); });
        ++completions;  // this action has just been replaced while it runs
      })
      .Start(world, 0.25f);
  // The first 0.25 belongs to the original count; the next two updates come from the 0.5 count
  // begun by its completion, which keeps the same frame action.
  world.Frames(4, kFrame);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Take(), (Journal{"update 0.25", "update 0.25", "update 0.5", "again x"}));
}

TEST_F(CooldownTest, ANestedStartInsideAnImmediateCompletionIsTheCountThatKillStops) {
  cooldown.OnComplete([this] {
    journal.push_back("first");
    cooldown.OnComplete([this] { journal.push_back("second"); }).Start(world, 0.5f);
  });
  // Start with 0 runs "first" before it returns, and by then the nested 0.5 count is under way.
  // Kill must reach that one, or "second" would appear within the four frames.
  cooldown.Start(world, 0);
  cooldown.Kill();
  world.Frames(4, kFrame);
  EXPECT_EQ(Take(), (Journal{"first"}));
}

TEST_F(CooldownTest, ATimeScaleOfZeroFreezesTheCount) {
  Watched(cooldown).Start(world, 0.5f);
  // The frame action still runs each frame, with an elapsed time that stays at 0.
  world.GetTime().SetScale(0);
  world.Frames(3, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0", "update 0", "update 0"}));
  world.GetTime().SetScale(1);
  world.Frames(2, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25", "update 0.5", "complete"}));
}

// A plain owner behaviour: the cooldown must not die with its object's routines.
struct Owner : host::Behaviour {
  Cooldown cooldown;
};

TEST_F(CooldownTest, KeepsCountingWhileItsOwnersObjectIsInactive) {
  auto& ownerObject = world.CreateObject("owner");
  Owner& owner = ownerObject.Add<Owner>();
  Watched(owner.cooldown).Start(world, 0.5f);
  ownerObject.SetActive(false);
  world.Frames(2, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25", "update 0.5", "complete"}));
}

TEST_F(CooldownTest, DestroyingTheCooldownStopsItsCount) {
  auto owned = std::make_unique<Cooldown>();
  Watched(*owned).Start(world, 0.5f);
  world.Frame(kFrame);
  owned.reset();
  world.Frames(4, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25"}));

  // Destroyed by its own frame action on the last frame: the completion must not run.
  owned = std::make_unique<Cooldown>();
  // Elapsed 0.25 has reached the time here, where a mere Kill would let the completion through;
  // destroying the cooldown must stop that as well.
  owned->OnUpdate([&](float) { owned.reset(); }).OnComplete([this] { journal.push_back("!"); });
  owned->Start(world, 0.25f);
  world.Frames(2, kFrame);
  EXPECT_TRUE(journal.empty());
}

TEST_F(CooldownTest, MovingACooldownMovesItsCount) {
  Watched(cooldown).Start(world, 0.5f);
  Cooldown moved = std::move(cooldown);
  cooldown.Kill();  // the moved-from one holds nothing
  world.Frames(2, kFrame);
  EXPECT_EQ(Take(), (Journal{"update 0.25", "update 0.5", "complete"}));
  EXPECT_FALSE(cooldown.coroutine().has_value());
}

// Outside the fixture, because that one adds a BrimUtils. Both calls to Start log the error, and
// the first shows that even a time of 0 doesn't run the action.
TEST(CooldownWithoutUtilsTest, StartIsReportedAndDoesNothing) {
  host::World world;
  bool called = false;
  host::LogCapture capture;
  Cooldown cooldown;
  cooldown.OnComplete([&] { called = true; }).Start(world, 0);
  cooldown.Start(world, 1);
  world.Frames(8, 0.25f);
  EXPECT_FALSE(called);
  EXPECT_FALSE(cooldown.Running());
  EXPECT_EQ(capture.Errors(),
            (std::vector<std::string>(2, "a cooldown cannot start: there is no BrimUtils")));
  cooldown.Kill();
}

}  // namespace

/*
 * Checks the easing curves as plain functions of t, then a TweenSystem stepped by hand, then the
 * one a World owns and steps with its frames. A test starts tweens, sets them up through the
 * returned handle, and lets time pass with Advance or world frames; Kill with true jumps a tween
 * to its end instead. Callbacks record values and call order in locals or in the fixture, and the
 * checks read those afterwards. End values are compared exactly because a tween must land on them,
 * while points along the way mostly allow for rounding.
 */
#include "host/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/ease.h"
#include "host/log.h"
#include "host/world.h"

namespace host {
namespace {

// ---- eases ----

struct EaseFamily {
  const char* name;
  Ease in, out, inOut;
  // True when the first half of inOut is the in curve at double speed and half height. Quad at t =
  // 0.25 gives InQuad(0.5) / 2 = 0.125.
  bool inOutIsScaledIn;  // Back and Elastic use their own constants for the two-sided form
};

const EaseFamily kFamilies[] = {
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
};

TEST(EaseTest, EveryEaseStartsAtZeroAndLandsOnOne) {
  std::vector<Ease> all{Ease::Linear};
  for (const auto& f : kFamilies) all.insert(all.end(), {f.in, f.out, f.inOut});
  // Ten families of three eases plus Linear make 31; a row added to or dropped from kFamilies must
  // change this number too.
  ASSERT_EQ(all.size(), 31u);
  for (Ease ease : all) {
    SCOPED_TRACE(static_cast<int>(ease));
    // Exact on purpose: an ease that ended at 0.99999 would leave a tween just short of its
    // target.
    EXPECT_EQ(EaseValue(ease, 0), 0.f);
    EXPECT_EQ(EaseValue(ease, 1), 1.f);
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.f);  // clamped
    EXPECT_EQ(EaseValue(ease, 2.f), 1.f);
  }
  EXPECT_EQ(EaseValue(Ease::Linear, 0.5f), 0.5f);
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(EaseTest, FamiliesMirrorAndJoinAtTheMiddle) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    EXPECT_NEAR(EaseValue(f.inOut, 0.5f), 0.5f, 1e-5f);
    for (float t = 0.05f; t < 1; t += 0.05f) {
      // The out curve is the in curve turned half round. Quad at t = 0.25: in gives 0.0625, and 1
      // - out(0.75) = 1 - 0.9375 gives the same.
      EXPECT_NEAR(EaseValue(f.in, t), 1 - EaseValue(f.out, 1 - t), 1e-5f) << "t=" << t;
      // The two-sided form must be its own mirror image about the point (0.5, 0.5), and this holds
      // for Back and Elastic as well.
      EXPECT_NEAR(EaseValue(f.inOut, t), 1 - EaseValue(f.inOut, 1 - t), 1e-5f) << "t=" << t;
      if (f.inOutIsScaledIn && t < 0.5f) {
        EXPECT_NEAR(EaseValue(f.inOut, t), EaseValue(f.in, 2 * t) / 2, 1e-5f) << "t=" << t;
      }
    }
  }
}

TEST(EaseTest, KnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // The mirror test would pass for a wrong curve that is still symmetric, so these pin the shapes
  // themselves: InQuad is 0.5 * 0.5 = 0.25, and InCirc is 1 - sqrt(1 - 0.25) = 0.1339746. The
  // InOut rows use t = 0.25 because every inOut ease gives 0.5 at the middle, which would tell
  // nothing apart.
  const Case cases[] = {
      {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},     {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 0.2928932f},   {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 0.1339746f},   {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InOutElastic, 0.25f, 0.0119694f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EaseTest, BackDipsBelowZeroAndOvershootsOne) {
  float lowest = 1, highest = 0;
  // Sampled along the whole curve because the extremes do not lie at the middle: InBack at 0.5 is
  // only -0.0877, which would miss the -0.09 bound.
  for (float t = 0; t <= 1; t += 0.01f) {
    lowest = std::fmin(lowest, EaseValue(Ease::InBack, t));
    highest = std::fmax(highest, EaseValue(Ease::OutBack, t));
  }
  EXPECT_LT(lowest, -0.09f);  // about a 10% dip
  EXPECT_GT(highest, 1.09f);
}

// ---- tweens, driven directly ----

// Any engine object can be a target; this one exists only to be destroyed.
struct Thing : Object {
  float value = 0;
};

class TweenTest : public ::testing::Test {
 protected:
  // Advances `seconds` of game and real time in steps that add up exactly.
  void Run(float seconds, float step = 0.125f) {
    // The default step is a binary fraction, so t gathers no rounding error and Run(0.5f) makes
    // exactly four steps. Game and real time get the same step; tests that need them to differ
    // call Advance themselves.
    for (float t = 0; t < seconds; t += step) tweens.Advance(step, step);
  }

  TweenSystem tweens;
  float value = 0;
  // Writes the fixture's value through this. The test framework builds a new fixture for each
  // test, so value starts at 0 every time.
  std::function<void(float)> setValue = [this](float v) { value = v; };
};

TEST_F(TweenTest, ReachesTheEndExactlyAndCompletesOnce) {
  std::vector<std::string> calls;
  // 1.1 + (3.3 - 1.1) * 1 is not 3.3 in floats: the end must be set, not computed.
  auto handle = tweens.FloatTo(1.1f, 3.3f, 1, setValue)
                    .OnUpdate([&] { calls.push_back("update " + std::to_string(value)); })
                    .OnComplete([&] { calls.push_back("complete"); });
  EXPECT_EQ(value, 0) << "nothing moves before the first Advance";
  tweens.Advance(0.5f, 0.5f);
  EXPECT_TRUE(handle.IsActive());
  tweens.Advance(0.5f, 0.5f);
  EXPECT_EQ(value, 3.3f);
  EXPECT_FALSE(handle.IsActive());
  Run(2);
  // One update for each of the two Advance calls, then the completion. The further two seconds of
  // Run must add nothing.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.back(), "complete");
  EXPECT_EQ(calls[1], "update " + std::to_string(3.3f)) << "final value comes before completion";
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  tweens.FloatTo(0, 10, 1, setValue);
  float linear = 0;
  tweens.FloatTo(0, 10, 1, [&](float v) { linear = v; }).SetEase(Ease::Linear);
  tweens.Advance(0.5f, 0.5f);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 7.5 of 10; the Linear tween beside it shows
  // that SetEase replaces the default.
  EXPECT_FLOAT_EQ(value, 7.5f);
  EXPECT_FLOAT_EQ(linear, 5);
}

TEST_F(TweenTest, KillByTargetStopsWithoutCompleting) {
  Thing thing, other;
  bool completed = false;
  auto handle = tweens.FloatTo(0, 8, 1, setValue, thing).SetEase(Ease::Linear)
                    .OnComplete([&] { completed = true; });
  tweens.FloatTo(0, 1, 1, [&](float v) { thing.value = v; }, thing);
  tweens.FloatTo(0, 1, 1, [&](float v) { other.value = v; }, other);
  float untargeted = 0;
  tweens.FloatTo(0, 1, 1, [&](float v) { untargeted = v; });
  tweens.Advance(0.25f, 0.25f);
  // Four tweens are running, but only the two started with thing as their target are counted.
  EXPECT_EQ(tweens.Count(thing), 2);
  EXPECT_EQ(tweens.Count(static_cast<Object&>(thing)), 2) << "same target through its base";
  EXPECT_EQ(tweens.Count(&thing), 2);

  EXPECT_EQ(tweens.Kill(thing), 2);
  Run(2);
  // Linear, a quarter of the way from 0 to 8, is 2. A kill without the complete flag neither moves
  // the value on nor calls OnComplete.
  EXPECT_EQ(value, 2) << "left where it was";
  EXPECT_FALSE(completed);
  EXPECT_FALSE(handle.IsActive());
  EXPECT_EQ(tweens.Count(thing), 0);
  EXPECT_EQ(other.value, 1);
  EXPECT_EQ(untargeted, 1);
  EXPECT_EQ(tweens.Kill(nullptr), 0);
}

TEST_F(TweenTest, KillCompletesATargetsTweensInStartOrderAndSparesTheirSuccessors) {
  Thing thing, other;
  std::vector<std::string> done;
  tweens.FloatTo(0, 1, 1, [](float) {}, thing).OnComplete([&] { done.push_back("first"); });
  tweens.FloatTo(0, 1, 1, [](float) {}, other).OnComplete([&] { done.push_back("other"); });
  tweens.FloatTo(0, 1, 1, [](float) {}, thing).OnComplete([&] {
    // This runs in the middle of the kill below. If the kill also took in the tween started here,
    // it would return 4 and "next" would show up in done.
    done.push_back("second");
    // Started by a completion of the kill: it survives the kill.
    tweens.FloatTo(0, 1, 1, [](float) {}, thing).OnComplete([&] { done.push_back("next"); });
  });
  tweens.FloatTo(0, 1, 1, [](float) {}, thing).OnComplete([&] { done.push_back("third"); });
  EXPECT_EQ(tweens.Kill(thing, true), 3);
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(tweens.Count(thing), 1);
  EXPECT_EQ(tweens.Count(other), 1);

  // Swept entries leave the target's index; the target's later tweens are still found.
  tweens.Advance(0.25f, 0.25f);
  tweens.FloatTo(0, 1, 1, [](float) {}, thing).OnComplete([&] { done.push_back("last"); });
  // The survivor "next" and the new "last" are both found, and complete in the order they were
  // started.
  EXPECT_EQ(tweens.Kill(thing, true), 2);
  EXPECT_EQ(done.back(), "last");
  EXPECT_EQ(done[done.size() - 2], "next");
  Run(2);
  EXPECT_EQ(tweens.Kill(thing, true), 0);
  // The tween on other was left alone by both kills and completes by itself during Run.
  EXPECT_EQ(done.back(), "other");
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  Thing thing;
  std::vector<std::string> calls;
  auto handle = tweens.FloatTo(0, 4, 1, setValue)
                    .OnUpdate([&] { calls.push_back("update"); })
                    .OnComplete([&] { calls.push_back("complete " + std::to_string(value)); });
  tweens.Advance(0.25f, 0.25f);
  // Killing with true writes the end value, calls OnUpdate once more and then OnComplete, so the
  // completion already sees 4. The first "update" came from the Advance above.
  handle.Kill(true);
  const std::vector<std::string> expected{"update", "update", "complete " + std::to_string(4.f)};
  EXPECT_EQ(calls, expected);
  handle.Kill(true);
  EXPECT_EQ(calls.size(), 3u) << "a finished tween completes only once";

  int completions = 0;
  float thingValue = 0;
  // Four yoyo passes run 1 to 9, back, 1 to 9 and back, so the end is 1, not 9. The kill comes
  // before any Advance, and thingValue starts at 0, so reading 1 shows that the kill itself wrote
  // the value.
  tweens.FloatTo(1, 9, 1, [&](float v) { thingValue = v; }, thing)
      .SetLoops(4, LoopType::Yoyo)
      .OnComplete([&] { ++completions; });
  EXPECT_EQ(tweens.Kill(thing, true), 1);
  EXPECT_EQ(thingValue, 1) << "an even yoyo ends where it started";
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, YoyoOfTwoGoesThereAndBackExactly) {
  const Color start{0.3f, 0.1f, 0.7f, 0.9f}, white{1, 1, 1, 1};
  Color color = start;
  int completions = 0;
  // The tween learns its start only from the getter. Each pass takes 0.5 s, so the two passes take
  // a full second.
  tweens.ColorTo([&] { return color; }, [&](const Color& c) { color = c; }, white, 0.5f)
      .SetLoops(2, LoopType::Yoyo)
      .SetEase(Ease::Linear)
      .OnComplete([&] { ++completions; });
  Run(0.5f);
  EXPECT_EQ(color, white);
  Run(0.25f);
  // Halfway back from white: 1 + (0.3 - 1) * 0.5 = 0.65.
  EXPECT_NEAR(color.r, 0.65f, 1e-5f);
  EXPECT_EQ(completions, 0);
  Run(0.25f);
  // The way back must land on the very color the getter gave, not on one recomputed with rounding
  // error.
  EXPECT_EQ(color, start);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, RestartLoopsRunFromTheStartEachTime) {
  int completions = 0;
  tweens.FloatTo(0, 1, 1, setValue).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] {
    ++completions;
  });
  Run(2.25f);
  // After 2.25 s two loops are done and the third is a quarter through. SetLoops without a loop
  // type starts each loop from 0 again.
  EXPECT_FLOAT_EQ(value, 0.25f);
  Run(0.75f);
  EXPECT_EQ(value, 1);
  // OnComplete belongs to the whole tween, not to each of its three loops.
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessLoopsKeepGoing) {
  bool completed = false;
  float yoyo = 0;
  auto restart = tweens.FloatTo(0, 1, 1, setValue).SetEase(Ease::Linear).SetLoops(-1)
                     .OnComplete([&] { completed = true; });
  tweens.FloatTo(0, 1, 1, [&](float v) { yoyo = v; }).SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Yoyo);
  Run(100.25f);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_FLOAT_EQ(yoyo, 0.25f) << "100 loops done: going forwards";
  Run(1);
  EXPECT_FLOAT_EQ(yoyo, 0.75f) << "101 loops done: coming back";
  // Total time goes from 101.25 to 1101.75 s. The restarting tween is 0.75 into its loop; the yoyo
  // has finished 1101 loops, an odd number, so it is on its way back at 1 - 0.75 = 0.25.
  tweens.Advance(1000.5f, 1000.5f);  // one long frame skips whole loops
  EXPECT_FLOAT_EQ(value, 0.75f);
  EXPECT_FLOAT_EQ(yoyo, 0.25f) << "an even number of loops skipped: still coming back";
  EXPECT_TRUE(restart.IsActive());
  EXPECT_FALSE(completed);
}

TEST_F(TweenTest, DestroyedTargetStopsSilently) {
  auto thing = std::make_unique<Thing>();
  Thing* raw = thing.get();
  // Made while the object is alive, so that the target can still be named in Count and Kill after
  // the reset, when raw must no longer be used.
  Ref<Thing> ref(raw);
  int updates = 0, completions = 0;
  auto write = [raw](float v) { raw->value = v; };  // would write freed memory once it is gone
  auto killed = tweens.FloatTo(0, 1, 1, write, *raw).OnComplete([&] { ++completions; });
  auto running = tweens.FloatTo(0, 1, 1, write, *raw)
                     .OnUpdate([&] { ++updates; })
                     .OnComplete([&] { ++completions; });
  tweens.Advance(0.5f, 0.5f);
  ASSERT_EQ(updates, 1);
  thing.reset();
  // The handle reads inactive as soon as the target is gone, before another Advance has had a
  // chance to sweep the tween out.
  EXPECT_FALSE(running.IsActive());
  EXPECT_EQ(tweens.Count(ref), 0);
  // Asking for completion must not help here: jumping to the end would call write on a destroyed
  // object.
  killed.Kill(true);
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(tweens.Kill(ref, true), 0);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, TweenStartedByACallbackMovesOnTheNextAdvance) {
  float second = -1;
  tweens.FloatTo(0, 1, 0.25f, setValue).OnComplete([&] {
    tweens.FloatTo(10, 20, 0.25f, [&](float v) { second = v; }).SetEase(Ease::Linear);
  });
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(value, 1);
  // Still the marker value: the new tween's setter has not run at all in this Advance, not even
  // with its start value of 10.
  EXPECT_EQ(second, -1);
  EXPECT_EQ(tweens.ActiveCount(), 1);
  tweens.Advance(0.125f, 0.125f);
  // Half of its 0.25 s has passed, so it stands halfway between 10 and 20.
  EXPECT_EQ(second, 15);
}

TEST_F(TweenTest, CallbacksMayKillTheirOwnTween) {
  Thing thing;
  // Kills itself outright from its first update.
  int updates = 0;
  bool completed = false;
  // The callback has to be built before FloatTo returns the handle it needs. It therefore shares a
  // holder that is filled by the assignment, well before the first Advance calls it.
  auto self = std::make_shared<TweenHandle>();
  *self = tweens.FloatTo(0, 1, 1, setValue)
              .OnUpdate([&, self] {
                ++updates;
                self->Kill();
              })
              .OnComplete([&] { completed = true; });
  // Completes itself through its own target from its first update, then tries again from its
  // completion.
  int targetUpdates = 0, targetCompletions = 0;
  float targetValue = 0;
  auto other = std::make_shared<TweenHandle>();
  *other = tweens.FloatTo(0, 3, 1, [&](float v) { targetValue = v; }, thing)
               .OnUpdate([&] {
                 ++targetUpdates;
                 // A completing kill normally calls OnUpdate once more, as
                 // KillWithCompleteJumpsToTheEnd shows. Here OnUpdate is already running, and
                 // calling it again would recurse.
                 tweens.Kill(thing, true);
               })
               .OnComplete([&, other] {
                 ++targetCompletions;
                 other->Kill(true);
                 other->OnComplete([&] { ++targetCompletions; });  // finished: ignored
               });
  Run(2);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(completed);
  EXPECT_EQ(targetValue, 3);
  EXPECT_EQ(targetUpdates, 1) << "the running update is not re-entered by the completion";
  EXPECT_EQ(targetCompletions, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, UpdateCallbackMayReplaceOrClearItself) {
  std::vector<std::string> calls;
  auto replacing = std::make_shared<TweenHandle>();
  *replacing = tweens.FloatTo(0, 1, 1, [](float) {}).OnUpdate([&, replacing] {
    calls.push_back("first");
    // Swaps out the callback that is running at this moment. The new one takes over from the next
    // Advance, not within this one.
    replacing->OnUpdate([&] { calls.push_back("second"); });
  });
  auto clearing = std::make_shared<TweenHandle>();
  *clearing = tweens.FloatTo(0, 1, 1, [](float) {}).OnUpdate([&, clearing] {
    calls.push_back("once");
    clearing->OnUpdate(nullptr);
  });
  Run(0.5f, 0.25f);
  // Two Advance calls: the first gives "first" and "once", the second only "second", because the
  // other tween has cleared its callback.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "once", "second"}));
}

TEST_F(TweenTest, CallbacksMayKillOrClearTweensNotYetAdvanced) {
  auto victim = std::make_shared<TweenHandle>();
  // Started before the victim, so its update runs first and the victim is killed in the same
  // Advance that was about to move it.
  tweens.FloatTo(0, 1, 1, [](float) {}).OnUpdate([victim] { victim->Kill(); });
  bool victimMoved = false;
  *victim = tweens.FloatTo(0, 1, 1, [&](float) { victimMoved = true; });
  tweens.Advance(0.25f, 0.25f);
  EXPECT_FALSE(victimMoved);
  EXPECT_FALSE(victim->IsActive());

  bool laterMoved = false, startedAfterClear = false;
  tweens.FloatTo(0, 1, 1, [](float) {}).OnUpdate([&] {
    // Clear runs while the system is still going through its tweens, and the tween created below
    // is waiting for its turn. It must be dropped, while the one started right after Clear is kept
    // and moves from the next Advance on.
    tweens.Clear();
    tweens.FloatTo(0, 1, 1, [&](float) { startedAfterClear = true; });
  });
  tweens.FloatTo(0, 1, 1, [&](float) { laterMoved = true; });
  tweens.Advance(0.25f, 0.25f);
  EXPECT_FALSE(laterMoved);
  EXPECT_EQ(tweens.ActiveCount(), 1);
  tweens.Advance(0.25f, 0.25f);
  EXPECT_TRUE(startedAfterClear);
}

TEST_F(TweenTest, RealTimeRunsWhileGameTimeIsFrozen) {
  float gameValue = 0;
  tweens.FloatTo(0, 1, 1, [&](float v) { gameValue = v; }).SetEase(Ease::Linear);
  tweens.FloatTo(0, 1, 1, setValue).SetEase(Ease::Linear).SetRealTime();
  // The first argument is game time, the second real time. With 0 and 0.5, only the SetRealTime
  // tween may move.
  tweens.Advance(0, 0.5f);
  EXPECT_EQ(value, 0.5f);
  EXPECT_EQ(gameValue, 0);
  tweens.Advance(0.25f, 0.5f);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(gameValue, 0.25f);
}

TEST_F(TweenTest, DelayAndZeroDuration) {
  int updates = 0;
  tweens.FloatTo(0, 1, 1, setValue).SetEase(Ease::Linear).SetDelay(0.5f).OnUpdate([&] {
    ++updates;
  });
  tweens.Advance(0.25f, 0.25f);
  tweens.Advance(0.125f, 0.125f);
  EXPECT_EQ(updates, 0);
  // The steps add up to 0.75 s, of which the delay takes 0.5 and the tween gets the remaining
  // 0.25. Dropping the leftover would leave value at 0.
  tweens.Advance(0.375f, 0.375f);
  EXPECT_EQ(value, 0.25f) << "time left over from the delay counts";
  EXPECT_EQ(updates, 1);

  bool done = false;
  float instant = 0;
  // A duration of zero still waits for an Advance: nothing is called from inside FloatTo, and the
  // first step goes straight to the end.
  tweens.FloatTo(0, 5, 0, [&](float v) { instant = v; }).OnComplete([&] { done = true; });
  EXPECT_FALSE(done);
  tweens.Advance(0.016f, 0.016f);
  EXPECT_TRUE(done);
  EXPECT_EQ(instant, 5);
}

TEST_F(TweenTest, IntCountdownTicksDownToZero) {
  std::vector<int> shown;
  tweens.IntTo(3, 0, 3, [&](int v) {
    // Records changes only, so the list shows each number once and would reveal a skipped or
    // repeated one.
    if (shown.empty() || shown.back() != v) shown.push_back(v);
  }).SetEase(Ease::Linear);
  Run(3, 0.1f);
  // Steps of 0.1 do not add up exactly in floats, so some extra time makes sure the end is
  // reached.
  Run(0.5f, 0.1f);
  EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(TweenTest, BadInputIsReportedAndHandlesStayHarmless) {
  LogCapture log;
  // One error is expected for each of the three bad values. A loop count of -1 means endless, but
  // -7 is reported.
  tweens.FloatTo(0, 1, -2, [](float) {}).SetDelay(NAN).SetLoops(-7);
  EXPECT_TRUE(log.ContainsError("duration"));
  EXPECT_TRUE(log.ContainsError("delay"));
  EXPECT_TRUE(log.ContainsError("loop count"));

  TweenHandle empty;
  // A handle without a tween must accept the whole chain of calls and do nothing.
  empty.SetEase(Ease::InBack).SetLoops(2).OnComplete([] {}).Kill(true);
  EXPECT_FALSE(empty.IsActive());

  tweens.FloatTo(0, 1, 1, setValue).OnUpdate([] { FAIL() << "a broken clock moves nothing"; });
  // Neither a NaN game step nor a negative real step may reach the callback, which fails the test
  // if it is called.
  tweens.Advance(NAN, -1);
}

// ---- tweens in a world ----

class WorldTweenTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60;

  // Must stay the first of these members: they are initialized in order, and the references below
  // are bound to things that belong to this world.
  World world;
  TweenSystem& tweens = world.Tweens();
  SceneObject& object = world.CreateObject("mover");
  Transform& transform = object.GetTransform();
};

TEST_F(WorldTweenTest, MoveReachesItsPointExactlyAndCompletesOnce) {
  transform.SetPosition({1, 2, 3});
  const Vec3 to{4.1f, -1.3f, 7.7f};
  int completions = 0;
  tweens.MoveTo(transform, to, 0.5f).OnComplete([&] { ++completions; });
  world.RunFor(0.25f, kFrame);
  const Vec3 halfway = transform.Position();
  // The middle is 1 + 3.1 * 0.5 = 2.55, while OutQuad at half time has covered three quarters,
  // about 3.33.
  EXPECT_GT(halfway.x, 1 + 3.1f * 0.5f) << "OutQuad is past the middle at half time";
  EXPECT_LT(halfway.x, 4.1f);
  world.RunFor(0.5f, kFrame);
  EXPECT_EQ(transform.Position(), to);
  EXPECT_EQ(completions, 1);
}

TEST_F(WorldTweenTest, GameTimeTweenFreezesAtTimeScaleZeroWhileRealTimeRuns) {
  int completions = 0;
  tweens.MoveTo(transform, {0, 0, 10}, 1).OnComplete([&] { ++completions; });
  tweens.LookAt(transform, {5, 0, 0}, 0.5f).SetEase(Ease::Linear).SetRealTime();
  world.RunFor(0.25f, kFrame);
  world.GetTime().SetScale(0);
  const Vec3 frozenAt = transform.Position();
  // The turn had used about half of its 0.5 s before the pause, so it can only finish if real time
  // keeps running at scale zero.
  world.RunFor(2, kFrame);
  EXPECT_EQ(transform.Position(), frozenAt);
  EXPECT_EQ(completions, 0);
  EXPECT_NEAR(glm::length(transform.Forward() - kVecRight), 0, 1e-5f)
      << "the real-time turn finished while paused";
  world.GetTime().SetScale(1);
  // The move still needs about 0.75 s, so one more second finishes it. The pause has neither used
  // up its time nor completed it.
  world.RunFor(1, kFrame);
  EXPECT_EQ(transform.Position(), Vec3(0, 0, 10));
  EXPECT_EQ(completions, 1);
}

TEST_F(WorldTweenTest, LookAtTurnsAlongTheShortWay) {
  tweens.LookAt(transform, {-3, 0, 0}, 1).SetEase(Ease::Linear);
  world.RunFor(0.5f, 0.125f);
  const Vec3 halfway = transform.Forward();
  // The quarter turn from +z to -x is at 45 degrees at half time, with x at -0.707 and z at 0.707.
  // Going the long way round would give both the opposite sign.
  EXPECT_NEAR(halfway.x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(halfway.z, std::sqrt(0.5f), 1e-4f);
  world.RunFor(0.5f, 0.125f);
  EXPECT_NEAR(glm::length(transform.Forward() - Vec3(-1, 0, 0)), 0, 1e-5f);
}

TEST_F(WorldTweenTest, ShrinkAwayIsKilledByItsTransform) {
  SceneObject& bystander = world.CreateObject("bystander");
  tweens.ScaleTo(bystander.GetTransform(), 2, 0.5f);
  bool completed = false;
  tweens.ScaleTo(transform, 0, 0.5f).SetEase(Ease::InBack).OnComplete([&] { completed = true; });
  tweens.MoveTo(transform, {0, 5, 0}, 0.5f);
  world.RunFor(0.1f, kFrame);
  // InBack is negative at first, and a scale going from 1 to 0 is 1 minus the eased value, hence
  // above 1.
  EXPECT_GT(transform.LocalScale().x, 1) << "InBack first grows a little";
  EXPECT_EQ(tweens.Count(transform), 2);
  EXPECT_EQ(tweens.Count(object), 0) << "the transform is the target, not its object";

  const Vec3 scaleAtKill = transform.LocalScale();
  EXPECT_EQ(tweens.Kill(transform), 2);
  world.RunFor(1, kFrame);
  EXPECT_EQ(transform.LocalScale(), scaleAtKill);
  EXPECT_FALSE(completed);
  // The kill took only tweens on this transform; the bystander's ran on to its end.
  EXPECT_EQ(bystander.GetTransform().LocalScale(), Vec3(2));
}

TEST_F(WorldTweenTest, DestroyedObjectStopsItsTweens) {
  SceneObject& doomed = world.CreateObject("doomed");
  bool completed = false;
  auto handle = tweens.MoveTo(doomed.GetTransform(), {9, 9, 9}, 1).OnComplete([&] {
    completed = true;
  });
  // Asks for the destruction from inside a tween update, while the system is still advancing
  // tweens on that same transform.
  tweens.ScaleTo(doomed.GetTransform(), 3, 1).OnUpdate([&] { world.Destroy(doomed); });
  world.Frame(kFrame);
  EXPECT_FALSE(handle.IsActive()) << "destroyed at the end of the frame";
  world.RunFor(2, kFrame);
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens.ActiveCount(), 0);

  SceneObject& other = world.CreateObject("other");
  tweens.MoveTo(other.GetTransform(), {1, 1, 1}, 1);
  // Destroyed between frames, before its tween has moved even once. The tween must go away without
  // touching the transform.
  world.DestroyNow(other);
  world.RunFor(2, kFrame);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

}  // namespace
}  // namespace host

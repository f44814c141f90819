/*
 * Checks the debug keys that change the world's time scale: A lowers it and S raises it by a step
 * on every frame held, and D sets it back to 1. Keys are injected into the world's input, frames
 * are run, and the scale is read back.
 */
#include "util/time_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input.h"
#include "host/log.h"
#include "host/world.h"

namespace {

using host::Key;
using shardkeep::TimeController;

struct Keys {
  host::World world;
  TimeController& controller = world.CreateObject("debug").Add<TimeController>();

  // An injected key stays down until Release, so one call acts on every following frame.
  void Hold(Key key) { world.GetInput().InjectKey(key, true); }
  void Release(Key key) { world.GetInput().InjectKey(key, false); }
  float Scale() const { return world.GetTime().Scale(); }
  void Frames(int count) { world.Frames(count, 1.0f / 60); }
};

TEST(TimeController, HeldKeysStepTheScaleEveryFrame) {
  struct Case {
    const char* name;
    std::vector<Key> held;
    int frames;
    float expected;
  };
  // The default step is 0.01, so ten frames of A give 1 - 0.1 = 0.9 and five of S give 1.05.
  const std::vector<Case> cases = {
      {"A slows by the step per frame", {Key::A}, 10, 0.9f},
      {"S speeds up by the step per frame", {Key::S}, 5, 1.05f},
      {"A and S cancel out", {Key::A, Key::S}, 7, 1.0f},
      {"D wins over A in the same frame", {Key::A, Key::D}, 3, 1.0f},
      {"no key, no change", {}, 4, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys keys;
    for (Key key : c.held) keys.Hold(key);
    keys.Frames(c.frames);
    EXPECT_NEAR(keys.Scale(), c.expected, 1e-5f);
  }
}

TEST(TimeController, StopsWithTheKeyAndDRestoresOne) {
  Keys keys;
  keys.Hold(Key::A);
  keys.Frames(10);
  keys.Release(Key::A);
  keys.Frames(5);
  EXPECT_NEAR(keys.Scale(), 0.9f, 1e-5f);

  keys.Hold(Key::D);
  keys.Frames(1);
  // Exact equality holds because D assigns 1 instead of stepping back towards it.
  EXPECT_EQ(keys.Scale(), 1.0f);
}

TEST(TimeController, NeverGoesBelowZero) {
  Keys keys;
  host::LogCapture log;
  // A step of 0.01 from 0.005 would end below 0, so it is skipped whole: the scale stays at 0.005
  // and is not clamped to 0.
  keys.world.GetTime().SetScale(0.005f);
  keys.Hold(Key::A);
  keys.Frames(3);
  EXPECT_EQ(keys.Scale(), 0.005f);

  keys.controller.difference = 0.5f;
  keys.world.GetTime().SetScale(1);
  keys.Frames(5);
  EXPECT_EQ(keys.Scale(), 0.0f);  // 1 - 0.5 - 0.5, then the steps below 0 are skipped
  EXPECT_TRUE(log.Errors().empty());
}

TEST(TimeController, UnfreezesAPausedGame) {
  Keys keys;
  keys.world.GetTime().SetScale(0);
  keys.Hold(Key::S);
  keys.Frames(2);
  // Two steps up from 0 show that the controller still runs while game time stands still.
  EXPECT_NEAR(keys.Scale(), 0.02f, 1e-6f);
}

TEST(TimeController, DisabledItIgnoresTheKeys) {
  Keys keys;
  keys.controller.SetEnabled(false);
  keys.Hold(Key::A);
  keys.Frames(10);
  EXPECT_EQ(keys.Scale(), 1.0f);
}

}  // namespace

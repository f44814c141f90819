#include "menus/dead_timer.h"

#include <gtest/gtest.h>

#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The countdown screen with its text, as the home scene has it.
struct Countdown : ::testing::Test {
  host::World world{"Home"};
  host::SceneObject& screen = world.CreateObject("respawn");
  host::Text& text = screen.CreateChild("text").Add<host::Text>();
  DeadTimer& timer = screen.Add<DeadTimer>();

  Countdown() {
    timer._Text = host::Ref<host::Text>(text);
    world.Frame(kFrame);
  }
  bool Shown() const { return screen.ActiveSelf(); }
};

TEST_F(Countdown, ASecondDeathCountsAfreshAndIsNotCutShortByTheFirstCount) {
  timer.Display();
  world.RunFor(2.0f);
  timer.Display();
  EXPECT_EQ(text.text, "Respawn in 3...");
  world.RunFor(1.5f);  // past the end of the first count
  EXPECT_TRUE(Shown());
  world.RunFor(1.55f);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(text.text, "Respawn in 0...");
}

TEST_F(Countdown, StopPutsItAwayAtOnceAndTheCountEndsWithIt) {
  timer.Display();
  world.RunFor(1.0f);
  timer.Stop();
  EXPECT_FALSE(Shown());
  const std::string stoppedAt = text.text;
  world.RunFor(3.0f);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(text.text, stoppedAt) << "the stopped count still ran";

  timer.Display();  // the next death, on the next map
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text.text, "Respawn in 3...");
  world.RunFor(3.05f);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace shardkeep

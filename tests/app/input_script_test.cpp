/*
 * Timed input scripts are checked from JSON text to what a running world does with them. The first
 * two tests only parse: they compare the steps read, or the file and field named by the error. The
 * others build a small screen in a world, hand a parsed script to a player and step time by hand,
 * then look at the clicks, log errors or pan states that came out. Each simulated frame runs the
 * player, then the driver, then the world.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input_driver.h"
#include "app/widget_path.h"
#include "host/input.h"
#include "host/json.h"
#include "host/log.h"
#include "host/ui.h"
#include "host/world.h"

namespace app {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Both calls get the same file name, so an error from either the JSON text or a field can name
// moves.json.
InputScript Parse(const std::string& text) {
  return host::ReadRecord<InputScript>(host::ParseJson(text, "moves.json"), "moves.json");
}

TEST(InputScript, ReadsEachKindOfStepInTimeOrder) {
  // The steps are written out of order on purpose: the one at 2.5 comes before the one at 0.5, so
  // the press written second must come out as events[0].
  const InputScript script = Parse(R"({"events": [
    {"t": 2.5, "key": "K"},
    {"t": 0.5, "press": "UI/Home/Play"},
    {"t": 3, "stick": [0, 1], "seconds": 1.5},
    {"t": 4, "drag": {"from": [10, 20], "to": [30, 40]}, "seconds": 0.5}
  ]})");
  ASSERT_EQ(script.events.size(), 4u);
  EXPECT_EQ(script.events[0].kind, ScriptStep::Kind::Press);
  EXPECT_EQ(script.events[0].widget, "UI/Home/Play");
  EXPECT_EQ(script.events[1].kind, ScriptStep::Kind::Key);
  EXPECT_EQ(script.events[1].key, host::Key::K);
  EXPECT_EQ(script.events[2].kind, ScriptStep::Kind::Stick);
  EXPECT_EQ(script.events[2].direction, host::Vec2(0, 1));
  EXPECT_EQ(script.events[3].kind, ScriptStep::Kind::Drag);
  EXPECT_EQ(script.events[3].to, host::Vec2(30, 40));
}

TEST(InputScript, NamesTheFieldOfABadStep) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A step with no kind, or with two, is blamed as a whole (events[0]); a missing or bad value is
  // blamed on its own path, down to events[0].drag.to.
  const Case cases[] = {
      {R"({"events": [{"press": "a"}]})", "events[0].t"},
      {R"({"events": [{"t": -1, "press": "a"}]})", "events[0].t"},
      {R"({"events": [{"t": 1}]})", "events[0]"},
      {R"({"events": [{"t": 1, "press": "a", "key": "K"}]})", "events[0]"},
      {R"({"events": [{"t": 1, "key": "Shoot"}]})", "events[0].key"},
      {R"({"events": [{"t": 1, "stick": [1, 0]}]})", "events[0].seconds"},
      {R"({"events": [{"t": 1, "stick": [1, 0], "seconds": 0}]})", "events[0].seconds"},
      {R"({"events": [{"t": 1, "drag": {"from": [1, 0]}, "seconds": 1}]})", "events[0].drag.to"},
      {R"({"steps": []})", "events"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text);
      // Reached only when Parse returns normally, so a bad step that is accepted fails the test
      // too.
      ADD_FAILURE() << "accepted";
    } catch (const host::AssetError& error) {
      EXPECT_EQ(error.File(), "moves.json");
      EXPECT_EQ(error.Field(), c.field) << error.what();
    }
  }
  EXPECT_THROW(LoadInputScript("/nonexistent/moves.json"), host::AssetError);
}

// A screen with one button at a known path, clicked through the world's own pointer routing.
struct ScriptedScreen : ::testing::Test {
  host::World world{"Home"};
  // Built from world, so it has to stay declared after it.
  InputDriver driver{world};
  host::Button* play = nullptr;
  // Stamped with real time, which still advances when a test sets the game's time scale to 0.
  std::vector<double> clicks;

  ScriptedScreen() {
    world.SetScreenSize({1248, 2688});
    world.AddSystem<host::UiSystem>();
    host::SceneObject& ui = world.CreateObject("UI");
    ui.Add<host::RectLayout>().SetStretch();
    host::SceneObject& home = ui.CreateChild("Home");
    home.Add<host::RectLayout>().SetStretch();
    host::SceneObject& button = home.CreateChild("Play");
    button.Add<host::RectLayout>().SetFixed({0.5f, 0.2f}, {400, 160});
    play = &button.Add<host::Button>();
    play->onClick.Add([this] { clicks.push_back(world.GetTime().RealNow()); });
  }

  void Run(ScriptPlayer& player, float seconds) {
    // 1.5 seconds gives 90 frames; a part of a frame counts as a whole one.
    for (int frame = 0; frame < seconds * 60; ++frame) {
      player.BeforeFrame();
      driver.BeforeFrame();
      world.Frame(kFrame);
    }
  }
};

TEST_F(ScriptedScreen, PressesAWidgetByItsPathAtItsTimeAlsoWhileGameTimeIsFrozen) {
  EXPECT_EQ(FindWidgetByPath(world, "UI/Home/Play"), play);
  EXPECT_EQ(PathOf(play->Owner()), "UI/Home/Play");
  world.GetTime().SetScale(0);  // a paused game still takes presses
  ScriptPlayer player(Parse(R"({"events": [{"t": 0.5, "press": "UI/Home/Play"},
                                           {"t": 1.0, "press": "UI/Home/Play"}]})"),
                      driver, world);
  Run(player, 1.5f);
  ASSERT_EQ(clicks.size(), 2u);
  // Three frames are 0.05 s, so a click from 0.45 to 0.55 passes.
  EXPECT_NEAR(clicks[0], 0.5, 3 * kFrame);
  EXPECT_NEAR(clicks[1], 1.0, 3 * kFrame);
  EXPECT_TRUE(player.Finished());
}

TEST_F(ScriptedScreen, AMissingOrHiddenWidgetIsReportedAndSkipped) {
  host::LogCapture log;
  // The object still exists at its path, so this press must give a different error from the one
  // for a path with no widget.
  play->Owner().SetActive(false);
  ScriptPlayer player(Parse(R"({"events": [{"t": 0.1, "press": "UI/Home/Nowhere"},
                                           {"t": 0.2, "press": "UI/Home/Play"}]})"),
                      driver, world);
  Run(player, 0.5f);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(log.ContainsError("no widget at \"UI/Home/Nowhere\""));
  EXPECT_TRUE(log.ContainsError("\"UI/Home/Play\" is not shown"));
}

TEST_F(ScriptedScreen, TheStickIsAPanThatStartsOffTheWidgetsAndEndsOnTime) {
  host::PanGesture pan;
  // A pan that began on a widget would be ignored, leaving states empty and failing the test
  // below.
  pan.SetIgnoreStart([this](host::Vec2 p) { return host::IsOverWidget(world, p); });
  std::vector<host::PanGesture::State> states;
  std::vector<double> endedAt;
  pan.onStateUpdated.Add([&](host::PanGesture& g) {
    states.push_back(g.GetState());
    if (g.GetState() == host::PanGesture::State::Ended)
      endedAt.push_back(world.GetTime().RealNow());
  });
  world.GetInput().AddGesture(pan);
  ScriptPlayer player(Parse(R"({"events": [{"t": 0.2, "stick": [1, 0], "seconds": 0.5}]})"),
                      driver, world);
  Run(player, 1.0f);
  // The pan is a local and the world outlives it, so it is taken out before any ASSERT can leave
  // the test early.
  world.GetInput().RemoveGesture(pan);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), host::PanGesture::State::Began);
  ASSERT_EQ(endedAt.size(), 1u);
  // Starting at 0.2 and held for 0.5 seconds, the stick is let go at 0.7.
  EXPECT_NEAR(endedAt[0], 0.7, 3 * kFrame);
  EXPECT_FALSE(host::IsOverWidget(world, FreeStickPoint(world)));
}

}  // namespace
}  // namespace app

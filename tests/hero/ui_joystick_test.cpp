/*
 * Builds a joystick in a small world, feeds it touches and checks the moves it sends and where its
 * base and knob end up. Stick sets up the world, the joystick and its two images. Listen records
 * what the joystick sends in moves, and Finger injects one touch phase and runs one frame so that
 * the joystick can react to it. A test that reads moves therefore calls Listen before its first
 * Finger. The first tests check distances and directions, the later ones touches that must not
 * steer or that arrive while the joystick is inactive.
 */
#include "hero/ui_joystick.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/input.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {
namespace {

using host::TouchPhase;
using host::Vec2;
using Action = UiJoystick::e_Action;

constexpr float kFrame = 1.0f / 60.0f;

struct Move {
  Vec2 v;
  Action action;
};

// A joystick with its base and knob on a screen of the given height.
struct Stick {
  explicit Stick(float screenHeight, bool isStatic = false) {
    // The width keeps the proportions of a 1248 by 2688 screen, so a height of 1344 gives a width
    // of 624.
    world.SetScreenSize({screenHeight * 1248 / 2688, screenHeight});
    // The batch lives until the closing brace, so the flag, both images and both references are
    // set before it ends.
    host::World::Batch batch(world);
    joystick = &object.Add<UiJoystick>();
    joystick->isStatic = isStatic;
    base = &object.CreateChild("base").Add<host::Image>();
    knob = &object.CreateChild("knob").Add<host::Image>();
    base->Layout()->SetFixed({0, 0}, {80, 80});
    knob->Layout()->SetFixed({0, 0}, {30, 30});
    joystick->iBg = host::Ref<host::Image>(*base);
    joystick->iPoint = host::Ref<host::Image>(*knob);
  }

  void Listen() {
    // The handler holds this, so a Stick must stay at its address while its joystick can still
    // send moves.
    joystick->onMove().Add([this](Vec2 v, Action action) { moves.push_back({v, action}); });
  }
  void Finger(Vec2 at, TouchPhase phase) {
    // The touch id is fixed at 1, so successive calls are phases of one finger. The frame that
    // follows lets the tests check the result straight after the call.
    world.GetInput().InjectTouch(1, at, phase);
    world.Frame(kFrame);
  }
  Vec2 Pivot(const host::Image& image) const {
    return image.Layout()->PivotPoint(world.ScreenSize());
  }

  host::World world;
  // Initialised from world, so world has to stay declared above it.
  host::SceneObject& object = world.CreateObject("joystick");
  UiJoystick* joystick = nullptr;
  host::Image* base = nullptr;
  host::Image* knob = nullptr;
  std::vector<Move> moves;
};

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(UiJoystick, KnobTravelFollowsTheScreenHeight) {
  EXPECT_FLOAT_EQ(Stick(2688).joystick->GetMaxDistance(), 200);
  EXPECT_FLOAT_EQ(Stick(1344).joystick->GetMaxDistance(), 100);
}

// The expected directions are the finger minus the base, divided by the maximum distance. A
// floating base is pulled along until it trails the finger by that distance: on the tall screen it
// ends at 300 and sends (500 - 300) / 200 = 1. A static base stays at 100 and the knob stops at
// 300, but the direction is not capped: (500 - 100) / 200 = 2.
TEST(UiJoystick, DragPlacesBaseAndKnobAndSendsTheDirection) {
  struct Case {
    const char* name;
    float screenHeight;
    bool isStatic;
    Vec2 dragTo;
    Vec2 base, knob, direction;
  };
  const Case cases[] = {
      {"floating, tall screen", 2688, false, {500, 100}, {300, 100}, {500, 100}, {1, 0}},
      {"static, tall screen", 2688, true, {500, 100}, {100, 100}, {300, 100}, {2, 0}},
      {"floating, short screen", 1344, false, {500, 100}, {400, 100}, {500, 100}, {1, 0}},
      {"static, short screen", 1344, true, {500, 100}, {100, 100}, {200, 100}, {4, 0}},
      {"inside the circle", 2688, false, {100, 200}, {100, 100}, {100, 200}, {0, 0.5f}},
  };
  for (const Case& c : cases) {
    Stick stick(c.screenHeight, c.isStatic);
    stick.Listen();
    EXPECT_FALSE(stick.base->Owner().ActiveSelf()) << c.name << ": hidden until a touch";
    stick.Finger({100, 100}, TouchPhase::Began);
    // Stops the test here if nothing was sent, because the next lines index moves.
    ASSERT_EQ(stick.moves.size(), 1u) << c.name;
    EXPECT_EQ(stick.moves[0].action, Action::BEGAN) << c.name;
    ExpectNear(stick.moves[0].v, {0, 0}, c.name);
    EXPECT_TRUE(stick.base->Owner().ActiveSelf()) << c.name;
    ExpectNear(stick.Pivot(*stick.base), {100, 100}, c.name);

    stick.Finger(c.dragTo, TouchPhase::Moved);
    ASSERT_EQ(stick.moves.size(), 2u) << c.name;
    EXPECT_EQ(stick.moves[1].action, Action::EXECUTING) << c.name;
    ExpectNear(stick.moves[1].v, c.direction, c.name);
    ExpectNear(stick.Pivot(*stick.base), c.base, c.name);
    ExpectNear(stick.Pivot(*stick.knob), c.knob, c.name);

    stick.Finger(c.dragTo, TouchPhase::Ended);
    ASSERT_EQ(stick.moves.size(), 3u) << c.name;
    EXPECT_EQ(stick.moves[2].action, Action::ENDED) << c.name;
    EXPECT_FALSE(stick.base->Owner().ActiveSelf()) << c.name;
    EXPECT_FALSE(stick.joystick->isPan()) << c.name;
  }
}

// The press falls in a frame where the object is inactive, so no pan is open when the lift
// arrives, and the lift alone must send nothing.
TEST(UiJoystick, AnEndWithoutABeginningIsIgnored) {
  Stick stick(2688);
  stick.Listen();
  stick.object.SetActive(false);
  stick.Finger({100, 100}, TouchPhase::Began);  // unseen while inactive
  stick.object.SetActive(true);
  stick.Finger({100, 100}, TouchPhase::Ended);
  EXPECT_TRUE(stick.moves.empty());
  EXPECT_FALSE(stick.base->Owner().ActiveSelf());
}

// The lift is missed while the object is inactive, so no ENDED is sent and isPan stays true. The
// next press must still start over: it sends BEGAN and puts the base under the new touch.
TEST(UiJoystick, APanEndingWhileHiddenLeavesThePanOpenUntilTheNextTouch) {
  Stick stick(2688);
  stick.Listen();
  stick.Finger({100, 100}, TouchPhase::Began);
  stick.object.SetActive(false);
  stick.Finger({100, 100}, TouchPhase::Ended);
  stick.object.SetActive(true);
  EXPECT_TRUE(stick.joystick->isPan());
  EXPECT_EQ(stick.moves.size(), 1u);
  stick.Finger({400, 400}, TouchPhase::Began);
  ASSERT_EQ(stick.moves.size(), 2u);
  EXPECT_EQ(stick.moves[1].action, Action::BEGAN);
  ExpectNear(stick.Pivot(*stick.base), {400, 400}, "a fresh start");
}

// The press lands on the button's pivot. Dragging 100 units away from it afterwards does not turn
// the touch into a steering one.
TEST(UiJoystick, ATouchOnAButtonDoesNotSteer) {
  Stick stick(2688);
  stick.Listen();
  host::Button& button = stick.world.CreateObject("button").Add<host::Button>();
  button.Layout()->SetFixed({0, 0}, {100, 100});
  button.Layout()->MovePivotTo({1000, 1000}, stick.world.ScreenSize());
  stick.Finger({1000, 1000}, TouchPhase::Began);
  stick.Finger({1100, 1000}, TouchPhase::Moved);
  stick.Finger({1100, 1000}, TouchPhase::Ended);
  EXPECT_TRUE(stick.moves.empty());
}

TEST(UiJoystick, OnlyTouchesThatLandOnNothingOfTheInterfaceSteer) {
  struct Case {
    const char* name;
    bool steers;
    void (*make)(host::SceneObject& object);
  };
  const Case cases[] = {
      {"a panel over the screen", false,
       [](host::SceneObject& object) { object.Add<host::Image>(); }},
      {"an entry on a panel, beside its button", false,
       [](host::SceneObject& object) {
         object.Add<host::Image>();
         host::SceneObject& buy = object.CreateChild("buy");
         buy.Add<host::Button>().Layout()->SetFixed({0, 0}, {10, 10});
       }},
      {"a picture that lets touches through", true,
       [](host::SceneObject& object) { object.Add<host::Image>().catchesPointer = false; }},
      {"a greyed-out button", true,
       [](host::SceneObject& object) { object.Add<host::Button>().SetClickable(false); }},
  };
  for (const Case& c : cases) {
    Stick stick(2688);
    stick.Listen();
    host::SceneObject& widget = stick.world.CreateObject(c.name);
    c.make(widget);
    widget.Get<host::RectLayout>()->SetFixed({0.5f, 0.5f}, {600, 600});
    // The widget is anchored to the middle of the 1248 by 2688 screen, which is (624, 1344), so
    // the press lands on it. The drag of 200 stays within its 600 units.
    stick.Finger({624, 1344}, TouchPhase::Began);
    stick.Finger({824, 1344}, TouchPhase::Moved);
    stick.Finger({824, 1344}, TouchPhase::Ended);
    // A steering touch sends one move for each of the three phases; a caught one sends none.
    EXPECT_EQ(stick.moves.size(), c.steers ? 3u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace shardkeep

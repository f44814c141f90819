/*
 * Tests the UI from the bottom up: rectangle arithmetic alone, rectangles in an object tree,
 * slider and image values, and last the routing of presses to buttons. UiTest holds a world and a
 * UiSystem that tests drive by hand through Tap, so a press and its release need no frame.
 * RoutingTest adds two overlapping buttons whose handlers write to one shared click list. The last
 * two tests register a UiSystem with the world instead and feed it through Input and Frame.
 */
#include "host/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/input.h"
#include "host/log.h"
#include "host/world.h"

namespace host {
// Readable rectangles in failure messages.
inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}
}  // namespace host

namespace {

using host::Button;
using host::Image;
using host::Rect;
using host::RectLayout;
using host::Slider;
using host::TouchPhase;
using host::Vec2;

// ---- rectangles ----

TEST(RectLayoutMath, PlaceInParent) {
  struct Case {
    const char* name;
    Rect parent;
    Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
    Rect expected;
  };
  const Rect screen{{0, 0}, {1000, 2000}};
  // Each edge is the parent's lower-left corner plus anchor times parent size plus offset. In the
  // last case the parent is 200 x 400, so the left edge is 100 + 0.25 * 200 + 0 = 150 and the
  // lower edge 100 + 0.5 * 400 - 10 = 290.
  const Case cases[] = {
      {"stretched over the parent", screen, {0, 0}, {1, 1}, {0, 0}, {0, 0}, screen},
      {"stretched with insets", screen, {0, 0}, {1, 1}, {10, 20}, {-30, -40},
       {{10, 20}, {970, 1960}}},
      {"fixed size at the centre", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50},
       {{450, 950}, {550, 1050}}},
      {"fixed size in the upper-right corner", screen, {1, 1}, {1, 1}, {-200, -100}, {0, 0},
       {{800, 1900}, {1000, 2000}}},
      {"a strip along the bottom", screen, {0, 0}, {1, 0}, {0, 0}, {0, 150},
       {{0, 0}, {1000, 150}}},
      {"inside a parent away from the origin", {{100, 100}, {300, 500}}, {0.25f, 0.5f},
       {0.75f, 0.5f}, {0, -10}, {0, 10}, {{150, 290}, {250, 310}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::PlaceInParent(c.parent, c.anchorMin, c.anchorMax, c.offsetMin, c.offsetMax),
              c.expected)
        << c.name;
  }
}

// With half-open edges, a point on the border between two touching rectangles belongs to just one
// of them. A NAN coordinate has to count as outside.
TEST(RectLayoutMath, ContainsTakesLowerLeftEdgesOnly) {
  const Rect r{{0, 0}, {10, 10}};
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_TRUE(r.Contains({9.9f, 5}));
  EXPECT_FALSE(r.Contains({10, 5}));
  EXPECT_FALSE(r.Contains({5, 10}));
  EXPECT_FALSE(r.Contains({NAN, 5}));
}

struct UiTest : ::testing::Test {
  host::World world;
  // Not registered with the world, so world.Frame does not run it; tests call PointerDown and
  // PointerUp on it directly.
  host::UiSystem ui;
  // Read from world during construction, so world has to stay declared above it.
  Vec2 screen = world.ScreenSize();

  host::SceneObject& Make(const char* name, host::SceneObject* parent = nullptr) {
    return world.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
  }
  // Press and release at two points, as one finger would.
  Button* Tap(Vec2 down, Vec2 up, int finger = host::kPointerFinger) {
    ui.PointerDown(world, down, finger);
    return ui.PointerUp(world, up, finger);
  }
  Button* Tap(Vec2 at) { return Tap(at, at); }
};

TEST_F(UiTest, NestedRectanglesFollowTheirParentsAndTheScreen) {
  // The expected numbers below are worked out for this default size, so the test stops here if it
  // changes.
  ASSERT_EQ(screen, Vec2(1248, 2688));
  auto& panel = Make("panel").Add<RectLayout>();
  panel.SetStretch({100, 100}, {100, 100});
  // ParentLayout has to look past this object and find the panel's rectangle.
  host::SceneObject& group = Make("group", &panel.Owner());  // no rectangle of its own
  auto& corner = Make("corner", &group).Add<RectLayout>();
  // The pivot is set before SetFixed so that the box hangs by its upper-right corner: 1148 - 200 =
  // 948 and 2588 - 100 = 2488.
  corner.pivot = {1, 1};
  corner.SetFixed({1, 1}, {200, 100});
  auto& fill = Make("fill", &corner.Owner()).Add<RectLayout>();
  fill.SetStretch();

  EXPECT_EQ(panel.ScreenRect(), (Rect{{100, 100}, {1148, 2588}}));
  EXPECT_EQ(corner.ParentLayout(), &panel);
  EXPECT_EQ(corner.ScreenRect(), (Rect{{948, 2488}, {1148, 2588}}));
  EXPECT_EQ(fill.ScreenRect(), corner.ScreenRect());

  // An inactive parent still lays its children out.
  group.SetActive(false);
  EXPECT_EQ(fill.ScreenRect(), corner.ScreenRect());

  // Nothing is laid out again by hand: the panel becomes (100, 100)-(500, 900), and the corner box
  // follows its upper-right corner.
  world.SetScreenSize({600, 1000});
  EXPECT_EQ(corner.ScreenRect(), (Rect{{300, 800}, {500, 900}}));
}

TEST_F(UiTest, SizeChangesKeepThePivotAndMovesKeepTheSize) {
  auto& box = Make("box").Add<RectLayout>();  // 100 x 100 at the screen centre
  EXPECT_EQ(box.OffsetSize(), Vec2(100, 100));
  // The pivot is still the box's centre, so the 100 x 100 box reaches 50 to each side of (100,
  // 100).
  box.MovePivotTo({100, 100}, screen);
  EXPECT_EQ(box.ScreenRect(), (Rect{{50, 50}, {150, 150}}));
  // Growth is shared out around the pivot, which stays at (100, 100): x runs from 0 to 200, y from
  // 75 to 125.
  box.SetOffsetSize({200, 50});
  EXPECT_EQ(box.ScreenRect(), (Rect{{0, 75}, {200, 125}}));

  // Assigning the pivot alone must not shift the box. The next resize then holds the lower-left
  // corner (0, 75) still.
  box.pivot = {0, 0};
  box.SetOffsetSize({20, 20});
  EXPECT_EQ(box.ScreenRect(), (Rect{{0, 75}, {20, 95}}));
  box.SetAnchorOffset(box.AnchorOffset() + Vec2(5, 5));
  EXPECT_EQ(box.ScreenRect(), (Rect{{5, 80}, {25, 100}}));
}

TEST_F(UiTest, AWidgetBringsOneRectangleWithIt) {
  host::SceneObject& object = Make("icon");
  object.Add<Image>();
  object.Add<host::Text>("12");
  EXPECT_EQ(object.GetAll<RectLayout>().size(), 1u);
}

// ---- value widgets ----

TEST_F(UiTest, SliderClampsAndReportsOnlyChanges) {
  // One action on the slider, the state expected after it, and the values onChanged should report
  // during it.
  struct Step {
    std::function<void(Slider&)> act;
    float min, max, value;
    std::vector<float> heard;
  };
  // The steps share one slider and build on each other, so their order matters: lowering the
  // maximum to 50 reports a change only because the value was 100 by then.
  const std::vector<std::pair<const char*, Step>> steps = {
      {"raise the maximum", {[](Slider& s) { s.SetMax(100); }, 0, 100, 0, {}}},
      {"value above the maximum", {[](Slider& s) { s.SetValue(150); }, 0, 100, 100, {100}}},
      {"the same value again", {[](Slider& s) { s.SetValue(100); }, 0, 100, 100, {}}},
      {"maximum below the value", {[](Slider& s) { s.SetMax(50); }, 0, 50, 50, {50}}},
      {"value below the minimum", {[](Slider& s) { s.SetValue(-5); }, 0, 50, 0, {0}}},
      {"minimum above the maximum", {[](Slider& s) { s.SetMin(60); }, 60, 60, 60, {60}}},
      {"not a number", {[](Slider& s) { s.SetValue(NAN); }, 60, 60, 60, {}}},
  };
  host::LogCapture log;
  auto& slider = Make("bar").Add<Slider>();
  std::vector<float> heard;
  slider.onChanged.Add([&](float v) { heard.push_back(v); });
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    heard.clear();
    step.act(slider);
    EXPECT_EQ(slider.Min(), step.min);
    EXPECT_EQ(slider.Max(), step.max);
    EXPECT_EQ(slider.Value(), step.value);
    EXPECT_EQ(heard, step.heard);
  }
  EXPECT_TRUE(log.ContainsError("value is not a number"));
  // Minimum and maximum are both 60 here, so a plain division by the range would be 0 / 0.
  EXPECT_EQ(slider.Normalized(), 0.0f);  // empty range
  // Opens the range to 60..160, where 85 gives (85 - 60) / 100 = 0.25.
  slider.SetMax(160);
  slider.SetValue(85);
  EXPECT_FLOAT_EQ(slider.Normalized(), 0.25f);
}

TEST_F(UiTest, ImageFillIsClamped) {
  host::LogCapture log;
  auto& image = Make("fill").Add<Image>();
  EXPECT_EQ(image.Fill(), 1.0f);
  for (auto [in, out] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}}) {
    image.SetFill(in);
    EXPECT_EQ(image.Fill(), out) << in;
  }
  // NAN cannot be clamped by ordering, so it ends as an empty fill plus a logged error.
  image.SetFill(NAN);
  EXPECT_EQ(image.Fill(), 0.0f);
  EXPECT_TRUE(log.ContainsError("fill amount is not a number"));
}

// ---- buttons ----

TEST_F(UiTest, ClickNeedsAClickableEnabledActiveButton) {
  struct Case {
    const char* name;
    std::function<void(Button&)> arrange;
    bool clicks;
  };
  const Case cases[] = {
      {"ready", [](Button&) {}, true},
      {"not clickable", [](Button& b) { b.SetClickable(false); }, false},
      {"switched off", [](Button& b) { b.SetEnabled(false); }, false},
      {"object inactive", [](Button& b) { b.Owner().SetActive(false); }, false},
      {"parent inactive", [](Button& b) { b.Owner().Parent()->SetActive(false); }, false},
  };
  // Each case gets a fresh panel and button, so a switch thrown by one arrange cannot leak into
  // the next.
  for (const Case& c : cases) {
    host::SceneObject& panel = Make("panel");
    auto& button = Make("button", &panel).Add<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    c.arrange(button);
    EXPECT_EQ(button.Click(), c.clicks) << c.name;
    EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.name;
    // The handler holds a reference to this iteration's clicks, so the button goes before that
    // variable does.
    world.DestroyNow(panel);
  }
}

// Both buttons are centred on the screen: back reaches 200 from the centre and front 100. The
// centre therefore hits both, while 150 to the right hits only back. The members depend on their
// order: centre needs the base's screen, and back must be created before front to lie below it.
struct RoutingTest : UiTest {
  Vec2 centre = screen * 0.5f;
  Button& back = MakeButton("back", 400);
  Button& front = MakeButton("front", 200);  // later in the hierarchy: on top
  std::vector<std::string> clicks;

  Button& MakeButton(const char* name, float size) {
    host::SceneObject& object = Make(name);
    object.Add<Image>();
    auto& button = object.Add<Button>();
    button.Layout()->SetFixed({0.5f, 0.5f}, {size, size});
    // The buttons are built before clicks is constructed, so MakeButton may only register this
    // handler, not fire it. It keeps the name pointer, which is fine for the string literals
    // passed in.
    button.onClick.Add([this, name] { clicks.push_back(name); });
    return button;
  }
};

TEST_F(RoutingTest, TopmostButtonTakesThePress) {
  EXPECT_EQ(Tap(centre), &front);
  EXPECT_EQ(Tap(centre + Vec2(150, 0)), &back);  // outside the small one
  EXPECT_EQ(Tap({10, 10}), nullptr);
  EXPECT_EQ(clicks, (std::vector<std::string>{"front", "back"}));

  // An inactive object stops covering the one below, so the same point now reaches back.
  front.Owner().SetActive(false);
  EXPECT_EQ(Tap(centre), &back);
}

TEST_F(RoutingTest, ReleasingAnywhereElseDoesNotClick) {
  ui.PointerDown(world, centre);
  EXPECT_EQ(ui.PressedButton(), &front);
  EXPECT_TRUE(front.Pressed());
  EXPECT_EQ(ui.PointerUp(world, {10, 10}), nullptr);
  EXPECT_FALSE(front.Pressed());
  // A click needs press and release on the same button; neither the one left nor the one reached
  // gets it.
  EXPECT_EQ(Tap(centre, centre + Vec2(150, 0)), nullptr);  // slid onto another button
  EXPECT_EQ(Tap(centre + Vec2(150, 0), centre), nullptr);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(RoutingTest, CoveringWidgetsShieldButtonsButChildrenOfAButtonPressIt) {
  // The icon lies on top of front and takes the hit, but as a child of the button it passes the
  // press up to it.
  auto& icon = Make("icon", &front.Owner()).Add<Image>();
  icon.Layout()->SetStretch({20, 20}, {20, 20});
  EXPECT_EQ(Tap(centre), &front);

  // Created last and stretched over the screen, it lies above both buttons and belongs to neither,
  // so presses end there.
  auto& overlay = Make("overlay").Add<Image>();
  overlay.Layout()->SetStretch();
  EXPECT_EQ(host::WidgetAt(world, centre), &overlay);
  EXPECT_EQ(Tap(centre), nullptr);
  overlay.catchesPointer = false;
  EXPECT_EQ(Tap(centre), &front);
  overlay.catchesPointer = true;
  overlay.SetEnabled(false);
  EXPECT_EQ(Tap(centre), &front);

  // A button that cannot be clicked still covers what lies below it.
  front.SetClickable(false);
  // The result is null rather than back: the search stops at the topmost widget and does not go on
  // to buttons underneath.
  EXPECT_EQ(host::ButtonAt(world, centre), nullptr);
  EXPECT_TRUE(host::IsOverWidget(world, centre));
  EXPECT_EQ(Tap(centre), nullptr);
  // One click from the icon and one from each of the two ways of letting pointers through the
  // overlay.
  EXPECT_EQ(clicks, (std::vector<std::string>{"front", "front", "front"}));
}

TEST_F(RoutingTest, ButtonThatBecomesUnclickableWhilePressedDoesNotClick) {
  ui.PointerDown(world, centre);
  // The press was accepted while front was clickable, so this shows the check is made again on
  // release.
  front.SetClickable(false);
  EXPECT_EQ(ui.PointerUp(world, centre), nullptr);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(RoutingTest, WidgetsInTheWorldAreNotPressed) {
  auto& bar = Make("health bar").Add<RectLayout>();
  // Set on the parent only: the button below inherits it. At 5000 x 5000 and created last, that
  // button would otherwise compete for the centre.
  bar.inWorld = true;
  auto& inWorld = Make("hit me", &bar.Owner()).Add<Button>();
  inWorld.Layout()->SetFixed({0, 0}, {5000, 5000});
  EXPECT_EQ(Tap(centre), &front);
}

TEST_F(RoutingTest, FramesRouteFingersFromInput) {
  // This system runs inside world.Frame; the fixture's own ui stays idle in this test.
  world.AddSystem<host::UiSystem>();
  host::Input& input = world.GetInput();
  // Two fingers on two buttons, let go in the other order.
  input.InjectTouch(1, centre, TouchPhase::Began);
  input.InjectTouch(2, centre + Vec2(150, 0), TouchPhase::Began);
  world.Frame(1.0f / 60);
  EXPECT_TRUE(front.Pressed());
  EXPECT_TRUE(back.Pressed());
  // Each finger keeps its own pressed button, so lifting the second one clicks back and leaves
  // front held.
  input.InjectTouch(2, centre + Vec2(150, 0), TouchPhase::Ended);
  world.Frame(1.0f / 60);
  input.InjectTouch(1, centre, TouchPhase::Ended);
  // The mouse, pressed and released within the same frame.
  input.InjectPointerMove(centre);
  input.InjectPointerButton(0, true);
  // Both events wait in the same frame, so a router that looked only at the final button state
  // would miss this click.
  input.InjectPointerButton(0, false);
  world.Frame(1.0f / 60);
  EXPECT_EQ(clicks, (std::vector<std::string>{"back", "front", "front"}));
}

TEST_F(RoutingTest, PanIgnoresATouchThatStartsOnAButton) {
  world.AddSystem<host::UiSystem>();
  host::Input& input = world.GetInput();
  host::PanGesture pan;
  // The filter judges the point where a touch starts, so a touch begun on a button stays ignored
  // even after it moves to open screen.
  pan.SetIgnoreStart([this](Vec2 p) { return host::IsOverWidget(world, p); });
  std::vector<host::PanGesture::State> states;
  pan.onStateUpdated.Add([&](host::PanGesture& g) { states.push_back(g.GetState()); });
  input.AddGesture(pan);

  input.InjectTouch(1, centre, TouchPhase::Began);
  world.Frame(1.0f / 60);
  input.InjectTouch(1, {100, 100}, TouchPhase::Moved);  // dragged off the button
  world.Frame(1.0f / 60);
  input.InjectTouch(1, {100, 100}, TouchPhase::Ended);
  world.Frame(1.0f / 60);
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(clicks.empty());  // released off the button

  input.InjectTouch(2, {100, 100}, TouchPhase::Began);
  // Start and end arrive within one frame, yet the gesture still has to go through all three
  // states in order.
  input.InjectTouch(2, {300, 100}, TouchPhase::Ended);
  world.Frame(1.0f / 60);
  using S = host::PanGesture::State;
  EXPECT_EQ(states, (std::vector<S>{S::Began, S::Executing, S::Ended}));
  // The gesture is a local, while the world and its input outlive the test body, so it is taken
  // out before it is destroyed.
  input.RemoveGesture(pan);
}

}  // namespace

/*
 * Drives input as a host would: events are injected into a queue, BeginFrame plays them in order,
 * and the key, pointer, touch and finger state is then read for that frame. The pan tests hang one
 * gesture on the same Input and record each state update it reports, for touches and for the mouse
 * alike. The last test goes through a World, whose Frame call begins the input frame by itself.
 */
#include "host/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"

namespace {

using host::FingerAction;
using host::Input;
using host::Key;
using host::PanGesture;
using host::TouchPhase;
using host::Vec2;
using State = PanGesture::State;

// ---- keys ----

struct KeyFrame {
  std::vector<bool> events;  // InjectKey(Key::A, down) calls before this frame
  // Down and up tell whether that edge happened within the frame; held is the state after the
  // frame's last event.
  bool wentDown, held, wentUp;
};

TEST(InputKeys, DownHeldUpOverFrames) {
  // Edges are kept apart from the held state, so all three can be true at once: {false, true} on a
  // held key goes up, comes down again and ends held. A second true with no false between them
  // changes nothing.
  const std::vector<std::pair<const char*, std::vector<KeyFrame>>> cases = {
      {"press, hold, release",
       {{{true}, true, true, false},
        {{}, false, true, false},
        {{false}, false, false, true},
        {{}, false, false, false}}},
      {"press and release in one frame",
       {{{true, false}, true, false, true}, {{}, false, false, false}}},
      {"key repeat while held is not a new press",
       {{{true}, true, true, false}, {{true, true}, false, true, false}}},
      {"release and press again in one frame while held",
       {{{true}, true, true, false}, {{false, true}, true, true, true}}},
      {"a release never pressed is ignored", {{{false}, false, false, false}}},
  };
  for (const auto& [name, frames] : cases) {
    SCOPED_TRACE(name);
    Input input;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      // A frame with no events still needs its BeginFrame, because that is what clears the edges
      // of the frame before while leaving held keys held.
      for (bool down : frames[i].events) input.InjectKey(Key::A, down);
      input.BeginFrame(1.0f / 60);
      EXPECT_EQ(input.KeyWentDown(Key::A), frames[i].wentDown);
      EXPECT_EQ(input.KeyHeld(Key::A), frames[i].held);
      EXPECT_EQ(input.KeyWentUp(Key::A), frames[i].wentUp);
      EXPECT_FALSE(input.KeyHeld(Key::S));  // keys are independent
    }
  }
}

TEST(InputKeys, InjectedEventsWaitForTheNextFrame) {
  Input input;
  input.InjectKey(Key::Space, true);
  EXPECT_FALSE(input.KeyHeld(Key::Space));
  EXPECT_EQ(input.QueuedCount(), 1u);
  input.BeginFrame(0.016f);
  EXPECT_TRUE(input.KeyHeld(Key::Space));
  EXPECT_EQ(input.QueuedCount(), 0u);
}

TEST(InputKeys, NamesRoundTripAndAreUnique) {
  std::set<std::string> seen;
  // Relies on the keys running from 0 without gaps and on Count standing last. Two keys sharing a
  // name fail at the insert, and a name that does not lead back to its key fails at the lookup.
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    const Key key = static_cast<Key>(i);
    const std::string name(host::KeyName(key));
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(host::KeyFromName(name), key) << name;
  }
  EXPECT_EQ(host::KeyName(Key::Digit7), "Digit7");
  EXPECT_EQ(host::KeyName(Key::F12), "F12");
  EXPECT_FALSE(host::KeyFromName("Hyper").has_value());
}

TEST(InputKeys, BadInjectionsAreReportedAndDropped) {
  // Has to exist before the injections, as it gathers only the lines logged during its life.
  host::LogCapture log;
  Input input;
  input.InjectKey(static_cast<Key>(200), true);
  input.InjectPointerButton(7, true);
  // One bad coordinate refuses the whole point, so the pointer stays at (0, 0) and the 3 is not
  // taken over.
  input.InjectPointerMove({NAN, 3});
  input.InjectTouch(host::kPointerFinger, {1, 1}, TouchPhase::Began);
  input.InjectTouch(3, {1, 1}, TouchPhase::Moved);  // never began
  // The log is read after the frame has run, so a report counts whether it is made on injection or
  // while the queue is played.
  input.BeginFrame(0.016f);
  EXPECT_TRUE(log.ContainsError("key code 200"));
  EXPECT_TRUE(log.ContainsError("pointer button 7"));
  EXPECT_TRUE(log.ContainsError("not a finite point"));
  EXPECT_TRUE(log.ContainsError("reserved for the mouse"));
  EXPECT_TRUE(log.ContainsError("touch 3 moved but never began"));
  EXPECT_EQ(input.PointerPosition(), Vec2(0, 0));
  EXPECT_TRUE(input.Touches().empty());
  EXPECT_TRUE(input.FingerEvents().empty());
}

// ---- pointer and touches ----

TEST(InputPointer, ButtonsPositionAndTheMouseAsAFinger) {
  Input input;
  input.InjectPointerMove({10, 20});
  input.InjectPointerButton(0, true);
  input.InjectPointerMove({15, 25});
  input.InjectPointerButton(1, true);
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.PointerPosition(), Vec2(15, 25));
  // The delta spans the whole frame, from the initial (0, 0) to the last point, not only the step
  // from (10, 20).
  EXPECT_EQ(input.PointerDelta(), Vec2(15, 25));
  EXPECT_TRUE(input.PointerWentDown(0));
  EXPECT_TRUE(input.PointerHeld(1));
  EXPECT_FALSE(input.PointerHeld(2));
  // Only the first button is a finger: down where the pointer was, then the move.
  const auto& fingers = input.FingerEvents();
  ASSERT_EQ(fingers.size(), 2u);
  EXPECT_EQ(fingers[0].finger, host::kPointerFinger);
  EXPECT_EQ(fingers[0].action, FingerAction::Down);
  EXPECT_EQ(fingers[0].position, Vec2(10, 20));
  EXPECT_EQ(fingers[1].action, FingerAction::Move);

  input.InjectPointerButton(0, false);
  input.BeginFrame(0.016f);
  EXPECT_TRUE(input.PointerWentUp(0));
  EXPECT_FALSE(input.PointerWentDown(0));
  EXPECT_EQ(input.PointerDelta(), Vec2(0, 0));
  ASSERT_EQ(input.FingerEvents().size(), 1u);
  EXPECT_EQ(input.FingerEvents()[0].action, FingerAction::Up);

  // Moving with the button up is no finger.
  input.InjectPointerMove({50, 50});
  input.BeginFrame(0.016f);
  EXPECT_TRUE(input.FingerEvents().empty());
}

TEST(InputTouches, PhasesOverFrames) {
  Input input;
  input.InjectTouch(4, {100, 100}, TouchPhase::Began);
  input.BeginFrame(0.016f);
  ASSERT_EQ(input.Touches().size(), 1u);
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);

  // With no event for touch 4 in this frame, it stays listed and its phase falls back to
  // Stationary.
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::Stationary);

  input.InjectTouch(4, {130, 100}, TouchPhase::Moved);
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::Moved);
  EXPECT_EQ(input.FindTouch(4)->position, Vec2(130, 100));
  EXPECT_EQ(input.FindTouch(4)->start, Vec2(100, 100));

  // Ending somewhere new counts as a move first.
  input.InjectTouch(4, {140, 100}, TouchPhase::Ended);
  input.BeginFrame(0.016f);
  EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::Ended);
  ASSERT_EQ(input.FingerEvents().size(), 2u);
  EXPECT_EQ(input.FingerEvents()[0].action, FingerAction::Move);
  EXPECT_EQ(input.FingerEvents()[1].action, FingerAction::Up);

  // An ended touch can still be found in the frame that ended it and is gone from the next one on.
  input.BeginFrame(0.016f);
  EXPECT_TRUE(input.Touches().empty());
}

TEST(InputTouches, ReleaseAllLetsGoOfEverythingHeld) {
  Input input;
  input.InjectKey(Key::W, true);
  input.InjectPointerButton(0, true);
  input.InjectTouch(1, {5, 5}, TouchPhase::Began);
  input.BeginFrame(0.016f);
  input.InjectKey(Key::D, true);  // pressed in the same frame as the focus loss
  // Takes its turn in the queue after the press of D, so D goes down and is let go of within this
  // frame. Were it applied ahead of the queue, D would end up held.
  input.InjectReleaseAll();
  input.BeginFrame(0.016f);
  EXPECT_FALSE(input.KeyHeld(Key::W));
  EXPECT_TRUE(input.KeyWentUp(Key::W));
  EXPECT_TRUE(input.KeyWentDown(Key::D));
  EXPECT_FALSE(input.KeyHeld(Key::D));
  EXPECT_TRUE(input.PointerWentUp(0));
  EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Ended);
}

// ---- pan gesture ----

struct PanRecord {
  State state;
  Vec2 focus;
  // Movement since the previous report, or since touch-down for Began. Ended carries zero, because
  // a last move is reported on its own before it.
  Vec2 delta;
  friend bool operator==(const PanRecord&, const PanRecord&) = default;
};

// Lets a failed comparison print records readably. GoogleTest finds it by argument-dependent
// lookup, so it has to stay in the same namespace as PanRecord.
std::ostream& operator<<(std::ostream& out, const PanRecord& r) {
  return out << static_cast<int>(r.state) << " at (" << r.focus.x << ", " << r.focus.y
             << ") moved (" << r.delta.x << ", " << r.delta.y << ")";
}

// Wires one gesture into one Input and records its updates. The threshold of 0 makes a pan begin
// on touch-down unless a test raises it. The gesture is held by pointer so that a test can destroy
// it while the input lives on.
struct PanTest : ::testing::Test {
  Input input;
  std::unique_ptr<PanGesture> pan = std::make_unique<PanGesture>(0.0f);
  std::vector<PanRecord> heard;

  void SetUp() override {
    // The values are copied out during the callback because the gesture moves on: one frame can
    // report twice, and a later frame resets the state.
    pan->onStateUpdated.Add([this](PanGesture& g) {
      heard.push_back({g.GetState(), g.FocusPoint(), g.Delta()});
    });
    input.AddGesture(*pan);
  }
  void Frame() { input.BeginFrame(1.0f / 60); }
  // Runs a frame for each event, so successive calls land in successive frames. Tests that need
  // several events in one frame inject them directly and call Frame once.
  void Touch(int id, Vec2 at, TouchPhase phase) {
    input.InjectTouch(id, at, phase);
    Frame();
  }
  // Hands over the records and leaves the list empty, so each check sees only what came since the
  // last one.
  std::vector<PanRecord> Take() { return std::exchange(heard, {}); }
};

TEST_F(PanTest, ThresholdBeganExecutingEndedWithFocusAndDelta) {
  pan->threshold = 50;
  Touch(1, {100, 100}, TouchPhase::Began);
  Touch(1, {130, 100}, TouchPhase::Moved);  // 30 px: not yet
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(pan->GetState(), State::Possible);

  Touch(1, {160, 100}, TouchPhase::Moved);  // 60 px: begins here
  // The pan begins at the point that crossed the threshold, but its first delta covers the whole
  // way from touch-down: 160 - 100 = 60, including the 30 px that were not reported before.
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {160, 100}, {60, 0}}}));

  Frame();  // no movement, no update
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(pan->GetState(), State::Began);

  // Two moves in one frame are one update, at the last point.
  input.InjectTouch(1, {170, 110}, TouchPhase::Moved);
  input.InjectTouch(1, {180, 120}, TouchPhase::Moved);
  Frame();
  // The delta is taken from the last reported point, (180, 120) - (160, 100) = (20, 20); the point
  // between them gets no record.
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Executing, {180, 120}, {20, 20}}}));

  Touch(1, {180, 120}, TouchPhase::Ended);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Ended, {180, 120}, {0, 0}}}));
  EXPECT_EQ(pan->GetState(), State::Ended);
  // Ended lasts until the next frame, which puts the gesture back to Possible without calling the
  // listener.
  Frame();
  EXPECT_EQ(pan->GetState(), State::Possible);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PanTest, ZeroThresholdBeginsOnTouchDownWithoutMoving) {
  // A distance of 0 already meets a threshold of 0, so the touch-down itself begins the pan.
  Touch(1, {10, 10}, TouchPhase::Began);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {10, 10}, {0, 0}}}));
  EXPECT_EQ(pan->StartPoint(), Vec2(10, 10));
  Touch(1, {10, 10}, TouchPhase::Ended);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Ended, {10, 10}, {0, 0}}}));
  // A tap inside one frame still begins and ends.
  input.InjectTouch(2, {40, 40}, TouchPhase::Began);
  input.InjectTouch(2, {40, 40}, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {40, 40}, {0, 0}},
                                            {State::Ended, {40, 40}, {0, 0}}}));
}

TEST_F(PanTest, MovingAndLiftingInOneFrameReportsTheMoveBeforeTheEnd) {
  Touch(1, {0, 0}, TouchPhase::Began);
  Take();
  Touch(1, {25, 0}, TouchPhase::Ended);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Executing, {25, 0}, {25, 0}},
                                            {State::Ended, {25, 0}, {0, 0}}}));
}

TEST_F(PanTest, LiftedBeforeTheThresholdIsNoPan) {
  pan->threshold = 40;
  Touch(1, {0, 0}, TouchPhase::Began);
  // About 14 px from the start in a straight line, well short of 40.
  Touch(1, {10, 10}, TouchPhase::Moved);
  Touch(1, {10, 10}, TouchPhase::Ended);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(pan->GetState(), State::Possible);
  // The gesture has let go of the finger too, so it is not left following one that has been
  // lifted.
  EXPECT_FALSE(pan->Finger().has_value());
}

TEST_F(PanTest, FirstFingerWinsAndOthersWaitForANewTouch) {
  // Both go down in the same frame, so the order of injection decides which one is followed.
  input.InjectTouch(1, {0, 0}, TouchPhase::Began);
  input.InjectTouch(2, {500, 500}, TouchPhase::Began);
  Frame();
  Touch(2, {600, 500}, TouchPhase::Moved);  // not the followed finger
  Touch(1, {0, 30}, TouchPhase::Moved);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {0, 0}, {0, 0}},
                                            {State::Executing, {0, 30}, {0, 30}}}));
  Touch(1, {0, 30}, TouchPhase::Ended);
  Take();
  // Finger 2 was down before the pan ended: it does not take over.
  Touch(2, {700, 500}, TouchPhase::Moved);
  EXPECT_TRUE(Take().empty());
  // Finger 2 is still down here; only a fresh touch-down can start the next pan.
  Touch(3, {1, 1}, TouchPhase::Began);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {1, 1}, {0, 0}}}));
  EXPECT_EQ(pan->Finger(), 3);
}

TEST_F(PanTest, ANewPanCanStartInTheFrameTheLastOneEnded) {
  pan->threshold = 20;
  Touch(1, {0, 0}, TouchPhase::Began);
  Touch(1, {0, 50}, TouchPhase::Moved);
  Take();
  input.InjectTouch(1, {0, 50}, TouchPhase::Ended);
  // The end of finger 1 is queued first, so the gesture is free again when finger 2 comes down,
  // unlike a finger that was already down before the end. The move of 30 px then passes the
  // threshold of 20 within the same frame.
  input.InjectTouch(2, {500, 0}, TouchPhase::Began);
  input.InjectTouch(2, {530, 0}, TouchPhase::Moved);
  Frame();
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Ended, {0, 50}, {0, 0}},
                                            {State::Began, {530, 0}, {30, 0}}}));
  EXPECT_EQ(pan->Finger(), 2);
}

TEST_F(PanTest, TheMouseIsAFinger) {
  // Queued before the button, because the mouse finger goes down where the pointer is at that
  // moment.
  input.InjectPointerMove({300, 400});
  input.InjectPointerButton(0, true);
  Frame();
  input.InjectPointerMove({320, 400});
  Frame();
  input.InjectPointerButton(0, false);
  Frame();
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {300, 400}, {0, 0}},
                                            {State::Executing, {320, 400}, {20, 0}},
                                            {State::Ended, {320, 400}, {0, 0}}}));
}

TEST_F(PanTest, IgnoredStartsNeverPan) {
  // The test looks at the touch-down point only: x = 50 is refused for the whole life of that
  // touch, while x = 200 is accepted even though finger 1 has not been lifted.
  pan->SetIgnoreStart([](Vec2 p) { return p.x < 100; });
  Touch(1, {50, 50}, TouchPhase::Began);
  Touch(1, {300, 50}, TouchPhase::Moved);  // moving off the ignored area changes nothing
  EXPECT_TRUE(Take().empty());
  Touch(2, {200, 50}, TouchPhase::Began);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Began, {200, 50}, {0, 0}}}));
}

TEST_F(PanTest, RegisteringTwiceUpdatesOnceAndRemovingMidPanEndsIt) {
  // SetUp has already added this gesture, so a second add must leave a single entry.
  input.AddGesture(*pan);
  EXPECT_EQ(input.GestureCount(), 1u);
  Touch(1, {0, 0}, TouchPhase::Began);
  Touch(1, {5, 0}, TouchPhase::Moved);
  EXPECT_EQ(Take().size(), 2u);

  // Removal reports Ended at once, without waiting for a frame and at the last known point, so a
  // listener that saw the pan begin also sees it close.
  input.RemoveGesture(*pan);
  EXPECT_EQ(Take(), (std::vector<PanRecord>{{State::Ended, {5, 0}, {0, 0}}}));
  Touch(1, {50, 0}, TouchPhase::Moved);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(input.HasGesture(*pan));
}

TEST_F(PanTest, ADestroyedGestureDropsOut) {
  // Destroyed without a call to RemoveGesture; the next frame has to run without touching it.
  pan.reset();
  Touch(1, {0, 0}, TouchPhase::Began);
  EXPECT_EQ(input.GestureCount(), 0u);
  EXPECT_TRUE(heard.empty());
}

// ---- in the world ----

struct ReadsKeys : host::Behaviour {
  std::vector<bool> wentDown;
  // Asks from inside OnFrame, so the answers show that the world plays the injected events before
  // it runs its behaviours. There is one entry for each frame.
  void OnFrame() override { wentDown.push_back(GetWorld().GetInput().KeyWentDown(Key::Return)); }
};

TEST(InputInWorld, BehavioursSeeThisFramesEvents) {
  host::World world;
  auto& reader = world.CreateObject("reader").Add<ReadsKeys>();
  world.Frame(1.0f / 60);
  // Injected between two frames: the second sees the press, and the third sees none because the
  // key is merely still held.
  world.GetInput().InjectKey(Key::Return, true);
  world.Frame(1.0f / 60);
  world.Frame(1.0f / 60);
  EXPECT_EQ(reader.wentDown, (std::vector<bool>{false, true, false}));
}

}  // namespace

/*
 * Runs animator controllers written as JSON in a small world and checks states, clip events, poses
 * and load errors. Load turns the text into a shared controller, an Animator plays it as the
 * world's frames advance, and receivers on the same object write the events they hear into a
 * journal. Most fixture tests set parameters first, then run frames, because transitions are taken
 * during a frame; Play is the exception and enters at once. Comparing whole journals checks order
 * as well as presence. The last test feeds broken controllers to the loader and checks the error
 * it throws.
 */
#include "host/animation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/assets.h"
#include "host/log.h"
#include "host/world.h"
#include "support/host/temp_dir.h"

namespace host {
namespace {

// With clips of 1 s, one frame is a tenth of normalized time, which keeps the expected values easy
// to follow.
constexpr float kFrame = 0.1f;

// An enemy-like controller: idle, walk, a one-shot attack with timed events, death and a hurt
// state any state can jump to.
constexpr const char* kEnemy = R"({
  "parameters": [
    {"name": "Attack", "type": "trigger"}, {"name": "Death", "type": "trigger"},
    {"name": "Damaged", "type": "trigger"}, {"name": "isMoving", "type": "bool"},
    {"name": "Run", "type": "float", "default": 0.5}, {"name": "Combo", "type": "int", "default": 2}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Walk", "length": 0.5, "loop": true,
     "events": [{"time": 0.25, "call": "Step", "arg": 1}, {"time": 0, "call": "Step", "arg": 0}]},
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Attack", "length": 1,
     "events": [{"time": 0, "call": "Begin"}, {"time": 0.45, "call": "Hit"},
                {"time": 0.85, "call": "End"}]},
    {"name": "Hurt", "length": 0.3},
    {"name": "Death", "length": 1}
  ],
  "transitions": [
    {"from": "any", "to": "Death", "when": [{"param": "Death"}]},
    {"from": "any", "to": "Hurt", "when": [{"param": "Damaged"}], "reenter": true},
    {"from": "Hurt", "to": "Idle", "exitTime": 1},
    {"from": "Idle", "to": "Attack", "when": [{"param": "Attack"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Walk", "when": [{"param": "isMoving", "is": true}]},
    {"from": "Walk", "to": "Idle", "when": [{"param": "isMoving", "is": false}]}
  ]
})";

// A bad controller makes this throw an AssetError carrying the name "test.json", which the last
// test relies on.
std::shared_ptr<const AnimatorController> Load(const std::string& text) {
  return std::make_shared<const AnimatorController>(
      ReadRecord<AnimatorController>(ParseJson(text, "test.json"), "test.json"));
}

// The enemy's relay: writes each clip event it hears into a journal, and runs an optional
// action on "Hit".
class Relay : public Behaviour, public AnimationEventReceiver {
 public:
  // The journal is held by reference and must outlive any event the relay can still hear.
  explicit Relay(std::vector<std::string>& journal) : journal_(journal) {
    Bind("Begin", [this] { journal_.push_back("Begin"); });
    Bind("Hit", [this] {
      journal_.push_back("Hit");
      // Runs after "Hit" is written, so the journal shows the hit even when the action destroys
      // the animator.
      if (onHit) onHit();
    });
    Bind("End", [this] { journal_.push_back("End"); });
    Bind("Step", [this](int foot) { journal_.push_back("Step" + std::to_string(foot)); });
  }
  std::function<void()> onHit;

 private:
  std::vector<std::string>& journal_;
};

// The relay and the animator sit on the same object, which is how clip events reach the relay. The
// members are initialised in the order they are declared, so world_ and journal_ have to stay
// above the references built from them.
class AnimatorTest : public testing::Test {
 protected:
  AnimatorTest()
      : object_(world_.CreateObject("Goblin")),
        relay_(object_.Add<Relay>(journal_)),
        animator_(object_.Add<Animator>(Load(kEnemy))) {}

  void Frames(int count) { world_.Frames(count, kFrame); }

  World world_;
  std::vector<std::string> journal_;
  SceneObject& object_;
  Relay& relay_;
  Animator& animator_;
};

using Journal = std::vector<std::string>;

TEST_F(AnimatorTest, TriggerPlaysAttackWhoseEventsFireOnTimeThenExitTimeReturnsToIdle) {
  EXPECT_EQ(animator_.CurrentState(), "Idle");
  Frames(1);
  // Idle takes no time to leave: the whole next frame is spent in Attack, so its time is 0.1 after
  // one frame.
  animator_.SetTrigger("Attack");
  // Per frame of attack: the events heard so far (Begin at 0, Hit at 0.45, End at 0.85).
  const std::size_t heard[] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
  for (int frame = 0; frame < 9; ++frame) {
    Frames(1);
    EXPECT_EQ(animator_.CurrentState(), "Attack") << frame;
    EXPECT_NEAR(animator_.NormalizedTime(), 0.1f * (frame + 1), 1e-4f);
    EXPECT_EQ(journal_.size(), heard[frame]) << "after attack frame " << frame + 1;
  }
  EXPECT_FALSE(animator_.GetBool("Attack"));  // used up by the transition
  // The tenth frame brings the clip to 1.0, where the exit time sends it back to Idle.
  Frames(1);
  EXPECT_EQ(animator_.CurrentState(), "Idle");
  Frames(30);
  EXPECT_EQ(journal_, (Journal{"Begin", "Hit", "End"}));
}

TEST_F(AnimatorTest, LoopingClipFiresEachEventOncePerLoopInTimeOrder) {
  animator_.SetBool("isMoving", true);
  world_.Frames(39, 0.05f);  // 1.95 s of walking: loops start at 0, 0.5, 1 and 1.5
  EXPECT_EQ(journal_, (Journal{"Step0", "Step1", "Step0", "Step1", "Step0", "Step1", "Step0",
                               "Step1"}));
  // Normalized time keeps counting past 1 in a loop: the whole part is the number of finished
  // plays, so 3.9 means three plays and nine tenths of the fourth.
  EXPECT_NEAR(animator_.NormalizedTime(), 1.95f / 0.5f, 1e-3f);

  // One long frame crosses several loops and still fires every step, in order.
  journal_.clear();
  world_.Frame(1.2f);  // walk time 1.95 -> 3.15
  // The frame passes 2.0, 2.25, 2.5, 2.75 and 3.0, which gives five steps starting with foot 0.
  EXPECT_EQ(journal_, (Journal{"Step0", "Step1", "Step0", "Step1", "Step0"}));
}

TEST(AnimatorLoops, ExitTimeCutsTheClipWhereItFallsAndTheFrameCarriesOn) {
  const struct {
    const char* exitTime;
    std::vector<std::string> heard;
    float restTime;  // normalized time of Rest after the frame
  } cases[] = {
      // Two whole plays: leaving at the end of a loop does not start the next one.
      {"2", {"Begin", "Hit", "End", "Begin", "Hit", "End"}, 0.3f},
      // Mid-loop: the second Hit (at 0.9 s) is past the exit.
      {"1.6", {"Begin", "Hit", "End", "Begin"}, 0.5f},
  };
  for (const auto& c : cases) {
    World world;
    SceneObject& object = world.CreateObject("Top");
    std::vector<std::string> journal;
    object.Add<Relay>(journal);
    // No defaultState is given, and the animator starts in Spin, the first state listed.
    Animator& animator = object.Add<Animator>(Load(std::string(R"({
      "states": [{"name": "Spin", "length": 0.5, "loop": true,
                  "events": [{"time": 0, "call": "Begin"}, {"time": 0.4, "call": "Hit"},
                             {"time": 0.5, "call": "End"}]},
                 {"name": "Rest", "length": 1, "loop": true}],
      "transitions": [{"from": "Spin", "to": "Rest", "exitTime": )") + c.exitTime + "}]}"));
    world.Frame(1.3f);
    EXPECT_EQ(journal, c.heard) << c.exitTime;
    EXPECT_EQ(animator.CurrentState(), "Rest");
    EXPECT_NEAR(animator.NormalizedTime(), c.restTime, 1e-4f) << c.exitTime;
  }
}

// A looping clip of 1e-30 s plays 1e29 times in a frame: more plays than an int64 counts.
TEST(AnimatorLoops, AClipFarShorterThanTheFrameKeepsPlayingWithoutOverflow) {
  World world;
  SceneObject& object = world.CreateObject("Top");
  std::vector<std::string> journal;
  object.Add<Relay>(journal);
  Animator& animator = object.Add<Animator>(Load(R"({
    "states": [{"name": "Buzz", "length": 1e-30, "loop": true,
                "events": [{"time": 0, "call": "Begin"}]}]})"));
  world.Frame(0.5f);
  // The exact number is left open; what matters is that the frame ends and that some events were
  // heard.
  const std::size_t heard = journal.size();
  EXPECT_GT(heard, 0u);
  // Past what can be counted one play at a time, its events wait for the next entry.
  world.Frames(2, 0.5f);
  EXPECT_EQ(animator.CurrentState(), "Buzz");
  EXPECT_EQ(journal.size(), heard);
  // Entering the state again starts its time from 0, and its events are heard once more.
  animator.Play("Buzz");
  world.Frame(0.5f);
  EXPECT_GT(journal.size(), heard);
}

TEST_F(AnimatorTest, PlayEntersAtOnceAndWaitsWhenAskedDuringAnEntry) {
  animator_.Play("Attack");
  EXPECT_EQ(animator_.CurrentState(), "Attack");
  // No frame has run yet, so the event at time 0 was fired from inside Play itself.
  EXPECT_EQ(journal_, (Journal{"Begin"}));
  Frames(2);
  animator_.Play("Attack");  // again, from the start
  EXPECT_EQ(animator_.NormalizedTime(), 0);
  EXPECT_EQ(journal_, (Journal{"Begin", "Begin"}));

  // A state behaviour that sends Hurt straight back to Idle: Hurt's entry completes first.
  struct Bounce : StateBehaviour {
    // Asks for another state while Hurt is still being entered.
    void OnStateEnter(Animator& a) override { a.Play("Idle"); }
  };
  animator_.AddStateBehaviour<Bounce>("Hurt");
  std::vector<std::string> changes;
  animator_.onStateChanged.Add([&](const std::string& from, const std::string& to) {
    changes.push_back(from + ">" + to);
  });
  // Attack has no transition of its own on Damaged; the one from any state applies. The order of
  // the two changes shows that Hurt was announced before the request for Idle was carried out.
  animator_.SetTrigger("Damaged");
  Frames(1);
  EXPECT_EQ(changes, (Journal{"Attack>Hurt", "Hurt>Idle"}));
  EXPECT_EQ(animator_.CurrentState(), "Idle");
}

// Changes one parameter of each kind and leaves a trigger pending, so that Rebind has something to
// undo in each. Run and Combo go back to the defaults in the controller, 0.5 and 2, and the bool
// and the trigger to false.
TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateAndValues) {
  Frames(1);
  animator_.SetBool("isMoving", true);
  animator_.SetFloat("Run", 3);
  animator_.SetInteger("Combo", 7);
  Frames(3);
  animator_.SetTrigger("Attack");  // pending: Walk has no attack transition
  ASSERT_EQ(animator_.CurrentState(), "Walk");
  ASSERT_TRUE(animator_.GetBool("Attack"));

  animator_.Rebind();
  EXPECT_EQ(animator_.CurrentState(), "Idle");
  EXPECT_EQ(animator_.NormalizedTime(), 0);
  EXPECT_FALSE(animator_.GetBool("isMoving"));
  EXPECT_EQ(animator_.GetFloat("Run"), 0.5f);
  EXPECT_EQ(animator_.GetInteger("Combo"), 2);
  EXPECT_FALSE(animator_.GetBool("Attack"));
  // Had isMoving or the trigger survived, these frames would have left Idle.
  Frames(5);
  EXPECT_EQ(animator_.CurrentState(), "Idle");
  EXPECT_NEAR(animator_.NormalizedTime(), 0.5f, 1e-4f);

  // Rebind mid-clip: the rest of the clip never plays, the next entry starts from 0.
  journal_.clear();
  animator_.SetTrigger("Attack");
  Frames(2);
  animator_.Rebind();
  // Two seconds would be enough for Hit and End if any of the attack were still pending.
  Frames(20);
  EXPECT_EQ(journal_, (Journal{"Begin"}));
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEarlySoLaterEventsNeverFire) {
  std::vector<std::string> changes;
  // Added before the first frame, so it also hears the first entry, which has an empty name for
  // the state left.
  animator_.onStateChanged.Add([&](const std::string& from, const std::string& to) {
    changes.push_back(from + ">" + to);
  });
  animator_.SetTrigger("Attack");
  // Stops at 0.3 s of the attack, ahead of Hit at 0.45.
  Frames(3);
  animator_.SetTrigger("Death");
  Frames(1);
  EXPECT_EQ(animator_.CurrentState(), "Death");
  EXPECT_FALSE(animator_.GetBool("Death"));
  // Death has no way out here without a new trigger, so the animator stays in it after its 1 s
  // clip has ended.
  Frames(20);
  EXPECT_EQ(journal_, (Journal{"Begin"}));
  EXPECT_EQ(changes, (Journal{">Idle", "Idle>Attack", "Attack>Death"}));

  // Without "reenter" an any-state transition does not enter its own state again, and its
  // trigger stays set for later.
  animator_.SetTrigger("Death");
  Frames(1);
  EXPECT_EQ(changes.size(), 3u);
  EXPECT_TRUE(animator_.GetBool("Death"));
}

TEST_F(AnimatorTest, ReenteringAnyStateTransitionRestartsItsState) {
  Frames(1);
  animator_.SetTrigger("Damaged");
  Frames(2);
  ASSERT_EQ(animator_.CurrentState(), "Hurt");
  EXPECT_NEAR(animator_.NormalizedTime(), 0.2f / 0.3f, 1e-4f);
  animator_.SetTrigger("Damaged");
  // A restart leaves 0.1 s on the clock. Without one the clip would have reached its 0.3 s end in
  // this frame and gone to Idle.
  Frames(1);
  EXPECT_EQ(animator_.CurrentState(), "Hurt");
  EXPECT_NEAR(animator_.NormalizedTime(), 0.1f / 0.3f, 1e-4f);
  Frames(3);  // exit time 1 of the 0.3 s clip
  EXPECT_EQ(animator_.CurrentState(), "Idle");
}

TEST_F(AnimatorTest, TriggersWaitUntilATransitionUsesThemAndChainsRunInOneFrame) {
  animator_.SetBool("isMoving", true);
  Frames(2);
  // Walk has no transition on Attack, so the trigger is neither used nor dropped while walking.
  animator_.SetTrigger("Attack");
  Frames(3);
  EXPECT_EQ(animator_.CurrentState(), "Walk");
  EXPECT_TRUE(animator_.GetBool("Attack"));

  // Walk -> Idle -> Attack in the same frame, the trigger used by the second step.
  animator_.SetBool("isMoving", false);
  Frames(1);
  EXPECT_EQ(animator_.CurrentState(), "Attack");
  EXPECT_FALSE(animator_.GetBool("Attack"));
  EXPECT_EQ(journal_.back(), "Begin");

  // A trigger taken back before the frame does nothing.
  Frames(10);
  ASSERT_EQ(animator_.CurrentState(), "Idle");
  animator_.SetTrigger("Attack");
  animator_.ResetTrigger("Attack");
  Frames(3);
  EXPECT_EQ(animator_.CurrentState(), "Idle");
}

// The three ways of stopping time are tried in turn. Each must keep both the state and the clip
// time, so that the attack goes on from 0.2 where it was left.
TEST_F(AnimatorTest, TimeScaleZeroDisabledOrInactiveAnimatorsAreFrozen) {
  Frames(1);
  animator_.SetTrigger("Attack");
  world_.GetTime().SetScale(0);
  // A frame of zero length does not even take a waiting transition: the trigger set above stays
  // pending until the scale is back at 1.
  Frames(10);
  EXPECT_EQ(animator_.CurrentState(), "Idle");
  EXPECT_NEAR(animator_.NormalizedTime(), 0.1f, 1e-4f);
  world_.GetTime().SetScale(1);
  Frames(2);
  EXPECT_EQ(animator_.CurrentState(), "Attack");
  EXPECT_NEAR(animator_.NormalizedTime(), 0.2f, 1e-4f);

  animator_.SetEnabled(false);
  Frames(10);
  EXPECT_NEAR(animator_.NormalizedTime(), 0.2f, 1e-4f);
  animator_.SetEnabled(true);
  object_.SetActive(false);
  Frames(10);
  EXPECT_NEAR(animator_.NormalizedTime(), 0.2f, 1e-4f);
  object_.SetActive(true);
  Frames(3);
  EXPECT_NEAR(animator_.NormalizedTime(), 0.5f, 1e-4f);
  // The clip went from 0.2 to 0.5 after the pauses and passed Hit once; Begin was not fired again.
  EXPECT_EQ(journal_, (Journal{"Begin", "Hit"}));

  // Half speed.
  animator_.SetSpeed(0.5f);
  // Two frames of 0.1 s at half speed add 0.1 s to the clip.
  Frames(2);
  EXPECT_NEAR(animator_.NormalizedTime(), 0.6f, 1e-4f);
}

TEST_F(AnimatorTest, HandlerThatSetsATriggerLeavesTheStateAtTheEventsTime) {
  // The trigger is set in the middle of a frame, and the transition is taken right after the event
  // rather than in the next frame.
  relay_.onHit = [this] { animator_.SetTrigger("Death"); };
  animator_.SetTrigger("Attack");
  Frames(5);  // Hit at 0.45
  EXPECT_EQ(animator_.CurrentState(), "Death");
  // The rest of the frame played in Death: 0.05 s of it.
  EXPECT_NEAR(animator_.NormalizedTime(), 0.05f, 1e-4f);
  // Long enough to reach End at 0.85 if the attack had gone on.
  Frames(20);
  EXPECT_EQ(journal_, (Journal{"Begin", "Hit"}));
}

TEST_F(AnimatorTest, HandlerMayDestroyTheAnimatorOrAnotherAnimatedObject) {
  // Another enemy, advanced after this one, killed by this one's hit.
  std::vector<std::string> otherJournal;
  SceneObject& other = world_.CreateObject("Orc");
  other.Add<Relay>(otherJournal);
  Animator& otherAnimator = other.Add<Animator>(Load(kEnemy));
  otherAnimator.SetTrigger("Attack");
  animator_.SetTrigger("Attack");
  relay_.onHit = [this, &other] { world_.DestroyNow(other); };
  // Both attacks reach 0.45 in the fifth frame. This animator is advanced first and destroys the
  // orc before the orc's own Hit, so the other journal stops at Begin.
  Frames(5);
  EXPECT_EQ(otherJournal, (Journal{"Begin"}));
  EXPECT_EQ(world_.FindAll<Animator>().size(), 1u);

  // This time the handler destroys its own animator part-way through a long frame.
  journal_.clear();
  // Leaves the attack that is still running, so that the trigger starts a new one from 0.
  animator_.Rebind();
  animator_.SetTrigger("Attack");
  // The old action must be replaced before the next Hit, because it refers to the orc, which is
  // gone.
  relay_.onHit = [this] { world_.DestroyNow(animator_); };
  // The frame is longer than the whole attack, so End would be heard if the animator went on after
  // its destruction. The animator_ reference must not be used from here on.
  world_.Frame(3.0f);
  EXPECT_EQ(journal_, (Journal{"Begin", "Hit"}));
  EXPECT_EQ(object_.Get<Animator>(), nullptr);
  Frames(3);
  EXPECT_EQ(AnimatorSystem::Of(world_).AnimatorCount(), 0u);
}

// Removes its own object when hit, at once.
class Fragile : public Behaviour, public AnimationEventReceiver {
 public:
  Fragile() {
    // This destroys the object that holds both this receiver and the animator calling it, so
    // nothing may follow the call in the handler.
    Bind("Hit", [this] { GetWorld().DestroyNow(Owner()); });
  }
};

TEST_F(AnimatorTest, HandlerMayRemoveItsOwnObject) {
  LogCapture log;  // Fragile answers only Hit
  // Deferred: the frame finishes, then the object goes.
  relay_.onHit = [this] { world_.Destroy(object_); };
  // A Ref turns false once its object is gone, which the plain references of the fixture cannot
  // show.
  Ref<SceneObject> goblin(object_);
  animator_.SetTrigger("Attack");
  // The frame covers Hit at 0.45 and End at 0.85 but stops before the clip's end. After it,
  // object_, relay_ and animator_ no longer refer to anything that exists.
  world_.Frame(0.9f);
  EXPECT_FALSE(goblin);
  EXPECT_EQ(journal_, (Journal{"Begin", "Hit", "End"}));  // the frame played out first

  // At once, from inside the handler.
  SceneObject& vase = world_.CreateObject("Vase");
  vase.Add<Fragile>();
  vase.Add<Animator>(Load(kEnemy)).SetTrigger("Attack");
  Ref<SceneObject> held(vase);
  world_.Frame(2.0f);
  EXPECT_FALSE(held);
  // Two more frames check that the world still runs after losing an object in the middle of an
  // event.
  Frames(2);
}

// Writes every call it gets, with the animator's state and time, into a journal.
class StateNotes : public StateBehaviour {
 public:
  explicit StateNotes(std::vector<std::string>& journal) : journal_(journal) {}
  void OnStateEnter(Animator& a) override { Note("enter", a); }
  void OnStateUpdate(Animator& a) override { Note("update", a); }
  void OnStateExit(Animator& a) override { Note("exit", a); }

 private:
  // Time is written in rounded tenths of the clip. Adding 0.5 before the cast keeps a value such
  // as 0.0999 from being cut down to 0.
  void Note(const char* what, Animator& a) {
    journal_.push_back(std::string(what) + " " + a.CurrentState() + " " +
                       std::to_string(static_cast<int>(a.NormalizedTime() * 10 + 0.5f)));
  }
  std::vector<std::string>& journal_;
};

TEST_F(AnimatorTest, StateBehavioursHearEnterUpdateAndExitInOrder) {
  // The notes go into the same journal as the relay's events, so one comparison shows how calls
  // and events interleave.
  animator_.AddStateBehaviour<StateNotes>("Attack", journal_);
  animator_.AddStateBehaviour<StateNotes>("Idle", journal_);
  Frames(1);
  EXPECT_EQ(journal_, (Journal{"enter Idle 0", "update Idle 1"}));
  journal_.clear();
  animator_.SetTrigger("Attack");
  Frames(2);
  // Events at time 0 come after the enter call.
  EXPECT_EQ(journal_, (Journal{"exit Idle 1", "enter Attack 0", "Begin", "update Attack 1",
                               "update Attack 2"}));
  journal_.clear();
  // The clip goes from 0.2 to 1.0. Seven frames end inside Attack; the eighth lands on the exit,
  // so its only update goes to Idle, at time 0.
  Frames(8);
  ASSERT_EQ(animator_.CurrentState(), "Idle");
  EXPECT_EQ(journal_.size(), 12u);  // 7 updates, Hit, End, exit, enter, then the Idle update
  EXPECT_EQ(journal_[journal_.size() - 3], "exit Attack 10");
  EXPECT_EQ(journal_[journal_.size() - 2], "enter Idle 0");
  EXPECT_EQ(journal_.back(), "update Idle 0");

  journal_.clear();
  animator_.Rebind();
  // Rebind calls exit at once, but enter waits for the next frame, although CurrentState already
  // names Idle.
  EXPECT_EQ(journal_, (Journal{"exit Idle 0"}));
  Frames(1);
  EXPECT_EQ(journal_, (Journal{"exit Idle 0", "enter Idle 0", "update Idle 1"}));
}

TEST_F(AnimatorTest, UnknownNamesAndMissingReceiversAreLoggedOnce) {
  LogCapture log;
  animator_.SetBool("isMovng", true);
  // Each mistake is made twice to show that the second one adds no line. Reading the unknown name
  // with GetBool gives false and adds none either, so three errors remain.
  animator_.SetBool("isMovng", true);
  EXPECT_FALSE(animator_.GetBool("isMovng"));
  animator_.SetFloat("isMoving", 1);  // wrong kind
  animator_.SetFloat("isMoving", 1);
  animator_.Play("Fly");
  animator_.Play("Fly");
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_TRUE(log.ContainsError("isMovng"));
  EXPECT_TRUE(log.ContainsError("it is a bool parameter"));
  EXPECT_TRUE(log.ContainsError("Fly"));
  EXPECT_EQ(animator_.CurrentState(), "Idle");

  // Steps over many loops with nobody listening: one line.
  log.Clear();
  SceneObject& deaf = world_.CreateObject("Deaf");
  Animator& walker = deaf.Add<Animator>(Load(kEnemy));
  walker.SetBool("isMoving", true);
  // Three seconds of a 0.5 s loop with two steps in each play. The goblin is still in the world
  // but stays in Idle, which has no events.
  Frames(30);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.ContainsError("animator on 'Deaf'"));
  EXPECT_TRUE(log.ContainsError("\"Step\""));
}

class Hero : public Behaviour, public AnimationEventReceiver {
 public:
  Hero() {
    // The parameter type of each handler decides which event arguments it can take.
    Bind("EnableSwordCollider",
         [this](bool on) { notes.push_back(on ? "sword on" : "sword off"); });
    Bind("TriggerAnimPlayFx", [this](int fx) { notes.push_back("fx " + std::to_string(fx)); });
    Bind("Lean", [this](float amount) { notes.push_back("lean " + std::to_string(amount)); });
    Bind("Say", [this](const std::string& line) { notes.push_back("say " + line); });
  }
  std::vector<std::string> notes;
};

class Shadow : public Behaviour, public AnimationEventReceiver {
 public:
  explicit Shadow(std::vector<std::string>& notes) : notes_(notes) {
    // Takes no parameter, so it hears the event whatever argument the clip gives.
    Bind("TriggerAnimPlayFx", [this] { notes_.push_back("shadow"); });
  }

 private:
  std::vector<std::string>& notes_;
};

// Events go to the receivers in the order they were added, hero first, so "fx 3" comes before
// "shadow". A whole number is accepted where a float is wanted: 2 arrives as 2.0. The string "big"
// does not fit the hero's int handler, but the shadow still hears both of those events.
TEST(AnimatorEvents, ArgumentsReachHandlersByKindAndEveryReceiverHearsIt) {
  World world;
  SceneObject& object = world.CreateObject("Hero");
  Hero& hero = object.Add<Hero>();
  object.Add<Shadow>(hero.notes);
  Animator& animator = object.Add<Animator>(Load(R"({
    "states": [{"name": "Slash", "length": 1, "events": [
      {"time": 0.1, "call": "EnableSwordCollider", "arg": true},
      {"time": 0.2, "call": "TriggerAnimPlayFx", "arg": 3},
      {"time": 0.3, "call": "Lean", "arg": 2},
      {"time": 0.4, "call": "Lean", "arg": 0.5},
      {"time": 0.5, "call": "Say", "arg": "ha"},
      {"time": 0.6, "call": "EnableSwordCollider", "arg": false},
      {"time": 0.7, "call": "TriggerAnimPlayFx", "arg": "big"},
      {"time": 0.8, "call": "TriggerAnimPlayFx", "arg": "big"}]}]})"));
  LogCapture log;
  world.Frame(1.0f);
  EXPECT_EQ(hero.notes, (Journal{"sword on", "fx 3", "shadow", "lean 2.000000", "lean 0.500000",
                                 "say ha", "sword off", "shadow", "shadow"}));
  // The hero cannot take a string as an int; said once.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.ContainsError("gives the string \"big\" but its receiver takes an int"));
  EXPECT_EQ(animator.CurrentState(), "Slash");
}

TEST(AnimatorPose, TracksPoseAChildAndStatesWithoutThemLeaveItAtRest) {
  World world;
  SceneObject& knight = world.CreateObject("Knight");
  SceneObject& sword = knight.CreateChild("Body").CreateChild("Sword");
  // This is the rest position that the sword must return to once no track moves it.
  sword.GetTransform().SetLocalPosition(Vec3(0.5f, 0, 0));
  Animator& animator = knight.Add<Animator>(Load(R"({
    "parameters": [{"name": "Attack", "type": "trigger"}],
    "states": [
      {"name": "Idle", "length": 1, "loop": true},
      {"name": "Swing", "length": 1, "pose": [
        {"path": "Body/Sword", "rotation": [[0, 0, 0, 0], [1, 90, 0, 0]],
         "position": [[0, 0.5, 0, 0], [0.5, 0.5, 2, 0]]},
        {"path": "Body/Shield", "scale": [[0, 1, 1, 1]]}]}],
    "transitions": [{"from": "Idle", "to": "Swing", "when": [{"param": "Attack"}]},
                    {"from": "Swing", "to": "Idle", "exitTime": 1}]})"));
  // Opened before the first frame, so it catches the complaint about the child that is not there.
  LogCapture log;
  animator.SetTrigger("Attack");
  world.Frames(5, kFrame);
  const Transform& t = sword.GetTransform();
  // Swing has played 0.5 s. The position has reached its last key, y = 2, and the rotation is
  // halfway to 90 degrees.
  EXPECT_NEAR(t.LocalPosition().y, 2, 1e-4f);
  const Quat expected = EulerDegrees(45, 0, 0);
  // A quaternion and its negative are the same rotation, so the size of the dot product is
  // compared and not its sign.
  EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), expected)), 1, 1e-5f);
  world.Frames(2, kFrame);
  // At 0.7 s the turn is 0.7 * 90 = 63 degrees.
  EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), EulerDegrees(63, 0, 0))), 1, 1e-5f);
  EXPECT_NEAR(t.LocalPosition().y, 2, 1e-4f);  // held after its last key

  // The clip would be at 1.1 s, past its exit, so 0.1 s of Idle has been played, and Idle has no
  // pose tracks.
  world.Frames(4, kFrame);  // back in Idle
  ASSERT_EQ(animator.CurrentState(), "Idle");
  EXPECT_NEAR(glm::distance(t.LocalPosition(), Vec3(0.5f, 0, 0)), 0, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), QuatIdentity())), 1, 1e-6f);
  ASSERT_EQ(log.Errors().size(), 1u);  // the missing shield, once
  EXPECT_TRUE(log.ContainsError("Body/Shield"));
}

TEST(AnimatorAssets, ControllersLoadThroughAssetsAndAreShared) {
  namespace fs = std::filesystem;
  const testing_support::TempDir temp("shardkeep_anim");
  ASSERT_TRUE(temp.Ok());
  const fs::path root = temp.Path() / "assets";
  fs::create_directories(root / "animators");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(root / "animators" / "enemy.json") << kEnemy;
  {
    Assets assets(root);
    auto first = assets.Load<AnimatorController>("animators/enemy.json");
    auto second = assets.Load<AnimatorController>("animators/enemy.json");
    // Compares pointers: the second load must return the same controller, not an equal copy.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->States().size(), 5u);
    EXPECT_EQ(first->States()[first->DefaultState()].name, "Idle");
    // The source name leaves out the temporary directory.
    EXPECT_EQ(first->Source(), "assets/animators/enemy.json");
    // Events come sorted by time whatever their order in the file.
    const auto& walk = first->States()[first->FindState("Walk")];
    EXPECT_EQ(walk.events[0].time, 0);
    // In the text the step with argument 1 comes first, at 0.25; sorted, it is second. std::get
    // would throw if a whole number were not stored as an int.
    EXPECT_EQ(std::get<int>(walk.events[1].argument), 1);
  }
}

// Two states and three parameters, plus `more` fields.
std::string Base(const std::string& more) {
  // The extra text is pasted right after the parameter list, so it has to begin with a comma or be
  // empty.
  return R"({"states": [{"name": "Idle", "length": 1}, {"name": "Run", "length": 0.5}],)"
         R"( "parameters": [{"name": "Go", "type": "trigger"}, {"name": "fast", "type": "bool"},)"
         R"( {"name": "speed", "type": "float"}])" +
         more + "}";
}
// Wraps the fields in a list of one, so errors in them are reported under transitions[0].
std::string Transition(const std::string& fields) {
  return Base(R"(, "transitions": [{)" + fields + "}]");
}
// A transition from Idle to Run on one condition.
std::string When(const std::string& condition) {
  return Transition(R"("from": "Idle", "to": "Run", "when": [)" + condition + "]");
}
// One state, Idle, one second long, with more fields.
std::string Idle(const std::string& fields) {
  // The fields go inside the state object and also begin with a comma. The clip is 1 s long, which
  // is why a pose key at time 2 counts as outside it.
  return R"({"states": [{"name": "Idle", "length": 1)" + fields + "}]}";
}
std::string Parameters(const std::string& list) {
  return R"({"states": [{"name": "Idle", "length": 1}], "parameters": [)" + list + "]}";
}

// Each row breaks one rule and gives the path of the field to blame. A missing field is named at
// the place where it should have been, as in states[0].events[0].call.
TEST(AnimatorController, BadControllersNameTheField) {
  const struct {
    std::string json;
    const char* field;
    // Part of the message is enough; the path above has to match exactly.
    const char* problem;
  } cases[] = {
      {Transition(R"("from": "Idle", "to": "Atack", "exitTime": 1)"), "transitions[0].to",
       "no state named \"Atack\""},
      {Transition(R"("from": "Sleep", "to": "Idle", "exitTime": 1)"), "transitions[0].from",
       "no state named \"Sleep\""},
      {R"({"states": [{"name": "Idle", "length": 1.2, "events": [{"time": 1.5, "call": "Hit"}]}]})",
       "states[0].events[0].time", "1.5 is beyond the clip length 1.2"},
      {Idle(R"(, "events": [{"time": 0.5}])"), "states[0].events[0].call",
       "missing required field"},
      {Idle(R"(, "events": [{"time": 0.5, "call": "Hit", "arg": [1]}])"),
       "states[0].events[0].arg", "expected a number, a string, true or false"},
      {R"({"states": [{"name": "Idle", "length": 0}]})", "states[0].length", "must be above 0"},
      {Idle(R"(, "speed": -1)"), "states[0].speed", "must not be negative"},
      {R"({"states": [{"name": "Idle", "length": 1}, {"name": "Idle", "length": 2}]})",
       "states[1].name", "already a state"},
      {R"({"states": [{"name": "any", "length": 1}]})", "states[0].name", "kept for transitions"},
      {R"({"states": []})", "states", "at least one state"},
      {R"({"parameters": []})", "states", "missing required field"},
      {Base(R"(, "defaultState": "Fly")"), "defaultState", "no state named \"Fly\""},
      {Parameters(R"({"name": "Go", "type": "button"})"), "parameters[0].type",
       "expected one of \"trigger\", \"bool\", \"float\", \"int\""},
      {Parameters(R"({"name": "Go", "type": "int"}, {"name": "Go", "type": "bool"})"),
       "parameters[1].name", "already a parameter"},
      {Parameters(R"({"name": "on", "type": "bool", "default": 1})"), "parameters[0].default",
       "expected"},
      {When(R"({"param": "Jump"})"), "transitions[0].when[0].param",
       "no parameter named \"Jump\""},
      {When(R"({"param": "fast"})"), "transitions[0].when[0].is", "missing required field"},
      {When(R"({"param": "speed", "greater": 1, "less": 2})"), "transitions[0].when[0].less",
       "only one test"},
      {When(R"({"param": "speed"})"), "transitions[0].when[0]", "needs one of"},
      {When(R"({"param": "Go", "is": true})"), "transitions[0].when[0].is",
       "a trigger condition takes no test"},
      {Transition(R"("from": "Idle", "to": "Run")"), "transitions[0]",
       "needs a condition or an exit time"},
      {Transition(R"("from": "any", "to": "Run", "exitTime": 1)"), "transitions[0].when",
       "needs a condition"},
      {Transition(R"("from": "Idle", "to": "Run", "exitTime": -1)"), "transitions[0].exitTime",
       "must not be negative"},
      {Idle(R"(, "pose": [{"path": "Arm", "position": [[0, 1, 2, 3], [1, 2]]}])"),
       "states[0].pose[0].position[1]", "expected [time, x, y, z]"},
      {Idle(R"(, "pose": [{"path": "Arm", "scale": [[2, 1, 1, 1]]}])"),
       "states[0].pose[0].scale[0]", "outside the clip"},
      {Idle(R"(, "pose": [{"path": "Arm"}])"), "states[0].pose[0]",
       "needs \"position\", \"rotation\" or \"scale\""},
  };
  for (const auto& c : cases) {
    try {
      Load(c.json);
      // Reached only when the load succeeded. It records a failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const AssetError& error) {
      EXPECT_EQ(error.File(), "test.json");
      EXPECT_EQ(error.Field(), c.field) << c.json;
      EXPECT_NE(error.Problem().find(c.problem), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace host

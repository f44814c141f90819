/*
 * Pins down the order and timing of a world's callbacks: first frame, physics, per-frame hooks,
 * coroutines, quitting and destruction. Behaviours write a line to a shared journal or bump a
 * counter, the test advances the world with chosen frame lengths, and the result is compared
 * exactly. Frame lengths matter because physics runs in 0.02 s steps, so a shorter frame may run
 * none.
 */
#include "host/world.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/log.h"
#include "support/host/recorder.h"

namespace {

using testing_support::Recorder;

// Runs up to the first co_await inside StartRoutine. It resumes in the following frame between
// OnFrame and OnAfterFrame, and the last part runs after OnAfterFrame of that same frame.
host::Routine NoteSteps(Recorder* recorder) {
  recorder->Note("routine-start");
  co_await host::NextFrame{};
  recorder->Note("routine-next");
  co_await host::EndOfFrame{};
  recorder->Note("routine-end-of-frame");
}

class Sequencer : public Recorder {
 public:
  using Recorder::Recorder;

 protected:
  void OnFirstFrame() override {
    // The base notes its line first, so FirstFrame stands before routine-start in the journal.
    Recorder::OnFirstFrame();
    StartRoutine(NoteSteps(this));
  }
};

TEST(FrameLoop, CallsBehavioursInTheFrameOrder) {
  // Declared before the world so that it outlives the behaviours writing to it; the tests below
  // keep the same order.
  std::vector<std::string> journal;
  host::World world;
  world.CreateObject("unit").Add<Sequencer>(journal, "u");
  // 0.02 s frames give exactly one physics step each.
  world.Frame(0.02f);
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "u:Created", "u:Enabled",                                     // on add
                         "u:FirstFrame", "u:routine-start", "u:Frame", "u:AfterFrame",  // frame 1
                         "u:Physics", "u:Frame", "u:routine-next", "u:AfterFrame",
                         "u:routine-end-of-frame"}));                                  // frame 2
}

TEST(FrameLoop, BehavioursRunInCreationOrderAndLateComersWaitAFrame) {
  std::vector<std::string> journal;
  host::World world;
  struct Spawner : Recorder {
    using Recorder::Recorder;
    std::vector<std::string>* journal = nullptr;
    void OnFrame() override {
      Recorder::OnFrame();
      // Runs in the middle of the OnFrame pass. The new object is created and enabled on the spot,
      // but its first hooks wait for the next frame.
      if (!spawned) Owner().GetWorld().CreateObject("late").Add<Recorder>(*journal, "late");
      spawned = true;
    }
    bool spawned = false;
  };
  auto& spawner = world.CreateObject("a").Add<Spawner>(journal, "a");
  // OnFrame dereferences this pointer, so it has to be set before the first frame.
  spawner.journal = &journal;
  world.CreateObject("b").Add<Recorder>(journal, "b");
  journal.clear();
  world.Frame(0.01f);
  // The two frames add up to 0.011 s, below one 0.02 s step, which keeps physics lines out of the
  // journal.
  world.Frame(0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "a:FirstFrame", "b:FirstFrame", "a:Frame", "late:Created",
                         "late:Enabled", "b:Frame", "a:AfterFrame", "b:AfterFrame",
                         "late:FirstFrame", "a:Frame", "b:Frame", "late:Frame", "a:AfterFrame",
                         "b:AfterFrame", "late:AfterFrame"}));
}

// The base's per-frame hooks mark a behaviour as not overriding them; called from an override
// they would switch that override off for good, so an override cannot reach them.
struct OverridesEveryHook : host::Behaviour {
  // Self has to be a template parameter: an inaccessible call then makes the requires-expression
  // false instead of stopping the build. Being a member, it is checked with the access rights an
  // override has. The terms are joined by ||, so false means that none of the three hooks can be
  // reached.
  template <class Self>
  static constexpr bool CanCallTheBaseHooks() {
    return requires(Self& self) { self.host::Behaviour::OnFrame(); } ||
           requires(Self& self) { self.host::Behaviour::OnAfterFrame(); } ||
           requires(Self& self) { self.host::Behaviour::OnPhysicsStep(); };
  }
  int frames = 0;
  void OnFrame() override { ++frames; }
};

TEST(FrameLoop, AnOverrideCannotCallTheEmptyBaseHooks) {
  EXPECT_FALSE(OverridesEveryHook::CanCallTheBaseHooks<OverridesEveryHook>());
  host::World world;
  auto& behaviour = world.CreateObject("unit").Add<OverridesEveryHook>();
  for (int i = 0; i < 3; ++i) world.Frame(0.02f);
  EXPECT_EQ(behaviour.frames, 3);
}

struct StepCounter : host::Behaviour {
  int steps = 0;
  void OnPhysicsStep() override { ++steps; }
};

TEST(FrameLoop, PhysicsStepsFollowScaledTimeWithACap) {
  host::World world;
  auto& counter = world.CreateObject("c").Add<StepCounter>();
  world.Frames(60, 1.0f / 60.0f);
  EXPECT_EQ(counter.steps, 50);  // one second of 0.02 s steps
  EXPECT_NEAR(world.GetTime().PhysicsNow(), 1.0, 1e-6);

  // At scale 0 the scaled delta is 0 and physics stands still, while the real delta keeps the
  // frame's length.
  world.GetTime().SetScale(0);
  world.Frames(60, 1.0f / 60.0f);
  EXPECT_EQ(counter.steps, 50);
  EXPECT_EQ(world.GetTime().Delta(), 0.0f);
  EXPECT_FLOAT_EQ(world.GetTime().RealDelta(), 1.0f / 60.0f);

  world.GetTime().SetScale(1);
  world.GetTime().SetMaxPhysicsStepsPerFrame(8);
  // One second would need 50 steps, but the cap allows 8, giving 58. The other 42 are dropped, so
  // the next 0.02 s frame adds just one.
  world.Frame(1.0f);  // a long hitch is capped, not replayed later
  EXPECT_EQ(counter.steps, 58);
  world.Frame(0.02f);
  EXPECT_EQ(counter.steps, 59);
}

TEST(Time, ClocksAndScale) {
  host::World world;
  world.Frames(30, 0.1f);
  EXPECT_NEAR(world.GetTime().Now(), 3.0, 1e-5);
  EXPECT_EQ(world.GetTime().FrameCount(), 30);
  ASSERT_TRUE(world.GetTime().SetScale(0.5f));
  // Ten frames of 0.1 s at half scale add 0.5 to Now and a full 1.0 to RealNow.
  world.Frames(10, 0.1f);
  EXPECT_NEAR(world.GetTime().Now(), 3.5, 1e-5);
  EXPECT_NEAR(world.GetTime().RealNow(), 4.0, 1e-5);

  host::LogCapture log;
  // A negative scale is refused with a logged error, and the previous 0.5 stays in force.
  EXPECT_FALSE(world.GetTime().SetScale(-1));
  EXPECT_EQ(world.GetTime().Scale(), 0.5f);
  EXPECT_TRUE(log.ContainsError("time scale"));
}

TEST(FrameLoop, QuitTellsEveryoneBeforeTheDestructions) {
  std::vector<std::string> journal;
  host::World world;
  world.CreateObject("a").Add<Recorder>(journal, "a");
  world.CreateObject("b").Add<Recorder>(journal, "b");
  journal.clear();
  // Every behaviour hears Quit while all the others still exist; only then are objects disabled
  // and destroyed, one object at a time.
  world.Quit();
  EXPECT_TRUE(world.IsQuitting());
  EXPECT_EQ(journal, (std::vector<std::string>{"a:Quit", "b:Quit", "a:Disabled", "a:Destroyed",
                                               "b:Disabled", "b:Destroyed"}));
}

}  // namespace

namespace {

struct Counts : host::Behaviour {
  // Used without a null check, so it must be set before the behaviour's first frame.
  std::vector<std::string>* journal = nullptr;
  std::string name;
  host::SceneObject* destroyOnFrame = nullptr;  // destroyed at once from this one's OnFrame
  void OnFrame() override {
    journal->push_back(name);
    // The exchange empties the pointer before destroying, so the object is destroyed once and
    // later frames do not touch a dead one.
    if (destroyOnFrame) GetWorld().DestroyNow(*std::exchange(destroyOnFrame, nullptr));
  }
};

struct AfterOnly : host::Behaviour {
  int after = 0;
  void OnAfterFrame() override { ++after; }
};

}  // namespace

// The frame skips the hooks a behaviour does not have; the ones it has keep coming through
// disabling, deactivation, destruction of others mid-pass and the registry's compaction.
TEST(FrameLoop, HooksABehaviourHasKeepComingWhateverHappensAroundIt) {
  host::World world;
  std::vector<std::string> journal;
  auto add = [&](const std::string& name) -> Counts& {
    auto& counts = world.CreateObject(name).Add<Counts>();
    counts.journal = &journal;
    counts.name = name;
    return counts;
  };
  Counts& a = add("a");
  auto& after = world.CreateObject("after").Add<AfterOnly>();
  Counts& b = add("b");
  Counts& doomed = add("doomed");
  // a runs first and destroys doomed before its turn in the same pass, so doomed never reaches the
  // journal.
  a.destroyOnFrame = &doomed.Owner();
  world.Frames(3, 0.01f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a", "b", "a", "b"}));
  EXPECT_EQ(after.after, 3);

  after.SetEnabled(false);
  b.Owner().SetActive(false);
  journal.clear();
  world.Frames(2, 0.01f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(after.after, 3);
  // Switched back on, both carry on where they were: after goes from 3 to 5 over two frames, and b
  // keeps its place behind a.
  after.SetEnabled(true);
  b.Owner().SetActive(true);
  world.Frames(2, 0.01f);
  EXPECT_EQ(after.after, 5);

  // Enough dead entries to compact the registry.
  for (int i = 0; i < 200; ++i)
    world.Destroy(world.CreateObject("brief").Add<AfterOnly>().Owner());
  // The survivors must keep both their order and their hooks once the 200 short-lived entries are
  // gone.
  journal.clear();
  world.Frames(2, 0.01f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_EQ(after.after, 7);
}

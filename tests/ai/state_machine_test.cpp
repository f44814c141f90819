/*
 * Tests the brain and its state machine with small states that write the calls they get into their
 * unit's journal. A container lists states by class name; the first Activate creates them through
 * the registry, runs their Init, enters the default state and ticks it, after which world frames
 * drive the updates. Tests usually arrange a brain, empty the journal with Take, act, and compare
 * the exact sequence of calls. The Transitions table covers single calls; the tests after it cover
 * stopping, reactivating, disabling, bad containers and the registry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "host/event.h"
#include "host/log.h"
#include "host/world.h"

namespace {

using shardkeep::AI;
using shardkeep::AState;
using shardkeep::StateMachine;
using shardkeep::StateRegistry;
using shardkeep::StatesContainer;
using Journal = std::vector<std::string>;

constexpr float kFrame = 0.05f;  // four frames make one brain tick

struct TestUnit : host::Behaviour {
  Journal journal;
  host::Event<> poked;
};

// Writes every call into its unit's journal as "Tag:Call".
class JournalState : public AState<TestUnit> {
 public:
  void Init(StateMachine<TestUnit>& machine) override {
    // The base comes first, because Note reaches the journal through data().
    AState::Init(machine);
    Note("Init");
  }
  void Reset() override { Note("Reset"); }
  void OnEnter() override { Note("Enter"); }
  void OnUpdate() override { Note("Update"); }
  void OnExit() override { Note("Exit"); }

 protected:
  virtual const char* Tag() const = 0;
  void Note(const char* call) { data()->journal.push_back(std::string(Tag()) + ":" + call); }
};

class TestA : public JournalState {
  const char* Tag() const override { return "A"; }
};
// Registers the class for this unit type under its own name, the string that the containers below
// use to list it.
SHARDKEEP_REGISTER_STATE(TestUnit, TestA);

class TestB : public JournalState {
  const char* Tag() const override { return "B"; }
};
SHARDKEEP_REGISTER_STATE(TestUnit, TestB);

// Hands over to TestB from its own entry, as the enemy's targeting state does.
class TestBounce : public JournalState {
  const char* Tag() const override { return "Bounce"; }
  // The nested change runs before this OnEnter has returned, so "Bounce:Exit" and "B:Enter" follow
  // directly on "Bounce:Enter".
  void OnEnter() override {
    JournalState::OnEnter();
    stateMachine()->ChangeState<TestB>();
  }
};
SHARDKEEP_REGISTER_STATE(TestUnit, TestBounce);

// Registered but never listed by the brains below.
class TestUnlisted : public JournalState {
  const char* Tag() const override { return "Unlisted"; }
};
SHARDKEEP_REGISTER_STATE(TestUnit, TestUnlisted);

// Listens to its unit for the brain's whole life, as the attack states do.
class TestListener : public JournalState {
  const char* Tag() const override { return "Listener"; }
  void Init(StateMachine<TestUnit>& machine) override {
    JournalState::Init(machine);
    // The listener is tied to the machine, not to this state, and the lambda holds a bare `this`.
    // It would therefore outlive a state that is replaced while the machine lives, so a duplicate
    // that gets replaced must never have run its Init.
    data()->poked.Add(machine, [this] { Note("Poked"); });
  }
};
SHARDKEEP_REGISTER_STATE(TestUnit, TestListener);

// Makes `current` public for the checks and takes TestA as the state that a plain Activate enters.
class TestBrain : public AI<TestUnit> {
 public:
  TestBrain() : AI(typeid(TestA)) {}
  using AI::current;
};

// Stops its own brain from inside a tick.
class TestStopper : public JournalState {
  const char* Tag() const override { return "Stopper"; }
  void OnUpdate() override {
    JournalState::OnUpdate();
    // Stops the loop that is running this very update; the machine is cast to the brain type to
    // reach Deactivate.
    static_cast<TestBrain*>(stateMachine())->Deactivate();
  }
};
SHARDKEEP_REGISTER_STATE(TestUnit, TestStopper);

// Member order matters: the unit is added before the brain, which looks for it on its object when
// it is created, and `world` comes first since the others live in it.
struct BrainTest : ::testing::Test {
  host::World world;
  host::SceneObject& object = world.CreateObject("unit");
  TestUnit& unit = object.Add<TestUnit>();
  TestBrain& brain = WithStates(object.Add<TestBrain>(), {"TestA", "TestB", "TestBounce"});

  static TestBrain& WithStates(TestBrain& target, std::vector<std::string> names) {
    // Has to happen before the first Activate, which builds the states; later activations reuse
    // those already made.
    target._container = std::make_shared<StatesContainer>(StatesContainer{std::move(names)});
    return target;
  }
  // What the states reported since the last call.
  Journal Take() { return std::exchange(unit.journal, {}); }
  // Activates and discards what that journals, so a test starts with TestA current and an empty
  // journal.
  void Activated() {
    brain.Activate();
    Take();
  }
};

TEST_F(BrainTest, TakesTheUnitOnItsOwnObjectAtCreation) {
  EXPECT_EQ(brain.data(), &unit);
  EXPECT_FALSE(brain.isInit());
  EXPECT_TRUE(brain.states().empty());

  host::LogCapture capture;
  auto& lonely = world.CreateObject("lonely").Add<TestBrain>();
  EXPECT_EQ(lonely.data(), nullptr);
  EXPECT_TRUE(capture.ContainsError("brain on 'lonely' finds no unit on its object"));
}

TEST_F(BrainTest, ActivateEntersAndTicksOnceThenEveryRefreshRateOfGameTime) {
  brain.Activate();
  // All three Inits come first, in container order; then the default state is entered and gets its
  // first update inside Activate, before any frame.
  EXPECT_EQ(Take(), (Journal{"A:Init", "B:Init", "Bounce:Init", "A:Enter", "A:Update"}));
  EXPECT_EQ(brain.current(), std::type_index(typeid(TestA)));
  EXPECT_TRUE(brain.brainLoop().Running());

  // Three frames make 0.15 s and the fourth reaches the 0.2 s of one tick.
  world.Frames(3, kFrame);
  EXPECT_TRUE(Take().empty());
  world.Frame(kFrame);
  EXPECT_EQ(Take(), (Journal{"A:Update"}));

  world.GetTime().SetScale(0);
  world.Frames(20, kFrame);
  EXPECT_TRUE(Take().empty());
  world.GetTime().SetScale(1);
  world.Frames(4, kFrame);
  EXPECT_EQ(Take(), (Journal{"A:Update"}));
}

TEST_F(BrainTest, ANestedChangeFromOnEnterIsTheOneThatStays) {
  brain.Activate<TestBounce>();
  // The first update goes to B: the tick runs whatever state is current once the nested change is
  // done.
  EXPECT_EQ(Take(), (Journal{"A:Init", "B:Init", "Bounce:Init", "Bounce:Enter", "Bounce:Exit",
                             "B:Enter", "B:Update"}));
  EXPECT_EQ(brain.current(), std::type_index(typeid(TestB)));
}

// One row of the table: `arrange` sets the brain up and its calls are discarded, `act` makes the
// call under test, and `expected` and `current` are what must follow. An empty `current` means
// that no state is active.
struct TransitionCase {
  const char* name;
  std::function<void(BrainTest&)> arrange;
  std::function<void(TestBrain&)> act;
  Journal expected;
  std::optional<std::type_index> current;
};

// GoogleTest finds this overload by its argument type and prints the name; otherwise it would dump
// the raw bytes of a failing case.
void PrintTo(const TransitionCase& c, std::ostream* out) { *out << c.name; }

class Transitions : public BrainTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, CallExactlyTheStatesTheyShould) {
  const TransitionCase& c = GetParam();
  c.arrange(*this);
  Take();
  c.act(brain);
  EXPECT_EQ(Take(), c.expected);
  EXPECT_EQ(brain.current(), c.current);
}

const std::type_index kA = typeid(TestA);
const std::type_index kB = typeid(TestB);

INSTANTIATE_TEST_SUITE_P(
    StateMachine, Transitions,
    ::testing::Values(TransitionCase{"ChangeExitsThenEnters",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.ChangeState<TestB>(); },
                                     {"A:Exit", "B:Enter"},
                                     kB},
                      TransitionCase{"ANestedChangeFromOnEnterWins",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.ChangeState<TestBounce>(); },
                                     {"A:Exit", "Bounce:Enter", "Bounce:Exit", "B:Enter"},
                                     kB},
                      TransitionCase{"ChangeByTypeIndex",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.ChangeState(kB); },
                                     {"A:Exit", "B:Enter"},
                                     kB},
                      TransitionCase{"ChangeToTheCurrentStateDoesNothing",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.ChangeState<TestA>(); },
                                     {},
                                     kA},
                      TransitionCase{"ChangeToAnUnlistedClassIsIgnored",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.ChangeState<TestUnlisted>(); },
                                     {},
                                     kA},
                      TransitionCase{"ChangeBeforeTheFirstActivateDoesNothing",
                                     [](BrainTest&) {},
                                     [](TestBrain& b) { b.ChangeState<TestB>(); },
                                     {},
                                     std::nullopt},
                      TransitionCase{"StartBeforeInitDoesNothing",
                                     [](BrainTest&) {},
                                     [](TestBrain& b) { b.StartStateMachine<TestB>(); },
                                     {},
                                     std::nullopt},
                      TransitionCase{"ChangeWhileStoppedEntersWithoutAnExit",
                                     [](BrainTest& t) {
                                       // Deactivate leaves no current state, so the change that
                                       // follows has nothing to exit.
                                       t.Activated();
                                       t.brain.Deactivate();
                                     },
                                     [](TestBrain& b) { b.ChangeState<TestB>(); },
                                     {"B:Enter"},
                                     kB},
                      TransitionCase{"StartWhileAStateIsCurrentDoesNotExitIt",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.StartStateMachine<TestB>(); },
                                     {"B:Enter"},
                                     kB},
                      TransitionCase{"StopExitsTheCurrentState",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.StopStatemachine(); },
                                     {"A:Exit"},
                                     std::nullopt},
                      TransitionCase{"DeactivateOfANeverActivatedBrainCallsNothing",
                                     [](BrainTest& t) {
                                       // Started by hand: a state is current, yet no loop.
                                       t.brain.InitStateMachine(&t.unit);
                                       // Deactivate has no loop to stop here and leaves the state
                                       // as it is: no "A:Exit", and TestA stays current.
                                       t.brain.StartStateMachine<TestA>();
                                     },
                                     [](TestBrain& b) { b.Deactivate(); },
                                     {},
                                     kA},
                      TransitionCase{"ResetReachesEveryStateAndKeepsTheCurrentOne",
                                     [](BrainTest& t) { t.Activated(); },
                                     [](TestBrain& b) { b.Reset(); },
                                     {"A:Reset", "B:Reset", "Bounce:Reset"},
                                     kA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrainTest, DeactivateStopsTicksAndALaterDeactivateStopsAgain) {
  Activated();
  brain.Deactivate();
  EXPECT_EQ(Take(), (Journal{"A:Exit"}));
  EXPECT_FALSE(brain.brainLoop().Running());
  world.Frames(12, kFrame);
  EXPECT_TRUE(Take().empty());

  brain.ChangeState<TestB>();  // current again, with nothing ticking it
  world.Frames(12, kFrame);
  // The loop has long stopped, yet this call still exits the state set by hand, unlike on a brain
  // that was never activated.
  brain.Deactivate();
  EXPECT_EQ(Take(), (Journal{"B:Enter", "B:Exit"}));
}

TEST_F(BrainTest, ASecondActivateReusesTheStatesAndTicksOnce) {
  Activated();
  // Two frames into the first loop's interval, so its next tick would come two frames from now.
  // The second loop, started below, is due only after four.
  world.Frames(2, kFrame);
  AState<TestUnit>* first = brain.GetState<TestA>();
  brain.ChangeState<TestB>();
  brain.Deactivate();
  Take();

  brain.Activate();
  EXPECT_EQ(Take(), (Journal{"A:Enter", "A:Update"}));
  EXPECT_EQ(brain.GetState<TestA>(), first);
  EXPECT_EQ(brain.states().size(), 3u);
  EXPECT_TRUE(brain.isInit());
  // The new loop keeps its own phase; the stopped one never comes back.
  world.Frames(3, kFrame);
  EXPECT_TRUE(Take().empty());
  // Seven frames since the second Activate: one tick at the fourth and the next due at the eighth,
  // hence a single update.
  world.Frames(4, kFrame);
  EXPECT_EQ(Take(), (Journal{"A:Update"}));
}

TEST_F(BrainTest, DisablingTheBrainDeactivatesIt) {
  Activated();
  brain.SetEnabled(false);
  EXPECT_EQ(Take(), (Journal{"A:Exit"}));
  world.Frames(8, kFrame);
  EXPECT_TRUE(Take().empty());

  brain.SetEnabled(true);
  brain.Activate();
  Take();
  // Switching the whole object off has the same effect as disabling the brain: the state is exited
  // and none is current.
  object.SetActive(false);  // the pool's way
  EXPECT_EQ(Take(), (Journal{"A:Exit"}));
  EXPECT_FALSE(brain.current().has_value());
}

TEST_F(BrainTest, DisablingANeverActivatedBrainCallsNothing) {
  object.SetActive(false);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(brain.isInit());
}

TEST_F(BrainTest, AStateMayDeactivateItsBrainFromInsideATick) {
  WithStates(brain, {"TestA", "TestStopper"});
  Activated();
  // The change only enters the state; its update waits for the tick at the fourth frame, and the
  // Exit comes from within that update.
  brain.ChangeState<TestStopper>();
  world.Frames(4, kFrame);
  EXPECT_EQ(Take(), (Journal{"A:Exit", "Stopper:Enter", "Stopper:Update", "Stopper:Exit"}));
  EXPECT_FALSE(brain.brainLoop().Running());
  world.Frames(8, kFrame);
  EXPECT_TRUE(Take().empty());
}

TEST_F(BrainTest, ContainerEntriesAreCreatedInOrderAndBadOnesSkipped) {
  // An unknown name, and a class listed twice with others between. The error for the first does
  // not stop the rest from being made.
  WithStates(brain, {"TestB", "TestNowhere", "TestA", "TestB"});
  host::LogCapture capture;
  brain.Activate();
  EXPECT_EQ(capture.Errors(),
            (std::vector<std::string>{"Type TestNowhere doesn't exist in current namespace"}));
  // The second TestB replaces the first in its place: one state per class, and the replaced
  // one is never initialised.
  EXPECT_EQ(Take(), (Journal{"B:Init", "A:Init", "A:Enter", "A:Update"}));
  // Two states out of four entries, in the order of first mention. The start goes to TestA
  // although it is second: the default is chosen by type, not by position.
  ASSERT_EQ(brain.states().size(), 2u);
  EXPECT_EQ(brain.states()[0].type, kB);
  EXPECT_EQ(brain.states()[1].type, kA);
  brain.Reset();
  EXPECT_EQ(Take(), (Journal{"B:Reset", "A:Reset"}));
}

TEST_F(BrainTest, AStateListedTwiceLeavesNoListenerOfTheReplacedOne) {
  WithStates(brain, {"TestListener", "TestA", "TestListener"});
  brain.Activate();
  Take();
  unit.poked.Invoke();  // the freed instance's listener would run here
  EXPECT_EQ(Take(), (Journal{"Listener:Poked"}));
  // A single listener shows that the first TestListener was replaced before its Init ran.
  EXPECT_EQ(unit.poked.Count(), 1u);
}

TEST_F(BrainTest, AMissingDefaultStateOrContainerIsReportedAndNothingRuns) {
  // TestB is built and gets its Init, but the default TestA is not in the list, so nothing is
  // entered and eight frames bring no update.
  WithStates(brain, {"TestB"});
  host::LogCapture capture;
  brain.Activate();
  EXPECT_TRUE(capture.ContainsError("brain on 'unit' cannot start in state TestA"));
  EXPECT_FALSE(brain.current().has_value());
  world.Frames(8, kFrame);
  EXPECT_EQ(Take(), (Journal{"B:Init"}));

  auto& other = world.CreateObject("bare");
  other.Add<TestUnit>();
  // This brain never goes through WithStates, so it has no container when it is activated.
  auto& bare = other.Add<TestBrain>();
  bare.Activate();
  EXPECT_TRUE(capture.ContainsError("brain on 'bare' has no states container"));
  EXPECT_TRUE(bare.states().empty());
}

TEST(StateRegistryTest, FindsClassesByNameAndRefusesANameTakenByAnother) {
  const auto* entry = StateRegistry<TestUnit>::Find("TestA");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->type, kA);
  EXPECT_NE(dynamic_cast<TestA*>(entry->create().get()), nullptr);
  EXPECT_EQ(StateRegistry<TestUnit>::Find("testa"), nullptr);
  EXPECT_EQ(StateRegistry<TestUnit>::NameOf(kB), "TestB");

  // Registering the same class again under its name succeeds; another class under that name is
  // refused and the entry keeps its first owner.
  EXPECT_TRUE(StateRegistry<TestUnit>::Register<TestA>("TestA"));
  host::LogCapture capture;
  EXPECT_FALSE(StateRegistry<TestUnit>::Register<TestB>("TestA"));
  EXPECT_TRUE(capture.ContainsError("state name \"TestA\" is already taken"));
  EXPECT_EQ(StateRegistry<TestUnit>::Find("TestA")->type, kA);
}

}  // namespace

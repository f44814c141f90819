#pragma once

// Animators: one state machine per object, driven by named parameters that game code sets, read
// from a controller asset that many animators share.
//
// A controller file (Assets::Load<AnimatorController>):
//   {
//     "parameters": [{"name": "Attack", "type": "trigger"},
//                    {"name": "isMoving", "type": "bool", "default": false},
//                    {"name": "Run", "type": "float"}, {"name": "Combo", "type": "int"}],
//     "defaultState": "Idle",                         // optional, else the first state
//     "states": [
//       {"name": "Idle", "length": 1.2, "loop": true},
//       {"name": "Walk", "length": 0.6, "loop": true,
//        "events": [{"time": 0, "call": "Step"}, {"time": 0.3, "call": "Step"}]},
//       {"name": "Attack", "length": 0.8, "speed": 1.5,
//        "events": [{"time": 0.1, "call": "Begin"}, {"time": 0.4, "call": "Hit", "arg": 2}],
//        "pose": [{"path": "Body/Sword", "rotation": [[0, 0, 0, 0], [0.4, -90, 0, 0]]}]}
//     ],
//     "transitions": [
//       {"from": "any", "to": "Attack", "when": [{"param": "Attack"}]},
//       {"from": "Attack", "to": "Idle", "exitTime": 1.0},
//       {"from": "Idle", "to": "Walk", "when": [{"param": "isMoving", "is": true},
//                                              {"param": "Run", "greater": 0.1}]}
//     ]
//   }
// States: "length" in seconds (> 0), "loop" (default false), "speed" (default 1, >= 0).
// Events: "time" in seconds within the clip, "call" the operation, optional "arg": an integer,
// a number with a fraction (float), a string or true/false.
// Pose tracks: "path" of a child below the animator's object ("Body/Sword"), and any of
// "position", "rotation" (Euler degrees) and "scale", each a list of [time, x, y, z] keys in time
// order; values are linear between keys and held beyond them. A part keeps the pose it had
// before the animator first moved it as its rest pose, and goes back to it on every state change
// (so states that do not pose it leave it at rest) and on Rebind.
// Conditions: a trigger takes no test; a bool takes "is": true/false; a float or int takes one
// of "greater", "less", "equals", "notEquals". "exitTime" is the state's normalized time
// (1.0 = the end of its first play) from which the transition may fire; a transition without
// conditions needs one, and one from "any" state needs a condition. Transitions from "any" are
// checked first, in file order, then those of the current state; an "any" transition enters the
// current state again only with "reenter": true. A float "equals" compares exactly. Triggers
// stay set until a transition that tests them fires (or ResetTrigger, Rebind).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/event.h"
#include "host/json.h"
#include "host/math.h"
#include "host/scene.h"
#include "host/world.h"

namespace host {

// ---- controller data ----

enum class AnimatorParameterKind { Trigger, Bool, Float, Int };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Bool;
  bool defaultBool = false;
  float defaultFloat = 0;
  int defaultInt = 0;
};

// No argument, or one of the four kinds a clip event may carry.
using ClipEventArgument = std::variant<std::monostate, int, float, bool, std::string>;

struct ClipEvent {
  float time = 0;  // seconds within the clip
  std::string operation;
  ClipEventArgument argument;
};

struct PoseKey {
  float time = 0;
  Vec3 value{0, 0, 0};
};

struct PoseTrack {
  std::string path;  // below the animator's object, '/'-separated
  std::vector<PoseKey> position;
  std::vector<PoseKey> rotation;  // Euler degrees
  std::vector<PoseKey> scale;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds
  bool looping = false;
  float speed = 1;
  std::vector<ClipEvent> events;  // in time order
  std::vector<PoseTrack> pose;
};

enum class ConditionTest { TriggerSet, IsTrue, IsFalse, Greater, Less, Equals, NotEquals };

struct TransitionCondition {
  int parameter = 0;  // index into the controller's parameters
  ConditionTest test = ConditionTest::TriggerSet;
  float number = 0;  // threshold of a float test
  int integer = 0;   // threshold of an int test
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<TransitionCondition> conditions;
  std::optional<float> exitTime;  // normalized
  bool reenter = false;           // any-state only: may enter the current state again
};

// A parsed, checked controller: every name is resolved to an index. Read-only once made.
class AnimatorController {
 public:
  static AnimatorController FromJson(const FieldReader& in);

  const std::string& Source() const { return source_; }  // file it came from, for messages
  const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
  const std::vector<AnimatorState>& States() const { return states_; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
  int DefaultState() const { return defaultState_; }
  // -1 when there is no such name.
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  // Indices into Transitions(), in file order.
  const std::vector<int>& AnyStateTransitions() const { return fromAny_; }
  const std::vector<int>& TransitionsFrom(int state) const { return fromState_[state]; }

 private:
  std::string source_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<int> fromAny_;
  std::vector<std::vector<int>> fromState_;
  int defaultState_ = 0;
};

// ---- receiving clip events ----

namespace animation_detail {
template <class F>
struct HandlerArg : HandlerArg<decltype(&F::operator())> {};
template <class C, class R>
struct HandlerArg<R (C::*)() const> { using type = void; };
template <class C, class R>
struct HandlerArg<R (C::*)()> { using type = void; };
template <class C, class R, class A>
struct HandlerArg<R (C::*)(A) const> { using type = std::remove_cvref_t<A>; };
template <class C, class R, class A>
struct HandlerArg<R (C::*)(A)> { using type = std::remove_cvref_t<A>; };
template <class T>
inline constexpr bool kUnsupportedArg = false;
}  // namespace animation_detail

// Mixed into a component that answers clip events by name. It binds each name it answers to a
// handler, usually in its constructor:
//   Bind("Hit", [this] { Hit(); });
//   Bind("EnableSwordCollider", [this](bool on) { sword_->SetEnabled(on); });
// A handler takes nothing (any argument is dropped) or one int, float, bool or string; a float
// handler also takes an int argument. The animator calls every receiver on its own object that
// bound the name, in component order, whether that component is enabled or not.
class AnimationEventReceiver {
 public:
  enum class Delivery { Delivered, NotBound, WrongArgument };

  virtual ~AnimationEventReceiver() = default;

  bool Handles(std::string_view operation) const;
  Delivery Receive(std::string_view operation, const ClipEventArgument& argument);
  // "nothing", "an int"...: what the handler bound to `operation` takes, for messages.
  std::string_view Takes(std::string_view operation) const;

 protected:
  // Binding a name again replaces its handler.
  template <class F>
  void Bind(std::string operation, F handler);

 private:
  enum class ArgKind { None, Int, Float, Bool, String };
  struct Binding {
    std::string operation;
    ArgKind takes;
    std::function<void(const ClipEventArgument&)> call;
  };
  void AddBinding(std::string operation, ArgKind takes,
                  std::function<void(const ClipEventArgument&)> call);
  const Binding* Find(std::string_view operation) const;

  std::vector<Binding> bindings_;
};

template <class F>
void AnimationEventReceiver::Bind(std::string operation, F handler) {
  using Arg = typename animation_detail::HandlerArg<F>::type;
  using A = const ClipEventArgument&;
  if constexpr (std::is_void_v<Arg>) {
    AddBinding(std::move(operation), ArgKind::None, [h = std::move(handler)](A) mutable { h(); });
  } else if constexpr (std::is_same_v<Arg, bool>) {
    AddBinding(std::move(operation), ArgKind::Bool,
               [h = std::move(handler)](A a) mutable { h(std::get<bool>(a)); });
  } else if constexpr (std::is_same_v<Arg, int>) {
    AddBinding(std::move(operation), ArgKind::Int,
               [h = std::move(handler)](A a) mutable { h(std::get<int>(a)); });
  } else if constexpr (std::is_same_v<Arg, float>) {
    AddBinding(std::move(operation), ArgKind::Float, [h = std::move(handler)](A a) mutable {
      h(std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                       : std::get<float>(a));
    });
  } else if constexpr (std::is_same_v<Arg, std::string> || std::is_same_v<Arg, std::string_view>) {
    AddBinding(std::move(operation), ArgKind::String,
               [h = std::move(handler)](A a) mutable { h(std::get<std::string>(a)); });
  } else {
    static_assert(animation_detail::kUnsupportedArg<Arg>,
                  "a clip event handler takes nothing, or one int, float, bool or string");
  }
}

// ---- state behaviours ----

class Animator;

// Game code attached to a state of one animator, told when the state is entered, on each frame
// the animator advances while in it, and when it is left.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/) {}
  virtual void OnStateExit(Animator& /*animator*/) {}
};

// ---- the animator ----

// Plays a controller on its object. It advances on the scaled frame delta, after routines and
// tweens; a disabled or inactive animator, or a frame without game time, stays where it is.
// Its default state is entered on the first frame it advances (and again after Rebind), which
// tells state behaviours and fires the state's events at time 0.
//
// Within a frame, a state change happens at the instant it becomes due: a trigger set before
// the frame fires its transition first, an exit time or an event handler's trigger takes effect
// at that point of the clip, and the rest of the frame plays in the new state. A looping state
// left exactly at the end of a play does not start the next one. Clip event handlers and state
// behaviours may set parameters, Play (asked during an entry, it follows once the entry is
// complete), Rebind, disable or destroy things, the animator and its object included.
class Animator final : public Behaviour {
 public:
  explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr);
  ~Animator() override;

  // Starts over with the new controller's default state and parameter values; state behaviours
  // stay, matched by state name.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }

  // Unknown names, or a setter of the wrong kind, are logged once per animator and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;  // also tells whether a trigger is set
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Back to the default state at time 0 with default parameter values and no trigger set, as
  // for a pooled object coming back; posed parts return to their rest pose. The current
  // state's behaviours are told it was left; the default state is entered on the next advance.
  void Rebind();
  // Enters the state now (again, if it is the current one), at time 0.
  void Play(std::string_view state);

  // Empty without a controller.
  const std::string& CurrentState() const;
  bool IsInState(std::string_view state) const { return CurrentState() == state; }
  // Played time over clip length; it goes on past 1 (a looping clip in its third play reads
  // 2.x, a finished one holds its last pose while it grows).
  float NormalizedTime() const;

  // Multiplies every state's speed. Negative speeds are refused (logged).
  float Speed() const { return speed_; }
  void SetSpeed(float speed);

  // Told from the state's next entry on. Behaviours of one state run in the order added.
  StateBehaviour& AddStateBehaviour(std::string state, std::unique_ptr<StateBehaviour> behaviour);
  template <class T, class... Args>
  T& AddStateBehaviour(std::string state, Args&&... args) {
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *made;
    AddStateBehaviour(std::move(state), std::move(made));
    return ref;
  }

  // (previous state, new state) on every entry; previous is empty on a first entry.
  Event<const std::string&, const std::string&> onStateChanged;

 private:
  friend class AnimatorSystem;
  struct Value {
    bool flag = false;
    float number = 0;
    int integer = 0;
  };
  struct EventCursor {  // the next event to fire: event `index` of play `loop`
    std::int64_t loop = 0;
    std::size_t index = 0;
  };
  struct RestPose {
    std::string path;
    Ref<Transform> part;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct AttachedBehaviour {
    std::string state;
    std::unique_ptr<StateBehaviour> behaviour;
  };
  enum class Tell { Enter, Update, Exit };

  void Advance(float delta);  // one frame's worth, from the animator system

  void ResetValues();
  // Tells the state's exit, then starts at the default state with fresh values, under
  // `replacement` when given; stops where an exit destroys the animator.
  void StartOver(std::shared_ptr<const AnimatorController>* replacement);
  int ParameterIndex(std::string_view name, AnimatorParameterKind kind, bool triggerToo,
                     std::string_view call) const;
  // One parameter's value through `field`, after ParameterIndex's checks; a refused read is T{}.
  template <class T>
  void WriteValue(std::string_view name, AnimatorParameterKind kind, std::string_view call,
                  T Value::*field, T value);
  template <class T>
  T ReadValue(std::string_view name, AnimatorParameterKind kind, bool triggerToo,
              std::string_view call, T Value::*field) const;
  void TellOnce(const std::string& key, const std::string& message) const;

  // These call out to game code. They return false once the animator is gone, and then touch
  // nothing of it; callers check the state serial to see whether the state changed meanwhile.
  bool ChangeState(int next);
  bool TryTransitions();
  // loopStarts: also the events at time 0 of a loop that begins exactly at `time`.
  bool FireEventsUpTo(double time, bool loopStarts);
  bool Dispatch(const AnimatorState& state, const ClipEvent& event);
  bool TellBehaviours(int state, Tell tell);

  int ReadyTransition() const;
  bool ConditionsHold(const AnimatorTransition& transition) const;
  double NextEventTime(const AnimatorState& state) const;
  double NextExitPoint(const AnimatorState& state) const;
  void SkipEventsTo(const AnimatorState& state, double time);

  void ApplyPose(int state);
  // Index into restPoses_ of the part the track moves; -1 while that part is missing.
  int RestPoseOf(const AnimatorState& state, const PoseTrack& track);
  void RestorePoses();
  Transform* FindPart(std::string_view path) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  int state_ = -1;
  double clipTime_ = 0;  // seconds played in the current state, not wrapped
  bool entered_ = false;
  EventCursor cursor_;
  std::uint64_t serial_ = 0;  // grows with every state change and reset
  bool changing_ = false;     // inside ChangeState: Play waits until the change is complete
  int pendingPlay_ = -1;
  int changesThisFrame_ = 0;
  float speed_ = 1;
  std::vector<AttachedBehaviour> stateBehaviours_;
  std::vector<RestPose> restPoses_;
  // Per state of the controller, per track: the rest pose (and so the part) it moves, and the
  // part itself while nothing below the animator was lost since it was looked up.
  struct TrackPart {
    int rest = -1;
    Transform* part = nullptr;
  };
  struct StateParts {
    std::uint32_t losesBelow = 0;
    std::vector<TrackPart> tracks;
  };
  std::vector<StateParts> trackParts_;
  mutable std::vector<std::string> told_;
};

// The animators of one world; advances them in creation order each frame.
class AnimatorSystem final : public FrameSystem {
 public:
  // The world's animator system, made on first use (the first animator makes it). Worlds that
  // may first make an animator inside another system's step should make it up front.
  static AnimatorSystem& Of(World& world);

  void Advance(World& world) override;
  void Register(Animator& animator);
  std::size_t AnimatorCount() const;

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace host

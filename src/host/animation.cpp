// The animator: parameters, states, transitions and clip events over one frame.
#include "host/animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "host/log.h"

namespace host {

namespace {

// More than this many state changes in one frame means transitions that chase each other;
// the rest wait for the next frame.
constexpr int kMaxChangesPerFrame = 16;
// A frame far longer than the clips (after a stall) skips the excess rather than firing
// hundreds of events at once.
constexpr int kMaxStopsPerFrame = 256;
// Infinity loses every std::min, so a state without further events or exit points needs no special
// case in Advance.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Past this many plays of a looping clip, plays x length is too coarse to step one play at a
// time; such a clip (far shorter than the time played) fires no more events until entered again.
constexpr double kMostPlays = 1099511627776.0;  // 2^40
const std::string kNoState;

std::string_view KindName(AnimatorParameterKind kind) {
  switch (kind) {
    case AnimatorParameterKind::Trigger: return "trigger";
    case AnimatorParameterKind::Bool: return "bool";
    case AnimatorParameterKind::Float: return "float";
    case AnimatorParameterKind::Int: return "int";
  }
  return "?";
}

std::string ArgumentText(const ClipEventArgument& argument) {
  std::ostringstream out;
  if (std::holds_alternative<std::monostate>(argument)) out << "no argument";
  else if (auto* i = std::get_if<int>(&argument)) out << "the int " << *i;
  else if (auto* f = std::get_if<float>(&argument)) out << "the float " << *f;
  else if (auto* b = std::get_if<bool>(&argument)) out << "the bool " << (*b ? "true" : "false");
  else out << "the string \"" << std::get<std::string>(argument) << "\"";
  return out.str();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// ---- set-up and parameters ----

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
  ResetValues();
  state_ = controller_ ? controller_->DefaultState() : -1;
  AnimatorSystem::Of(GetWorld()).Register(*this);
}

Animator::~Animator() = default;

// Builds one value per parameter in the controller's order, so an index from FindParameter or from
// a transition condition fits values_ too.
void Animator::ResetValues() {
  values_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->Parameters())
    values_.push_back(Value{p.defaultBool, p.defaultFloat, p.defaultInt});
}

// The key, not the message, decides what counts as the same problem, so one met every frame is
// logged once. Keys are kept across StartOver.
void Animator::TellOnce(const std::string& key, const std::string& message) const {
  if (std::find(told_.begin(), told_.end(), key) != told_.end()) return;
  told_.push_back(key);
  Log::Error("animator on '" + Owner().Name() + "': " + message);
}

// Returns -1 after reporting a missing controller, an unknown name or a wrong kind; writes then do
// nothing and reads give zero or false. triggerToo lets a bool read accept a trigger.
int Animator::ParameterIndex(std::string_view name, AnimatorParameterKind kind, bool triggerToo,
                             std::string_view call) const {
  // Only a call that goes wrong is described: parameters are set many times a frame.
  auto what = [&] { return std::string(call) + "(" + Quoted(name) + ")"; };
  if (!controller_) {
    TellOnce("no controller", what() + " without a controller");
    return -1;
  }
  const int index = controller_->FindParameter(name);
  if (index < 0) {
    TellOnce("parameter " + std::string(name),
             what() + ": no such parameter in " + controller_->Source());
    return -1;
  }
  const AnimatorParameterKind actual = controller_->Parameters()[index].kind;
  if (actual != kind && !(triggerToo && actual == AnimatorParameterKind::Trigger)) {
    TellOnce(what(), what() + ": it is a " + std::string(KindName(actual)) + " parameter");
    return -1;
  }
  return index;
}

// The member pointer picks the slot: triggers and bools share flag, floats use number, ints use
// integer.
template <class T>
void Animator::WriteValue(std::string_view name, AnimatorParameterKind kind, std::string_view call,
                          T Value::*field, T value) {
  const int i = ParameterIndex(name, kind, false, call);
  if (i >= 0) values_[i].*field = value;
}

template <class T>
T Animator::ReadValue(std::string_view name, AnimatorParameterKind kind, bool triggerToo,
                      std::string_view call, T Value::*field) const {
  const int i = ParameterIndex(name, kind, triggerToo, call);
  return i >= 0 ? values_[i].*field : T{};
}

// The flag stays set until a transition that tests it is taken, ResetTrigger clears it, or a reset
// restores the defaults.
void Animator::SetTrigger(std::string_view name) {
  WriteValue(name, AnimatorParameterKind::Trigger, "SetTrigger", &Value::flag, true);
}
void Animator::ResetTrigger(std::string_view name) {
  WriteValue(name, AnimatorParameterKind::Trigger, "ResetTrigger", &Value::flag, false);
}
void Animator::SetBool(std::string_view name, bool value) {
  WriteValue(name, AnimatorParameterKind::Bool, "SetBool", &Value::flag, value);
}
bool Animator::GetBool(std::string_view name) const {
  return ReadValue(name, AnimatorParameterKind::Bool, true, "GetBool", &Value::flag);
}
void Animator::SetFloat(std::string_view name, float value) {
  WriteValue(name, AnimatorParameterKind::Float, "SetFloat", &Value::number, value);
}
float Animator::GetFloat(std::string_view name) const {
  return ReadValue(name, AnimatorParameterKind::Float, false, "GetFloat", &Value::number);
}
void Animator::SetInteger(std::string_view name, int value) {
  WriteValue(name, AnimatorParameterKind::Int, "SetInteger", &Value::integer, value);
}
int Animator::GetInteger(std::string_view name) const {
  return ReadValue(name, AnimatorParameterKind::Int, false, "GetInteger", &Value::integer);
}

bool Animator::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(name) >= 0;
}

void Animator::SetSpeed(float speed) {
  // Written as a negation so that NaN is refused as well. Zero is allowed and holds the clip still
  // while transitions are still tested.
  if (!(speed >= 0)) {
    Log::Error("animator on '" + Owner().Name() + "': refused a negative speed");
    return;
  }
  speed_ = speed;
}

StateBehaviour& Animator::AddStateBehaviour(std::string state,
                                            std::unique_ptr<StateBehaviour> behaviour) {
  if (!behaviour) {
    Log::Error("animator on '" + Owner().Name() + "': an empty state behaviour for " +
               Quoted(state) + " does nothing");
    behaviour = std::make_unique<StateBehaviour>();
  }
  if (controller_ && controller_->FindState(state) < 0)
    Log::Error("animator on '" + Owner().Name() + "': a state behaviour for " + Quoted(state) +
               ", which " + controller_->Source() + " does not have");
  // The behaviour lives behind a unique_ptr, so the returned reference stays good when the vector
  // grows.
  stateBehaviours_.push_back(AttachedBehaviour{std::move(state), std::move(behaviour)});
  return *stateBehaviours_.back().behaviour;
}

// ---- state ----

const std::string& Animator::CurrentState() const {
  return controller_ && state_ >= 0 ? controller_->States()[state_].name : kNoState;
}

float Animator::NormalizedTime() const {
  if (!controller_ || state_ < 0) return 0;
  // clipTime_ is not wrapped at the end of a play: 5 seconds into a looping 2-second clip gives
  // 2.5, halfway through the third play.
  return static_cast<float>(clipTime_ / controller_->States()[state_].length);
}

void Animator::Play(std::string_view state) {
  if (!controller_) {
    TellOnce("no controller", "Play(" + Quoted(state) + ") without a controller");
    return;
  }
  const int index = controller_->FindState(state);
  if (index < 0) {
    TellOnce("play " + std::string(state),
             "Play(" + Quoted(state) + "): no such state in " + controller_->Source());
    return;
  }
  // A request made from a callback of a running change is only noted; ChangeState takes it up
  // after its callbacks, and a later request replaces an earlier one.
  if (changing_) {
    pendingPlay_ = index;
    return;
  }
  ChangeState(index);
}

void Animator::Rebind() { StartOver(nullptr); }

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  StartOver(&controller);
}

// A null replacement keeps the controller (Rebind); a pointer to an empty shared_ptr removes it.
// The default state is only selected here; Advance enters it later, so its Enter behaviours and
// time 0 events run then.
void Animator::StartOver(std::shared_ptr<const AnimatorController>* replacement) {
  const Ref<Animator> self(this);
  const int old = state_;
  const bool wasEntered = entered_;
  // First, so that an advance under way stops and nested calls do not tell the exit again.
  entered_ = false;
  // Callers further up the stack compare serial_ with the value they saved; a difference tells
  // them that the state they worked on is gone.
  ++serial_;
  if (wasEntered && !TellBehaviours(old, Tell::Exit)) return;
  if (replacement) {
    controller_ = std::move(*replacement);
    trackParts_.clear();
  }
  ResetValues();
  state_ = controller_ ? controller_->DefaultState() : -1;
  clipTime_ = 0;
  cursor_ = {};
  // An Exit behaviour may have entered a state through Play, so the flag is cleared again.
  entered_ = false;
  pendingPlay_ = -1;
  ++serial_;
  RestorePoses();
}

// Runs in a fixed order: Exit behaviours of the old state, the switch, onStateChanged, Enter
// behaviours, then events at time 0. Returns false only when a callback destroyed the animator,
// after which the caller must not touch a member.
bool Animator::ChangeState(int next) {
  const Ref<Animator> self(this);
  const auto controller = controller_;  // kept alive while game code runs
  changing_ = true;
  const std::uint64_t before = serial_;
  if (entered_) {
    if (!TellBehaviours(state_, Tell::Exit)) return false;
    if (serial_ != before) {  // reset meanwhile: that wins
      changing_ = false;
      return true;
    }
  }
  const std::string& previous = entered_ ? controller->States()[state_].name : kNoState;
  state_ = next;
  clipTime_ = 0;
  cursor_ = {};
  entered_ = true;
  ++changesThisFrame_;
  // Each step below runs only while this serial stands, so a listener that resets the animator
  // also cancels the Enter calls and first events.
  const std::uint64_t serial = ++serial_;
  RestorePoses();

  onStateChanged.Invoke(previous, controller->States()[next].name);
  if (!self) return false;
  if (serial_ == serial && !TellBehaviours(next, Tell::Enter)) return false;
  if (serial_ == serial && !FireEventsUpTo(0, true)) return false;
  changing_ = false;

  if (pendingPlay_ < 0) return true;
  const int play = std::exchange(pendingPlay_, -1);
  if (changesThisFrame_ >= kMaxChangesPerFrame) {
    TellOnce("change loop", "states keep entering each other; " + Quoted(CurrentState()) +
                                " stays until the next frame");
    return true;
  }
  return ChangeState(play);
}

// Returns false only if a behaviour destroyed the animator. When one changes or resets the state,
// the remaining behaviours are skipped and the result is still true.
bool Animator::TellBehaviours(int state, Tell tell) {
  if (!controller_ || state < 0) return true;
  const Ref<Animator> self(this);
  const auto controller = controller_;
  const std::string& name = controller->States()[state].name;
  const std::uint64_t serial = serial_;
  // Behaviours added meanwhile wait for the next call.
  const std::size_t count = stateBehaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (stateBehaviours_[i].state != name) continue;
    StateBehaviour& behaviour = *stateBehaviours_[i].behaviour;
    switch (tell) {
      case Tell::Enter: behaviour.OnStateEnter(*this); break;
      case Tell::Update: behaviour.OnStateUpdate(*this); break;
      case Tell::Exit: behaviour.OnStateExit(*this); break;
    }
    if (!self) return false;
    if (serial_ != serial) return true;
  }
  return true;
}

// ---- transitions ----

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  // Every condition must hold, so a transition without conditions passes and depends on its exit
  // time alone. Testing a trigger does not clear it; TryTransitions does that once the transition
  // is chosen.
  for (const TransitionCondition& c : transition.conditions) {
    const Value& v = values_[c.parameter];
    const bool isFloat =
        controller_->Parameters()[c.parameter].kind == AnimatorParameterKind::Float;
    bool holds = false;
    switch (c.test) {
      case ConditionTest::TriggerSet:
      case ConditionTest::IsTrue: holds = v.flag; break;
      case ConditionTest::IsFalse: holds = !v.flag; break;
      case ConditionTest::Greater:
        holds = isFloat ? v.number > c.number : v.integer > c.integer;
        break;
      case ConditionTest::Less:
        holds = isFloat ? v.number < c.number : v.integer < c.integer;
        break;
      case ConditionTest::Equals:
        holds = isFloat ? v.number == c.number : v.integer == c.integer;
        break;
      case ConditionTest::NotEquals:
        holds = isFloat ? v.number != c.number : v.integer != c.integer;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Transitions from any state come before the state's own, and within each list the first ready one
// wins, so list order is priority.
int Animator::ReadyTransition() const {
  if (!controller_ || state_ < 0 || !entered_) return -1;
  const AnimatorController& c = *controller_;
  const double length = c.States()[state_].length;
  auto ready = [&](const AnimatorTransition& t) {
    // Exit time counts plays: 0.75 of a 2-second clip is reached at 1.5 seconds. clipTime_ keeps
    // growing over loops, so once reached it stays reached until the state is entered again.
    if (t.exitTime && clipTime_ < static_cast<double>(*t.exitTime) * length) return false;
    return ConditionsHold(t);
  };
  for (int i : c.AnyStateTransitions()) {
    const AnimatorTransition& t = c.Transitions()[i];
    // Otherwise a condition that stays true would restart the state again and again.
    if (t.to == state_ && !t.reenter) continue;
    if (ready(t)) return i;
  }
  for (int i : c.TransitionsFrom(state_))
    if (ready(c.Transitions()[i])) return i;
  return -1;
}

// Repeats because a newly entered state may have a transition that is ready at once. Returns false
// only when the animator was destroyed.
bool Animator::TryTransitions() {
  while (true) {
    const int index = ReadyTransition();
    if (index < 0) return true;
    if (changesThisFrame_ >= kMaxChangesPerFrame) {
      TellOnce("change loop", "transitions keep firing; " + Quoted(CurrentState()) +
                                  " stays until the next frame");
      return true;
    }
    const AnimatorTransition& transition = controller_->Transitions()[index];
    // Only the triggers this transition tests are used up; others stay set for a later one. They
    // are cleared before the change, so a trigger set again by a callback survives.
    for (const TransitionCondition& c : transition.conditions)
      if (c.test == ConditionTest::TriggerSet) values_[c.parameter].flag = false;
    if (!ChangeState(transition.to)) return false;
  }
}

// Advance stops at the returned time, so a timed transition fires at its exact point and the rest
// of the frame goes to the next state. Points at or before clipTime_ need no stop, since
// ReadyTransition already treats them as reached.
double Animator::NextExitPoint(const AnimatorState& state) const {
  double next = kNever;
  auto consider = [&](int i) {
    const AnimatorTransition& t = controller_->Transitions()[i];
    if (!t.exitTime) return;
    const double point = static_cast<double>(*t.exitTime) * static_cast<double>(state.length);
    if (point > clipTime_) next = std::min(next, point);
  };
  for (int i : controller_->AnyStateTransitions()) consider(i);
  for (int i : controller_->TransitionsFrom(state_)) consider(i);
  return next;
}

// ---- clip events ----

double Animator::NextEventTime(const AnimatorState& state) const {
  // cursor_ names the next event that has not fired; an index past the end means none is left. In
  // loop 3 of a 0.5-second clip, an event at 0.25 is due at 3 x 0.5 + 0.25 = 1.75 seconds.
  if (cursor_.index >= state.events.size()) return kNever;
  return static_cast<double>(cursor_.loop) * state.length + state.events[cursor_.index].time;
}

// Moves the cursor to the first event strictly after `time` without firing anything. For a looping
// 0.5-second clip with events at 0.125 and 0.375, time 1.75 is 3 full plays plus 0.25, so the
// cursor becomes loop 3, index 1.
void Animator::SkipEventsTo(const AnimatorState& state, double time) {
  if (state.events.empty()) return;
  std::int64_t loop = 0;
  double local = time;
  if (state.looping) {
    const double plays = std::floor(time / state.length);
    if (!(plays < kMostPlays)) {
      cursor_ = {0, state.events.size()};
      return;
    }
    loop = static_cast<std::int64_t>(plays);
    local = time - plays * state.length;
  }
  // The binary search relies on the events being sorted by time.
  auto after = std::upper_bound(state.events.begin(), state.events.end(), local,
                                [](double t, const ClipEvent& e) { return t < e.time; });
  cursor_ = {loop, static_cast<std::size_t>(after - state.events.begin())};
  if (state.looping && cursor_.index == state.events.size()) cursor_ = {loop + 1, 0};
}

// Returns false only when a handler destroyed the animator. With loopStarts false it holds back a
// time 0 event of a later loop, which Advance asks for in a second pass.
bool Animator::FireEventsUpTo(double time, bool loopStarts) {
  const Ref<Animator> self(this);
  const auto controller = controller_;
  const AnimatorState& state = controller->States()[state_];
  const std::uint64_t serial = serial_;
  while (NextEventTime(state) <= time) {
    const ClipEvent& event = state.events[cursor_.index];
    if (!loopStarts && cursor_.loop > 0 && event.time == 0) return true;
    // The cursor moves on before the handler runs: the event cannot fire twice, and a cursor set
    // by a reset inside the handler is not disturbed.
    if (++cursor_.index == state.events.size() && state.looping) cursor_ = {cursor_.loop + 1, 0};
    if (!Dispatch(state, event)) return false;
    if (serial_ != serial || !IsActiveAndEnabled()) return true;
  }
  return true;
}

bool Animator::Dispatch(const AnimatorState& state, const ClipEvent& event) {
  const Ref<Animator> self(this);
  struct Target {
    Ref<Component> component;
    AnimationEventReceiver* receiver = nullptr;
  };
  // Collected first: handlers may add or destroy components. An object has few receivers, so
  // they fit on the stack; more than that spill into a vector.
  constexpr std::size_t kOnStack = 8;
  std::array<Target, kOnStack> onStack;
  std::size_t count = 0;
  std::vector<Target> spilled;
  for (const auto& component : Owner().Components()) {
    auto* receiver = dynamic_cast<AnimationEventReceiver*>(component.get());
    if (!receiver || !receiver->Handles(event.operation)) continue;
    Target target{Ref<Component>(component.get()), receiver};
    if (count < kOnStack) onStack[count] = std::move(target);
    else spilled.push_back(std::move(target));
    ++count;
  }
  if (count == 0) {
    TellOnce("event " + event.operation, "clip event " + Quoted(event.operation) + " of state " +
                                             Quoted(state.name) + " has no receiver here");
    return true;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Target& target = i < kOnStack ? onStack[i] : spilled[i - kOnStack];
    // An earlier handler may have destroyed this component, and receiver would then dangle.
    if (!target.component) continue;
    const auto delivery = target.receiver->Receive(event.operation, event.argument);
    if (!self) return false;
    if (delivery == AnimationEventReceiver::Delivery::WrongArgument)
      TellOnce("argument " + event.operation,
               "clip event " + Quoted(event.operation) + " of state " + Quoted(state.name) +
                   " gives " + ArgumentText(event.argument) + " but its receiver takes " +
                   std::string(target.receiver->Takes(event.operation)));
  }
  return true;
}

// ---- the frame ----

void Animator::Advance(float delta) {
  // Spends the frame in steps: runs to the next event, exit point or frame end, whichever is
  // first, fires what is due, tests transitions and carries the unused time on, into a new state
  // if there is one. Pose and Update follow once at the end.
  if (!controller_ || state_ < 0 || !(delta > 0)) return;
  const Ref<Animator> self(this);
  const auto controller = controller_;
  // Checked after every call out to game code.
  auto running = [&self] {
    const Animator* a = self.Get();
    return a && a->controller_ && a->state_ >= 0 && a->IsActiveAndEnabled();
  };
  changesThisFrame_ = 0;
  if (!entered_ && (!ChangeState(state_) || !running())) return;
  // Parameters set since the last frame take effect before any time passes.
  if (!TryTransitions() || !running()) return;

  double budget = delta;  // seconds of game time left in this frame
  for (int stops = 0; budget > 0; ++stops) {
    if (!entered_) {  // reset by a handler
      if (!ChangeState(state_) || !running()) return;
      continue;
    }
    const AnimatorState& state = controller_->States()[state_];
    const double rate = static_cast<double>(state.speed) * speed_;
    // The clip stands still; transitions were tested above, and pose and Update still follow.
    if (rate <= 0) break;
    const double target = clipTime_ + budget * rate;
    if (stops >= kMaxStopsPerFrame) {
      clipTime_ = target;
      SkipEventsTo(state, target);
      break;
    }
    // The max keeps an event still pending at or before clipTime_ from turning the clip back.
    const double stop =
        std::max(clipTime_, std::min({target, NextEventTime(state), NextExitPoint(state)}));
    // Clip time is turned back into game time through rate: with 0.1 seconds left at rate 2, an
    // event 0.05 clip seconds ahead costs 0.025 and leaves 0.075. Reaching target sets exactly 0,
    // so rounding cannot leave a sliver that prolongs the loop.
    budget = stop >= target ? 0 : budget - (stop - clipTime_) / rate;
    clipTime_ = stop;
    // A state left at the very end of a loop does not start the next one: events at time 0
    // of that loop wait until transitions have had their say.
    const std::uint64_t serial = serial_;
    for (bool loopStarts : {false, true}) {
      if (!FireEventsUpTo(stop, loopStarts) || !running()) return;
      if (serial_ != serial) break;
      if (!TryTransitions() || !running()) return;
      if (serial_ != serial) break;
    }
  }
  // A handler reset the animator at the very end of the frame; there is no entered state to pose
  // until the next one.
  if (!entered_) return;
  ApplyPose(state_);
  TellBehaviours(state_, Tell::Update);
}

// ---- the system ----

AnimatorSystem& AnimatorSystem::Of(World& world) {
  if (AnimatorSystem* system = world.GetSystem<AnimatorSystem>()) return *system;
  return world.AddSystem<AnimatorSystem>();
}

// Animators do not unregister; a destroyed one leaves an empty reference that Advance sweeps out.
void AnimatorSystem::Register(Animator& animator) { animators_.emplace_back(animator); }

void AnimatorSystem::Advance(World& world) {
  const float delta = world.GetTime().Delta();
  if (delta > 0) {
    // Animators made meanwhile start next frame.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Animator* animator = animators_[i].Get();
      if (animator && animator->IsActiveAndEnabled()) animator->Advance(delta);
    }
  }
  // Done after the loop, as erasing within it would shift the entries; it also runs while delta is
  // 0.
  std::erase_if(animators_, [](const Ref<Animator>& animator) { return !animator; });
}

std::size_t AnimatorSystem::AnimatorCount() const {
  return static_cast<std::size_t>(
      std::count_if(animators_.begin(), animators_.end(),
                    [](const Ref<Animator>& animator) { return Alive(animator); }));
}

}  // namespace host

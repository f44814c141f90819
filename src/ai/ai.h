#pragma once

#include <optional>
#include <typeindex>
#include <typeinfo>

#include "ai/state_machine.h"
#include "host/routine.h"

namespace shardkeep {

// A brain that ticks its current state every REFRESH_RATE seconds of game time, so decisions
// cost at most five calls a second per unit; a time scale of 0 freezes it. A concrete brain
// names its unit and its default state:
//   class EnemyBrain : public AI<Enemy> {
//    public:
//     EnemyBrain() : AI(typeid(ETarget)) {}
//   };
// At creation the brain takes the `T` on its own object as its unit; linking the unit back to
// its brain (the unit's `ai`) is left to the concrete brain's OnCreated.
template <class T>
class AI : public StateMachine<T> {
 public:
  static constexpr float REFRESH_RATE = 0.2f;

  AI() = default;
  explicit AI(std::type_index defaultState) : defaultState_(defaultState) {}

  const host::RoutineHandle& brainLoop() const { return brainLoop_; }
  std::optional<std::type_index> defaultState() const { return defaultState_; }

  // Enters the default state and ticks it once before returning; later ticks follow every
  // REFRESH_RATE seconds.
  void Activate(std::type_index defaultState) {
    this->InitStateMachine(this->data());
    this->StartStateMachine(defaultState);
    activated_ = true;
    brainLoop_ = this->StartRoutine(AIBrain());
  }
  template <class S>
  void Activate() {
    Activate(typeid(S));
  }
  void Activate() {
    if (!defaultState_) {
      host::Log::Error("brain on '" + this->Owner().Name() + "' has no default state");
      return;
    }
    Activate(*defaultState_);
  }

  // Never activated: nothing at all, not even an exit.
  void Deactivate() {
    if (!activated_) return;
    brainLoop_.Stop();
    this->StopStatemachine();
  }

 protected:
  void OnCreated() override {
    BrimBehaviour::OnCreated();
    T* unit = this->template Get<T>();
    if (!unit)
      host::Log::Error("brain on '" + this->Owner().Name() + "' finds no unit on its object");
    this->SetData(unit);
  }

  void OnDisabled() override { Deactivate(); }

 private:
  host::Routine AIBrain() {
    for (;;) {
      this->UpdateStateMachine();
      co_await host::WaitSeconds{REFRESH_RATE};
    }
  }

  std::optional<std::type_index> defaultState_;
  host::RoutineHandle brainLoop_;
  bool activated_ = false;  // brainLoop_ alone cannot tell "never started" from "stopped"
};

}  // namespace shardkeep

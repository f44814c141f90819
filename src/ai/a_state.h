#pragma once

namespace host {
class World;
}

namespace shardkeep {

template <class T>
class StateMachine;

// One behaviour of a unit's brain. Plain object, created once per brain and kept for the brain's
// whole life, so a state may hold per-unit fields across ticks and across pooled lives.
// Overrides of Init call this base first; the other defaults do nothing.
template <class T>
class AState {
 public:
  AState() = default;
  virtual ~AState() = default;
  AState(const AState&) = delete;
  AState& operator=(const AState&) = delete;

  virtual void Init(StateMachine<T>& stateMachine) { stateMachine_ = &stateMachine; }
  virtual void Reset() {}
  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnExit() {}

 protected:
  StateMachine<T>* stateMachine() const { return stateMachine_; }
  // The unit this brain drives. Needs state_machine.h where it is used.
  T* data() const { return stateMachine_ ? stateMachine_->data() : nullptr; }
  // The brain's world; from Init on.
  host::World& GetWorld() const { return stateMachine_->GetWorld(); }

 private:
  StateMachine<T>* stateMachine_ = nullptr;
};

}  // namespace shardkeep

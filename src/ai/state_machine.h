#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ai/a_state.h"
#include "ai/state_registry.h"
#include "ai/states_container.h"
#include "core/brim_behaviour.h"
#include "host/log.h"
#include "host/object.h"

namespace shardkeep {

// A unit's brain: owns one instance of each state class its container lists, remembers the
// current one and forwards to it. `T` is the unit behaviour the states act on.
template <class T>
class StateMachine : public BrimBehaviour {
 public:
  struct StateSlot {
    std::type_index type;
    std::unique_ptr<AState<T>> state;
  };
  // In creation order, which is also the order Reset() walks.
  using StateList = std::vector<StateSlot>;

  // Set by the editor (or Assets::Load<StatesContainer>) before the brain is first started.
  std::shared_ptr<const StatesContainer> _container;

  T* data() const { return data_.Get(); }
  bool isInit() const { return isInit_; }
  const StateList& states() const { return states_; }

  AState<T>* FindState(std::type_index type) const {
    for (const auto& slot : states_)
      if (slot.type == type) return slot.state.get();
    return nullptr;
  }
  template <class S>
  S* GetState() const {
    return static_cast<S*>(FindState(typeid(S)));
  }

  // Stores the unit and creates the states; only the first call does anything.
  void InitStateMachine(T* data) {
    if (isInit_) return;
    isInit_ = true;
    data_ = host::Ref<T>(data);
    InitStates();
  }

  void Reset() {
    for (const auto& slot : states_) slot.state->Reset();
  }

  // Makes `type` current and enters it. A state that was current is not exited.
  void StartStateMachine(std::type_index type) {
    if (!isInit_) return;
    AState<T>* state = FindState(type);
    if (!state) {
      host::Log::Error("brain on '" + Owner().Name() + "' cannot start in state " +
                       StateRegistry<T>::NameOf(type) + ": its container does not list it");
      return;
    }
    current_ = type;
    state->OnEnter();
  }
  template <class S>
  void StartStateMachine() {
    StartStateMachine(typeid(S));
  }

  void StopStatemachine() {
    if (current_) {
      if (AState<T>* state = FindState(*current_)) state->OnExit();
    }
    current_.reset();
  }

  // `current` is set before OnEnter, so a state may change again from its own OnEnter: the
  // nested change exits the state being entered, and its result is what stays in force.
  void ChangeState(std::type_index type) {
    if (!isInit_) return;
    AState<T>* next = FindState(type);
    if (!next || current_ == type) return;
    if (current_) {
      if (AState<T>* previous = FindState(*current_)) previous->OnExit();
    }
    current_ = type;
    next->OnEnter();
  }
  template <class S>
  void ChangeState() {
    ChangeState(typeid(S));
  }

 protected:
  std::optional<std::type_index> current() const { return current_; }
  void SetData(T* data) { data_ = host::Ref<T>(data); }

  void UpdateStateMachine() {
    if (!isInit_ || !current_) return;
    if (AState<T>* state = FindState(*current_)) state->OnUpdate();
  }

 private:
  // Every instance is made before any is initialised: a class listed twice keeps only its
  // later instance, and the one it replaces never runs Init, so it never subscribes to the
  // unit's events and cannot be called back once freed.
  void InitStates() {
    if (!_container) {
      host::Log::Error("brain on '" + Owner().Name() + "' has no states container");
      return;
    }
    for (const std::string& name : _container->states) {
      const auto* entry = StateRegistry<T>::Find(name);
      if (!entry) {
        host::Log::Error("Type " + name + " doesn't exist in current namespace");
        continue;
      }
      Store(entry->type, entry->create());
    }
    for (const auto& slot : states_) slot.state->Init(*this);
  }

  // A class listed twice gets its new instance in the first one's place.
  void Store(std::type_index type, std::unique_ptr<AState<T>> state) {
    for (auto& slot : states_) {
      if (slot.type != type) continue;
      slot.state = std::move(state);
      return;
    }
    states_.push_back(StateSlot{type, std::move(state)});
  }

  StateList states_;
  host::Ref<T> data_;
  bool isInit_ = false;
  std::optional<std::type_index> current_;
};

}  // namespace shardkeep

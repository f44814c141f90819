#pragma once

#include "core/brim_behaviour.h"
#include "host/world.h"

namespace shardkeep {

// One instance per concrete type and world, reached through Instance(world). A second one
// removes itself (the behaviour only; its scene object stays) at creation.
template <class T>
class Singleton : public BrimBehaviour {
 public:
  static T* Instance(const host::World& world) { return world.Services().Get<T>(); }
  static void ResetInstance(host::World& world) { world.Services().Set<T>(nullptr); }

 protected:
  void OnCreated() override {
    BrimBehaviour::OnCreated();
    host::Services& services = GetWorld().Services();
    if (services.Get<T>()) {
      SetEnabled(false);
      GetWorld().Destroy(*this);
      return;
    }
    services.Set<T>(static_cast<T*>(this));
  }

  void OnDestroyed() override {
    BrimBehaviour::OnDestroyed();
    GetWorld().Services().template Clear<T>(static_cast<T&>(*this));
  }
};

}  // namespace shardkeep

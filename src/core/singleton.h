#pragma once

#include "core/brim_behaviour.h"
#include "host/world.h"

namespace shardkeep {

// One instance per concrete type, reached through Instance(). A second one removes itself (the
// behaviour only; its scene object stays) at creation.
template <class T>
class Singleton : public BrimBehaviour {
 public:
  static T* Instance() { return instance_.Get(); }
  static void ResetInstance() { instance_.Reset(); }

 protected:
  void OnCreated() override {
    BrimBehaviour::OnCreated();
    if (instance_) {
      SetEnabled(false);
      GetWorld().Destroy(*this);
      return;
    }
    instance_ = host::Ref<T>(static_cast<T*>(this));
  }

  void OnDestroyed() override {
    BrimBehaviour::OnDestroyed();
    if (instance_.Get() == static_cast<T*>(this)) instance_.Reset();
  }

 private:
  static inline host::Ref<T> instance_;
};

}  // namespace shardkeep

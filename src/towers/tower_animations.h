#pragma once

#include "core/brim_behaviour.h"
#include "host/animation.h"
#include "host/object.h"

namespace shardkeep {

class Tower;

// Sits beside the tower model's animator and turns the clips' events into the tower's
// onAction (the moment the shot leaves) and onAbility.
class TowerAnimations : public BrimBehaviour, public host::AnimationEventReceiver {
 public:
  TowerAnimations();

  Tower* tower() const { return _tower.Get(); }

  // Called by clip events of these names.
  void OnAction();
  void OnAbility();

 protected:
  void OnCreated() override;

 private:
  host::Ref<Tower> _tower;
};

}  // namespace shardkeep

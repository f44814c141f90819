#pragma once

#include <vector>

#include "core/brim_behaviour.h"
#include "host/animation.h"
#include "host/object.h"

namespace host {
class Collider;
class ParticleEffect;
}  // namespace host

namespace shardkeep {

// Answers the hero's clip events: the sword's hit window and the effects timed to the swings.
// Only these events switch the sword collider; the attack code never does.
class CharacterAnimationEvent : public BrimBehaviour, public host::AnimationEventReceiver {
 public:
  CharacterAnimationEvent();

  std::vector<host::Ref<host::ParticleEffect>> _fxPart;  // indexed by TriggerAnimPlayFx
  host::Ref<host::Collider> _swordCollider;

  void EnableSwordCollider(bool on);
  void TriggerAnimPlayFx(int indexArray);
  void PlayFx(host::ParticleEffect* fx);
};

}  // namespace shardkeep

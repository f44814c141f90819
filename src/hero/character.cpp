#include "hero/character.h"

#include "host/tween.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kRespawnStartScale = 0.05f;
constexpr float kRespawnGrowTime = 0.6f;
}  // namespace

void Character::Respawn() {
  SetCurrentHealth(maxHealth());
  GetTransform().SetLocalScale(host::Vec3(kRespawnStartScale));
  SetIsAlive(true);
  Owner().SetActive(true);
  GetWorld().Tweens().ScaleTo(GetTransform(), 1.0f, kRespawnGrowTime);
}

}  // namespace shardkeep

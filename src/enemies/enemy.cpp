/*
 * Carries a pooled enemy through its lives. Spawned fills the health, joins the map and starts the
 * agent and the brain; OnDeath leaves the map and hands over to EDeath, which calls Reset when its
 * shrink ends. The same object serves again, so Reset has to undo what a life changed on it.
 */
#include "enemies/enemy.h"

#include <cmath>

#include "core/crystal.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy_brain.h"
#include "enemies/enemy_states.h"
#include "host/animation.h"
#include "host/log.h"
#include "host/tween.h"
#include "host/world.h"
#include "waves/object_pool.h"

namespace shardkeep {

namespace {

constexpr float kCrystalAimOffset = 2.0f;  // blows at the crystal land on its surface
constexpr float kTooClose = 0.00001f;

Map* CurrentMap(const host::World& world) {
  Game* game = BrimBehaviour::GAME(world);
  return game ? game->map.Get() : nullptr;
}

}  // namespace

void Enemy::SetAi(EnemyBrain* brain) { ai_ = host::Ref<EnemyBrain>(brain); }

void Enemy::OnCreated() {
  Damagable::OnCreated();
  agent_ = host::Ref<host::NavAgent>(Get<host::NavAgent>());
  animator_ = host::Ref<host::Animator>(Owner().GetInChildren<host::Animator>());
}

void Enemy::Spawned() {
  if (!settings) {
    host::Log::Error("enemy '" + Owner().Name() + "' cannot spawn: it has no settings");
    return;
  }
  SetIsAlive(true);
  maxMaxHealth = settings->health;
  SetCurrentHealth(settings->health);

  host::NavAgent* navAgent = agent();
  // The agent takes a plain distance while attackRange is squared: a range of 9 stops it 3 units
  // away.
  if (navAgent) navAgent->stoppingDistance = std::sqrt(settings->attackRange);
  if (Map* map = CurrentMap(GetWorld())) map->AddEnemy(*this);
  if (navAgent) {
    navAgent->SetEnabled(true);
    navAgent->SetPath(path);
  }
  if (EnemyBrain* brain = ai()) brain->Activate();
  onSpawned.Invoke();
}

void Enemy::TakeDamages(int damages) {
  if (!isAlive()) return;
  Damagable::TakeDamages(damages);
  onTakingDamage.Invoke(damages);
}

void Enemy::OnDeath() {
  isDead.Invoke();
  if (EnemyBrain* brain = ai()) {
    // The change comes before the agent is disabled below, so ETarget's exit can still stop it.
    brain->ChangeState<EDeath>();
    brain->Deactivate();
  }
  if (host::NavAgent* navAgent = agent()) navAgent->SetEnabled(false);
  if (Map* map = CurrentMap(GetWorld())) map->RemoveEnemy(*this);
}

void Enemy::Reset() {
  Owner().SetActive(false);
  if (ObjectPool* pool = ObjectPool::Instance(GetWorld()))
    GetTransform().SetParent(&pool->GetTransform());
  // Killed before the scale is restored, or a shrink still running would overwrite it.
  GetWorld().Tweens().Kill(GetTransform());
  GetTransform().SetLocalScale(host::kVecOne);
  if (host::Animator* anim = animator()) anim->Rebind();
  target.Reset();
  if (EnemyBrain* brain = ai()) brain->Reset();
}

bool Enemy::IsTargetInAttackRange() const {
  const Damagable* aimed = target.Get();
  if (!aimed || !settings) return false;
  const host::Vec3 self = GetTransform().Position();
  host::Vec3 aimPoint = aimed->GetTransform().Position();
  if (dynamic_cast<const Crystal*>(aimed)) {
    const host::Vec3 outwards = self - aimPoint;
    const float length = glm::length(outwards);
    // Moves the aim point from the crystal's centre towards the enemy. At 5 units from the centre,
    // 3 remain, so an attackRange of 9 is just enough. Almost on the centre the shift is skipped,
    // as the division would have no usable length.
    if (length >= kTooClose) aimPoint += outwards / length * kCrystalAimOffset;
  }
  return host::SquaredDistance(self, aimPoint) <= settings->attackRange;
}

}  // namespace shardkeep

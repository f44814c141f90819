/*
 * Runs an enemy's attack: turn to the target, trigger the animation, deal the blow when the clip
 * reports Hit and start the cooldown at End. The flag _canAttack ties these steps together: Attack
 * clears it, and a finished cooldown, a turn cut short or a Reset sets it again. An update that
 * cannot start an attack hands over to ETarget.
 */
#include "enemies/e_attack.h"

#include <algorithm>
#include <cmath>

#include "ai/state_machine.h"
#include "enemies/e_target.h"
#include "host/animation.h"
#include "host/ease.h"
#include "host/world.h"

namespace shardkeep {

namespace {

constexpr float kTooClose = 0.00001f;
constexpr float kNoLength = 1e-15f;
constexpr float kHalfTurnSeconds = 0.5f;
constexpr float kFacingCosine = 0.5f;  // within 60 degrees of the facing

host::Vec3 UnitTowards(const host::Vec3& from, const host::Vec3& to) {
  const host::Vec3 offset = to - from;
  const float length = glm::length(offset);
  return length < kTooClose ? host::kVecZero : offset / length;
}

float AngleDegrees(const host::Vec3& a, const host::Vec3& b) {
  const float lengths = glm::length(a) * glm::length(b);
  if (lengths < kNoLength) return 0;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

}  // namespace

void EAttack::Init(StateMachine<Enemy>& stateMachine) {
  AState::Init(stateMachine);
  _canAttack = true;
  Enemy* enemy = data();
  if (!enemy) return;
  _transform = host::Ref<host::Transform>(enemy->GetTransform());
  _cooldown = Cooldown();
  // Animation events arrive whatever state is current, so the listener stays for good.
  enemy->onAttack.Add(stateMachine, [this](AttackState state) { OnAttack(state); });
}

bool EAttack::CheckIfCanAttack() const {
  if (!_canAttack) return false;
  const Enemy& enemy = *data();
  const Damagable* target = enemy.target.Get();
  return target && target->isAlive() && enemy.IsTargetInAttackRange();
}

void EAttack::OnUpdate() {
  AState::OnUpdate();
  if (CheckIfCanAttack())
    Attack();
  else
    stateMachine()->ChangeState<ETarget>();
}

void EAttack::Attack() {
  _canAttack = false;
  host::Transform& self = *_transform;
  const host::Vec3 targetPosition = data()->target->GetTransform().Position();
  const float angle = AngleDegrees(UnitTowards(self.Position(), targetPosition), self.Forward());

  host::TweenSystem& tweens = self.Owner().GetWorld().Tweens();
  // Tweens still running on this transform would compete with the turn below.
  tweens.Kill(self);
  Enemy* enemy = data();
  // The time grows with the angle, so the turning speed is constant: 180 degrees take 0.5 s and 90
  // take 0.25 s.
  _turn = tweens.LookAt(self, targetPosition, angle * kHalfTurnSeconds / 180.0f)
              .SetEase(host::Ease::Linear)
              .OnComplete([enemy] {
                if (host::Animator* animator = enemy->animator()) animator->SetTrigger("Attack");
              });
}

void EAttack::OnExit() {
  AState::OnExit();
  // A turn cut short never sets the trigger, so no End event would ever free the next attack.
  const bool turning = _turn.IsActive();
  // Comes after the handle was asked, since a killed turn would no longer count as active.
  if (host::Transform* self = _transform.Get()) self->Owner().GetWorld().Tweens().Kill(*self);
  _turn = host::TweenHandle();
  // After a completed turn the flag stays down: the clip's End event starts the cooldown that
  // raises it.
  if (turning) _canAttack = true;
}

void EAttack::Reset() {
  AState::Reset();
  // A cooldown left running would raise the flag later, perhaps in the middle of a new attack.
  _cooldown.Kill();
  _turn = host::TweenHandle();
  _canAttack = true;
}

void EAttack::OnAttack(AttackState state) {
  Enemy& enemy = *data();
  if (!enemy.settings) return;
  switch (state) {
    case AttackState::End:
      _cooldown.OnComplete([this] { _canAttack = true; })
          .Start(GetWorld(), enemy.settings->attackSpeed);
      break;
    case AttackState::Hit: {
      Damagable* target = enemy.target.Get();
      // Checked again at the moment of the blow, because the target may have died, left the range
      // or moved out of the facing since the attack began.
      if (target && target->isAlive() && enemy.IsTargetInAttackRange() &&
          AttackDirection() >= kFacingCosine)
        target->TakeDamages(enemy.settings->damages);
      break;
    }
    case AttackState::Begin:
      break;
  }
}

// The cosine between facing and target: 1 straight ahead, 0 at the side, -1 behind. A target on
// the same spot gives 0, so the blow misses. Needs a target, which the Hit case checks first.
float EAttack::AttackDirection() const {
  const host::Transform& self = *_transform;
  // Towards the target, so a blow at the crystal or a tower does not depend on the hero.
  const host::Vec3 towards =
      UnitTowards(self.Position(), data()->target->GetTransform().Position());
  return glm::dot(self.Forward(), towards);
}

}  // namespace shardkeep

/*
 * Holds a struck enemy for the length of a cooldown, then sends it back to ETarget.
 */
#include "enemies/e_receive_damage.h"

#include "ai/state_machine.h"
#include "enemies/e_target.h"
#include "host/animation.h"

namespace shardkeep {

void EReceiveDamage::OnEnter() {
  AState::OnEnter();
  if (host::Animator* animator = data()->animator()) animator->SetTrigger("Damaged");
  if (_cooldown.coroutine()) _cooldown.Kill();
  WaitToGoTarget();
}

void EReceiveDamage::OnExit() {
  AState::OnExit();
  _cooldown.Kill();
}

void EReceiveDamage::Reset() {
  AState::Reset();
  _cooldown.Kill();
}

void EReceiveDamage::WaitToGoTarget() {
  _cooldown
      .OnComplete([this] {
        // The target is cleared before the change, so ETarget finds none on entry and searches
        // instead of resuming the old chase.
        data()->target.Reset();
        stateMachine()->ChangeState<ETarget>();
      })
      .Start(GetWorld(), STUN_TIME);
}

}  // namespace shardkeep

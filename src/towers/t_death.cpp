/*
 * Does all its work on entry, as a tween owned by the world.
 */
#include "towers/t_death.h"

#include "ai/state_machine.h"
#include "host/ease.h"
#include "host/tween.h"
#include "host/world.h"

namespace shardkeep {

void TDeath::OnEnter() {
  AState::OnEnter();
  Tower* tower = data();
  // Held as a Ref so that a tower destroyed during the shrink raises nothing.
  host::Ref<Tower> dying(tower);
  tower->GetWorld()
      .Tweens()
      .ScaleTo(tower->GetTransform(), 0.0f, SHRINK_TIME)
      .SetEase(host::Ease::InBack)
      .OnComplete([dying] {
        if (Tower* done = dying.Get()) done->onDeath.Invoke();
      });
}

}  // namespace shardkeep

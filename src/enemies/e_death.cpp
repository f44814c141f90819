/*
 * Plays out an enemy's death as a chain of callbacks: the animation trigger, a 0.1 s delay, a 0.5
 * s shrink, then pooling, coins and the wave's notice.
 */
#include "enemies/e_death.h"

#include "ai/state_machine.h"
#include "core/data_manager.h"
#include "host/animation.h"
#include "host/ease.h"
#include "host/tween.h"
#include "host/world.h"
#include "waves/wave_manager.h"

namespace shardkeep {

void EDeath::OnEnter() {
  Enemy* enemy = data();
  if (host::Animator* animator = enemy->animator()) animator->SetTrigger("Death");
  stateMachine()->InvokeCallback(SHRINK_DELAY, [enemy] {
    enemy->GetWorld()
        .Tweens()
        .ScaleTo(enemy->GetTransform(), 0.0f, SHRINK_TIME)
        .SetEase(host::Ease::InBack)
        .OnComplete([enemy] {
          // Reset also restores the full scale, so the pooled enemy does not keep the zero size
          // the shrink ends on.
          enemy->Reset();
          if (DataManager* data = enemy->DATAMANAGER())
            data->SetCoin(data->coin() + KILL_REWARD);
          WaveManager::OnEnemyDeath(enemy->GetWorld());
        });
  });
}

}  // namespace shardkeep

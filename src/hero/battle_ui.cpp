#include "hero/battle_ui.h"

#include "core/game.h"
#include "core/map.h"
#include "host/animation.h"
#include "waves/wave_manager.h"

namespace shardkeep {

void Battle_UI::OnCreated() {
  AMenu::OnCreated();
  _animator = host::Ref<host::Animator>(Get<host::Animator>());
}

void Battle_UI::StartBattle() {
  if (host::Animator* animator = _animator.Get()) {
    animator->Rebind();
    animator->SetEnabled(true);
  }
  InvokeCallback(START_DELAY, [this] {
    if (firstWave) {
      firstWave = false;
      Game* game = GAME();
      if (Map* map = game ? game->map.Get() : nullptr) map->StartFirstWave();
      return;
    }
    if (WaveManager* waves = WaveManager::Instance()) waves->onWaveStart.Invoke();
  });
}

}  // namespace shardkeep

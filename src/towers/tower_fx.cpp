/*
 * Subscribes to the death event of the tower on the same object and, when it fires, creates the
 * effect template at the tower's position, raised by FX_HEIGHT.
 */
#include "towers/tower_fx.h"

#include "host/log.h"
#include "host/world.h"
#include "towers/tower.h"

namespace shardkeep {

void TowerFx::OnFirstFrame() {
  Tower* tower = Get<Tower>();
  if (!tower) {
    host::Log::Error("tower effects on '" + Owner().Name() + "' find no tower on their object");
    return;
  }
  tower->onDeath.Add(*this, [this] { OnDeath(); });
}

void TowerFx::OnDeath() {
  // The effect is optional, so an unset template is not reported.
  if (!fxDeath) return;
  // No parent: the effect outlives the tower's hierarchy.
  fxDeath->Instantiate(GetWorld(), GetTransform().Position() + host::Vec3(0, FX_HEIGHT, 0),
                       host::QuatIdentity());
}

}  // namespace shardkeep

/*
 * Copies the hero's x and z after each frame with y pinned to 0; without a hero the point stays
 * put.
 */
#include "hero/cam_target.h"

#include "hero/character.h"
#include "towers/player.h"

namespace shardkeep {

void CamTarget::OnAfterFrame() {
  Player* player = PLAYER();
  if (!player) return;
  Character* hero = player->Character.Get();
  if (!hero) return;  // home screen: nothing to follow
  const host::Vec3 at = hero->GetTransform().Position();
  GetTransform().SetPosition({at.x, 0, at.z});
}

}  // namespace shardkeep

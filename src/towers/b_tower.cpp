/*
 * Copies a tower's icon, price, name and colour into one list entry, skipping each reference that
 * is empty, so an entry may lack parts.
 */
#include "towers/b_tower.h"

#include <string>

#include "host/ui.h"
#include "towers/tower_data.h"

namespace shardkeep {

void BTower::Setup(const TowerData& data) {
  if (host::Image* icon = iIcon.Get()) icon->sprite = data.icon;
  if (host::Text* price = tPrice.Get()) price->text = std::to_string(data.cost);
  if (host::Text* name = tName.Get()) name->text = data.nameG;
  if (host::Image* face = iBuy.Get()) face->color = data.color;
  if (host::Image* glow = iGlow.Get()) glow->color = data.color;
}

}  // namespace shardkeep

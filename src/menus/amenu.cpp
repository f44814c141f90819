/*
 * Shows and hides a screen by switching its owner's active state.
 */
#include "menus/amenu.h"

namespace shardkeep {

void AMenu::Display() { Owner().SetActive(true); }
void AMenu::Hide() { Owner().SetActive(false); }

}  // namespace shardkeep

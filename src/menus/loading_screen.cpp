/*
 * Registers the loading screen with its world and starts it hidden.
 */
#include "menus/loading_screen.h"

namespace shardkeep {

void LoadingScreen::OnCreated() {
  AMenu::OnCreated();
  GetWorld().Services().Set(this);
  Hide();
}

}  // namespace shardkeep

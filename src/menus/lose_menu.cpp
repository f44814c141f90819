/*
 * Stops game time while the lost-level screen is shown and restores it on hiding. The home button
 * does both steps of leaving.
 */
#include "menus/lose_menu.h"

#include "core/brim_manager.h"
#include "host/time.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/scenes_manager.h"

namespace shardkeep {

void LoseMenu::OnCreated() {
  AMenu::OnCreated();
  if (host::Button* button = bHome.Get())
    button->onClick.Add(*this, [this] {
      // Hiding first puts the time scale back to 1 before the move home starts.
      Hide();
      if (ScenesManager* scenes = ScenesManager::Instance(GetWorld())) scenes->BackHomeMenu();
    });
}

void LoseMenu::Display() {
  AMenu::Display();
  if (BrimManager* kit = BRIMMANAGER()) kit->Analytics().OnGameFinished(false, 0);
  GetWorld().GetTime().SetScale(0);
}

void LoseMenu::Hide() {
  AMenu::Hide();
  GetWorld().GetTime().SetScale(1);
}

}  // namespace shardkeep

/*
 * Stops the clock on a win, reports the result and advances the stored level as soon as the menu
 * shows, so the continue button has only to hide the menu and load the map.
 */
#include "menus/win_menu.h"

#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "host/time.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/scenes_manager.h"

namespace shardkeep {

void WinMenu::OnFirstFrame() {
  AMenu::OnFirstFrame();
  if (host::Button* button = bContinue.Get())
    button->onClick.Add(*this, [this] {
      Hide();
      if (ScenesManager* scenes = ScenesManager::Instance(GetWorld())) scenes->LoadMap();
    });
}

void WinMenu::Display() {
  AMenu::Display();
  GetWorld().GetTime().SetScale(0);
  if (BrimManager* kit = BRIMMANAGER()) kit->Analytics().OnGameFinished(true, 0);
  // Runs on each Display, so showing the menu twice for one win would advance two levels.
  if (DataManager* data = DATAMANAGER()) data->NextLevel();
}

void WinMenu::Hide() {
  AMenu::Hide();
  GetWorld().GetTime().SetScale(1);
}

}  // namespace shardkeep

/*
 * Makes the play button start the stored level; bPlay must be set before creation to be wired.
 */
#include "menus/menu_home.h"

#include "host/ui.h"
#include "loading/scenes_manager.h"

namespace shardkeep {

void MenuHome::OnCreated() {
  AMenu::OnCreated();
  if (host::Button* button = bPlay.Get())
    button->onClick.Add(*this, [this] {
      if (ScenesManager* scenes = ScenesManager::Instance(GetWorld())) scenes->LoadMap();
    });
}

}  // namespace shardkeep

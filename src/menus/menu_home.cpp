#include "menus/menu_home.h"

#include "host/ui.h"
#include "loading/scenes_manager.h"

namespace shardkeep {

void MenuHome::OnCreated() {
  AMenu::OnCreated();
  if (host::Button* button = bPlay.Get())
    button->onClick.Add(*this, [] {
      if (ScenesManager* scenes = ScenesManager::Instance()) scenes->LoadMap();
    });
}

}  // namespace shardkeep

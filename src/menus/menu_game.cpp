#include "menus/menu_game.h"

#include "host/ui.h"

namespace shardkeep {

void MenuGame::OnCreated() {
  AMenu::OnCreated();
  if (host::Button* button = bPause.Get())
    button->onClick.Add(*this, [this] {
      if (AMenu* screen = pauseMenu.Get()) screen->Display();
    });
}

}  // namespace shardkeep

#pragma once

#include "hero/battle_ui.h"
#include "host/object.h"
#include "menus/amenu.h"
#include "towers/menu_build.h"

namespace host {
class Button;
}

namespace shardkeep {

class Game;

// The in-game menu, owner of the build menu, the battle controls and the level-end screens.
class MenuGame : public AMenu {
 public:
  host::Ref<host::Button> bPause;
  host::Ref<AMenu> pauseMenu;
  host::Ref<MenuBuild> buildMenu;
  host::Ref<Battle_UI> battleUI;
  host::Ref<AMenu> loseMenu;
  host::Ref<AMenu> winMenu;

 protected:
  void OnCreated() override;

 private:
  void ShowEndScreen(const Game& game, const host::Ref<AMenu>& screen);
};

}  // namespace shardkeep

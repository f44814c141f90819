#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace shardkeep {

// The in-game menu, owner of the build menu and the level-end screens.
class MenuGame : public AMenu {
 public:
  host::Ref<AMenu> buildMenu;
  host::Ref<AMenu> loseMenu;
  host::Ref<AMenu> winMenu;
};

}  // namespace shardkeep

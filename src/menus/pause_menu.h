#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Button;
}

namespace shardkeep {

// Freezes game time while shown; continue, restart the map or leave for home.
class PauseMenu : public AMenu {
 public:
  host::Ref<host::Button> bContinue;
  host::Ref<host::Button> bRestart;
  host::Ref<host::Button> bLeave;

  void Display() override;
  void Hide() override;

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep

#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Button;
}

namespace shardkeep {

// The end of a lost level: reports it, freezes game time, and leads back home.
class LoseMenu : public AMenu {
 public:
  host::Ref<host::Button> bHome;

  void Display() override;
  void Hide() override;

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep

#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Button;
}

namespace shardkeep {

// The home screen: its one button plays the stored level.
class MenuHome : public AMenu {
 public:
  host::Ref<host::Button> bPlay;

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep

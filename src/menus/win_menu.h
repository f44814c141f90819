#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Button;
}

namespace shardkeep {

// The end of a won level: freezes game time, reports the win and stores the next level at
// once, so quitting here keeps it; continuing plays that level.
class WinMenu : public AMenu {
 public:
  host::Ref<host::Button> bContinue;

  void Display() override;
  void Hide() override;

 protected:
  void OnFirstFrame() override;
};

}  // namespace shardkeep

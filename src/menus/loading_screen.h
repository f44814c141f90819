#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace shardkeep {

// The screen covering the moves between home and a map; hidden until a move shows it.
class LoadingScreen : public AMenu {
 public:
  static LoadingScreen* Instance(const host::World& world) {
    return world.Services().Get<LoadingScreen>();
  }

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep

#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace shardkeep {

// The first-launch pointer at the build menu's tower button; the build menu removes it when the
// tower list is first opened.
class ArrowTuto : public BrimBehaviour {
 public:
  // Empty on any launch but the first, and once the arrow is gone.
  static ArrowTuto* Instance(const host::World& world) { return world.Services().Get<ArrowTuto>(); }

 protected:
  void OnCreated() override;
};

}  // namespace shardkeep

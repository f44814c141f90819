#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace shardkeep {

// The first-launch pointer at the build menu's tower button; the build menu removes it when the
// tower list is first opened.
class ArrowTuto : public BrimBehaviour {
 public:
  // Empty on any launch but the first, and once the arrow is gone.
  static ArrowTuto* Instance() { return instance_.Get(); }

 protected:
  void OnCreated() override;

 private:
  static inline host::Ref<ArrowTuto> instance_;
};

}  // namespace shardkeep

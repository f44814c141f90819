#include "hero/lock_up.h"

#include "host/math.h"

namespace shardkeep {

void LockUp::OnAfterFrame() {
  // The shortest arc from world up to world forward: a quarter turn about world x.
  static const host::Quat kUpToForward = glm::angleAxis(glm::radians(90.0f), host::kVecRight);
  GetTransform().SetRotation(kUpToForward);
}

}  // namespace shardkeep

#pragma once

#include <functional>

#include "core/brim_behaviour.h"
#include "host/math.h"
#include "host/object.h"
#include "host/scene.h"

namespace shardkeep {

// Sits on a turret pivot and keeps it turned towards a transform after every frame, so the
// turret follows a moving enemy without the brain having to tick.
class LookAtTarget : public BrimBehaviour {
 public:
  host::Ref<host::Transform> target;  // none leaves the rotation alone
  // Multiplies each Euler angle of the look rotation: (0, 1, 0) keeps only the turn about the
  // vertical axis.
  host::Vec3 filterRotation{1, 1, 1};

  // A time of 0 or less faces `toTarget` from now on and runs `onComplete` at once; a longer
  // one turns towards it over `time` seconds first (only while no target is set).
  void Target(host::Transform& toTarget, float time, const std::function<void()>& onComplete);
  void Reset();

  // What a timed turn is heading for; none when no turn runs.
  host::Transform* pendingTarget() const { return _tmpTarget.Get(); }

 protected:
  void OnAfterFrame() override;

 private:
  host::Quat CalculateLookAt(const host::Transform& toTarget) const;
  host::Vec3 Filter(const host::Vec3& toFilter) const;

  host::Ref<host::Transform> _tmpTarget;
  float _timer = 0;
  float _maxTimer = 0;
  host::Quat _from = host::QuatIdentity();
  std::function<void()> _onComplete;
};

}  // namespace shardkeep

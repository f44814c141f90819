#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/brim_behaviour.h"
#include "host/object.h"
#include "host/physics.h"

namespace host {
struct Material;
class Transform;
}  // namespace host

namespace shardkeep {

class Tower;

// Sits on the hero and carries a bought tower in front of it, snapped to the ground, tinted by
// whether the spot is free, until the player confirms or cancels.
class TowerPlacer : public BrimBehaviour {
 public:
  // Called once per placement with the copy (null if it has gone) and the verdict.
  using Completion = std::function<void(Tower*, bool)>;

  static constexpr float MIN_DISTANCE_BETWEEN_TOWER = 1.0f;  // squared, strict
  static constexpr float HEIGHT = 4.0f;    // ground ray length; it starts half of it above
  static constexpr float DISTANCE = 2.0f;  // probe point ahead of the hero

  host::Ref<host::Transform> _placer;  // anchor the carried copy hangs under
  host::LayerMask _mask;               // ground towers may stand on
  // What stops the probe without bearing a tower: a spot on it, or under it, is blocked.
  host::LayerMask _blockingMask = host::LayerMask::FromNames(GetWorld(), {"Water", "Obstacle"});
  std::shared_ptr<host::Material> _materialValid;
  std::shared_ptr<host::Material> _materialInvalid;

  bool isPlacing() const { return isPlacing_; }
  const Completion& onComplete() const { return onComplete_; }
  Tower* current() const { return current_.Get(); }
  bool isPlacementValid() const { return _isPlacementValid; }

  // True if a copy of the tower `name` was made. A placement still in progress is settled as a
  // cancel first, so its copy never stays behind and its price comes back; an unknown key
  // changes nothing at all.
  bool StartPlacing(const std::string& name, Completion onComplete);
  bool StartPlacing(const std::string& name, std::int32_t evoId, Completion onComplete);
  void CancelPlacing();
  void Place();
  void Reset();

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void MovePlacer();
  // Whether the probe that met `hit` from `origin` stands on ground: it met one of the ground
  // layers, and no blocking collider holds the way down (a ray starts unseen inside one).
  bool OnGround(const host::Vec3& origin, const host::RayHit& hit);
  void SetMaterial(bool value);
  void SetIsPlacementValid(bool value);
  void ResetAnchor();

  bool isPlacing_ = false;
  Completion onComplete_;
  host::Ref<Tower> current_;
  bool _isPlacementValid = false;
};

}  // namespace shardkeep

#include "towers/tower_placer.h"

#include <utility>

#include "host/log.h"
#include "host/physics.h"
#include "host/world.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"

namespace shardkeep {

void TowerPlacer::OnFirstFrame() {
  if (host::Transform* anchor = _placer.Get())
    anchor->SetLocalPosition(GetTransform().Forward() * DISTANCE);
  SetIsPlacementValid(false);
}

void TowerPlacer::OnFrame() {
  if (current_) MovePlacer();
}

bool TowerPlacer::StartPlacing(const std::string& name, Completion onComplete) {
  host::TemplateRef prefab = TowerManager::GetTowerPrefab(GetWorld(), name);
  if (!prefab) {
    host::Log::Error("no tower template named '" + name + "': nothing to place");
    return false;
  }
  host::Transform* anchor = _placer.Get();
  if (!anchor) {
    host::Log::Error("tower placer on '" + Owner().Name() + "' has no anchor: cannot carry '" +
                     name + "'");
    return false;
  }

  // Buying again while carrying: the old copy is given back as if cancelled, or it would hang
  // under the anchor for ever with its price lost.
  if (isPlacing_) CancelPlacing();
  if (isPlacing_) Reset();  // its copy had already gone; only the state is left to clear

  isPlacing_ = true;
  host::SceneObject& copy =
      prefab->Instantiate(GetWorld(), anchor->Position(), anchor->Rotation(), anchor);
  current_ = host::Ref<Tower>(copy.Get<Tower>());
  onComplete_ = std::move(onComplete);
  if (!current_) {
    host::Log::Error("tower template '" + name + "' makes no tower: nothing to place");
    GetWorld().Destroy(copy);
    Reset();
    return false;
  }
  SetMaterial(_isPlacementValid);
  return true;
}

bool TowerPlacer::StartPlacing(const std::string& name, std::int32_t evoId,
                               Completion onComplete) {
  return StartPlacing(name + " " + std::to_string(evoId), std::move(onComplete));
}

void TowerPlacer::MovePlacer() {
  host::Transform* anchor = _placer.Get();
  if (!anchor) return;
  const host::Vec3 p = GetTransform().Position() + GetTransform().Forward() * DISTANCE;
  const host::Vec3 origin = p + host::kVecUp * HEIGHT * 0.5f;
  // Water and obstacles are in the cast too, so the ray stops on them instead of passing on to
  // the ground below.
  const auto hit = host::Physics::Of(GetWorld())
                       .Raycast(origin, -host::kVecUp, HEIGHT, _mask | _blockingMask);
  if (!hit) {
    anchor->SetLocalRotation(host::QuatIdentity());
    anchor->SetPosition(p);
    SetIsPlacementValid(false);
    return;
  }
  if (OnGround(origin, *hit)) {
    float d2 = 0;
    const Tower* nearest = TowerManager::GetNearestTower(GetWorld(), hit->point, d2);
    SetIsPlacementValid(!nearest || d2 > MIN_DISTANCE_BETWEEN_TOWER);
  } else {
    SetIsPlacementValid(false);
  }
  anchor->SetPosition(hit->point);
  // Up along the surface normal, forward keeping the anchor's heading on the surface.
  anchor->SetRotation(host::LookRotation(hit->normal, -anchor->Forward()));
  anchor->Rotate({90, 0, 0});
}

bool TowerPlacer::OnGround(const host::Vec3& origin, const host::RayHit& hit) {
  constexpr float kThin = 0.01f;  // the way down, as a capsule a ray's width
  const int layer = hit.collider ? hit.collider->Owner().Layer() : -1;
  if (!_mask.Contains(layer) || _blockingMask.Contains(layer)) return false;
  return host::Physics::Of(GetWorld())
      .OverlapCapsule(origin, hit.point, kThin, _blockingMask, host::QueryTriggers::Ignore)
      .empty();
}

void TowerPlacer::SetIsPlacementValid(bool value) {
  const bool changed = value != _isPlacementValid;
  _isPlacementValid = value;
  if (changed && current_) SetMaterial(value);
}

void TowerPlacer::SetMaterial(bool value) {
  if (Tower* tower = current_.Get()) tower->SetRenderers(value ? _materialValid : _materialInvalid);
}

void TowerPlacer::Place() {
  // Called through a copy: the completion may not outlive a change of onComplete_ during it.
  if (Completion completion = onComplete_) completion(current_.Get(), _isPlacementValid);
  Reset();
}

void TowerPlacer::CancelPlacing() {
  if (!current_) return;
  if (Completion completion = onComplete_) completion(current_.Get(), false);
  Reset();
}

void TowerPlacer::Reset() {
  current_.Reset();
  isPlacing_ = false;
  _isPlacementValid = false;
  onComplete_ = nullptr;
  ResetAnchor();
}

void TowerPlacer::ResetAnchor() {
  host::Transform* anchor = _placer.Get();
  if (!anchor) return;
  anchor->SetLocalRotation(host::QuatIdentity());
  anchor->SetLocalPosition(GetTransform().Forward() * DISTANCE);
}

}  // namespace shardkeep

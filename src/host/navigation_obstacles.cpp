// Towers and other placed boxes cut out of the mesh: the list, the re-bake that carves them,
// and where an agent going for something inside one should stop.
#include <algorithm>
#include <cmath>
#include <string>

#include "host/log.h"
#include "host/navigation.h"

namespace host {

// Only records the box; the mesh is cut at the next Refresh. Returns 0 when the box is refused.
std::uint32_t Navigation::AddObstacle(const NavObstacle& box) {
  const bool finite = IsFinite(box.center) && IsFinite(box.size) && std::isfinite(box.rotation.w) &&
                      std::isfinite(box.rotation.x) && std::isfinite(box.rotation.y) &&
                      std::isfinite(box.rotation.z) && glm::length(box.rotation) > 1e-6f;
  if (!finite || box.size.x < 0 || box.size.y < 0 || box.size.z < 0) {
    Log::Error("navigation: refused an obstacle with a bad center, size or rotation");
    return 0;
  }
  if (!HasMesh()) {
    Log::Error("navigation: an obstacle was placed with no mesh to cut it out of");
    return 0;
  }
  const std::uint32_t id = nextObstacleId_++;
  placed_.push_back({id, {box.center, box.size, glm::normalize(box.rotation)}});
  placedChanged_ = true;
  return id;
}

bool Navigation::RemoveObstacle(std::uint32_t id) {
  auto found = std::find_if(placed_.begin(), placed_.end(),
                            [id](const Placed& p) { return p.id == id; });
  if (found == placed_.end()) return false;
  placed_.erase(found);
  placedChanged_ = true;
  return true;
}

// Bakes once for however many boxes were added or removed since the last call.
void Navigation::Refresh() {
  if (!placedChanged_) return;
  // Cleared before the bake, so a failed one is not tried again until the set of boxes changes.
  placedChanged_ = false;
  if (!HasMesh()) return;
  unsigned char* data = nullptr;
  int size = 0;
  std::string why;
  // Agents and paths keep the old mesh rather than none when the obstacles leave nothing.
  if (!BuildMeshData(geometry_, placed_, settings_, &data, &size, why)) {
    Log::Error("navigation: the placed obstacles are not cut out, the mesh failed to bake: " +
               why);
    return;
  }
  Install(data, size);
}

// Returns the first box in list order whose widened volume holds the point, or null. The pointer
// leads into placed_, so don't keep it past a change to the list.
const NavObstacle* Navigation::ObstacleHolding(Vec3 point, float widenedBy) const {
  const float margin = settings_.agentRadius + 2 * settings_.cellSize + widenedBy;
  for (const Placed& placed : placed_) {
    const NavObstacle& box = placed.box;
    // Undoing the rotation lets a turned box be tested with plain axis limits.
    const Vec3 local = glm::inverse(box.rotation) * (point - box.center);
    const Vec3 half = box.size * 0.5f;
    // With half.y 1, maxClimb 0.4 and cellHeight 0.1, local.y may run from -1.5 to 1.1: the reach
    // is longer downward than upward.
    if (std::abs(local.x) <= half.x + margin && std::abs(local.z) <= half.z + margin &&
        local.y >= -half.y - settings_.maxClimb - settings_.cellHeight &&
        local.y <= half.y + settings_.cellHeight)
      return &box;
  }
  return nullptr;
}

Vec3 Navigation::ApproachPoint(const NavObstacle& box, Vec3 from, Vec3 target) const {
  const glm::quat inverse = glm::inverse(box.rotation);
  const Vec3 half = box.size * 0.5f;
  const Vec3 start = inverse * (from - box.center);
  Vec3 local = inverse * (target - box.center);
  // Out through the side the start lies beyond the most, measured in half-widths.
  const float outX = half.x > 0 ? std::abs(start.x) / half.x : 0;
  const float outZ = half.z > 0 ? std::abs(start.z) / half.z : 0;
  // Same margin as in ObstacleHolding with widenedBy 0, so the point lands on the edge of the zone
  // tested there.
  const float clear = settings_.agentRadius + 2 * settings_.cellSize;
  if (outX >= outZ) {
    local.x = std::copysign(half.x + clear, start.x);
    local.z = std::clamp(local.z, -half.z, half.z);
  } else {
    local.z = std::copysign(half.z + clear, start.z);
    local.x = std::clamp(local.x, -half.x, half.x);
  }
  return box.center + box.rotation * local;
}

}  // namespace host

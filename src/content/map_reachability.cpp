/*
 * Checks that enemies can walk from each spawner to the crystal before a map is played.
 * CheckMapNavigation bakes the layout's walkable boxes into a mesh of its own, asks for a path per
 * spawner and turns the first failure into an AssetError. The bake must succeed before paths are
 * asked for.
 */
#include "content/map_reachability.h"

#include <cstdio>

#include "host/json.h"
#include "waves/spawner.h"

namespace shardkeep::content {

namespace {

// A value too long for the buffer is cut short by snprintf rather than written past its end.
std::string OneDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

host::NavGeometry WalkableGeometry(const MapLayout& layout) {
  host::NavGeometry nav;
  for (const GroundPiece& piece : layout.ground) nav.AddBox(piece.center, piece.size);
  // Turned by the same yaw rotation as in Obstacle::Covers, so the hole in the mesh matches the
  // box that places are checked against.
  for (const Obstacle& obstacle : layout.obstacles)
    nav.AddObstacleBox(obstacle.center, obstacle.size, host::EulerDegrees(0, obstacle.yaw, 0));
  return nav;
}

std::vector<CutOffSpawner> SpawnersCutOffFromCrystal(const MapLayout& layout,
                                                     host::Navigation& navigation) {
  std::vector<CutOffSpawner> cutOff;
  host::NavPath path;
  for (std::size_t i = 0; i < layout.spawners.size(); ++i) {
    const host::Vec3 from = layout.spawners[i].position;
    const host::Vec3 to = layout.crystal.position;
    navigation.CalculatePath(from, to, EnemySpawner::AREA_GROUND, path);
    if (path.IsComplete()) continue;
    // Tested before the corners are used, because back() on an empty list is undefined.
    if (!path.IsValid()) {
      cutOff.push_back({i, "it stands off the navigation mesh"});
    } else {
      // A partial path: with the crystal at (10, 0, 0) and the last corner at (7, 0, 4), it reads
      // "5.0 m short, at x 7.0, z 4.0".
      const host::Vec3 end = path.corners.back();
      cutOff.push_back({i, "its path ends " + OneDecimal(glm::length(to - end)) +
                               " m short, at x " + OneDecimal(end.x) + ", z " +
                               OneDecimal(end.z)});
    }
  }
  return cutOff;
}

void CheckMapNavigation(const MapLayout& layout, const std::string& file) {
  host::Navigation navigation;
  if (!navigation.Bake(WalkableGeometry(layout)))
    throw host::AssetError(file, "ground",
                           "leaves no navigation mesh for enemies to walk: " +
                               navigation.LastBakeError());
  const std::vector<CutOffSpawner> cutOff = SpawnersCutOffFromCrystal(layout, navigation);
  if (cutOff.empty()) return;
  // The list follows spawner order, so this is the lowest index; index 1 is reported as
  // spawners[1] and as Spawner 2.
  const CutOffSpawner& first = cutOff.front();
  // The scene names spawners from 1, as the map builder does.
  throw host::AssetError(file, "spawners[" + std::to_string(first.index) + "]",
                         "map \"" + layout.name + "\": Spawner " +
                             std::to_string(first.index + 1) +
                             " cannot reach the crystal over the navigation mesh: " + first.why +
                             "; its waves could never end");
}

}  // namespace shardkeep::content

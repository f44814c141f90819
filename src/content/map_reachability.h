#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/map_layout.h"
#include "host/navigation.h"

namespace shardkeep::content {

// The navigation geometry of a layout as the map bakes it: the ground boxes, the obstacles cut
// out. Water and scenery are never walked.
host::NavGeometry NavGeometryOf(const MapLayout& layout);

// A spawner whose enemies could never walk to the crystal.
struct CutOffSpawner {
  std::size_t index = 0;
  std::string why;
};

// Bakes the layout's mesh on its own (the world's mesh is left alone) and asks, for every
// spawner, for a complete ground path to the crystal. Ground the enemies cannot reach (an
// island) is fine as long as no spawner stands there.
std::vector<CutOffSpawner> SpawnersCutOffFromCrystal(const MapLayout& layout);

// Throws an AssetError naming `file` and the first cut-off spawner ("spawners[1]"), with the
// map and the spawner's scene name in the message: a wave from it would never end.
void CheckSpawnersReachCrystal(const MapLayout& layout, const std::string& file);

}  // namespace shardkeep::content

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/map_layout.h"
#include "host/navigation.h"

namespace shardkeep::content {

// The navigation geometry of a layout as the map bakes it: the ground boxes, the obstacles cut
// out. Water and scenery are never walked.
host::NavGeometry WalkableGeometry(const MapLayout& layout);

// A spawner whose enemies could never walk to the crystal.
struct CutOffSpawner {
  std::size_t index = 0;
  std::string why;
};

// Asks `navigation` (baked from the layout) for a complete ground path from every spawner to the
// crystal. Ground the enemies cannot reach (an island) is fine as long as no spawner stands there.
std::vector<CutOffSpawner> SpawnersCutOffFromCrystal(const MapLayout& layout,
                                                     host::Navigation& navigation);

// Bakes the layout's mesh on its own (the world's mesh is left alone). Throws an AssetError
// naming `file`: at "ground" with the bake's reason when no mesh comes of it (no enemy could
// walk), or at the first cut-off spawner ("spawners[1]"), with the map and the spawner's scene
// name in the message: a wave from it would never end.
void CheckMapNavigation(const MapLayout& layout, const std::string& file);

}  // namespace shardkeep::content

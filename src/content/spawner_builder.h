#pragma once

#include <string>

#include "host/math.h"
#include "host/scene.h"

namespace shardkeep {
class EnemySpawner;
}

namespace shardkeep::content {

// A spawner of a map at `position`, its gate turned towards `facing` (the crystal):
//   name: EnemySpawner
//     SpawnPoint: where enemies appear, looking the way they set off
//     Gate: the stone arch, always shown
//     Portal: the swirl and its looping ParticleEffect, shown only while the spawner is on
EnemySpawner& BuildSpawner(host::SceneObject& parent, std::string name,
                           const host::Vec3& position, float delay, const host::Vec3& facing);

}  // namespace shardkeep::content

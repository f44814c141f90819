#pragma once

// Three stand-in maps for level-flow tests: each a Map root holding a bare hero, registered
// under "Map1".."Map3", with the scene bundle that names them.
#include <memory>

#include "core/map.h"
#include "hero/character.h"
#include "host/async.h"
#include "host/physics.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"

namespace testing_support {

inline std::shared_ptr<const shardkeep::BundleScriptableObject> StandInMapBundle() {
  auto bundle = std::make_shared<shardkeep::BundleScriptableObject>();
  for (const char* name : {"Map1", "Map2", "Map3"})
    bundle->dictMonster.push_back({name, host::AssetRef{name}});
  return bundle;
}

inline void RegisterStandInMaps(host::World& world) {
  for (const char* name : {"Map1", "Map2", "Map3"})
    host::AsyncSystem::Of(world).RegisterSceneBuilder(name, [](host::Scene& scene) {
      host::SceneObject& root = scene.CreateObject("map");
      root.Add<shardkeep::Map>();
      host::SceneObject& hero = root.CreateChild("hero");
      hero.Add<host::RigidBody>();
      hero.Add<host::CapsuleCollider>();
      hero.Add<shardkeep::Character>();
    });
}

}  // namespace testing_support

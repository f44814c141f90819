#pragma once

#include <memory>

#include "loading/a_resources_manager.h"
#include "loading/bundle_scriptable_object.h"

namespace shardkeep {

// The game's resources manager: the registry's RESOURCESMANAGER and holder of the scene bundle
// that the level flow's scene handler reads.
class ResourcesManager : public AResourcesManager {
 public:
  // Scene name -> reference; set by whoever builds the home scene.
  std::shared_ptr<const BundleScriptableObject> _bundleScene;
};

}  // namespace shardkeep

#pragma once

#include <memory>

#include "loading/a_resources_manager.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/scene_handler.h"

namespace shardkeep {

// The game's resources manager: the registry's RESOURCESMANAGER and owner of the level flow's
// scene handler, built from the scene bundle at creation.
class ResourcesManager : public AResourcesManager {
 public:
  ResourcesManager() { JoinRegistry(*this); }

  // Scene name -> reference; set by whoever builds the home scene, before its creation.
  std::shared_ptr<const BundleScriptableObject> _bundleScene;
  // Made at creation; read by everyone, replaced by nobody.
  std::unique_ptr<SceneHandler> sceneManager;

 protected:
  void OnCreated() override {
    AResourcesManager::OnCreated();
    sceneManager = std::make_unique<SceneHandler>(_bundleScene, this);
  }
};

}  // namespace shardkeep

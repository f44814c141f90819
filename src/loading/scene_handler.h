#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/async.h"
#include "host/event.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/scene_loader.h"

namespace shardkeep {

class ResourcesManager;

// Keeps track of the one map scene loaded on top of the home scene and swaps it.
class SceneHandler {
 public:
  using OnScene = std::function<void(host::LoadedScene)>;

  // `bundle` may be empty: then no map name is known and every load fails with a message.
  SceneHandler(std::shared_ptr<const BundleScriptableObject> bundle,
               ResourcesManager* ressourceManager);

  // Raised after each map scene has loaded; not after a load that failed.
  host::Event<> SceneLoad;

  // Unloads the current map (if any) while `scene` loads; `onComplete` gets the new handle,
  // empty when the load failed, which leaves no map loaded.
  void LoadScene(const std::string& scene, OnScene onComplete);
  // Nothing starts and `onComplete` never runs when no map is loaded.
  void UnloadMap(OnScene onComplete);
  std::vector<std::string> GetSceneNames() const;

  bool hasLoadedWorld() const { return _hasLoadedWorld; }
  const host::LoadedScene& currentScene() const { return _currentScene; }

 private:
  void UnloadScene(host::LoadedScene instance, OnScene onComplete);

  std::shared_ptr<SceneLoader> _loader;
  host::LoadedScene _currentScene;
  std::map<std::string, host::AssetRef> _sceneRefs;
  bool _hasLoadedWorld = false;
  ResourcesManager* _resourcesManager;
  // Completions arrive in later frames; they must not reach a handler that is gone.
  std::shared_ptr<SceneHandler*> alive_;
};

}  // namespace shardkeep

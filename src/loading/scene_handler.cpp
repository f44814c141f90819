/*
 * Swaps map scenes by name, holding the latest handle and a flag that says whether it still stands
 * for a loaded map. A swap starts the old map's unload and then the new load without waiting, so
 * both scenes may exist for a while. Handle and flag are settled when the load reports.
 */
#include "loading/scene_handler.h"

#include <utility>

#include "host/log.h"
#include "loading/loader_manager.h"
#include "loading/resources_manager.h"

namespace shardkeep {

SceneHandler::SceneHandler(std::shared_ptr<const BundleScriptableObject> bundle,
                           ResourcesManager* ressourceManager)
    : _resourcesManager(ressourceManager), alive_(std::make_shared<SceneHandler*>(this)) {
  _loader = SceneLoader::Create(_resourcesManager->GetWorld());
  // A home scene without a bundle is fine until a map is asked for.
  if (bundle) _sceneRefs = bundle->GetDictionnary();
}

void SceneHandler::LoadScene(const std::string& scene, OnScene onComplete) {
  UnloadScene(_currentScene, [](host::LoadedScene) {});
  // An unknown name goes on with an empty reference, so the outcome still reaches the caller
  // through onComplete.
  host::AssetRef ref;
  if (auto found = _sceneRefs.find(scene); found != _sceneRefs.end())
    ref = found->second;
  else
    host::Log::Error(_sceneRefs.empty()
                         ? "SceneHandler: no scene bundle set, cannot load \"" + scene + "\""
                         : "SceneHandler: the scene bundle has no map named \"" + scene + "\"");
  // Replacing _loader does not cancel the unload just started: a running loader is kept alive by
  // its own callback.
  _loader = LoaderManager::LoadScene(_resourcesManager->GetWorld(), ref,
                                     host::SceneLoadMode::Additive, true, 1);
  std::weak_ptr<SceneHandler*> alive = alive_;
  _loader->OnComplete([alive, onComplete = std::move(onComplete)](host::LoadedScene handle) {
    auto self = alive.lock();
    if (!self) return;
    SceneHandler& handler = **self;
    // The state is set before SceneLoad and onComplete run, so both already see the new map.
    handler._currentScene = handle;
    // A failed load leaves nothing to unload later: the old map is already on its way out.
    handler._hasLoadedWorld = static_cast<bool>(handle);
    if (handle) handler.SceneLoad.Invoke();
    if (onComplete) onComplete(std::move(handle));
  });
}

void SceneHandler::UnloadMap(OnScene onComplete) {
  UnloadScene(_currentScene, std::move(onComplete));
}

std::vector<std::string> SceneHandler::GetSceneNames() const {
  // Names come out in the map's string order, not by number: "Map1", "Map10", "Map2".
  std::vector<std::string> names;
  names.reserve(_sceneRefs.size());
  for (const auto& [name, ref] : _sceneRefs) names.push_back(name);
  return names;
}

void SceneHandler::UnloadScene(host::LoadedScene instance, OnScene onComplete) {
  if (!_hasLoadedWorld) return;
  // Cleared at the start of the unload, not at its end, so a second call meanwhile cannot unload
  // the same scene twice.
  _hasLoadedWorld = false;
  _loader = LoaderManager::UnloadScene(_resourcesManager->GetWorld(), std::move(instance));
  _loader->OnComplete(std::move(onComplete));
}

}  // namespace shardkeep

/*
 * Starts scene work for callers that want a running loader back. Each call makes a fresh
 * SceneLoader, starts a single request on it and returns while that request is still pending. The
 * report comes in a later frame, so an action attached to the returned loader is in time.
 */
#include "loading/loader_manager.h"

#include <utility>

namespace shardkeep {

std::shared_ptr<SceneLoader> LoaderManager::LoadScene(host::World& world, host::AssetRef sceneRef,
                                                      host::SceneLoadMode loadMode,
                                                      bool activateOnLoad, int priority) {
  auto loader = SceneLoader::Create(world);
  loader->LoadScene(std::move(sceneRef), loadMode, activateOnLoad, priority);
  return loader;
}

// The load waits for the unload to finish here, whereas UnloadScene followed by a plain LoadScene
// would overlap.
std::shared_ptr<SceneLoader> LoaderManager::LoadScene(host::World& world, host::AssetRef sceneRef,
                                                      host::LoadedScene unloadScene,
                                                      host::SceneLoadMode loadMode,
                                                      bool activateOnLoad, int priority) {
  auto loader = SceneLoader::Create(world);
  loader->LoadScene(std::move(sceneRef), std::move(unloadScene), loadMode, activateOnLoad,
                    priority);
  return loader;
}

std::shared_ptr<SceneLoader> LoaderManager::UnloadScene(host::World& world,
                                                        host::LoadedScene unloadScene) {
  auto loader = SceneLoader::Create(world);
  loader->UnloadScene(std::move(unloadScene));
  return loader;
}

}  // namespace shardkeep

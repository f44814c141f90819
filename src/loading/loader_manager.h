/*
 * Gives callers one-call starts for asset and scene work, without an object to create first. The
 * asset calls are templates defined here so that they can be instantiated for the caller's T,
 * while the scene calls are compiled separately. A new loader is made per call, so two requests do
 * not share a completion action.
 */
#pragma once

#include <memory>
#include <vector>

#include "loading/asset_loader.h"
#include "loading/scene_loader.h"

namespace shardkeep {

// Entry points that create a loader, start it and hand it back for OnComplete.
class LoaderManager {
 public:
  LoaderManager() = delete;

  template <class T>
  static std::shared_ptr<AssetLoader<T>> LoadAsset(host::World& world, host::AssetRef assetRef) {
    auto loader = AssetLoader<T>::Create(world);
    loader->LoadSingle(std::move(assetRef));
    return loader;
  }

  template <class T>
  static std::shared_ptr<AssetLoader<T>> LoadAssets(host::World& world,
                                                    std::vector<host::AssetRef> assetsRefs) {
    auto loader = AssetLoader<T>::Create(world);
    loader->LoadMulti(std::move(assetsRefs));
    return loader;
  }

  static std::shared_ptr<SceneLoader> LoadScene(
      host::World& world, host::AssetRef sceneRef,
      host::SceneLoadMode loadMode = host::SceneLoadMode::Additive, bool activateOnLoad = true,
      int priority = 100);
  // The third argument picks the overload: a LoadedScene asks for an unload first, a SceneLoadMode
  // or nothing gives the plain load.
  static std::shared_ptr<SceneLoader> LoadScene(
      host::World& world, host::AssetRef sceneRef, host::LoadedScene unloadScene,
      host::SceneLoadMode loadMode = host::SceneLoadMode::Additive, bool activateOnLoad = true,
      int priority = 100);
  static std::shared_ptr<SceneLoader> UnloadScene(host::World& world,
                                                  host::LoadedScene unloadScene);
};

}  // namespace shardkeep

#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "host/async.h"

namespace shardkeep {

// Loads and unloads scenes for the level flow and reports through one completion action, always
// in a later frame, so the caller attaches the action right after starting.
class SceneLoader : public std::enable_shared_from_this<SceneLoader> {
 public:
  // Loaders keep themselves alive until they have reported, hence shared ownership only.
  static std::shared_ptr<SceneLoader> Create(host::World& world);

  void OnComplete(std::function<void(host::LoadedScene)> a);

  // `key.path` names a registered scene builder.
  void LoadScene(host::AssetRef key, host::SceneLoadMode loadMode, bool activateOnLoad,
                 int priority);
  // Unloads `unloadScene` first and starts the load only once that has finished.
  void LoadScene(host::AssetRef key, host::LoadedScene unloadScene, host::SceneLoadMode loadMode,
                 bool activateOnLoad, int priority);
  // Reports the unload's result as it is: no check, no message.
  void UnloadScene(host::LoadedScene unloadScene);

 private:
  explicit SceneLoader(host::World& world) : world_(world) {}

  host::AsyncOp<host::LoadedScene> UnloadSceneOperation(host::LoadedScene unloadScene,
                                                        bool AutoRelease);
  static host::LoadedScene CheckLoad(const host::AsyncOp<host::LoadedScene>& op,
                                     std::string_view error);
  void Report(host::LoadedScene handle);

  host::World& world_;
  std::function<void(host::LoadedScene)> _onComplete;
};

}  // namespace shardkeep

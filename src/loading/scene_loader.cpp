/*
 * Turns the world's asynchronous scene operations into one report per request. A request starts an
 * operation whose callback holds a shared pointer to the loader, and the callback passes the
 * resulting handle to the stored action. Failed loads are logged and still reported, so a waiting
 * caller is not left hanging.
 */
#include "loading/scene_loader.h"

#include <utility>

#include "host/log.h"

namespace shardkeep {

std::shared_ptr<SceneLoader> SceneLoader::Create(host::World& world) {
  // The constructor is private, which rules out std::make_shared; the shared pointer must exist
  // before shared_from_this can be used.
  return std::shared_ptr<SceneLoader>(new SceneLoader(world));
}

void SceneLoader::OnComplete(std::function<void(host::LoadedScene)> a) {
  // There is one slot: a second action replaces the first.
  _onComplete = std::move(a);
}

void SceneLoader::LoadScene(host::AssetRef key, host::SceneLoadMode loadMode, bool activateOnLoad,
                            int priority) {
  auto self = shared_from_this();
  host::AsyncSystem::Of(world_)
      .LoadScene(world_, key.path, loadMode, activateOnLoad, priority)
      .Then([self](const host::AsyncOp<host::LoadedScene>& op) {
        self->Report(CheckLoad(op, "Scene Ref is not valid"));
      });
}

void SceneLoader::LoadScene(host::AssetRef key, host::LoadedScene unloadScene,
                            host::SceneLoadMode loadMode, bool activateOnLoad, int priority) {
  auto self = shared_from_this();
  // The unload's result is ignored, so the load starts even if the unload failed. Only the load
  // reports, through the other overload.
  UnloadSceneOperation(std::move(unloadScene), true)
      .Then([self, key = std::move(key), loadMode, activateOnLoad,
             priority](const host::AsyncOp<host::LoadedScene>&) {
        self->LoadScene(key, loadMode, activateOnLoad, priority);
      });
}

void SceneLoader::UnloadScene(host::LoadedScene unloadScene) {
  auto self = shared_from_this();
  UnloadSceneOperation(std::move(unloadScene), true)
      .Then([self](const host::AsyncOp<host::LoadedScene>& op) { self->Report(op.Result()); });
}

host::AsyncOp<host::LoadedScene> SceneLoader::UnloadSceneOperation(host::LoadedScene unloadScene,
                                                                   bool AutoRelease) {
  return host::AsyncSystem::Of(world_).UnloadScene(world_, std::move(unloadScene), AutoRelease);
}

host::LoadedScene SceneLoader::CheckLoad(const host::AsyncOp<host::LoadedScene>& op,
                                         std::string_view error) {
  if (op.Status() != host::AsyncStatus::Succeeded) host::Log::Error(error);
  return op.Result();
}

void SceneLoader::Report(host::LoadedScene handle) {
  // Without an action attached the handle is simply dropped.
  if (_onComplete) _onComplete(std::move(handle));
}

}  // namespace shardkeep

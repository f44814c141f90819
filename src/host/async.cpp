/*
 * Queues work and runs it at the start of a later frame, so callers can attach listeners before
 * anything finishes. Scene loads and unloads are passed to Start as closures, which BeginFrame
 * runs in priority order. Names and handles are looked up when the closure runs, not when the
 * operation is requested. The label table and the asset cache live in the same system and serve
 * the asset loads.
 */
#include "host/async.h"

#include <utility>

namespace host {

AsyncSystem::AsyncSystem(std::filesystem::path assetRoot) : assets_(std::move(assetRoot)) {}

AsyncSystem::~AsyncSystem() {
  // Unfinished operations stay Running and their listeners are never called. Clearing the
  // listeners also breaks the cycle made by Then, whose listener holds a handle to the very
  // operation that stores it.
  for (auto& pending : pending_) pending->Abandon();
}

AsyncSystem& AsyncSystem::Of(World& world) {
  if (AsyncSystem* system = world.GetSystem<AsyncSystem>()) return *system;
  return world.AddSystem<AsyncSystem>();
}

void AsyncSystem::BeginFrame(World&) {
  if (pending_.empty()) return;
  // Taken out first: what the listeners start belongs to the next frame.
  std::vector<std::shared_ptr<async_detail::Pending>> due = std::move(pending_);
  pending_.clear();
  // Stable, so equal priorities keep their start order: 0, 100, 0 runs as second, first, third.
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a->priority > b->priority; });
  for (auto& operation : due) operation->Run();
}

void AsyncSystem::RegisterSceneBuilder(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool AsyncSystem::HasSceneBuilder(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

AsyncOp<LoadedScene> AsyncSystem::LoadScene(World& world, std::string name, SceneLoadMode mode,
                                            bool activateOnLoad, int priority) {
  return Start<LoadedScene>(
      [this, &world, name, mode, activateOnLoad](LoadedScene& result, std::string& error) {
        // Looked up only now, so a builder registered after the LoadScene call but before this
        // frame is still found.
        auto found = builders_.find(name);
        if (found == builders_.end()) {
          error = "no scene builder is registered under \"" + name + "\"";
          Log::Error(error);
          return false;
        }
        SceneBuilder builder = found->second;  // a builder may register others
        Scene& scene = world.CreateScene(name);
        {
          World::Batch batch(world);
          builder(scene);
          if (!activateOnLoad)
            for (SceneObject* root : scene.Roots()) root->SetActive(false);
        }
        // The new scene is built and active before the others go, so the world is never left
        // without one.
        if (mode == SceneLoadMode::Single) {
          world.SetActiveScene(scene);
          for (Scene* other : world.Scenes())
            if (other != &scene) world.UnloadScene(*other);
        }
        result = LoadedScene{Ref<Scene>(scene), name};
        return true;
      },
      priority);
}

AsyncOp<LoadedScene> AsyncSystem::UnloadScene(World& world, LoadedScene scene, bool releaseAssets) {
  // Takes the default priority 0, so a LoadScene at its default 100 queued for the same frame runs
  // first, and the old scene is then no longer the last one.
  return Start<LoadedScene>(
      [this, &world, scene, releaseAssets](LoadedScene& result, std::string& error) {
        result = scene;
        Scene* target = scene.scene.Get();
        if (!target) {
          error = "the scene \"" + scene.name + "\" is not loaded";
          return false;
        }
        if (!world.UnloadScene(*target)) {
          error = "the scene \"" + scene.name + "\" is the last one and stays loaded";
          return false;
        }
        // Runs only after a successful unload; a refused one frees nothing.
        if (releaseAssets) FreeUnusedAssets();
        return true;
      });
}

// Order matters, because loading by label tries the paths from the front. Adding b, c to a label
// that has a, b gives a, b, c.
void AsyncSystem::RegisterLabel(const std::string& label, const std::vector<std::string>& paths) {
  std::vector<std::string>& known = labels_[label];
  for (const std::string& path : paths)
    if (std::find(known.begin(), known.end(), path) == known.end()) known.push_back(path);
}

bool AsyncSystem::LoadLabels(std::string_view path) {
  std::shared_ptr<const Json> document = assets_.TryLoadJson(path);
  if (!document) return false;
  try {
    // The whole table is converted before the first label is registered, so a malformed one adds
    // nothing. Labels that already exist are extended, not replaced.
    const auto table = FieldReader(*document, assets_.DisplayName(path))
                           .Get<std::map<std::string, std::vector<std::string>>>("labels");
    for (const auto& [label, paths] : table) RegisterLabel(label, paths);
  } catch (const AssetError& error) {
    Log::Error(error.what());
    return false;
  }
  return true;
}

std::vector<std::string> AsyncSystem::LabelPaths(std::string_view label) const {
  auto found = labels_.find(label);
  return found == labels_.end() ? std::vector<std::string>{} : found->second;
}

std::size_t AsyncSystem::FreeUnusedAssets() {
  ++freeUnusedRuns_;
  return assets_.DropUnused();
}

}  // namespace host

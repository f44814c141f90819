#pragma once

// Operations that finish in a later frame: scene loads and unloads, asset loads by path or by
// label. Whoever starts one gets a handle back and attaches listeners after the call; the
// AsyncSystem completes pending operations at the start of a following frame, never inside the
// call that starts them, so a listener attached right away always hears the end.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/assets.h"
#include "host/event.h"
#include "host/json.h"
#include "host/log.h"
#include "host/world.h"

namespace host {

enum class AsyncStatus { Running, Succeeded, Failed };

// A storable key to one asset: its path under the assets folder. Empty means "none set".
struct AssetRef {
  std::string path;
  bool IsSet() const { return !path.empty(); }
};

// A key that may match several assets, registered with AsyncSystem::RegisterLabel.
struct AssetLabel {
  std::string label;
};

// A loaded scene and its name; empty by default and after a failed load. Reads empty once the
// scene has been unloaded.
struct LoadedScene {
  Ref<Scene> scene;
  std::string name;
  explicit operator bool() const { return scene.Get() != nullptr; }
};

enum class SceneLoadMode { Additive, Single };

namespace async_detail {
// The part of an operation the system drives: run its work once, then tell its listeners.
class Pending {
 public:
  virtual ~Pending() = default;
  virtual void Run() = 0;
  virtual void Abandon() = 0;  // the system goes first: drop listeners, which may hold us
  int priority = 0;
};
}  // namespace async_detail

template <class T>
class AsyncOpState final : public async_detail::Pending {
 public:
  using Work = std::function<bool(T& result, std::string& error)>;
  explicit AsyncOpState(Work work) : work_(std::move(work)) {}

  AsyncStatus Status() const { return status_; }
  bool IsDone() const { return status_ != AsyncStatus::Running; }
  const T& Result() const { return result_; }
  const std::string& ErrorText() const { return error_; }
  Event<>& Completed() { return completed_; }

  void Run() override {
    if (IsDone()) return;
    const bool ok = work_ ? work_(result_, error_) : false;
    work_ = nullptr;
    status_ = ok ? AsyncStatus::Succeeded : AsyncStatus::Failed;
    completed_.Invoke();
    completed_.RemoveAll();
  }
  void Abandon() override { completed_.RemoveAll(); }

 private:
  Work work_;
  AsyncStatus status_ = AsyncStatus::Running;
  T result_{};
  std::string error_;
  Event<> completed_;
};

// Shared handle to an operation; copies see the same status, result and completed event.
template <class T>
class AsyncOp {
 public:
  AsyncOp() = default;
  explicit AsyncOp(std::shared_ptr<AsyncOpState<T>> state) : state_(std::move(state)) {}

  bool Valid() const { return state_ != nullptr; }
  AsyncStatus Status() const { return state_ ? state_->Status() : AsyncStatus::Failed; }
  bool IsDone() const { return !state_ || state_->IsDone(); }
  const T& Result() const {
    static const T kEmpty{};
    return state_ ? state_->Result() : kEmpty;
  }
  // Why it failed, for the log; empty when it succeeded.
  const std::string& ErrorText() const {
    static const std::string kNone;
    return state_ ? state_->ErrorText() : kNone;
  }
  // Only on a valid operation (one a system started).
  Event<>& Completed() { return state_->Completed(); }

  // Calls `done` with this operation once it has finished (at once if it already has).
  void Then(std::function<void(const AsyncOp<T>&)> done) const {
    if (!state_) return;
    if (state_->IsDone()) {
      done(*this);
      return;
    }
    AsyncOp<T> self = *this;
    state_->Completed().Add([self, done = std::move(done)] { done(self); });
  }

 private:
  std::shared_ptr<AsyncOpState<T>> state_;
};

// Scene builders, label tables, the assets behind loads and the queue of running operations.
class AsyncSystem final : public FrameSystem {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  explicit AsyncSystem(std::filesystem::path assetRoot = Assets::DefaultRoot());
  ~AsyncSystem() override;

  // The world's system, added on first use (also in the middle of a frame).
  static AsyncSystem& Of(World& world);

  Assets& GetAssets() { return assets_; }

  // Operations started before this frame finish here, higher priority first, then in start
  // order; those started by a listener wait for the next frame.
  void BeginFrame(World& world) override;
  std::size_t PendingCount() const { return pending_.size(); }

  // Any work as an operation: `work` runs in a later frame and says whether it succeeded.
  template <class T>
  AsyncOp<T> Start(typename AsyncOpState<T>::Work work, int priority = 0) {
    auto state = std::make_shared<AsyncOpState<T>>(std::move(work));
    state->priority = priority;
    pending_.push_back(state);
    return AsyncOp<T>(std::move(state));
  }

  // ---- scenes ----
  // A named recipe that fills a fresh scene; a repeated name replaces the earlier recipe.
  void RegisterSceneBuilder(std::string name, SceneBuilder builder);
  bool HasSceneBuilder(std::string_view name) const;
  // Builds the scene `name` in a later frame. Single mode unloads every other scene once the
  // new one is built and makes it active; a scene not activated on load has its roots inactive.
  // An unknown name fails.
  AsyncOp<LoadedScene> LoadScene(World& world, std::string name,
                                 SceneLoadMode mode = SceneLoadMode::Additive,
                                 bool activateOnLoad = true, int priority = 100);
  // Destroys the scene in a later frame; fails for an empty handle or the world's last scene.
  // The result is the handle given (empty once the scene is gone). `releaseAssets` also frees
  // the assets nobody holds any more.
  AsyncOp<LoadedScene> UnloadScene(World& world, LoadedScene scene, bool releaseAssets = true);

  // ---- assets ----
  // T is std::string (text), Json (a document) or a JsonRecord. Missing or broken assets fail
  // with an empty result, and the reason is logged.
  template <class T>
  AsyncOp<std::shared_ptr<const T>> LoadAsset(AssetRef reference) {
    return Start<std::shared_ptr<const T>>(
        [this, reference](std::shared_ptr<const T>& result, std::string& error) {
          result = ReadAsset<T>(reference.path, error);
          if (!result) Log::Error(error);
          return result != nullptr;
        });
  }
  // The first asset carrying `label` that loads as a T; an unknown label or one whose assets
  // all fail gives a failed operation.
  template <class T>
  AsyncOp<std::shared_ptr<const T>> LoadAsset(AssetLabel label) {
    return Start<std::shared_ptr<const T>>(
        [this, label](std::shared_ptr<const T>& result, std::string& error) {
          auto found = labels_.find(label.label);
          if (found == labels_.end()) {
            error = "no asset carries the label \"" + label.label + "\"";
            Log::Error(error);
            return false;
          }
          for (const std::string& path : found->second) {
            std::string ignored;
            if ((result = ReadAsset<T>(path, ignored))) return true;
          }
          error = "no asset with the label \"" + label.label + "\" could be loaded";
          Log::Error(error);
          return false;
        });
  }

  // Adds paths to a label (kept in order, duplicates skipped).
  void RegisterLabel(const std::string& label, const std::vector<std::string>& paths);
  // Reads {"labels": {"label": ["path", ...], ...}} from an asset; false, with a logged
  // reason, when it is missing or broken.
  bool LoadLabels(std::string_view path);
  std::vector<std::string> LabelPaths(std::string_view label) const;

  // Frees the cached assets nobody holds; counts how often it ran.
  std::size_t FreeUnusedAssets();
  int FreeUnusedRuns() const { return freeUnusedRuns_; }

 private:
  template <class T>
  std::shared_ptr<const T> ReadAsset(const std::string& path, std::string& error) {
    if (path.empty()) {
      error = "empty asset reference";
      return nullptr;
    }
    try {
      if (!assets_.Exists(path)) {
        error = assets_.DisplayName(path) + ": not found";
        return nullptr;
      }
      if constexpr (std::is_same_v<T, std::string>) {
        return std::make_shared<const std::string>(assets_.Text(path));
      } else if constexpr (std::is_same_v<T, Json>) {
        return assets_.LoadJson(path);
      } else {
        static_assert(JsonRecord<T>, "assets load as text, JSON or designer records");
        return assets_.Load<T>(path);
      }
    } catch (const AssetError& failure) {
      error = failure.what();
    }
    return nullptr;
  }

  Assets assets_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::map<std::string, std::vector<std::string>, std::less<>> labels_;
  std::vector<std::shared_ptr<async_detail::Pending>> pending_;
  int freeUnusedRuns_ = 0;
};

}  // namespace host

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/async.h"
#include "host/log.h"

namespace shardkeep {

// Loads one asset or a list of them and reports through a completion action in a later frame.
// T is what host::AsyncSystem loads: std::string, host::Json or a designer record; an empty
// pointer stands for a failed load.
template <class T>
class AssetLoader : public std::enable_shared_from_this<AssetLoader<T>> {
 public:
  using Asset = std::shared_ptr<const T>;

  // Loaders keep themselves alive until they have reported, hence shared ownership only.
  static std::shared_ptr<AssetLoader> Create(host::World& world) {
    return std::shared_ptr<AssetLoader>(new AssetLoader(world));
  }

  void OnComplete(std::function<void(Asset)> a) { _onComplete = std::move(a); }
  void OnComplete(std::function<void(std::vector<Asset>)> a) { _onCompletes = std::move(a); }

  void LoadSingle(host::AssetRef assetRef) {
    auto self = this->shared_from_this();
    LoadAssetWithAssetReference(std::move(assetRef), [self](Asset asset) {
      if (self->_onComplete) self->_onComplete(std::move(asset));
    });
  }

  void LoadMulti(std::vector<host::AssetRef> assetsRef) {
    auto self = this->shared_from_this();
    LoadAssetsWithAssetReferences(std::move(assetsRef), [self](std::vector<Asset> list) {
      if (self->_onCompletes) self->_onCompletes(std::move(list));
    });
  }

  // Calls `action` with the asset found under `label`, and nothing when none was found.
  void LoadAssetWithLabel(host::AssetLabel label, std::function<void(Asset)> action) {
    LoadAssetWithLabelThen(std::move(label), [action = std::move(action)](Asset asset) {
      if (asset && action) action(std::move(asset));
    });
  }

 private:
  explicit AssetLoader(host::World& world) : world_(world) {}

  void LoadAssetWithAssetReference(host::AssetRef assetRef, std::function<void(Asset)> then) {
    auto self = this->shared_from_this();
    host::AsyncSystem::Of(world_)
        .template LoadAsset<T>(std::move(assetRef))
        .Then([self, then = std::move(then)](const host::AsyncOp<Asset>& op) {
          then(CheckLoad(op, "Load AssetReference is null or incorrect"));
        });
  }

  // All loads start at once; the list keeps the order of the references, with an empty entry
  // where a load failed.
  void LoadAssetsWithAssetReferences(std::vector<host::AssetRef> AssetRefs,
                                     std::function<void(std::vector<Asset>)> then) {
    if (AssetRefs.empty()) {
      // Still a later frame: the caller has not attached its action yet.
      host::AsyncSystem::Of(world_)
          .template Start<bool>([](bool&, std::string&) { return true; })
          .Then([then = std::move(then)](const host::AsyncOp<bool>&) { then({}); });
      return;
    }
    struct Gather {
      std::vector<Asset> results;
      std::size_t remaining;
      std::function<void(std::vector<Asset>)> then;
    };
    auto gather = std::make_shared<Gather>(
        Gather{std::vector<Asset>(AssetRefs.size()), AssetRefs.size(), std::move(then)});
    for (std::size_t i = 0; i < AssetRefs.size(); ++i) {
      LoadAssetWithAssetReference(std::move(AssetRefs[i]), [gather, i](Asset asset) {
        gather->results[i] = std::move(asset);
        if (--gather->remaining == 0) gather->then(std::move(gather->results));
      });
    }
  }

  void LoadAssetWithLabelThen(host::AssetLabel label, std::function<void(Asset)> then) {
    auto self = this->shared_from_this();
    host::AsyncSystem::Of(world_)
        .template LoadAsset<T>(std::move(label))
        .Then([self, then = std::move(then)](const host::AsyncOp<Asset>& op) {
          then(CheckLoad(op, "Load Label is null or incorrect"));
        });
  }

  static Asset CheckLoad(const host::AsyncOp<Asset>& op, std::string_view error) {
    if (op.Status() != host::AsyncStatus::Succeeded || !op.Result()) {
      host::Log::Error(error);
      return nullptr;
    }
    return op.Result();
  }

  host::World& world_;
  std::function<void(Asset)> _onComplete;
  std::function<void(std::vector<Asset>)> _onCompletes;
};

}  // namespace shardkeep

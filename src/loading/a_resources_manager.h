#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/brim_behaviour.h"
#include "host/assets.h"
#include "host/async.h"
#include "host/json.h"
#include "host/log.h"
#include "host/type_name.h"

namespace shardkeep {

namespace resources_detail {

// Where a resource named `path` lives: the path itself, or with ".json" or ".txt" added.
std::optional<std::string> FindFile(const host::Assets& assets, const std::string& path);

// The short name of a type for the load log ("EnemyData", "string", "Json").
template <class T>
std::string TypeName() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else {
    const std::string name = host::TypeName<T>();
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
}

}  // namespace resources_detail

// Base of the behaviours that load built-in resources by path under assets/, and the one place
// that frees unused assets, batched to once a frame.
//
// T is std::string (text), host::Json or a designer record (host::JsonRecord).
class AResourcesManager : public BrimBehaviour {
 public:
  // The resource, or empty: a missing one says nothing, a broken one logs what is wrong.
  template <class T>
  std::shared_ptr<const T> Load(const std::string& path) {
    host::Assets& assets = GetAssets();
    const std::optional<std::string> file = resources_detail::FindFile(assets, path);
    if (!file) return nullptr;
    try {
      if constexpr (std::is_same_v<T, std::string>) {
        return std::make_shared<const std::string>(assets.Text(*file));
      } else if constexpr (std::is_same_v<T, host::Json>) {
        return assets.LoadJson(*file);
      } else {
        static_assert(host::JsonRecord<T>, "resources load as text, JSON or designer records");
        return assets.Load<T>(*file);
      }
    } catch (const host::AssetError& error) {
      host::Log::Error(error.what());
    }
    return nullptr;
  }

  // path + startIndex, path + (startIndex + 1), ... up to the first one missing.
  template <class T>
  std::vector<std::shared_ptr<const T>> LoadIterator(const std::string& path, int startIndex) {
    std::vector<std::shared_ptr<const T>> list;
    for (int n = startIndex;; ++n) {
      std::shared_ptr<const T> item = Load<T>(path + std::to_string(n));
      if (!item) break;
      list.push_back(std::move(item));
    }
    host::Log::Info("[" + path + "] : " + std::to_string(list.size()) + " " +
                    resources_detail::TypeName<T>() + " load !");
    return list;
  }

  // Every file in the folder `path` that loads as a T, keyed by file name without extension;
  // of two with one name the later (by file name) wins.
  template <class T>
  std::map<std::string, std::shared_ptr<const T>> LoadDictionary(const std::string& path) {
    std::map<std::string, std::shared_ptr<const T>> dict;
    for (const std::string& file : GetAssets().TryList(path)) {
      std::shared_ptr<const T> item = Load<T>(file);
      if (!item) continue;
      const std::size_t slash = file.rfind('/');
      std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
      const std::size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot > 0) name.resize(dot);
      dict[name] = std::move(item);
    }
    host::Log::Info("[" + path + "] : " + std::to_string(dict.size()) + " " +
                    resources_detail::TypeName<T>() + " load !");
    return dict;
  }

  // The text resource `file` read as a T by field name; empty when missing or broken.
  template <host::JsonRecord T>
  std::optional<T> LoadJson(const std::string& file) {
    std::shared_ptr<const std::string> text = Load<std::string>(file);
    if (!text) {
      host::Log::Error("[ JSON: " + file + " not found !");
      return std::nullopt;
    }
    try {
      const std::string name =
          GetAssets().DisplayName(*resources_detail::FindFile(GetAssets(), file));
      return host::ReadRecord<T>(host::ParseJson(*text, name), name);
    } catch (const host::AssetError& error) {
      host::Log::Error(error.what());
    }
    return std::nullopt;
  }

  // Only asks; the free happens once on the next frame however often this is called.
  void UnloadUnusedAssets() { _needUnload = true; }
  bool needUnload() const { return _needUnload; }

  void DebugCheckNbResources(const std::string& /*path*/, int /*nb*/) {}

 protected:
  void OnFrame() override;

  host::Assets& GetAssets() { return host::AsyncSystem::Of(GetWorld()).GetAssets(); }

 private:
  bool _needUnload = false;
};

}  // namespace shardkeep

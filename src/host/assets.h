#pragma once

// Resources by path under the assets folder: text, JSON documents and typed records, folder
// listings and numbered series.
//
// Asset paths are relative, '/'-separated ("waves/map1.json"). They can come from data files, so
// an absolute path or one that climbs above the root through ".." is refused with an AssetError.
// Each call has a throwing form and a Try form that logs the error and returns an empty result,
// for callers that carry on without the asset. Not thread-safe: use from the game thread.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/json.h"
#include "host/log.h"

namespace host {

class Assets {
 public:
  explicit Assets(std::filesystem::path root);

  // The assets folder in the order of FindAssetRoot (host/asset_root.h), without a flag.
  static std::filesystem::path DefaultRoot();

  const std::filesystem::path& Root() const { return root_; }

  // Tidies an asset path ("a/./b//c" -> "a/b/c", "" or "." -> the root itself) or throws an
  // AssetError naming the path when it is absolute, uses '\', or leaves the root.
  static std::string Normalize(std::string_view path);
  // Where an asset lives on disk; throws like Normalize.
  std::filesystem::path FullPath(std::string_view path) const;
  // How errors name an asset: the root folder's name and the path, "assets/waves/map1.json".
  std::string DisplayName(std::string_view path) const;

  // True when a file or folder is there; false for refused paths too.
  bool Exists(std::string_view path) const;

  // Whole file contents. Not cached: text is read where it is used.
  std::string Text(std::string_view path) const;
  std::optional<std::string> TryText(std::string_view path) const;

  // Parsed JSON document, cached by path: two loads give the same object.
  std::shared_ptr<const Json> LoadJson(std::string_view path);
  std::shared_ptr<const Json> TryLoadJson(std::string_view path);

  // A whole file read as one record (see JsonRecord), cached by path and type.
  template <JsonRecord T>
  std::shared_ptr<const T> Load(std::string_view path) {
    return std::static_pointer_cast<const T>(
        Cached(path, typeid(T), [](Json&& document, const std::string& file) {
          return std::shared_ptr<const void>(
              std::make_shared<const T>(ReadRecord<T>(document, file)));
        }));
  }
  template <JsonRecord T>
  std::shared_ptr<const T> TryLoad(std::string_view path) {
    try {
      return Load<T>(path);
    } catch (const AssetError& error) {
      Log::Error(error.what());
      return nullptr;
    }
  }

  // Files (not folders, not hidden ".names") directly in `folder`, as asset paths sorted by
  // name. `extension` ("json" or ".json") keeps only files with that extension.
  std::vector<std::string> List(std::string_view folder, std::string_view extension = {}) const;
  std::vector<std::string> TryList(std::string_view folder,
                                   std::string_view extension = {}) const;

  // Files named prefix + number + extension ("frame_0.json", "frame_1.json" ... "frame_10.json")
  // in numeric order, not text order. Other files are left out.
  std::vector<std::string> Series(std::string_view folder, std::string_view prefix,
                                  std::string_view extension) const;
  std::vector<std::string> TrySeries(std::string_view folder, std::string_view prefix,
                                     std::string_view extension) const;

  // Forgets every cached asset. Holders of a pointer keep their copy alive.
  void DropAll();
  // Forgets the cached assets nobody else holds (between levels); returns how many went.
  std::size_t DropUnused();
  std::size_t CachedCount() const { return cache_.size(); }

 private:
  using Maker = std::function<std::shared_ptr<const void>(Json&&, const std::string& file)>;
  std::shared_ptr<const void> Cached(std::string_view path, std::type_index type,
                                     const Maker& make);
  std::string ReadFile(const std::string& normalized) const;

  std::filesystem::path root_;
  std::string rootName_;
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> cache_;
};

}  // namespace host

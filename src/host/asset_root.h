#pragma once

// Where the game's assets folder is, found in a fixed order:
//
//   1. --assets DIR on the command line
//   2. SHARDKEEP_ASSETS in the environment
//   3. the installed folder, ../share/shardkeep from the program's own folder
//   4. a development build run from its build folder: the source tree's assets/
//
// A place given by name (1 or 2) is used or refused as it stands, never passed over for the
// next: a mistyped folder should say so rather than quietly play other data.
#include <filesystem>
#include <optional>
#include <string>

namespace host {

struct AssetPlaces {
  std::optional<std::filesystem::path> flag;
  std::optional<std::filesystem::path> environment;
  std::optional<std::filesystem::path> installed;
  std::optional<std::filesystem::path> sourceTree;

  // The places for this program: `flag` as given, the environment, the installed folder next
  // to /proc/self/exe and, in a development build run from its build folder, the source tree.
  static AssetPlaces ForThisProgram(std::optional<std::filesystem::path> flag = std::nullopt);
};

struct AssetRootChoice {
  // The folder to read; when `error` is set, the place the order ends at (the one given by
  // name, or the last looked in) so a reader's messages still name a path.
  std::filesystem::path root;
  // One line naming where it looked, empty when `root` is a folder.
  std::string error;

  bool Ok() const { return error.empty(); }
};

AssetRootChoice FindAssetRoot(const AssetPlaces& places);

}  // namespace host

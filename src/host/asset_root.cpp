#include "host/asset_root.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

// The installed data folder relative to the program's folder; CMake derives it from the
// install layout.
#ifndef SHARDKEEP_INSTALLED_ASSET_DIR
#define SHARDKEEP_INSTALLED_ASSET_DIR "../share/shardkeep"
#endif

namespace host {
namespace fs = std::filesystem;
namespace {

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::optional<fs::path> ProgramFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

#if defined(SHARDKEEP_SOURCE_ASSET_DIR) && defined(SHARDKEEP_BUILD_TREE)
// Compares whole path parts, so /a/build-old is not inside /a/build.
bool IsInside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path inner = fs::weakly_canonical(path, error);
  if (error) return false;
  const fs::path outer = fs::weakly_canonical(folder, error);
  if (error || outer.empty()) return false;
  return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first ==
         outer.end();
}
#endif

}  // namespace

AssetPlaces AssetPlaces::ForThisProgram(std::optional<fs::path> flag) {
  AssetPlaces places;
  places.flag = std::move(flag);
  if (const char* fromEnv = std::getenv("SHARDKEEP_ASSETS"); fromEnv && *fromEnv)
    places.environment = fs::path(fromEnv);
  const std::optional<fs::path> programFolder = ProgramFolder();
  if (programFolder)
    places.installed = (*programFolder / SHARDKEEP_INSTALLED_ASSET_DIR).lexically_normal();
#if defined(SHARDKEEP_SOURCE_ASSET_DIR) && defined(SHARDKEEP_BUILD_TREE)
  // Only the build tree's own programs: an installed copy of a development build must find its
  // installed assets or fail, as the package does, rather than read the sources.
  if (programFolder && IsInside(*programFolder, SHARDKEEP_BUILD_TREE))
    places.sourceTree = fs::path(SHARDKEEP_SOURCE_ASSET_DIR);
#endif
  return places;
}

AssetRootChoice FindAssetRoot(const AssetPlaces& places) {
  const auto named = [](const fs::path& folder, const char* from) {
    AssetRootChoice choice{folder, {}};
    if (!IsFolder(folder))
      choice.error = "assets folder not found: " + folder.string() + " (from " + from + ")";
    return choice;
  };
  if (places.flag) return named(*places.flag, "--assets");
  if (places.environment) return named(*places.environment, "SHARDKEEP_ASSETS");

  std::vector<fs::path> looked;
  for (const auto& place : {places.installed, places.sourceTree}) {
    if (!place) continue;
    if (IsFolder(*place)) return {*place, {}};
    looked.push_back(*place);
  }
  AssetRootChoice missing;
  if (looked.empty()) {
    missing.error = "no assets folder found (the program's own folder is unknown)";
  } else {
    missing.error = "no assets folder found: looked in " + looked.front().string();
    for (std::size_t i = 1; i < looked.size(); ++i) missing.error += " and " + looked[i].string();
    missing.root = looked.back();
  }
  missing.error += "; give one with --assets DIR or SHARDKEEP_ASSETS";
  return missing;
}

}  // namespace host

/*
 * Finds the file behind a resource path, and turns repeated unload requests into one free per
 * frame.
 */
#include "loading/a_resources_manager.h"

#include <filesystem>

namespace shardkeep {

namespace resources_detail {

std::optional<std::string> FindFile(const host::Assets& assets, const std::string& path) {
  // The bare path goes first, so "a" wins over "a.json" when both exist.
  for (const char* extension : {"", ".json", ".txt"}) {
    const std::string candidate = path + extension;
    try {
      std::error_code ignored;
      if (std::filesystem::is_regular_file(assets.FullPath(candidate), ignored)) return candidate;
    } catch (const host::AssetError&) {
      return std::nullopt;  // a refused path names nothing
    }
  }
  return std::nullopt;
}

}  // namespace resources_detail

void AResourcesManager::OnFrame() {
  if (!_needUnload) return;
  // Cleared first, so a request made during the free waits for the next frame.
  _needUnload = false;
  host::AsyncSystem::Of(GetWorld()).FreeUnusedAssets();
}

}  // namespace shardkeep

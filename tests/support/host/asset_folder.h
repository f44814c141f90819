#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "host/assets.h"
#include "support/host/temp_dir.h"

namespace testing_support {

// Writes `text` to `file`, making the folders on the way.
inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A scratch assets folder for one test, removed with everything in it afterwards.
class AssetFolder {
 public:
  explicit AssetFolder(const std::string& stem = "shardkeep_assets") : dir_(stem) {}

  const std::filesystem::path& Root() const { return dir_.Path(); }
  bool Ok() const { return dir_.Ok(); }

  // Writes `text` to `path` under the folder (an absolute path stands as it is).
  void Write(const std::filesystem::path& path, const std::string& text) const {
    WriteFile(Root() / path, text);
  }
  // Copies these folders of the shipped assets in, or all of them when none is named.
  void CopyShipped(std::initializer_list<const char*> folders = {}) const {
    namespace fs = std::filesystem;
    const fs::path shipped = host::Assets::DefaultRoot();
    if (folders.size() == 0)
      fs::copy(shipped, Root(), fs::copy_options::recursive);
    for (const char* folder : folders)
      fs::copy(shipped / folder, Root() / folder, fs::copy_options::recursive);
  }

 private:
  TempDir dir_;
};

}  // namespace testing_support

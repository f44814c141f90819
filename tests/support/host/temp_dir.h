#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

// A fresh empty directory for one test, removed with everything in it afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& stem = "shardkeep") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool Ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support

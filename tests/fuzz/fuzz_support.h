#pragma once

// Shared pieces of the fuzz targets: a scratch copy of the assets folder whose chosen files the
// fuzzer rewrites, and the checks that turn a silent failure into a finding.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

#include "host/json.h"
#include "host/log.h"

namespace fuzz_support {

namespace fs = std::filesystem;

// Stops the run with a reason: libFuzzer saves the input that got here.
[[noreturn]] inline void Finding(std::string_view what) {
  std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  __builtin_trap();
}

inline void Require(bool ok, std::string_view what) {
  if (!ok) Finding(what);
}

// With SHARDKEEP_FUZZ_SHOW set, what the game said about each input goes to stderr: handy when
// rerunning one saved input.
inline void Show(std::string_view text) {
  static const bool show = std::getenv("SHARDKEEP_FUZZ_SHOW") != nullptr;
  if (show) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// A refused file must say which file and what is wrong with it.
inline void RequireNamed(const host::AssetError& error) {
  Show(error.what());
  Require(!error.File().empty(), "an asset error that names no file");
  Require(!error.Problem().empty(), "an asset error that says nothing is wrong");
  Require(std::string_view(error.what()).size() > error.File().size(),
          "an asset error whose message is only the file name");
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of its own for the process, in memory when the system has one (so the many writes
// cost nothing), removed when the process ends normally. scripts/fuzz.sh points TMPDIR at a
// folder it removes itself, for runs that end on a finding.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    fs::path base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
    else if (fs::is_directory("/dev/shm", error)) base = "/dev/shm";
    std::string pattern = (base / "shardkeep_fuzz_XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

inline ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

// Puts `bytes` at `file` through a fresh file and a rename, so a symbolic link standing there is
// replaced rather than written through.
inline void WriteFile(const fs::path& file, std::string_view bytes) {
  const fs::path fresh = file.string() + ".new";
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "cannot write a scratch file");
  }
  std::error_code error;
  fs::rename(fresh, file, error);
  Require(!error, "cannot move a scratch file into place");
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game's assets folder as the game sees it, but with some files the fuzzer's to write:
// <scratch>/<name>/assets/ holds a link to every real file, except that the folders of the
// given files are folders of their own, so writing a file there never reaches the real one.
class AssetMirror {
 public:
  AssetMirror(std::string_view name, std::initializer_list<std::string_view> writable) {
    const fs::path source = SHARDKEEP_DEFAULT_ASSET_DIR;
    root_ = Scratch().Path() / name / "assets";
    fs::create_directories(root_);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
      const std::string folder = entry.path().filename().string();
      bool own = false;
      for (std::string_view file : writable)
        own = own || fs::path(file).begin()->string() == folder;
      if (!own) {
        fs::create_symlink(entry.path(), root_ / folder);
        continue;
      }
      fs::create_directories(root_ / folder);
      for (const fs::directory_entry& inside : fs::directory_iterator(entry.path()))
        fs::create_symlink(inside.path(), root_ / folder / inside.path().filename());
    }
    // Folders the game has no file in yet.
    for (std::string_view file : writable) fs::create_directories((root_ / file).parent_path());
  }

  const fs::path& Root() const { return root_; }
  void Write(std::string_view assetPath, std::string_view bytes) const {
    WriteFile(root_ / assetPath, bytes);
  }

 private:
  fs::path root_;
};

// Keeps the game's error lines off the terminal for one input, and lets the target check them.
class QuietLog {
 public:
  bool Errors() const { return !capture_.Errors().empty(); }
  void RequireEveryErrorSaysSomething() const {
    for (const std::string& line : capture_.Errors()) {
      Show(line);
      Require(!line.empty(), "an empty error line");
    }
  }
  const host::LogCapture& Capture() const { return capture_; }

 private:
  host::LogCapture capture_;
};

}  // namespace fuzz_support

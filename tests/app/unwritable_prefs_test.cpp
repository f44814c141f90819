// A data folder the game cannot write, through the program as a player starts it: the game
// plays on with its progress in memory, ends normally and says so in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "host/prefs.h"
#include "support/host/temp_dir.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every line of `err` that is about the preferences or names `path`.
std::vector<std::string> LinesAbout(const std::string& err, const fs::path& path) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(err))
    if (line.find("Preferences") != std::string::npos ||
        line.find("prefs") != std::string::npos ||
        line.find(path.string()) != std::string::npos)
      found.push_back(line);
  return found;
}

std::vector<std::string> Autoplay(const fs::path& dataDir, int levels) {
  return {ProgramPath().string(), "--headless", "--autoplay", "--seed", "1", "--levels",
          std::to_string(levels), "--data-dir", dataDir.string()};
}

// The arguments that run `args` with `dir` read-only. A normal user loses the right to write
// by the folder's mode; root writes past modes, so it gets a mount namespace of its own in
// which `dir` is bound read-only. Nothing when neither works here.
std::optional<std::vector<std::string>> WithReadOnly(const fs::path& dir,
                                                     std::vector<std::string> args) {
  if (::geteuid() != 0) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    return args;
  }
  if (RunToEnd({"unshare", "-rm", "true"}, 30).code != 0) return std::nullopt;
  std::vector<std::string> wrapped = {"unshare", "-rm", "sh", "-c",
                                      "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"",
                                      dir.string()};
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return wrapped;
}

TEST(UnwritablePrefs, ADataDirThatIsAFileKeepsTheLevelInMemoryAndSaysSoOnce) {
  testing_support::TempDir temp("shardkeep_unwritable");
  const fs::path file = temp.Path() / "not-a-folder";
  std::ofstream(file) << "keep me";

  const Finished run = RunToEnd(Autoplay(file, 2));
  EXPECT_EQ(run.code, 0) << run.err;
  // Map2 comes only from the level that the first win stored, in memory.
  EXPECT_EQ(run.out.rfind("map=Map2 result=win ", 0), 0u) << run.out;
  const std::vector<std::string> said = LinesAbout(run.err, file);
  ASSERT_EQ(said.size(), 1u) << run.err;
  EXPECT_NE(said[0].find((file / host::Prefs::kFileName).string()), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("Not a directory"), std::string::npos) << said[0];
  EXPECT_EQ(Contents(file), "keep me");
}

TEST(UnwritablePrefs, AReadOnlyDataDirPlaysTheStoredLevelAndSaysSoOnce) {
  testing_support::TempDir temp("shardkeep_readonly");
  const fs::path dir = temp.Path() / "data";
  fs::create_directories(dir);
  const fs::path prefsFile = dir / host::Prefs::kFileName;
  {
    host::Prefs prefs(prefsFile);
    prefs.SetInt("LEVEL1", 2);
    prefs.SetInt("BRIM_LAUNCHES", 4);
  }
  const std::string before = Contents(prefsFile);

  const auto args = WithReadOnly(dir, Autoplay(dir, 1));
  if (!args) GTEST_SKIP() << "running as root without mount namespaces: no read-only folder";
  const Finished run = RunToEnd(*args);
  fs::permissions(dir, fs::perms::owner_all);  // so the folder can be cleaned up

  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.rfind("map=Map2 result=win ", 0), 0u) << "the stored level plays\n" << run.out;
  const std::vector<std::string> said = LinesAbout(run.err, dir);
  ASSERT_EQ(said.size(), 1u) << run.err;
  EXPECT_NE(said[0].find(prefsFile.string()), std::string::npos) << said[0];
  EXPECT_TRUE(said[0].find("Read-only file system") != std::string::npos ||
              said[0].find("Permission denied") != std::string::npos)
      << said[0];
  EXPECT_EQ(Contents(prefsFile), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "nothing else was left in the folder";
}

}  // namespace
}  // namespace app_test

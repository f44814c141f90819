/*
 * Checks how an assets folder is chosen from up to four candidate places, and how those candidates
 * are gathered for the running program. A table of cases makes real folders in a scratch
 * directory, puts their paths in an AssetPlaces and compares the choice or the exact error text
 * from FindAssetRoot. The last test changes SHARDKEEP_ASSETS for the whole process, so it copies
 * the old value first and puts it back at the end.
 */
#include "host/asset_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/host/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Which of the four places are given, and whether each exists as a folder.
struct Place {
  bool given = false;
  bool exists = false;
};
constexpr Place kNone{};
constexpr Place kThere{true, true};
constexpr Place kMissing{true, false};

struct RootCase {
  const char* what;
  Place flag, environment, installed, sourceTree;
  const char* found;  // the place's name, or null for an error
  const char* error;  // the message with the places' names for their paths
};

// Replaces a place's name in angle brackets with its path under root, so a row can state its
// message before the scratch path is known. The search restarts after a replacement, so root
// itself must not contain such a token.
std::string WithPaths(std::string text, const fs::path& root) {
  for (const char* name : {"flag", "environment", "installed", "sourceTree"}) {
    const std::string token = std::string("<") + name + ">";
    for (std::size_t at; (at = text.find(token)) != std::string::npos;)
      text.replace(at, token.size(), (root / name).string());
  }
  return text;
}

// A row sets either found or error. A flag or environment path that is given but missing ends the
// search with an error, while a missing installed folder lets it go on to the source tree.
TEST(FindAssetRoot, TakesTheFirstPlaceInOrderAndNamesWhereItLooked) {
  const std::vector<RootCase> cases = {
      {"the flag wins", kThere, kThere, kThere, kThere, "flag", nullptr},
      {"a missing flag is not passed over", kMissing, kThere, kThere, kThere, nullptr,
       "assets folder not found: <flag> (from --assets)"},
      {"then the environment", kNone, kThere, kThere, kThere, "environment", nullptr},
      {"a missing environment folder is not passed over", kNone, kMissing, kThere, kThere,
       nullptr, "assets folder not found: <environment> (from SHARDKEEP_ASSETS)"},
      {"then the installed folder", kNone, kNone, kThere, kThere, "installed", nullptr},
      {"then the source tree", kNone, kNone, kMissing, kThere, "sourceTree", nullptr},
      {"neither", kNone, kNone, kMissing, kMissing, nullptr,
       "no assets folder found: looked in <installed> and <sourceTree>; give one with --assets "
       "DIR or SHARDKEEP_ASSETS"},
      {"a package, without the source tree", kNone, kNone, kMissing, kNone, nullptr,
       "no assets folder found: looked in <installed>; give one with --assets DIR or "
       "SHARDKEEP_ASSETS"},
      {"no place at all", kNone, kNone, kNone, kNone, nullptr,
       "no assets folder found (the program's own folder is unknown); give one with --assets DIR "
       "or SHARDKEEP_ASSETS"},
  };
  for (const RootCase& test : cases) {
    SCOPED_TRACE(test.what);
    // A new scratch folder per row keeps a folder made for one case from turning kMissing into an
    // existing place in the next.
    testing_support::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    AssetPlaces places;
    // Returns a path even when no folder is made, which is how kMissing differs from kNone.
    // Creating the folder is a side effect, so these calls come before FindAssetRoot.
    const auto place = [&](const Place& how, const char* name) -> std::optional<fs::path> {
      if (!how.given) return std::nullopt;
      if (how.exists) fs::create_directory(dir.Path() / name);
      return dir.Path() / name;
    };
    places.flag = place(test.flag, "flag");
    places.environment = place(test.environment, "environment");
    places.installed = place(test.installed, "installed");
    places.sourceTree = place(test.sourceTree, "sourceTree");

    const AssetRootChoice choice = FindAssetRoot(places);
    if (test.found) {
      EXPECT_TRUE(choice.Ok()) << choice.error;
      EXPECT_EQ(choice.root, dir.Path() / test.found);
    } else {
      EXPECT_FALSE(choice.Ok());
      EXPECT_EQ(choice.error, WithPaths(test.error, dir.Path()));
      EXPECT_EQ(choice.error.find('\n'), std::string::npos);
    }
  }
}

TEST(FindAssetRoot, AFileIsNoAssetsFolder) {
  testing_support::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  // The temporary stream is destroyed at the end of this statement, so the file is closed before
  // FindAssetRoot looks at it.
  std::ofstream(dir.Path() / "assets") << "not a folder";
  AssetPlaces places;
  places.flag = dir.Path() / "assets";
  const AssetRootChoice choice = FindAssetRoot(places);
  EXPECT_FALSE(choice.Ok());
  EXPECT_EQ(choice.root, dir.Path() / "assets");  // readers still name the place
}

// A test program runs from the build folder, so it sees the installed place beside it and the
// source tree (the tests are built with the source fallback on).
TEST(AssetPlaces, ForThisProgramReadsTheEnvironmentAndTheProgramsOwnFolder) {
  const char* before = std::getenv("SHARDKEEP_ASSETS");
  // Copied because setenv and unsetenv may invalidate the pointer from getenv; afterwards before
  // just tells whether the variable was set.
  const std::string saved = before ? before : "";

  unsetenv("SHARDKEEP_ASSETS");
  AssetPlaces places = AssetPlaces::ForThisProgram(fs::path("given"));
  EXPECT_EQ(places.flag, fs::path("given"));
  EXPECT_FALSE(places.environment);
  const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
  // For a binary at /build/tests/app this expects /build/share/shardkeep.
  EXPECT_EQ(places.installed, programFolder.parent_path() / "share" / "shardkeep");
  if (const char* source = std::getenv("SHARDKEEP_SOURCE_DIR")) {
    ASSERT_TRUE(places.sourceTree);
    EXPECT_TRUE(fs::equivalent(*places.sourceTree, fs::path(source) / "assets"));
  }

  setenv("SHARDKEEP_ASSETS", "/somewhere/assets", 1);
  places = AssetPlaces::ForThisProgram();
  EXPECT_FALSE(places.flag);
  EXPECT_EQ(places.environment, fs::path("/somewhere/assets"));
  setenv("SHARDKEEP_ASSETS", "", 1);  // set but empty counts as not set
  EXPECT_FALSE(AssetPlaces::ForThisProgram().environment);

  // saved is empty for an unset variable and for an empty one alike, so before decides between
  // setting and unsetting.
  if (before) {
    setenv("SHARDKEEP_ASSETS", saved.c_str(), 1);
  } else {
    unsetenv("SHARDKEEP_ASSETS");
  }
}

}  // namespace
}  // namespace host

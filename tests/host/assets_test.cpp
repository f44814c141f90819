/*
 * Exercises Assets against real files: reading text, parsing JSON, building typed records, listing
 * folders and refusing paths that leave the root. The fixture tests write their files under a
 * scratch root and call an Assets built on that root. Failures are checked in two forms: calls
 * such as Load throw an AssetError, while TryLoad and its relatives log the error and return an
 * empty result. Several tests also follow the cache, which keeps loaded objects until they are
 * dropped.
 */
#include "host/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/log.h"
#include "support/host/asset_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct TowerData {
  std::string name;
  int cost = 0;

  // The braces fill the members in declaration order, so name and cost must stay in the same order
  // here and above.
  static TowerData FromJson(const FieldReader& in) {
    return {in.Get<std::string>("name"), in.Get<int>("cost")};
  }
};

// A fresh assets folder per test, inside a scratch folder so files "outside the root" exist too.
class AssetsTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without its scratch
  // folder. The secret file lies one level above root_, where a path with .. would reach it.
  void SetUp() override {
    ASSERT_TRUE(scratchDir_.Ok());
    fs::create_directories(root_);
    Write(scratch_ / "secret.json", R"({"name": "outside", "cost": 1})");
  }

  void Write(const fs::path& file, const std::string& text) {
    testing_support::WriteFile(file, text);
  }
  // Takes a path relative to the assets root, the same form the Assets calls take, while Write
  // needs a full path.
  void WriteAsset(const std::string& path, const std::string& text) { Write(root_ / path, text); }

  // These three members depend on their order: scratch_ is read from scratchDir_, and root_ is
  // built from scratch_. Moving one up would use a member before it is constructed.
  testing_support::TempDir scratchDir_{"shardkeep_assets"};
  const fs::path scratch_ = scratchDir_.Path();
  const fs::path root_ = scratch_ / "assets";
};

TEST_F(AssetsTest, ReadsTextAndReportsMissingFiles) {
  WriteAsset("states/hero.txt", "idle\nrun\n");
  WriteAsset("empty.txt", "");
  Assets assets(root_);
  EXPECT_EQ(assets.Text("states/hero.txt"), "idle\nrun\n");
  EXPECT_EQ(assets.Text("empty.txt"), "");
  EXPECT_TRUE(assets.Exists("states/hero.txt"));
  EXPECT_TRUE(assets.Exists("states"));
  EXPECT_FALSE(assets.Exists("states/villain.txt"));

  try {
    assets.Text("states/villain.txt");
    FAIL();
  } catch (const AssetError& error) {
    // The error names the file by the root's folder name plus the asset path, not by its full path
    // on disk.
    EXPECT_EQ(error.File(), "assets/states/villain.txt");
    EXPECT_NE(std::string(error.what()).find("file not found"), std::string::npos);
  }
  // Exists accepts a folder, as checked above, but reading one as text is an error.
  EXPECT_THROW(assets.Text("states"), AssetError);

  LogCapture log;
  EXPECT_EQ(assets.TryText("states/villain.txt"), std::nullopt);
  EXPECT_TRUE(log.ContainsError("assets/states/villain.txt: file not found"));
}

TEST_F(AssetsTest, CachesJsonAndRecordsByPathUntilDropped) {
  WriteAsset("towers/mortar.json", R"({"name": "Mortar", "cost": 120})");
  Assets assets(root_);

  const auto json = assets.LoadJson("towers/mortar.json");
  // This compares pointers, so it shows that the second spelling of the path reached the cached
  // object and not an equal copy.
  EXPECT_EQ(json, assets.LoadJson("towers/./mortar.json"));
  EXPECT_EQ((*json)["cost"], 120);

  const auto tower = assets.Load<TowerData>("towers/mortar.json");
  EXPECT_EQ(tower->name, "Mortar");
  EXPECT_EQ(tower, assets.Load<TowerData>("towers//mortar.json"));
  // The parsed JSON and the typed record of one file are two entries; the other spellings of the
  // path add none.
  EXPECT_EQ(assets.CachedCount(), 2u);

  // The cache is what makes the second load cheap: an edit on disk is only seen after a drop.
  WriteAsset("towers/mortar.json", R"({"name": "Mortar", "cost": 150})");
  EXPECT_EQ(assets.Load<TowerData>("towers/mortar.json")->cost, 120);
  assets.DropAll();
  EXPECT_EQ(assets.CachedCount(), 0u);
  const auto reloaded = assets.Load<TowerData>("towers/mortar.json");
  // tower still holds the old object, so its address cannot be reused and the two pointers are
  // sure to differ after a real reload.
  EXPECT_NE(reloaded, tower);
  EXPECT_EQ(reloaded->cost, 150);
  EXPECT_EQ(tower->cost, 120) << "a holder keeps its copy after the drop";
}

TEST_F(AssetsTest, DropUnusedKeepsWhatIsStillHeld) {
  WriteAsset("a.json", R"({"name": "A", "cost": 1})");
  WriteAsset("b.json", R"({"name": "B", "cost": 2})");
  Assets assets(root_);
  const auto held = assets.Load<TowerData>("a.json");
  assets.Load<TowerData>("b.json");
  assets.LoadJson("b.json");

  // The cache holds three entries: the records of a and b, and the JSON of b. Both results for b
  // were discarded at once, so two entries go and the held record stays.
  EXPECT_EQ(assets.DropUnused(), 2u);
  EXPECT_EQ(assets.CachedCount(), 1u);
  EXPECT_EQ(assets.Load<TowerData>("a.json"), held);
}

TEST_F(AssetsTest, BadRecordNamesFileAndFieldAndIsNotCached) {
  WriteAsset("towers/arrow.json", R"({"name": "Arrow", "cost": "cheap"})");
  Assets assets(root_);
  try {
    assets.Load<TowerData>("towers/arrow.json");
    FAIL();
  } catch (const AssetError& error) {
    EXPECT_STREQ(error.what(),
                 "assets/towers/arrow.json: cost: expected an integer, got a string");
  }
  {
    LogCapture log;
    EXPECT_EQ(assets.TryLoad<TowerData>("towers/arrow.json"), nullptr);
    EXPECT_TRUE(log.ContainsError("assets/towers/arrow.json: cost: expected an integer"));
  }
  EXPECT_EQ(assets.CachedCount(), 0u);

  // The same Assets object reads the corrected file without a drop, which would fail if the
  // earlier error had been remembered.
  WriteAsset("towers/arrow.json", R"({"name": "Arrow", "cost": 40})");
  EXPECT_EQ(assets.Load<TowerData>("towers/arrow.json")->cost, 40);
}

TEST_F(AssetsTest, SyntaxErrorNamesFileAndLine) {
  WriteAsset("maps/map1.json", "{\n  \"ground\": [1, 2\n}");
  Assets assets(root_);
  LogCapture log;
  EXPECT_EQ(assets.TryLoadJson("maps/map1.json"), nullptr);
  EXPECT_TRUE(log.ContainsError("assets/maps/map1.json: line 3, column 1: ")) << log.Errors()[0];
}

TEST_F(AssetsTest, ListsFilesSortedByNameWithOptionalExtension) {
  for (const char* name : {"b.json", "a.json", "c.txt", "B.json", ".hidden.json", "sub/d.json"})
    WriteAsset(std::string("waves/") + name, "{}");
  WriteAsset("top.json", "{}");
  Assets assets(root_);

  // Names sort by character code, so B comes before a. The hidden file and the contents of the
  // subfolder are left out.
  EXPECT_EQ(assets.List("waves"),
            (std::vector<std::string>{"waves/B.json", "waves/a.json", "waves/b.json",
                                      "waves/c.txt"}));
  const std::vector<std::string> json{"waves/B.json", "waves/a.json", "waves/b.json"};
  EXPECT_EQ(assets.List("waves", "json"), json);
  // A trailing slash on the folder and a leading dot on the extension make no difference.
  EXPECT_EQ(assets.List("waves/", ".json"), json);
  // An empty folder name lists the root itself, without going down into waves.
  EXPECT_EQ(assets.List("", "json"), std::vector<std::string>{"top.json"});
  EXPECT_TRUE(assets.List("waves", "png").empty());

  EXPECT_THROW(assets.List("nowhere"), AssetError);
  EXPECT_THROW(assets.List("top.json"), AssetError);
  LogCapture log;
  EXPECT_TRUE(assets.TryList("nowhere").empty());
  EXPECT_TRUE(log.ContainsError("assets/nowhere: folder not found"));
}

TEST_F(AssetsTest, SeriesIsOrderedByNumber) {
  for (const char* name : {"frame_10.json", "frame_2.json", "frame_0.json", "frame_1.json",
                           "frame_x.json", "frame_.json", "frame_3.txt", "other_4.json"})
    WriteAsset(std::string("anim/") + name, "{}");
  Assets assets(root_);
  // Sorting by text would put frame_10 before frame_2. Names without a number, with another prefix
  // or with another extension are skipped.
  EXPECT_EQ(assets.Series("anim", "frame_", "json"),
            (std::vector<std::string>{"anim/frame_0.json", "anim/frame_1.json",
                                      "anim/frame_2.json", "anim/frame_10.json"}));
  EXPECT_TRUE(assets.Series("anim", "missing_", "json").empty());
}

TEST_F(AssetsTest, RefusesPathsOutsideTheRoot) {
  Assets assets(root_);
  // An absolute path to a file that does exist, so a refusal cannot be mistaken for a missing
  // file.
  const std::string secret = (scratch_ / "secret.json").string();
  for (const std::string& path :
       {std::string("../secret.json"), std::string("waves/../../secret.json"),
        std::string(".."), secret, std::string("..\\secret.json")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(assets.Exists(path));
    try {
      assets.Text(path);
      ADD_FAILURE() << "read outside the root";
    } catch (const AssetError& error) {
      // A refused path is reported just as it was passed, without the assets/ prefix used for
      // files inside the root.
      EXPECT_EQ(error.File(), path);
      // rfind with position 0 can match just at the start, so this tests the prefix of the
      // message.
      EXPECT_EQ(error.Problem().rfind("asset path ", 0), 0u) << error.Problem();
    }
    EXPECT_THROW(assets.Load<TowerData>(path), AssetError);
    EXPECT_THROW(assets.List(path), AssetError);
    LogCapture log;
    EXPECT_EQ(assets.TryLoad<TowerData>(path), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
  }
}

TEST(AssetPathTest, NormalizesHarmlessForms) {
  EXPECT_EQ(Assets::Normalize("waves/map1.json"), "waves/map1.json");
  EXPECT_EQ(Assets::Normalize("./waves//map1.json"), "waves/map1.json");
  // A .. is accepted as long as the path stays inside the root; waves/../../x below climbs one
  // level too far.
  EXPECT_EQ(Assets::Normalize("waves/old/../map1.json"), "waves/map1.json");
  EXPECT_EQ(Assets::Normalize("waves/"), "waves");
  EXPECT_EQ(Assets::Normalize("."), "");
  EXPECT_EQ(Assets::Normalize(""), "");
  EXPECT_THROW(Assets::Normalize("waves/../../x"), AssetError);
  EXPECT_THROW(Assets::Normalize("/waves"), AssetError);
  // The explicit length keeps the zero byte in the view; built from the bare literal, it would end
  // after the a.
  EXPECT_THROW(Assets::Normalize(std::string_view("a\0b", 3)), AssetError);
}

TEST(AssetRootTest, DefaultRootFollowsEnvironment) {
  const char* before = std::getenv("SHARDKEEP_ASSETS");
  const std::string saved = before ? before : "";

  setenv("SHARDKEEP_ASSETS", "/tmp/custom_assets", 1);
  EXPECT_EQ(Assets::DefaultRoot(), fs::path("/tmp/custom_assets"));
  unsetenv("SHARDKEEP_ASSETS");
  EXPECT_EQ(Assets::DefaultRoot().filename(), "assets");
  // A path ending in a slash has an empty filename, so the root's display name must be found in
  // spite of it.
  EXPECT_EQ(Assets(Assets::DefaultRoot().string() + "/").DisplayName("x.json"), "assets/x.json");

  // The variable is already unset at this point, so there is work to do just when it had a value
  // before.
  if (before) setenv("SHARDKEEP_ASSETS", saved.c_str(), 1);
}

}  // namespace
}  // namespace host

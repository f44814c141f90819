/*
 * Loads resources by path from a folder of small files: single ones, numbered series, whole
 * folders and JSON records. The results come back from the call itself, while freeing unused
 * assets is put off to the next frame. A missing resource gives null or an empty container without
 * an error, except through LoadJson, which reports it.
 */
#include "loading/resources_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/async.h"
#include "host/log.h"
#include "host/world.h"
#include "support/host/asset_folder.h"

namespace shardkeep {
namespace {

namespace fs = std::filesystem;

struct Icon {
  int id = 0;
  static Icon FromJson(const host::FieldReader& in) { return {in.Get<int>("id")}; }
};

constexpr float kFrame = 1 / 60.f;

class ResourcesManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    // Number 3 is left out on purpose, to give the numbered series a gap.
    for (int n : {1, 2, 4})
      Write("Sprites/Icon" + std::to_string(n) + ".json", "{\"id\": " + std::to_string(n) + "}");
    Write("Sprites/readme.txt", "not an icon");
    // Cut-off JSON: the file is found but can't be read. Its name is not "Icon3", so it does not
    // fill the gap in the series.
    Write("Sprites/Icon3broken.json", "{\"id\": ");
    system_ = &world_.AddSystem<host::AsyncSystem>(root_);
    manager_ = &world_.CreateObject("resources").Add<ResourcesManager>();
  }
  void Write(const std::string& path, const std::string& text) { folder_.Write(path, text); }

  testing_support::AssetFolder folder_{"shardkeep_resources"};
  const fs::path root_ = folder_.Root();
  host::World world_;
  host::AsyncSystem* system_ = nullptr;
  ResourcesManager* manager_ = nullptr;
  host::LogCapture log_;
};

TEST_F(ResourcesManagerTest, IsTheRegistrysResourcesManager) {
  EXPECT_EQ(BrimBehaviour::RESOURCESMANAGER(world_), manager_);
}

TEST_F(ResourcesManagerTest, LoadFindsAResourceWithOrWithoutItsExtension) {
  auto icon = manager_->Load<Icon>("Sprites/Icon2");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->id, 2);
  EXPECT_EQ(manager_->Load<Icon>("Sprites/Icon4.json")->id, 4);
  // Asking for a string gives the file's raw text, and the extension is found for .txt as well as
  // .json.
  EXPECT_EQ(*manager_->Load<std::string>("Sprites/readme"), "not an icon");
  EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(ResourcesManagerTest, MissingResourcesAreSilentAndBrokenOnesSayWhy) {
  EXPECT_EQ(manager_->Load<Icon>("Sprites/Icon9"), nullptr);
  EXPECT_EQ(manager_->Load<Icon>("Sprites"), nullptr);  // a folder is no resource
  // A path that leads out of the root is treated as a missing resource.
  EXPECT_EQ(manager_->Load<Icon>("../outside"), nullptr);
  EXPECT_TRUE(log_.Errors().empty());
  EXPECT_EQ(manager_->Load<Icon>("Sprites/Icon3broken"), nullptr);
  EXPECT_TRUE(log_.ContainsError("Sprites/Icon3broken.json"));
}

TEST_F(ResourcesManagerTest, ANumberedSeriesEndsAtTheFirstGap) {
  struct Case {
    int startIndex;
    std::size_t count;
  };
  // Starting at 1 finds Icon1 and Icon2 and stops at the missing 3, so 2 load. Starting at 4 gives
  // 1, as there is no Icon5. Starting at 0 or 3 meets a gap at once and gives none.
  for (const Case& c : {Case{1, 2}, Case{4, 1}, Case{0, 0}, Case{3, 0}}) {
    SCOPED_TRACE(c.startIndex);
    log_.Clear();
    auto icons = manager_->LoadIterator<Icon>("Sprites/Icon", c.startIndex);
    ASSERT_EQ(icons.size(), c.count);
    for (std::size_t i = 0; i < icons.size(); ++i)
      EXPECT_EQ(icons[i]->id, c.startIndex + static_cast<int>(i));
    EXPECT_TRUE(log_.Contains("[Sprites/Icon] : " + std::to_string(c.count) + " Icon load !"));
  }
}

TEST_F(ResourcesManagerTest, AFolderLoadsKeyedByName) {
  auto icons = manager_->LoadDictionary<Icon>("Sprites");
  // Icon1, Icon2 and Icon4; the text file and the cut-off one are left out without failing the
  // whole folder. Keys are file names without their extension.
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons.at("Icon4")->id, 4);
  EXPECT_TRUE(log_.Contains("[Sprites] : 3 Icon load !"));
  auto texts = manager_->LoadDictionary<std::string>("Sprites");
  EXPECT_EQ(*texts.at("readme"), "not an icon");
  EXPECT_TRUE(manager_->LoadDictionary<Icon>("Nothing").empty());
  EXPECT_TRUE(log_.Contains("[Nothing] : 0 Icon load !"));
}

TEST_F(ResourcesManagerTest, LoadJsonReadsARecordOrReportsTheMissingFile) {
  auto icon = manager_->LoadJson<Icon>("Sprites/Icon1");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->id, 1);
  EXPECT_FALSE(manager_->LoadJson<Icon>("Sprites/Icon7"));
  EXPECT_TRUE(log_.ContainsError("[ JSON: Sprites/Icon7 not found !"));
  // This file exists but holds no JSON, so the error names the file found, extension included.
  EXPECT_FALSE(manager_->LoadJson<Icon>("Sprites/readme"));
  EXPECT_TRUE(log_.ContainsError("Sprites/readme.txt"));
}

TEST_F(ResourcesManagerTest, UnloadRequestsOfOneFrameFreeOnceOnTheNext) {
  system_->GetAssets().Load<Icon>("Sprites/Icon1.json");  // cached, held by nobody
  world_.Frame(kFrame);
  // The requests only mark that an unload is wanted, so three of them lead to one run in the next
  // frame and the cached icon is still there until then.
  for (int i = 0; i < 3; ++i) manager_->UnloadUnusedAssets();
  EXPECT_EQ(system_->FreeUnusedRuns(), 0);
  EXPECT_EQ(system_->GetAssets().CachedCount(), 1u);
  world_.Frame(kFrame);
  EXPECT_EQ(system_->FreeUnusedRuns(), 1);
  EXPECT_EQ(system_->GetAssets().CachedCount(), 0u);
  EXPECT_FALSE(manager_->needUnload());
  // Further frames must not free again, which shows that the mark was cleared by the first run.
  world_.Frames(3, kFrame);
  EXPECT_EQ(system_->FreeUnusedRuns(), 1);
}

}  // namespace
}  // namespace shardkeep

/*
 * Runs the scene and asset loaders over a small folder of notes and one registered scene. A
 * request returns at once and its callback runs in a later frame, so the tests check that nothing
 * has been reported, advance the world, then check the result. Failed loads do not throw: they log
 * a message and report an empty handle or a null pointer, except that a label load which finds
 * nothing leaves its action uncalled. The async system set up by the fixture supplies the
 * builders, labels and files these requests depend on. Reading the scene bundle is the exception,
 * as it throws on bad data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/async.h"
#include "host/log.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/loader_manager.h"
#include "support/host/asset_folder.h"

namespace shardkeep {
namespace {

namespace fs = std::filesystem;
using host::AssetRef;
using host::LoadedScene;

// The text field is required, so notes/broken.json fails to load even though it is well-formed
// JSON.
struct Note {
  std::string text;
  static Note FromJson(const host::FieldReader& in) { return {in.Get<std::string>("text")}; }
};

constexpr float kFrame = 1 / 60.f;

class LoadersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    Write("notes/a.json", R"({"text": "a"})");
    Write("notes/b.json", R"({"text": "b"})");
    Write("notes/c.json", R"({"text": "c"})");
    Write("notes/broken.json", R"({"words": "no text field"})");
    system_ = &world_.AddSystem<host::AsyncSystem>(root_);
    system_->RegisterSceneBuilder("Map1", [this](host::Scene& scene) {
      // Counted while the scene is being built, when the new scene is already in the world: 2
      // means the world's own scene and the new one, and 3 would mean an old map was still there.
      scenesWhenBuilt_ = world_.Scenes().size();
      scene.CreateObject("map");
    });
  }
  void Write(const std::string& path, const std::string& text) { folder_.Write(path, text); }
  // Compares whole lines, so an error that merely contains the message is not counted.
  int Count(const std::string& message) const {
    int n = 0;
    for (const std::string& line : log_.Errors()) n += line == message;
    return n;
  }
  // Goes straight to the async system, so a test can have a loaded scene without involving the
  // loaders it checks. The result is read after one frame, which is when the load has completed.
  LoadedScene LoadNow(const std::string& name) {
    auto op = system_->LoadScene(world_, name);
    world_.Frame(kFrame);
    return op.Result();
  }

  // The order of these members matters: root_ is initialised from folder_, and the folder is
  // destroyed after the world that reads from it.
  testing_support::AssetFolder folder_{"shardkeep_loaders"};
  const fs::path root_ = folder_.Root();
  host::World world_;
  host::AsyncSystem* system_ = nullptr;
  host::LogCapture log_;
  std::size_t scenesWhenBuilt_ = 0;
};

// ---- scenes ----

TEST_F(LoadersTest, SceneLoadReportsInALaterFrameWithTheScene) {
  // The optional separates "not reported yet" from "reported with an empty handle", which is why
  // the outer and inner values are checked one after the other.
  std::optional<LoadedScene> reported;
  auto loader = LoaderManager::LoadScene(world_, AssetRef{"Map1"});
  loader->OnComplete([&](LoadedScene handle) { reported = handle; });
  EXPECT_FALSE(reported);
  world_.Frame(kFrame);
  ASSERT_TRUE(reported);
  ASSERT_TRUE(*reported);
  EXPECT_EQ(reported->name, "Map1");
  EXPECT_EQ(reported->scene->Roots().at(0)->Name(), "map");
  EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(LoadersTest, AFailedSceneLoadLogsAndStillReportsAnEmptyHandle) {
  std::optional<LoadedScene> reported;
  LoaderManager::LoadScene(world_, AssetRef{"Map9"})->OnComplete([&](LoadedScene h) {
    reported = h;
  });
  world_.Frame(kFrame);
  ASSERT_TRUE(reported);
  EXPECT_FALSE(*reported);
  EXPECT_EQ(Count("Scene Ref is not valid"), 1);
}

TEST_F(LoadersTest, UnloadReportsItsResultWithoutAMessage) {
  LoadedScene map = LoadNow("Map1");
  ASSERT_TRUE(map);
  struct Case {
    const char* name;
    LoadedScene target;
  };
  // The cases depend on their order: the first unloads the map, the second repeats the request
  // with a handle whose scene is gone, and the third never had a scene. All three must report
  // exactly once, so a caller waiting for an unload is not left hanging.
  for (const Case& c : {Case{"loaded", map}, Case{"already gone", map}, Case{"empty", {}}}) {
    SCOPED_TRACE(c.name);
    int reports = 0;
    LoaderManager::UnloadScene(world_, c.target)->OnComplete([&](LoadedScene) { ++reports; });
    EXPECT_EQ(reports, 0);
    world_.Frame(kFrame);
    EXPECT_EQ(reports, 1);
  }
  EXPECT_EQ(world_.Scenes().size(), 1u);
  EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(LoadersTest, UnloadThenLoadStartsTheLoadOnlyOnceTheUnloadHasFinished) {
  LoadedScene old = LoadNow("Map1");
  ASSERT_EQ(world_.Scenes().size(), 2u);
  std::optional<LoadedScene> reported;
  // The third argument is the scene to unload before the load starts.
  auto loader = LoaderManager::LoadScene(world_, AssetRef{"Map1"}, old);
  loader->OnComplete([&](LoadedScene handle) { reported = handle; });
  world_.Frame(kFrame);  // the unload
  // The caller's own handle turns false once its scene has gone, which shows the unload is done
  // while the load has yet to report.
  EXPECT_FALSE(old);
  EXPECT_FALSE(reported);
  world_.Frame(kFrame);  // the load
  ASSERT_TRUE(reported);
  EXPECT_TRUE(*reported);
  EXPECT_EQ(scenesWhenBuilt_, 2u);  // the old map had gone; the new one was being added
}

TEST_F(LoadersTest, TheLoaderLivesUntilItHasReported) {
  bool reported = false;
  {
    // The request is still pending when this pointer goes out of scope, so something else must
    // keep the loader and its callback alive until the report.
    auto loader = LoaderManager::LoadScene(world_, AssetRef{"Map1"});
    loader->OnComplete([&](LoadedScene) { reported = true; });
  }  // the caller dropped it
  world_.Frame(kFrame);
  EXPECT_TRUE(reported);
}

TEST(SceneBundle, MapsNamesToReferencesAndRefusesARepeatedName) {
  const host::Json good = host::ParseJson(
      R"({"dictMonster": [{"nameMonster": "Map1", "refMonster": "scenes/map1"},
                          {"nameMonster": "Map2", "refMonster": "scenes/map2"}]})",
      "bundle.json");
  auto dict = host::ReadRecord<BundleScriptableObject>(good, "bundle.json").GetDictionnary();
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict.at("Map2").path, "scenes/map2");

  // Names become the keys of the dictionary, so two equal ones could not both be kept. The error's
  // field path counts from 0: dictMonster[1] is the second entry, the one that repeats the name.
  const host::Json twice = host::ParseJson(
      R"({"dictMonster": [{"nameMonster": "Map1", "refMonster": "a"},
                          {"nameMonster": "Map1", "refMonster": "b"}]})",
      "bundle.json");
  try {
    host::ReadRecord<BundleScriptableObject>(twice, "bundle.json");
    FAIL() << "a repeated scene name was accepted";
  } catch (const host::AssetError& error) {
    EXPECT_EQ(error.Field(), "dictMonster[1].nameMonster");
    EXPECT_NE(std::string(error.what()).find("Map1"), std::string::npos);
  }
}

// ---- assets ----

TEST_F(LoadersTest, SingleAssetReportsLaterAndFailuresLogAndGiveNothing) {
  struct Case {
    const char* path;
    const char* text;  // nullptr: nothing loads
  };
  // One good file, then three failures: a missing file, a record without its field, and an empty
  // path. They share one message, and the callback still runs with null.
  for (const Case& c : {Case{"notes/a.json", "a"}, Case{"notes/none.json", nullptr},
                        Case{"notes/broken.json", nullptr}, Case{"", nullptr}}) {
    SCOPED_TRACE(c.path);
    // Emptied for each case, so that the counts below don't include errors from the case before.
    log_.Clear();
    bool reported = false;
    std::shared_ptr<const Note> got;
    LoaderManager::LoadAsset<Note>(world_, AssetRef{c.path})
        ->OnComplete([&](std::shared_ptr<const Note> note) {
          reported = true;
          got = note;
        });
    EXPECT_FALSE(reported);
    world_.Frame(kFrame);
    ASSERT_TRUE(reported);
    if (c.text) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->text, c.text);
      EXPECT_TRUE(log_.Errors().empty());
    } else {
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(Count("Load AssetReference is null or incorrect"), 1);
    }
  }
}

TEST_F(LoadersTest, AListKeepsItsOrderWithAnEmptyEntryWhereALoadFailed) {
  std::optional<std::vector<std::shared_ptr<const Note>>> got;
  LoaderManager::LoadAssets<Note>(
      world_, {AssetRef{"notes/a.json"}, AssetRef{"notes/broken.json"}, AssetRef{"notes/c.json"}})
      ->OnComplete([&](std::vector<std::shared_ptr<const Note>> list) { got = list; });
  EXPECT_FALSE(got);
  world_.Frame(kFrame);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ(got->at(0)->text, "a");
  // The failed entry stays as null instead of being dropped, so result i still belongs to request
  // i.
  EXPECT_EQ(got->at(1), nullptr);
  EXPECT_EQ(got->at(2)->text, "c");
  EXPECT_EQ(Count("Load AssetReference is null or incorrect"), 1);
}

// With nothing to load the callback still waits for a frame, so callers can rely on it not running
// inside the OnComplete call.
TEST_F(LoadersTest, AnEmptyListStillReportsInALaterFrame) {
  std::optional<std::vector<std::shared_ptr<const Note>>> got;
  LoaderManager::LoadAssets<Note>(world_, {})
      ->OnComplete([&](std::vector<std::shared_ptr<const Note>> list) { got = list; });
  EXPECT_FALSE(got);
  world_.Frame(kFrame);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->empty());
  EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(LoadersTest, ALabelLoadCallsItsActionOnlyWhenSomethingWasFound) {
  // The missing file comes first, so the good one is found only if the load goes on past a
  // failure.
  system_->RegisterLabel("notes", {"notes/none.json", "notes/b.json"});
  system_->RegisterLabel("broken", {"notes/broken.json"});
  struct Case {
    const char* label;
    const char* text;  // nullptr: the action must not run
  };
  for (const Case& c : {Case{"notes", "b"}, Case{"broken", nullptr}, Case{"unknown", nullptr}}) {
    SCOPED_TRACE(c.label);
    log_.Clear();
    int calls = 0;
    std::shared_ptr<const Note> got;
    auto loader = AssetLoader<Note>::Create(world_);
    loader->LoadAssetWithLabel(host::AssetLabel{c.label}, [&](std::shared_ptr<const Note> n) {
      ++calls;
      got = n;
    });
    EXPECT_EQ(calls, 0);
    world_.Frame(kFrame);
    if (c.text) {
      EXPECT_EQ(calls, 1);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->text, c.text);
      // One usable asset is enough: the missing entry under the same label does not bring up the
      // label's message.
      EXPECT_EQ(Count("Load Label is null or incorrect"), 0);
    } else {
      EXPECT_EQ(calls, 0);
      EXPECT_EQ(Count("Load Label is null or incorrect"), 1);
    }
  }
}

}  // namespace
}  // namespace shardkeep

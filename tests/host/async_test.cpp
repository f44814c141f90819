/*
 * Checks AsyncSystem, which turns scene loads, asset loads and plain functions into operations
 * that finish inside World::Frame. The usual pattern is to start an operation, step the world by
 * one frame and then read its status, result or error text. The fixture adds the system to a
 * world, registers a scene builder named Arena and writes small JSON notes, one of them malformed.
 * Timing is the main rule under test: work waits for the next frame, and work started while a
 * frame is finishing operations waits for the one after.
 */
#include "host/async.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"
#include "support/host/asset_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct Note {
  std::string text;
  static Note FromJson(const FieldReader& in) { return {in.Get<std::string>("text")}; }
};

class AsyncTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    Write("notes/a.json", R"({"text": "a"})");
    Write("notes/b.json", R"({"text": "b"})");
    // The text stops where the value should be, so this file fails as JSON before any Note can be
    // read from it.
    Write("notes/broken.json", R"({"text": )");
    system_ = &world_.AddSystem<AsyncSystem>(root_);
    // The two root objects made here are what a later test counts as two roots in the loaded
    // scene.
    system_->RegisterSceneBuilder("Arena", [](Scene& scene) {
      scene.CreateObject("ground");
      scene.CreateObject("crystal");
    });
  }
  void Write(const std::string& path, const std::string& text) { folder_.Write(path, text); }

  testing_support::AssetFolder folder_{"shardkeep_async"};
  const fs::path root_ = folder_.Root();
  World world_;
  // Points to the system that SetUp adds to world_; the fixture does not own it.
  AsyncSystem* system_ = nullptr;
  LogCapture log_;
};

TEST_F(AsyncTest, OfFindsTheSystemOrAddsOne) {
  EXPECT_EQ(&AsyncSystem::Of(world_), system_);
  World other;
  EXPECT_EQ(other.GetSystem<AsyncSystem>(), nullptr);
  AsyncSystem& added = AsyncSystem::Of(other);
  EXPECT_EQ(other.GetSystem<AsyncSystem>(), &added);
}

// Every kind of operation, good or bad, is still running when its starting call returns and
// reports exactly once in the next frame.
TEST_F(AsyncTest, EveryOperationFinishesInTheNextFrame) {
  // The first path has no file, yet the label case below expects success, so a path that fails to
  // load must not end the search while a later one is good.
  system_->RegisterLabel("notes", {"notes/missing.json", "notes/b.json"});
  struct Case {
    const char* name;
    std::function<AsyncOp<bool>()> start;
    AsyncStatus expected;
  };
  // Mirrors a typed operation's status so the table can hold them together.
  auto asBool = [](auto op) {
    // The wrapper's work just reads the typed operation's status; returning false makes the
    // wrapper Failed. The result type is dropped, which lets scenes, records and text share one
    // table.
    auto state = std::make_shared<AsyncOpState<bool>>([op](bool& result, std::string&) mutable {
      result = true;
      return op.Status() == AsyncStatus::Succeeded;
    });
    // Running the wrapper from Completed keeps it at Running until the typed operation reports,
    // and then finishes it in the same frame.
    op.Completed().Add([state] { state->Run(); });
    return AsyncOp<bool>(state);
  };
  // The rows hold functions instead of operations, so an operation starts in its own loop pass and
  // not while the table is built.
  const std::vector<Case> cases = {
      {"scene", [&] { return asBool(system_->LoadScene(world_, "Arena")); },
       AsyncStatus::Succeeded},
      {"unknown scene", [&] { return asBool(system_->LoadScene(world_, "Nowhere")); },
       AsyncStatus::Failed},
      {"unload",
       [&] {
         // The scene is created when the row starts, beside the scenes already in the world, so
         // this is not an unload of the last scene.
         return asBool(system_->UnloadScene(
             world_, LoadedScene{Ref<Scene>(world_.CreateScene("Old")), "Old"}));
       },
       AsyncStatus::Succeeded},
      {"unload of nothing", [&] { return asBool(system_->UnloadScene(world_, {})); },
       AsyncStatus::Failed},
      {"record", [&] { return asBool(system_->LoadAsset<Note>(AssetRef{"notes/a.json"})); },
       AsyncStatus::Succeeded},
      {"text", [&] { return asBool(system_->LoadAsset<std::string>(AssetRef{"notes/a.json"})); },
       AsyncStatus::Succeeded},
      {"missing", [&] { return asBool(system_->LoadAsset<Note>(AssetRef{"notes/none.json"})); },
       AsyncStatus::Failed},
      {"broken", [&] { return asBool(system_->LoadAsset<Note>(AssetRef{"notes/broken.json"})); },
       AsyncStatus::Failed},
      {"empty reference", [&] { return asBool(system_->LoadAsset<Note>(AssetRef{})); },
       AsyncStatus::Failed},
      {"label", [&] { return asBool(system_->LoadAsset<Note>(AssetLabel{"notes"})); },
       AsyncStatus::Succeeded},
      {"unknown label", [&] { return asBool(system_->LoadAsset<Note>(AssetLabel{"none"})); },
       AsyncStatus::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reports = 0;
    AsyncOp<bool> op = c.start();
    op.Completed().Add([&] { ++reports; });
    EXPECT_EQ(op.Status(), AsyncStatus::Running);
    world_.Frame(1 / 60.f);
    EXPECT_EQ(op.Status(), c.expected);
    EXPECT_EQ(reports, 1);
    // A second frame shows that a finished operation is not reported again.
    world_.Frame(1 / 60.f);
    EXPECT_EQ(reports, 1);
  }
}

TEST_F(AsyncTest, ResultsCarryTheAssetOrNothingAndFailuresSayWhy) {
  auto good = system_->LoadAsset<Note>(AssetRef{"notes/a.json"});
  // No label of this name is registered, so the operation fails and its error text must contain
  // the name.
  auto label = system_->LoadAsset<Note>(AssetLabel{"missing"});
  auto broken = system_->LoadAsset<Note>(AssetRef{"notes/broken.json"});
  world_.Frame(1 / 60.f);
  ASSERT_NE(good.Result(), nullptr);
  EXPECT_EQ(good.Result()->text, "a");
  EXPECT_EQ(label.Result(), nullptr);
  EXPECT_NE(label.ErrorText().find("missing"), std::string::npos);
  EXPECT_EQ(broken.Result(), nullptr);
  EXPECT_TRUE(log_.ContainsError("notes/broken.json"));
}

// The listener runs while the frame is finishing operations. If new work joined that same pass, a
// listener that keeps starting operations could stop the frame from ending.
TEST_F(AsyncTest, WorkStartedByAListenerWaitsForTheFollowingFrame) {
  AsyncOp<bool> second;
  auto first = system_->Start<bool>([](bool&, std::string&) { return true; });
  first.Then([&](const AsyncOp<bool>&) {
    second = system_->Start<bool>([](bool&, std::string&) { return true; });
  });
  world_.Frame(1 / 60.f);
  // second is empty until the listener assigns it, so this also shows that the listener ran in the
  // first frame.
  ASSERT_TRUE(second.Valid());
  EXPECT_EQ(second.Status(), AsyncStatus::Running);
  world_.Frame(1 / 60.f);
  EXPECT_EQ(second.Status(), AsyncStatus::Succeeded);
}

// A listener added after the end would miss the report, so Then calls it directly, for a failed
// operation as well.
TEST_F(AsyncTest, ThenOnAFinishedOperationCallsAtOnce) {
  auto op = system_->Start<bool>([](bool&, std::string&) { return false; });
  world_.Frame(1 / 60.f);
  bool called = false;
  op.Then([&](const AsyncOp<bool>& done) {
    called = true;
    EXPECT_EQ(done.Status(), AsyncStatus::Failed);
  });
  EXPECT_TRUE(called);
}

// The functions run during the frame and not in Start, so order records the run order: started as
// 0, 5, 0, 9, run as 9, 5, 0, 0. Priority is captured by value because the loop variable is gone
// by then.
TEST_F(AsyncTest, HigherPriorityFinishesFirstThenStartOrder) {
  std::vector<int> order;
  for (int priority : {0, 5, 0, 9})
    system_->Start<bool>(
        [&order, priority](bool&, std::string&) {
          order.push_back(priority);
          return true;
        },
        priority);
  world_.Frame(1 / 60.f);
  EXPECT_EQ(order, (std::vector<int>{9, 5, 0, 0}));
}

TEST_F(AsyncTest, AdditiveLoadKeepsTheOldScenesAndSingleReplacesThem) {
  Scene& home = world_.ActiveScene();
  auto additive = system_->LoadScene(world_, "Arena");
  world_.Frame(1 / 60.f);
  ASSERT_TRUE(additive.Result());
  // A raw pointer, good just until the Single load below destroys this scene.
  Scene* arena = additive.Result().scene.Get();
  EXPECT_EQ(arena->RootCount(), 2u);
  EXPECT_EQ(&world_.ActiveScene(), &home);
  EXPECT_EQ(world_.Scenes().size(), 2u);

  auto single = system_->LoadScene(world_, "Arena", SceneLoadMode::Single);
  world_.Frame(1 / 60.f);
  ASSERT_TRUE(single.Result());
  // Single removes both the first scene and the additive Arena, so the count goes from two to one
  // and the new scene becomes active.
  EXPECT_EQ(world_.Scenes().size(), 1u);
  EXPECT_EQ(&world_.ActiveScene(), single.Result().scene.Get());
  EXPECT_FALSE(additive.Result());  // that scene is gone
}

// The last argument turns activation off: the objects are still built, but the roots stay inactive
// until someone activates them.
TEST_F(AsyncTest, ASceneNotActivatedOnLoadHasInactiveRoots) {
  auto op = system_->LoadScene(world_, "Arena", SceneLoadMode::Additive, false);
  world_.Frame(1 / 60.f);
  ASSERT_TRUE(op.Result());
  for (SceneObject* root : op.Result().scene->Roots()) EXPECT_FALSE(root->ActiveSelf());
}

// The world starts with one scene, and unloading it would leave none to be active, so the request
// fails and the count stays at one.
TEST_F(AsyncTest, TheLastSceneCannotBeUnloaded) {
  auto op = system_->UnloadScene(world_, LoadedScene{Ref<Scene>(world_.ActiveScene()), "Main"});
  world_.Frame(1 / 60.f);
  EXPECT_EQ(op.Status(), AsyncStatus::Failed);
  EXPECT_EQ(world_.Scenes().size(), 1u);
}

TEST_F(AsyncTest, UnloadReleasesUnusedAssets) {
  system_->GetAssets().Load<Note>("notes/a.json");  // cached, held by nobody
  ASSERT_EQ(system_->GetAssets().CachedCount(), 1u);
  auto load = system_->LoadScene(world_, "Arena");
  world_.Frame(1 / 60.f);
  // The returned operation is discarded, yet the system still carries it out in the next frame.
  system_->UnloadScene(world_, load.Result());
  world_.Frame(1 / 60.f);
  EXPECT_EQ(system_->GetAssets().CachedCount(), 0u);
  // The count is 1 after a load and an unload, so the additive load did not run a clean-up of its
  // own.
  EXPECT_EQ(system_->FreeUnusedRuns(), 1);
}

TEST_F(AsyncTest, LabelsComeFromCodeOrJsonAndBrokenTablesAreReported) {
  Write("labels.json", R"({"labels": {"notes": ["notes/a.json", "notes/b.json"]}})");
  Write("bad_labels.json", R"({"labels": {"notes": "notes/a.json"}})");
  system_->RegisterLabel("notes", {"notes/b.json"});
  ASSERT_TRUE(system_->LoadLabels("labels.json"));
  // Loading adds to a label that code has already registered: b keeps its first place, a is
  // appended, and the second mention of b is dropped.
  EXPECT_EQ(system_->LabelPaths("notes"),
            (std::vector<std::string>{"notes/b.json", "notes/a.json"}));
  // The label's value is a string where a list is needed, and the logged error gives the path to
  // that field.
  EXPECT_FALSE(system_->LoadLabels("bad_labels.json"));
  EXPECT_TRUE(log_.ContainsError("labels.notes"));
  EXPECT_FALSE(system_->LoadLabels("none.json"));
  EXPECT_TRUE(log_.ContainsError("none.json"));
}

// The listener holds the operation whose state holds the listener, a cycle that reference counts
// cannot free. No frame is run, so ending the world has to break it; the outcome shows in a leak
// checker, as there is nothing to expect here.
TEST(AsyncShutdown, AWorldGoneWithOperationsPendingLeaksNothing) {
  World world;
  AsyncSystem& system = world.AddSystem<AsyncSystem>();
  auto op = system.Start<int>([](int&, std::string&) { return true; });
  op.Then([op](const AsyncOp<int>&) {});  // a listener that holds its own operation
}

}  // namespace
}  // namespace host

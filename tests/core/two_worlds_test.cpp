#include <gtest/gtest.h>

#include "core/singleton.h"
#include "host/physics.h"
#include "host/render.h"
#include "menus/loading_screen.h"
#include "support/game/home_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;

struct Solo : Singleton<Solo> {};

// A home of its own in a world of its own.
struct OwnHome : testing::HomeRegistry {
  Solo& solo = world.CreateObject("solo").Add<Solo>();
  LoadingScreen& loading = world.CreateObject("loading").Add<LoadingScreen>();
  host::Camera& camera = world.CreateObject("camera").Add<host::Camera>();
};

TEST(TwoWorlds, EachAnswersWithItsOwnServices) {
  OwnHome first;
  OwnHome second;  // built while the first is alive
  first.world.Frame(kFrame);
  second.world.Frame(kFrame);

  for (OwnHome* home : {&first, &second}) {
    const host::World& world = home->world;
    EXPECT_TRUE(BrimBehaviour::IsInit(world));
    EXPECT_EQ(BrimBehaviour::GAME(world), &home->game);
    EXPECT_EQ(BrimBehaviour::DATAMANAGER(world), &home->data);
    EXPECT_EQ(BrimBehaviour::RESOURCESMANAGER(world), &home->resources);
    EXPECT_EQ(BrimBehaviour::PLAYER(world), &home->player);
    EXPECT_EQ(BrimBehaviour::CAM(world), &home->cam);
    EXPECT_EQ(BrimBehaviour::BRIMMANAGER(world), &home->kit);
    EXPECT_EQ(home->game.GAME(), &home->game) << "a behaviour asks of its own world";
    EXPECT_EQ(Solo::Instance(world), &home->solo);
    EXPECT_TRUE(home->solo.Enabled()) << "not taken for a duplicate of the other world's";
    EXPECT_EQ(LoadingScreen::Instance(world), &home->loading);
  }

  host::Camera::SetDrawing(first.world, &first.camera);
  EXPECT_EQ(host::Camera::Drawing(first.world), &first.camera);
  EXPECT_EQ(host::Camera::Drawing(second.world), nullptr);
  host::Camera::SetDrawing(first.world, nullptr);

  // Each world numbers its own layers; the fixed three are the same in both.
  const int props = host::Layers::Register(first.world, "Props");
  EXPECT_EQ(host::Layers::IndexOf(second.world, "Props"), -1);
  EXPECT_EQ(host::Layers::Register(second.world, "Ghost"), props);
  EXPECT_EQ(host::Layers::NameOf(first.world, props), "Props");
  for (OwnHome* home : {&first, &second})
    EXPECT_EQ(host::LayerMask::FromNames(home->world, {"Default", "Water", "Obstacle"}).bits, 7u);
}

TEST(TwoWorlds, ADestroyedWorldLeavesTheOtherItsServices) {
  OwnHome kept;
  {
    OwnHome gone;
    gone.world.Frame(kFrame);
  }
  EXPECT_EQ(BrimBehaviour::GAME(kept.world), &kept.game);
  EXPECT_EQ(Solo::Instance(kept.world), &kept.solo);
}

// Creation steps run in the order behaviours were added: one added before a member still finds
// the member from its own creation step.
struct AsksAtCreation : BrimBehaviour {
  Game* seen = nullptr;
  void OnCreated() override { seen = GAME(); }
};

TEST(TwoWorlds, ABehaviourAddedBeforeAMemberFindsItAtCreation) {
  host::World world{"Home"};
  AsksAtCreation* probe = nullptr;
  Game* game = nullptr;
  {
    host::World::Batch batch(world);
    probe = &world.CreateObject("probe").Add<AsksAtCreation>();
    game = &world.CreateObject("game").Add<Game>();
  }
  EXPECT_EQ(probe->seen, game);
}

}  // namespace
}  // namespace shardkeep

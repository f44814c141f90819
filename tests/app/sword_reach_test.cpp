// The bot's idea of the sword's reach against a real swing of the shipped hero.
#include "app/sword_reach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "hero/character.h"
#include "hero/sword_relay.h"
#include "host/input.h"
#include "host/physics.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "support/app/game_run.h"
#include "towers/menu_build.h"
#include "towers/player.h"

namespace shardkeep {
namespace {

using testing::GameRun;

host::Vec2 Ground(const host::Transform& hero, const host::Vec3& world) {
  const host::Vec3 local = glm::inverse(hero.Rotation()) * (world - hero.Position());
  return {local.x, local.z};
}

TEST(SwordReach, MatchesWhereARealSwingOfTheHeroGoes) {
  GameRun run;
  run.Frames(2);
  run.Press(run.TheGame().menuHome->bPlay);
  ASSERT_TRUE(run.RunUntil(
      [&] { return GameRun::Shown(run.TheGame().menuGame->buildMenu.Get()); }, 10));
  Character& hero = *BrimBehaviour::PLAYER(run.World())->Character.Get();
  const app::SwordReach reach = app::SwordReach::Of(hero);
  ASSERT_FALSE(reach.Empty());

  // The real blade, a grid through its box on every frame it is switched on.
  const host::BoxCollider& box =
      *hero.Owner().GetInChildren<SwordRelay>(true)->Owner().Get<host::BoxCollider>();
  std::vector<host::Vec2> blade;
  run.hand->PressKey(host::Key::K);
  for (int frame = 0; frame < 90; ++frame) {
    run.Frame();
    if (!box.IsActiveAndEnabled()) continue;
    for (float i = 0; i <= 1; i += 0.5f)
      for (float j = 0; j <= 1; j += 1.0f / 24)
        for (float k = 0; k <= 1; k += 0.5f)
          blade.push_back(Ground(hero.GetTransform(),
                                 box.GetTransform().TransformPoint(
                                     box.Center() + box.Size() * (host::Vec3(i, j, k) - 0.5f))));
  }
  ASSERT_FALSE(blade.empty()) << "the swing never switched the sword on";

  float farthest = 0;
  for (const host::Vec2& point : blade) farthest = std::max(farthest, glm::length(point));
  EXPECT_NEAR(reach.Farthest(), farthest, 0.05f);

  // Bodies of two sizes all round the hero: the reach says yes where the blade passes them, no
  // where it stays clear. A band at the edge is left open: one swing shows the blade at one
  // frame's phase, and its tip moves some 13 cm a frame.
  constexpr float kEdge = 0.1f;
  int wrongYes = 0, wrongNo = 0, yes = 0;
  for (float radius : {0.1f, 0.45f})
    for (float x = -2.5f; x <= 2.5f; x += 0.1f)
      for (float z = -2.5f; z <= 2.5f; z += 0.1f) {
        float nearest = std::numeric_limits<float>::max();
        for (const host::Vec2& point : blade)
          nearest = std::min(nearest, glm::length(point - host::Vec2(x, z)));
        const host::Vec3 at = hero.GetTransform().Position() +
                              hero.GetTransform().Rotation() * host::Vec3(x, 0, z);
        const bool says = reach.Reaches(hero.GetTransform(), at, radius);
        yes += says ? 1 : 0;
        if (says && nearest > radius + kEdge) ++wrongYes;
        if (!says && nearest < radius - kEdge) ++wrongNo;
      }
  EXPECT_GT(yes, 50);
  EXPECT_EQ(wrongYes, 0) << "bodies the blade never touches";
  EXPECT_EQ(wrongNo, 0) << "bodies the blade goes through";
}

TEST(SwordReach, AHeroWithoutASwordReachesNothing) {
  host::World world;
  host::SceneObject& object = world.CreateObject("hero");
  object.Add<host::RigidBody>();
  object.Add<host::CapsuleCollider>();
  const Character& hero = object.Add<Character>();
  const app::SwordReach reach = app::SwordReach::Of(hero);
  EXPECT_TRUE(reach.Empty());
  EXPECT_EQ(reach.Farthest(), 0);
  EXPECT_FALSE(reach.Reaches(hero.GetTransform(), {0, 0, 0.5f}, 1));
}

}  // namespace
}  // namespace shardkeep

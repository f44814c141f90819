// The water of a real map, as the map builder makes it, drowns the hero.
#include <gtest/gtest.h>

#include "core/game.h"
#include "hero/character.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "support/app/game_run.h"
#include "towers/menu_build.h"
#include "towers/player.h"

namespace shardkeep {
namespace {

using testing::GameRun;

TEST(HeroInAMap, PastTheFieldsEdgeTheHeroDrownsAndComesBackAtTheSpawn) {
  GameRun run;
  Game& game = run.TheGame();
  // Each menu has to be showing before the next step: the home menu before Play is pressed, the
  // build menu before the hero is looked up.
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(game.menuHome.Get()); }, 1));
  run.Press(game.menuHome->bPlay);
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(game.menuGame->buildMenu.Get()); }, 10));
  Character* hero = BrimBehaviour::PLAYER(run.World())->Character.Get();
  ASSERT_NE(hero, nullptr);
  const host::Vec3 spawn = hero->GetTransform().Position();
  int deaths = 0;
  hero->isDead.Add([&] { ++deaths; });

  // The shift is sideways only, so the hero starts over the water at the spawn's height.
  hero->GetTransform().SetPosition(spawn + host::Vec3(20, 0, 0));  // Map1's field is 12 wide
  ASSERT_TRUE(run.RunUntil([&] { return deaths > 0; }, 3)) << "the hero stays in the water";
  EXPECT_GT(hero->GetTransform().Position().y, -10) << "drowned, not fallen out";
  // Death leaves the hero's object inactive, and its becoming active again marks the return.
  ASSERT_TRUE(run.RunUntil([&] { return hero->Owner().ActiveSelf(); }, 4));
  EXPECT_LT(glm::distance(hero->GetTransform().Position(), spawn), 0.1f);
  // The condition is never true, so this runs to its limit and would expose a second death after
  // the return.
  run.RunUntil([&] { return false; }, 1);
  EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace shardkeep

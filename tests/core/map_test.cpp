/*
 * Covers Map's two jobs: keeping the list of enemies and bringing a dead hero back. The list tests
 * fill it by hand through AddEnemy, then count entries or query them by distance. The respawn
 * tests kill the hero and follow the path from the map through the DeadTimer countdown to the move
 * and the revival, all in game time. The map lives in a level scene of its own, beside the home
 * scene.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/character.h"
#include "host/ui.h"
#include "menus/dead_timer.h"
#include "towers/player.h"
#include "support/game/home_fixture.h"

namespace shardkeep {
namespace {

using testing::kFrame;

struct MapFixture : testing::HomeFixture {
  host::Scene& level = world.CreateScene("Map1");
  host::SceneObject& root = level.CreateObject("Map1");
  Map& map = root.Add<Map>();

  // Creating an enemy does not list it: a test must also call AddEnemy. The position is set before
  // Enemy is added to the object.
  Enemy& SpawnEnemy(host::Vec3 position) {
    host::SceneObject& object = world.CreateObject("enemy", &root.GetTransform());
    object.GetTransform().SetPosition(position);
    return object.Add<Enemy>();
  }
};

TEST_F(MapFixture, RegistersItselfAsTheCurrentLevel) {
  EXPECT_EQ(game.map.Get(), &map);
  // The latest map to be created takes over, even though the earlier one still exists.
  Map& next = world.CreateScene("Map2").CreateObject("Map2").Add<Map>();
  EXPECT_EQ(game.map.Get(), &next);
}

TEST_F(MapFixture, EnemyListKeepsDuplicatesAndRemovesOneAtATime) {
  Enemy& a = SpawnEnemy({0, 0, 0});
  Enemy& b = SpawnEnemy({1, 0, 0});
  map.AddEnemy(a);
  map.AddEnemy(a);
  map.AddEnemy(b);
  EXPECT_EQ(map.EnemyLeftAmount(), 3);
  // Drops one of the two entries for a, leaving a and b.
  map.RemoveEnemy(a);
  EXPECT_EQ(map.GetEnemies().size(), 2u);
  EXPECT_EQ(map.EnemyLeftAmount(), 2);
  b.TakeDamages(1);  // health 0: dead
  EXPECT_EQ(map.EnemyLeftAmount(), 1);
  map.RemoveEnemy(b);
  map.RemoveEnemy(b);  // absent: nothing happens
  EXPECT_EQ(map.GetEnemies().size(), 1u);
  world.DestroyNow(a.Owner());
  EXPECT_EQ(map.EnemyLeftAmount(), 0);  // a destroyed entry counts as nobody
}

TEST_F(MapFixture, ZoneQueryVisitsStrictlyInsideTheSphere) {
  Enemy& near = SpawnEnemy({0, 0, 1.9f});
  Enemy& edge = SpawnEnemy({0, 2, 0});  // exactly at the radius, height included
  Enemy& far = SpawnEnemy({5, 0, 0});
  for (Enemy* e : {&near, &edge, &far}) map.AddEnemy(*e);
  map.AddEnemy(near);
  struct Case {
    float radius;
    int visits;
  };
  // The near enemy, at distance 1.9, is listed twice and so visited twice. Radius 2 gives 2 visits
  // because the edge enemy at exactly 2 stays out; 2.01 lets it in and gives 3. A zero or negative
  // radius visits nobody.
  for (Case c : {Case{2, 2}, Case{2.01f, 3}, Case{0, 0}, Case{-1, 0}}) {
    int visits = 0;
    map.ForEachEnemyInZone({0, 0, 0}, c.radius, [&](Enemy&) { ++visits; });
    EXPECT_EQ(visits, c.visits) << "radius " << c.radius;
  }
}

TEST_F(MapFixture, ZoneActionsMayChangeTheList) {
  Enemy& a = SpawnEnemy({0, 0, 0});
  Enemy& b = SpawnEnemy({0, 0, 0.5f});
  map.AddEnemy(a);
  map.AddEnemy(b);
  std::vector<Enemy*> visited;
  // The action removes the enemy being visited and adds another at the centre. Walking the live
  // list could skip b or go on to the newcomers.
  map.ForEachEnemyInZone({0, 0, 0}, 1, [&](Enemy& e) {
    visited.push_back(&e);
    map.RemoveEnemy(e);
    map.AddEnemy(SpawnEnemy({0, 0, 0}));  // newcomers wait for the next query
  });
  EXPECT_EQ(visited, (std::vector<Enemy*>{&a, &b}));
  // Two removed and two added: only the newcomers are left.
  EXPECT_EQ(map.GetEnemies().size(), 2u);
}

struct Respawn : MapFixture {
  host::SceneObject& spawn = level.CreateObject("spawn");
  host::SceneObject& timerObject = world.CreateObject("dead timer");
  host::Text& timerText = world.CreateObject("dead text").Add<host::Text>();
  DeadTimer* timer = nullptr;
  Character* hero = nullptr;

  void SetUp() override {
    timer = &timerObject.Add<DeadTimer>();
    timer->_Text = host::Ref<host::Text>(timerText);
    spawn.GetTransform().SetPosition({10, 0, 0});
    map.spawnPlayer = host::Ref<host::SceneObject>(spawn);
    hero = &level.CreateObject("hero").Add<Character>();
    player.Character = host::Ref<Character>(*hero);
    // The timer object is created active and this frame hides it, so a test that finds it active
    // later knows the death did that.
    world.Frame(kFrame);
    EXPECT_FALSE(timerObject.ActiveSelf());
  }

  // The hero's death asks the map to respawn it.
  void KillHero() {
    hero->TakeDamages(1);
    // Switched off by hand, so a respawn has to reactivate the object as well as restore its life.
    hero->Owner().SetActive(false);
  }
};

TEST_F(Respawn, CountsDownMovesTheHeroAndBringsItBack) {
  KillHero();
  EXPECT_TRUE(timerObject.ActiveSelf());
  EXPECT_EQ(timerText.text, "Respawn in 3...");
  world.RunFor(1.5f);
  // Halfway through, the hero already stands at the spawn point but is still dead: the move comes
  // before the revival.
  EXPECT_NEAR(hero->GetTransform().Position().x, 10, 1e-4);
  EXPECT_FALSE(hero->isAlive());
  // 1.5 + 1.55 = 3.05 seconds, just past the countdown of 3.
  world.RunFor(1.55f);
  EXPECT_TRUE(hero->isAlive());
  EXPECT_TRUE(hero->Owner().ActiveSelf());
  EXPECT_FALSE(timerObject.ActiveSelf());
  EXPECT_EQ(timerText.text, "Respawn in 0...");
}

TEST_F(Respawn, WaitsWhileTheGameIsPaused) {
  // Paused before the death, so the countdown starts but cannot advance: ten seconds later the
  // text still says 3 and the hero has not moved.
  world.GetTime().SetScale(0);
  KillHero();
  world.RunFor(10);
  EXPECT_NEAR(hero->GetTransform().Position().x, 0, 1e-6);
  EXPECT_FALSE(hero->isAlive());
  EXPECT_EQ(timerText.text, "Respawn in 3...");
}

// Only the registry's player and the newest countdown answer: a player built beside home (in a
// level scene) leaves its own hero where it is, and an older countdown stays hidden.
TEST_F(Respawn, GoesToTheRegistrysPlayerAndTheNewestCountdown) {
  DeadTimer& newer = world.CreateObject("newer timer").Add<DeadTimer>();
  Player& stray = level.CreateObject("stray player").Add<Player>();
  Character& strayHero = level.CreateObject("stray hero").Add<Character>();
  stray.Character = host::Ref<Character>(strayHero);
  // The rest of the test depends on this: adding the stray player must not have replaced the
  // registered one.
  ASSERT_EQ(BrimBehaviour::PLAYER(world), &player);
  KillHero();
  EXPECT_TRUE(newer.Owner().ActiveSelf());
  EXPECT_FALSE(timerObject.ActiveSelf());
  world.RunFor(3.05f);
  EXPECT_NEAR(hero->GetTransform().Position().x, 10, 1e-4);
  EXPECT_TRUE(hero->isAlive());
  EXPECT_NEAR(strayHero.GetTransform().Position().x, 0, 1e-6);
}

}  // namespace
}  // namespace shardkeep

/*
 * Gives level tests a ready-made game to run waves in. A test calls Build once with the crystal's
 * health and the wave sizes. Build wires the menus, bakes the ground, assembles the map, runs one
 * frame and starts the first wave. The test then advances the inherited world and reads the
 * recorded times, the crystal and the enemies.
 */
#pragma once

// A small level built in code: a ground strip baked for navigation, a crystal in the middle,
// two spawners at the ends, a pool of grunts, a tower registry and a stand-in hero far away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "content/crystal_builder.h"
#include "content/enemy_builder.h"
#include "content/enemy_kind.h"
#include "core/crystal.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/character.h"
#include "host/assets.h"
#include "host/navigation.h"
#include "menus/menu_game.h"
#include "support/game/home_fixture.h"
#include "towers/menu_build.h"
#include "towers/tower_manager.h"
#include "util/brim_utils.h"
#include "waves/object_pool.h"
#include "waves/spawner.h"
#include "waves/wave_manager.h"

namespace shardkeep::testing {

// Wraps a menu so that each Display call is timed before the real one runs. Base is a template
// parameter, so members inherited from it need this-> to be found.
template <class Base = AMenu>
struct TimedScreen : Base {
  // One entry for each Display call in game time, so its size also tells how often the screen was
  // shown.
  std::vector<double> shownAt;
  void Display() override {
    shownAt.push_back(this->GetWorld().GetTime().Now());
    Base::Display();
  }
};

// The references are bound in declaration order from the inherited world, while the pointers stay
// null until Build fills them.
struct SmallLevel : testing::HomeFixture {
  WaveManager& waves = world.CreateObject("waves").Add<WaveManager>();
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  MenuGame& menus = world.CreateObject("menu game").Add<MenuGame>();
  TimedScreen<MenuBuild>& build = world.CreateObject("build").Add<TimedScreen<MenuBuild>>();
  TimedScreen<>& win = world.CreateObject("win").Add<TimedScreen<>>();
  TimedScreen<>& lose = world.CreateObject("lose").Add<TimedScreen<>>();
  host::Scene& level = world.CreateScene("Map1");
  Map* map = nullptr;
  Crystal* crystal = nullptr;
  Character* hero = nullptr;
  // Stays at -1 while the crystal has not died.
  double crystalDiedAt = -1;
  std::unique_ptr<host::Assets> assets;
  host::SceneObject* mapRoot = nullptr;

  // Builds the level; `beforeStart` runs once the map exists, before its first frame.
  void Build(int crystalHealth, std::vector<int> waveAmounts,
             const std::function<void()>& beforeStart = {}) {
    for (AMenu* screen : std::initializer_list<AMenu*>{&build, &win, &lose})
      screen->Owner().SetActive(false);
    menus.buildMenu = host::Ref<MenuBuild>(build);
    menus.winMenu = host::Ref<AMenu>(win);
    menus.loseMenu = host::Ref<AMenu>(lose);
    game.menuGame = host::Ref<MenuGame>(menus);

    host::NavGeometry ground;
    // The box is centred half a unit down, so its top lies at y = 0. It spans x from -22 to 22,
    // which leaves 4 units behind each spawner.
    ground.AddBox({0, -0.5f, 0}, {44, 1, 12});
    // An ASSERT here leaves only Build, not the calling test, so a test that goes on would meet
    // null pointers.
    ASSERT_TRUE(host::Navigation::Of(world).Bake(ground));

    assets = std::make_unique<host::Assets>(host::Assets::DefaultRoot());
    content::EnemyKind grunt = content::LoadEnemyKind(*assets, "enemies/grunt.json");

    world.SetActiveScene(level);  // the map's objects go to its own scene
    host::SceneObject& root = world.CreateObject("Map1");
    mapRoot = &root;
    map = &root.Add<Map>();
    auto set = std::make_shared<WaveSet>();
    // One wave of grunts per entry: amounts of {3, 5} make two waves, with 3 and then 5.
    for (int amount : waveAmounts) set->waves.push_back(Wave{{{grunt.tag(), 100, 0}}, amount});
    map->waveSet = set;
    crystal = &content::BuildCrystal(world, &root.GetTransform(), {.maxHealth = crystalHealth});
    map->crystal = host::Ref<Crystal>(*crystal);
    map->spawnPlayer = host::Ref<host::SceneObject>(root.CreateChild("player spawn"));

    root.CreateChild("towers").Add<TowerManager>();
    auto& pool = root.CreateChild("pool").Add<ObjectPool>();
    pool._rawDatas.push_back({grunt.tag(), content::EnemyTemplate(grunt), 6});
    // Each spawner's point is a child object, placed at one end of the strip on the ground's
    // surface.
    for (float x : {18.0f, -18.0f}) {
      host::SceneObject& spawnerObject = root.CreateChild("spawner");
      host::SceneObject& point = spawnerObject.CreateChild("spawn point");
      point.GetTransform().SetPosition({x, 0, 0});
      auto& spawner = spawnerObject.Add<EnemySpawner>();
      spawner.spawnPoint = host::Ref<host::SceneObject>(point);
      spawner.delay = 1.5f;
    }
    // A stand-in hero far from every enemy's aggro range.
    hero = &root.CreateChild("hero").Add<Character>();
    hero->GetTransform().SetPosition({0, 0, 200});
    player.Character = host::Ref<Character>(*hero);
    // Hands the active scene back to Home, so objects created later without a parent do not land
    // in Map1.
    world.SetActiveScene(*world.FindScene("Home"));
    // Everything above is wired but no frame has run, so this is the place to change the map
    // before its behaviours start. An empty function is skipped.
    if (beforeStart) beforeStart();

    crystal->CurrentHealthChange.Add([this](int health) {
      // The check for a negative time keeps the first death; later changes at or below zero do not
      // overwrite it.
      if (health <= 0 && crystalDiedAt < 0) crystalDiedAt = world.GetTime().Now();
    });
    world.Frame(kFrame);  // first frames: Home with 200 coins, pool filled, paths computed
    // The game is set to Playing before the first wave starts, and the frame above has already
    // filled the pool it draws from.
    game.SetState(Game::States::Playing);
    map->StartFirstWave();
  }

  // Counts enemies strictly closer than distance and skips references that no longer hold an
  // enemy.
  int EnemiesNear(const host::Vec3& point, float distance) {
    int near = 0;
    for (auto& enemy : map->GetEnemies())
      if (enemy && host::Distance(enemy->GetTransform().Position(), point) < distance) ++near;
    return near;
  }
};

}  // namespace shardkeep::testing

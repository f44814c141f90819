#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/crystal.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "enemies/enemy_brain.h"
#include "enemies/enemy_states.h"
#include "hero/character.h"
#include "host/animation.h"
#include "host/json.h"
#include "host/navigation.h"
#include "host/world.h"
#include "support/game/home_fixture.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "util/brim_utils.h"
#include "waves/object_pool.h"
#include "waves/wave_manager.h"

namespace shardkeep::testing {

// The brain with its current state in view.
class WatchedBrain : public EnemyBrain {
 public:
  template <class S>
  bool In() const {
    return current() == std::type_index(typeid(S));
  }
  bool Stopped() const { return !current().has_value(); }
};

inline std::shared_ptr<const host::AnimatorController> EnemyController() {
  static const host::Json json = host::ParseJson(R"({
    "parameters": [{"name": "Move", "type": "bool"}, {"name": "Attack", "type": "trigger"},
                   {"name": "Damaged", "type": "trigger"}, {"name": "Death", "type": "trigger"}],
    "states": [{"name": "Idle", "length": 1, "loop": true}]
  })", "enemy controller");
  static const auto controller = std::make_shared<const host::AnimatorController>(
      host::AnimatorController::FromJson(host::FieldReader(json, "enemy controller")));
  return controller;
}

inline std::shared_ptr<const StatesContainer> EnemyStates() {
  static const auto states = std::make_shared<const StatesContainer>(
      StatesContainer{{"ETarget", "EAttack", "EReceiveDamage", "EDeath", "EIdle"}});
  return states;
}

// One enemy as the content builds it: unit, brain and agent on the root, animator in a child.
// The agent neither walks nor turns, so distances stay where a test puts them.
// A fighter that attacks a tower or hero within 2 units, chases within 3 and gives up past 6
// after a second: the attack and lives tests share it.
inline EnemyData FighterKind() {
  EnemyData data;
  data.health = 50;
  data.damages = 7;
  data.attackRange = 4;
  data.attackSpeed = 0.5f;
  data.aggroRange = 9;
  data.deaggroRange = 36;
  data.deaggroTimer = 1;
  return data;
}

struct TestEnemy {
  Enemy& enemy;
  WatchedBrain& brain;
  host::NavAgent& agent;
  host::Animator& animator;

  host::Transform& transform() const { return enemy.GetTransform(); }
  Damagable* target() const { return enemy.target.Get(); }
  template <class S>
  S& State() const {
    return *brain.GetState<S>();
  }
};

// A home scene with the registry, a map with a crystal, the hero, the level's singletons and a
// baked nav mesh: two 16 x 16 grounds (x -18..-2 and 2..18, z -8..8, tops at y = 0) with a
// 4-unit gap, and optionally a 3-wide bridge across it at z = 0. Walls can be added.
struct Battlefield : HomeRegistry {
  explicit Battlefield(bool bridge = false, host::Vec3 crystalAt = {-12, 0, 6}) {
    ground.AddBox({-10, -0.5f, 0}, {16, 1, 16});
    ground.AddBox({10, -0.5f, 0}, {16, 1, 16});
    if (bridge) ground.AddBox({0, -0.25f, 0}, {6, 0.5f, 3});
    EXPECT_TRUE(host::Navigation::Of(world).Bake(ground));

    map.crystal = host::Ref<Crystal>(crystal);
    crystal.GetTransform().SetPosition(crystalAt);
    crystal.maxHealth = 100;
    player.Character = host::Ref<Character>(hero);
    hero.SetCurrentHealth(100);
    hero.GetTransform().SetPosition({14, 0, 6});  // far from everything
    world.Frame(kFrame);                          // first frames: 200 coins, crystal health
  }

  TestEnemy& MakeEnemy(EnemyData data, host::Vec3 at) {
    settings.push_back(std::make_shared<EnemyData>(data));
    host::SceneObject& object = world.CreateObject("enemy " + std::to_string(enemies.size()));
    object.GetTransform().SetPosition(at);
    host::World::Batch batch(world);
    Enemy& enemy = object.Add<Enemy>();
    enemy.settings = settings.back();
    WatchedBrain& brain = object.Add<WatchedBrain>();
    brain._container = EnemyStates();
    host::NavAgent& agent = object.Add<host::NavAgent>();
    agent.speed = 0;
    agent.angularSpeed = 0;
    host::Animator& animator = object.CreateChild("model").Add<host::Animator>(EnemyController());
    enemies.push_back(std::make_unique<TestEnemy>(TestEnemy{enemy, brain, agent, animator}));
    return *enemies.back();
  }

  // Gives the enemy its path to the crystal and starts its life, as a spawner does.
  void Spawn(TestEnemy& unit) {
    host::Navigation::Of(world).CalculatePath(unit.transform().Position(),
                                              crystal.GetTransform().Position(),
                                              host::kNavAllAreas, unit.enemy.path);
    unit.enemy.Spawned();
  }

  // Kills the enemy and plays its death through until it is back in the pool.
  void KillIntoPool(TestEnemy& unit) {
    unit.enemy.TakeDamages(unit.enemy.currentHealth() + 1);
    world.RunFor(EDeath::SHRINK_DELAY + EDeath::SHRINK_TIME + 0.1f);
    EXPECT_FALSE(unit.enemy.Owner().ActiveSelf()) << "not back in the pool";
  }

  // Hands a pooled enemy out again at `at`, facing +z, as the pool and a spawner do.
  void Respawn(TestEnemy& unit, host::Vec3 at) {
    unit.enemy.Owner().SetActive(true);
    unit.transform().SetParent(&map.GetTransform());
    unit.transform().SetPositionAndRotation(at, host::QuatIdentity());
    Spawn(unit);
  }

  Tower& PlaceTower(host::Vec3 at, int health = 100) {
    auto data = std::make_shared<TowerData>();
    data->name = "tower";
    data->health = health;
    host::SceneObject& object = world.CreateObject("tower", &map.GetTransform());
    object.GetTransform().SetPosition(at);
    host::World::Batch batch(world);
    Tower& tower = object.Add<Tower>();
    tower.settings = data;
    TowerManager::AddTower(tower);
    return tower;
  }

  // A block standing on the ground; the mesh keeps the agent radius clear of it. Bakes again.
  void AddWall(host::Vec3 center, host::Vec3 size) {
    ground.AddObstacleBox(center, size);
    EXPECT_TRUE(host::Navigation::Of(world).Bake(ground));
  }

  bool OnMap(const Enemy& enemy) {
    int count = 0;
    for (const auto& entry : map.GetEnemies()) count += entry.Get() == &enemy;
    return count > 0;
  }

  host::NavGeometry ground;
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  Map& map = world.CreateObject("map").Add<Map>();
  Crystal& crystal = world.CreateObject("crystal", &map.GetTransform()).Add<Crystal>();
  Character& hero = world.CreateObject("hero", &map.GetTransform()).Add<Character>();
  TowerManager& towers = world.CreateObject("towers", &map.GetTransform()).Add<TowerManager>();
  ObjectPool& pool = world.CreateObject("pool", &map.GetTransform()).Add<ObjectPool>();
  WaveManager& waves = world.CreateObject("waves", &map.GetTransform()).Add<WaveManager>();

  std::vector<std::shared_ptr<EnemyData>> settings;
  std::vector<std::unique_ptr<TestEnemy>> enemies;
};

}  // namespace shardkeep::testing

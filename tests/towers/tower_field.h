/*
 * Builds small live scenes for tower tests: a world with a game, a map and a tower registry, into
 * which a test puts towers and enemies and then runs frames. Two subclasses open up what a test
 * needs to see, the brain's current state and the shots fired, and the shots are logged instead of
 * launched. The controller, the state list and the settings are built in code, so no content files
 * are read. The world owns the scene objects, and the structs here hold references into it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "ai/states_container.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "host/animation.h"
#include "host/json.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "towers/fire_projectile.h"
#include "towers/look_at_target.h"
#include "towers/tower.h"
#include "towers/tower_animations.h"
#include "towers/tower_brain.h"
#include "towers/tower_fx.h"
#include "towers/tower_manager.h"
#include "towers/tower_states.h"
#include "util/brim_utils.h"

namespace shardkeep::testing {

constexpr float kFrame = 1.0f / 60.0f;

// The brain with its current state in view.
class WatchedTowerBrain : public TowerBrain {
 public:
  template <class S>
  bool In() const {
    // An empty optional compares unequal to a state's type, so a stopped brain is in none of them.
    return current() == std::type_index(typeid(S));
  }
  bool Stopped() const { return !current().has_value(); }
};

// Keeps the shots instead of launching projectiles.
class ShotLog : public FireProjectile {
 public:
  struct Shot {
    // The log does not own the units, so these pointers may be compared but not followed once a
    // unit is destroyed.
    Damagable* from;
    Damagable* target;
    int damages;
    double at;
  };
  std::vector<Shot> shots;

  void Fire(Damagable& from, Damagable* target, int damages) override {
    // The time comes from the same world clock as TowerField::Now, so the two can be subtracted.
    shots.push_back({&from, target, damages, GetWorld().GetTime().Now()});
  }
};

// The attack clip fires its shot 0.3 s after the trigger.
constexpr float kShotMoment = 0.3f;

inline std::shared_ptr<const host::AnimatorController> TowerController() {
  // Parsed on the first call and shared by later ones. The event time in this JSON repeats
  // kShotMoment, so the two must change together.
  static const host::Json json = host::ParseJson(R"({
    "parameters": [{"name": "Attack", "type": "trigger"}],
    "states": [{"name": "Idle", "length": 1, "loop": true},
               {"name": "Attack", "length": 0.5,
                "events": [{"time": 0.3, "call": "OnAction"}]}],
    "transitions": [{"from": "any", "to": "Attack", "when": [{"param": "Attack"}]},
                    {"from": "Attack", "to": "Idle", "exitTime": 1.0}]
  })", "tower controller");
  static const auto controller = std::make_shared<const host::AnimatorController>(
      host::AnimatorController::FromJson(host::FieldReader(json, "tower controller")));
  return controller;
}

inline std::shared_ptr<const StatesContainer> TowerStates() {
  static const auto states = std::make_shared<const StatesContainer>(
      StatesContainer{{"TIdle", "TTargeting", "TAttack", "TDeath"}});
  return states;
}

// The fields are assigned directly, so the checks that refuse a bad JSON record do not run on
// these values.
inline TowerData Kind(float range = 25, float innerRange = 0) {
  TowerData data;
  data.name = "cannon";
  data.health = 100;
  data.damages = 7;
  data.range = range;
  data.innerRange = innerRange;
  data.attackSpeed = 0.95f;
  return data;
}

// One tower as the content builds it, still carried (under `carrier`): unit, brain, shooter
// and effects on the root; the model with its animator, one turret pivot and a renderer; the
// two range rings.
struct TestTower {
  // These refer to components that live in the world, so the handle must not be used after the
  // tower's object is destroyed.
  Tower& tower;
  WatchedTowerBrain& brain;
  ShotLog& shooter;
  host::Animator& animator;
  LookAtTarget& pivot;
  host::Renderer& body;

  host::Transform& transform() const { return tower.GetTransform(); }
  template <class S>
  S& State() const {
    // The result is dereferenced without a check, so S has to be a state the brain holds.
    return *brain.GetState<S>();
  }
};

// A home scene with the game and the shared routine runner, and a map with the tower
// registry.
struct TowerField {
  // The body runs after the member initialisers, so this first frame already finds the game, the
  // runner, the map and the registry in the world.
  TowerField() { world.Frame(kFrame); }

  // Returns the tower unplaced, so a test can arrange the scene around it first and then call
  // Place on it.
  TestTower& MakeTower(const TowerData& data, host::Vec3 at = {0, 0, 0},
                       host::TemplateRef fxDeath = nullptr) {
    // Each tower gets its own copy, so changing one tower's settings affects neither another tower
    // nor the caller's data.
    settings.push_back(std::make_shared<TowerData>(data));
    host::SceneObject& object = world.CreateObject("tower", &carrier.GetTransform());
    object.GetTransform().SetPosition(at);
    // Settings, container and root are assigned only after Add, so the batch stays open until the
    // function returns. Without a batch, adding a tower reports missing settings at once.
    host::World::Batch batch(world);
    Tower& tower = object.Add<Tower>();
    tower.settings = settings.back();
    WatchedTowerBrain& brain = object.Add<WatchedTowerBrain>();
    brain._container = TowerStates();
    ShotLog& shooter = object.Add<ShotLog>();
    if (fxDeath) object.Add<TowerFx>().fxDeath = fxDeath;

    host::SceneObject& model = object.CreateChild("model");
    tower.root = host::Ref<host::Transform>(model.GetTransform());
    host::Animator& animator = model.Add<host::Animator>(TowerController());
    model.Add<TowerAnimations>();
    host::Renderer& body = model.Add<host::Renderer>("box", baseMaterial);
    host::SceneObject& turret = model.CreateChild("turret");
    turret.GetTransform().SetLocalPosition({0, 1, 0});
    LookAtTarget& pivot = turret.Add<LookAtTarget>();

    tower.visualAttackRange =
        host::Ref<host::RectLayout>(object.CreateChild("range").Add<host::RectLayout>());
    tower.visualAttackInnerRange =
        host::Ref<host::RectLayout>(object.CreateChild("inner range").Add<host::RectLayout>());
    // Held by pointer so that the returned reference stays valid when the vector grows for a later
    // tower.
    towers.push_back(
        std::make_unique<TestTower>(TestTower{tower, brain, shooter, animator, pivot, body}));
    return *towers.back();
  }

  // A living enemy on the map's list, as a spawn leaves it; it neither walks nor thinks.
  Enemy& MakeEnemy(host::Vec3 at, int health = 1000) {
    host::SceneObject& object = world.CreateObject("enemy " + std::to_string(++enemyCount));
    object.GetTransform().SetPosition(at);
    Enemy& enemy = object.Add<Enemy>();
    enemy.SetCurrentHealth(health);
    map.AddEnemy(enemy);
    return enemy;
  }

  double Now() const { return world.GetTime().Now(); }

  // Must stay the first member: the ones below create their objects in it from their own
  // initialisers, and members are initialised in declaration order. It is also destroyed last for
  // the same reason.
  host::World world{"Home"};
  Game& game = world.CreateObject("game").Add<Game>();
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  Map& map = world.CreateObject("map").Add<Map>();
  TowerManager& registry =
      world.CreateObject("registry", &map.GetTransform()).Add<TowerManager>();
  host::SceneObject& carrier = world.CreateObject("placer");
  std::shared_ptr<host::Material> baseMaterial = [] {
    auto material = std::make_shared<host::Material>();
    material->name = "stone";
    return material;
  }();

  std::vector<std::shared_ptr<TowerData>> settings;
  std::vector<std::unique_ptr<TestTower>> towers;
  int enemyCount = 0;
};

}  // namespace shardkeep::testing

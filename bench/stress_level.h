#pragma once

// A stress level from the real templates: Map3's ground and road with a crystal and `towers`
// placed towers that cannot fall, the towers shooting, the hero swinging, and `enemies` live
// enemies walking and fighting, topped up as they die so the count holds.
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "content/map_builder.h"
#include "content/map_layout.h"
#include "core/brim_manager.h"
#include "core/crystal.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/cam.h"
#include "hero/character.h"
#include "host/assets.h"
#include "host/navigation.h"
#include "host/prefs.h"
#include "host/random.h"
#include "host/world.h"
#include "loading/resources_manager.h"
#include "menus/menu_game.h"
#include "towers/player.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "util/brim_utils.h"
#include "waves/object_pool.h"
#include "waves/wave_manager.h"

namespace bench {

class StressLevel {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kUndying = 1000000000;

  // `prepare` runs on the empty world before anything is built, e.g. to put a frame system
  // ahead of the engine's own.
  StressLevel(int enemies, int towers, const std::function<void(host::World&)>& prepare = {})
      : wanted_(enemies) {
    using namespace shardkeep;
    world_.SetPrefs(std::make_unique<host::Prefs>(host::Prefs::InMemory()));  // nothing on disk
    world_.GetRandom().Seed(42);
    if (prepare) prepare(world_);
    {
      host::World::Batch batch(world_);
      world_.CreateObject("kit").Add<BrimManager>();
      game_ = &world_.CreateObject("game").Add<Game>();
      world_.CreateObject("data").Add<DataManager>();
      world_.CreateObject("resources").Add<ResourcesManager>();
      player_ = &world_.CreateObject("player").Add<Player>();
      world_.CreateObject("cam").Add<Cam>();
      world_.CreateObject("waves").Add<WaveManager>();
      world_.CreateObject("utils").Add<BrimUtils>();
      game_->menuGame = host::Ref<MenuGame>(world_.CreateObject("menu").Add<MenuGame>());
    }
    host::Assets assets(host::Assets::DefaultRoot());
    host::Json layout = *assets.LoadJson("maps/Map3.json");
    layout["crystal"]["maxHealth"] = kUndying;
    content_ = content::LoadMapContent(assets, layout, "stress", content::LoadHero(assets));
    host::Scene& scene = world_.CreateScene("Stress");
    map_ = &content::BuildMap(scene, content_);
    hero_ = map_->Owner().GetInChildren<Character>();
    player_->Character = host::Ref<Character>(hero_);
    world_.Frame(kFrame);  // home state, the pool fills
    game_->SetState(Game::States::Playing);

    PlaceTowers(towers);
    TopUp();
    for (int i = 0; i < 60 * 5; ++i) Frame();  // into the steady state
  }

  // One 60 Hz frame of the game, the hero's swing and the top-up included.
  void Frame() {
    if (++frame_ % 30 == 0 && hero_ && hero_->isAlive() && hero_->Owner().ActiveInHierarchy())
      hero_->Attack();
    world_.Frame(kFrame);
    if (frame_ % 10 == 0) TopUp();
  }

  int LiveEnemies() const { return map_->EnemyLeftAmount(); }
  host::World& World() { return world_; }

 private:
  host::Vec3 RandomGround(float spread) {
    std::uniform_real_distribution<float> coordinate(-spread, spread);
    host::Navigation& navigation = host::Navigation::Of(world_);
    for (;;) {
      const host::Vec3 guess{coordinate(random_), 0, 20 + coordinate(random_)};
      if (auto on = navigation.SamplePosition(guess, 2)) return *on;
    }
  }

  void PlaceTowers(int count) {
    const auto& templates = content_.towerTemplates;
    std::vector<host::Vec3> placed;
    for (int i = 0; static_cast<int>(placed.size()) < count && i < count * 50; ++i) {
      const host::Vec3 at = RandomGround(18);
      bool free = true;
      for (const host::Vec3& other : placed) free = free && glm::distance(other, at) > 1.6f;
      if (!free) continue;
      host::SceneObject& copy = templates[placed.size() % templates.size()]->Instantiate(
          world_, at, host::QuatIdentity(), &map_->Owner().GetTransform());
      if (auto* tower = copy.Get<shardkeep::Tower>()) {
        tower->Place();
        // Like the crystal, towers cannot fall: the level keeps all of them shooting.
        tower->SetCurrentHealth(kUndying);
      }
      placed.push_back(at);
    }
  }

  // Hands out enemies on random ground with their road to the crystal until `wanted_` live.
  void TopUp() {
    const host::Vec3 crystal = map_->crystal->GetTransform().Position();
    const auto& kinds = content_.enemies;
    for (int live = LiveEnemies(), i = 0; live < wanted_; ++live, ++i) {
      const host::Vec3 at = RandomGround(22);
      host::NavPath path;
      host::Navigation::Of(world_).CalculatePath(at, crystal, -1, path);
      shardkeep::ObjectPool::Spawn(world_, kinds[i % kinds.size()].tag(), at, host::QuatIdentity(),
                                   &map_->Owner().GetTransform(),
                                   [&path](host::SceneObject& instance) {
                                     if (auto* enemy = instance.Get<shardkeep::Enemy>()) {
                                       enemy->path = path;
                                       enemy->Spawned();
                                     }
                                   });
    }
  }

  host::World world_{"Home"};
  shardkeep::Game* game_ = nullptr;
  shardkeep::Player* player_ = nullptr;
  shardkeep::content::MapContent content_;
  shardkeep::Map* map_ = nullptr;
  shardkeep::Character* hero_ = nullptr;
  std::mt19937 random_{7};
  int wanted_;
  long frame_ = 0;
};

}  // namespace bench

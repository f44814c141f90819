#include "app/game_trace.h"

#include <cstdio>

#include "core/brim_behaviour.h"
#include "core/crystal.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/battle_ui.h"
#include "hero/character.h"
#include "host/json.h"
#include "host/scene.h"
#include "menus/dead_timer.h"
#include "menus/loading_screen.h"
#include "menus/lose_menu.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"
#include "towers/menu_build.h"
#include "towers/player.h"
#include "towers/tower.h"
#include "towers/tower_manager.h"
#include "waves/wave_manager.h"

namespace app {

using shardkeep::BrimBehaviour;
using shardkeep::Game;

namespace {

const char* StateName(Game::States state) {
  switch (state) {
    case Game::States::None: return "None";
    case Game::States::Home: return "Home";
    case Game::States::Playing: return "Playing";
    case Game::States::Lose: return "Lose";
    case Game::States::Win: return "Win";
  }
  return "None";
}

std::string Number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// The screens by the names the trace gives them.
template <class T>
std::string ScreenName();
template <> std::string ScreenName<shardkeep::MenuHome>() { return "home"; }
template <> std::string ScreenName<shardkeep::MenuGame>() { return "game"; }
template <> std::string ScreenName<shardkeep::PauseMenu>() { return "pause"; }
template <> std::string ScreenName<shardkeep::WinMenu>() { return "win"; }
template <> std::string ScreenName<shardkeep::LoseMenu>() { return "lose"; }
template <> std::string ScreenName<shardkeep::MenuBuild>() { return "build"; }
template <> std::string ScreenName<shardkeep::Battle_UI>() { return "battle"; }
template <> std::string ScreenName<shardkeep::LoadingScreen>() { return "loading"; }
template <> std::string ScreenName<shardkeep::DeadTimer>() { return "respawn"; }

}  // namespace

// One event line, written when the builder goes out of scope.
class GameTrace::Line {
 public:
  Line(GameTrace& trace, std::string_view event) : trace_(trace) {
    const host::World& world = *trace.world_;
    text_ = "{\"t\":" + Number(world.GetTime().Now()) +
            ",\"frame\":" + std::to_string(world.GetTime().FrameCount()) +
            ",\"ev\":" + host::Json(std::string(event)).dump();
  }
  ~Line() { trace_.out_ << text_ << "}\n"; }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Int(std::string_view name, long long value) {
    return Field(name, std::to_string(value));
  }
  Line& Num(std::string_view name, double value) { return Field(name, Number(value)); }
  Line& Str(std::string_view name, std::string_view value) {
    return Field(name, host::Json(std::string(value)).dump());
  }
  Line& Bool(std::string_view name, bool value) { return Field(name, value ? "true" : "false"); }

 private:
  Line& Field(std::string_view name, const std::string& value) {
    text_ += ",\"" + std::string(name) + "\":" + value;
    return *this;
  }

  GameTrace& trace_;
  std::string text_;
};

GameTrace::GameTrace(std::ostream& out, host::World& world)
    : out_(out), self_(std::make_shared<GameTrace*>(this)) {
  Attach(world);
}

GameTrace::~GameTrace() {
  *self_ = nullptr;
  out_.flush();
}

GameTrace::Line GameTrace::Event(std::string_view name) { return Line(*this, name); }

void GameTrace::Attach(host::World& world) {
  world_ = &world;
  if (Game* game = BrimBehaviour::GAME()) {
    game->onStateChanged.Add(Guard([](GameTrace& trace, Game::States state) {
      trace.Event("state").Str("state", StateName(state));
    }));
  }
  if (shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER()) {
    data->onCoinUpdated.Add(Guard([](GameTrace& trace, int coins) {
      trace.Event("coins").Int("value", coins);
    }));
  }
  if (shardkeep::WaveManager* waves = shardkeep::WaveManager::Instance()) {
    waves->onWaveStart.Add(Guard([](GameTrace& trace) {
      trace.Event("wave_start").Int("index", trace.waveStarts_++);
    }));
    waves->onWaveEnd.Add(Guard([](GameTrace& trace) {
      trace.Event("wave_end").Int("index", trace.waveEnds_++);
    }));
  }

  auto addScreens = [this, &world]<class T>() {
    for (host::Scene* scene : world.Scenes())
      for (host::SceneObject* root : scene->Roots())
        for (T* screen : root->GetAllInChildren<T>(true))
          screens_.push_back({ScreenName<T>(), host::Ref<shardkeep::AMenu>(*screen)});
  };
  addScreens.operator()<shardkeep::MenuHome>();
  addScreens.operator()<shardkeep::MenuGame>();
  addScreens.operator()<shardkeep::MenuBuild>();
  addScreens.operator()<shardkeep::Battle_UI>();
  addScreens.operator()<shardkeep::PauseMenu>();
  addScreens.operator()<shardkeep::WinMenu>();
  addScreens.operator()<shardkeep::LoseMenu>();
  addScreens.operator()<shardkeep::LoadingScreen>();
  addScreens.operator()<shardkeep::DeadTimer>();
}

void GameTrace::EndFrame(host::World&) {
  LookAtScenes();
  LookAtScreens();
  LookAtLevel();
  out_.flush();
}

void GameTrace::LookAtScenes() {
  std::set<std::string> now;
  for (host::Scene* scene : world_->Scenes()) now.insert(scene->Name());
  for (const std::string& name : now) {
    if (scenes_.count(name)) continue;
    if (name.rfind("Map", 0) == 0) {
      // A fresh level: its waves count from 0 again. The stored level chose this map.
      waveStarts_ = 0;
      waveEnds_ = 0;
      if (shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER())
        levelPlayed_ = data->GetLevel();
    }
    Event("scene_loaded").Str("name", name);
  }
  scenes_ = std::move(now);
}

void GameTrace::LookAtScreens() {
  for (const auto& [name, screen] : screens_) {
    const bool shown = screen && screen->Owner().ActiveInHierarchy();
    auto [at, added] = shown_.try_emplace(name, false);
    if (at->second == shown) continue;
    at->second = shown;
    if (shown && name == "win" && waveStarts_ > waveEnds_) {
      // The last wave's end shows as the win rather than as a wave end of its own.
      Event("wave_end").Int("index", waveEnds_++);
    }
    Event("screen").Str("name", name).Bool("shown", shown);
    if (shown && (name == "win" || name == "lose")) Event(name).Int("level", levelPlayed_);
  }
}

void GameTrace::LookAtLevel() {
  Game* game = BrimBehaviour::GAME();
  shardkeep::Map* map = game ? game->map.Get() : nullptr;
  if (map && map != map_.Get()) WatchMap(*map);
  if (!map) return;

  for (const host::Ref<shardkeep::Enemy>& enemy : map->GetEnemies())
    if (enemy && !enemies_.count(enemy->Id())) WatchEnemy(*enemy);

  if (shardkeep::TowerManager* towers = shardkeep::TowerManager::Instance())
    for (const host::Ref<shardkeep::Tower>& tower : towers->towers())
      if (tower && !towers_.count(tower->Id())) WatchTower(*tower);

  shardkeep::Player* player = BrimBehaviour::PLAYER();
  shardkeep::Character* hero = player ? player->Character.Get() : nullptr;
  if (hero && hero != hero_.Get()) WatchHero(*hero);
  if (hero) {
    if (hero->isAlive() && !heroAlive_) Event("hero_respawn");
    heroAlive_ = hero->isAlive();
  }
}

void GameTrace::WatchMap(shardkeep::Map& map) {
  map_ = host::Ref<shardkeep::Map>(map);
  if (shardkeep::Crystal* crystal = map.crystal.Get()) {
    crystal->CurrentHealthChange.Add(*crystal, Guard([](GameTrace& trace, int health) {
      trace.Event("crystal_health").Int("value", health);
    }));
  }
}

void GameTrace::WatchEnemy(shardkeep::Enemy& enemy) {
  const long long id = static_cast<long long>(enemies_.size()) + 1;
  enemies_.emplace(enemy.Id(), id);
  const std::string tag = enemy.settings ? enemy.settings->name : enemy.Owner().Name();
  // It was handed out this frame; later hand-outs are heard as they happen.
  Event("enemy_spawn").Str("tag", tag).Int("id", id);
  enemy.onSpawned.Add(enemy, Guard([id, tag](GameTrace& trace) {
    trace.deadEnemies_.erase(id);
    trace.Event("enemy_spawn").Str("tag", tag).Int("id", id);
  }));
  enemy.isDead.Add(enemy, Guard([id, tag](GameTrace& trace) {
    if (!trace.deadEnemies_.insert(id).second) return;
    trace.Event("enemy_death").Str("tag", tag).Int("id", id);
  }));
}

void GameTrace::WatchTower(shardkeep::Tower& tower) {
  towers_.insert(tower.Id());
  const std::string key = tower.settings ? tower.settings->name : tower.Owner().Name();
  const host::Vec3 at = tower.GetTransform().Position();
  Event("tower_placed").Str("key", key).Num("x", at.x).Num("y", at.y).Num("z", at.z);
  tower.onDeath.Add(tower, Guard([key](GameTrace& trace) {
    trace.Event("tower_death").Str("key", key);
  }));
}

void GameTrace::WatchHero(shardkeep::Character& hero) {
  hero_ = host::Ref<shardkeep::Character>(hero);
  heroAlive_ = hero.isAlive();
  hero.isDead.Add(hero, Guard([](GameTrace& trace) {
    trace.heroAlive_ = false;
    trace.Event("hero_death");
  }));
}

}  // namespace app

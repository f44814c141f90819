/*
 * Writes a run as text, one JSON object a line, from two sources: signals hooked on the game's
 * objects, and a look at the world at each frame's end. Attach hooks what it finds when the trace
 * is built. The frame-end looks compare the world with what was remembered, write the differences
 * and hook newly found maps, enemies, towers and heroes, whose later events are then written as
 * they happen. Both sources share the wave counters and the dying enemies, and some handlers run a
 * look first to keep the lines in order.
 */
#include "app/game_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/heap_meter.h"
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
#include "host/ui.h"
#include "loading/resources_manager.h"
#include "loading/scene_handler.h"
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
#include "towers/tower_data.h"
#include "towers/tower_manager.h"
#include "towers/tower_placer.h"
#include "waves/wave_manager.h"
#include "waves/wave_set.h"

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
  // Reached only by a value outside the enumerators above.
  return "None";
}

// Searching backwards from position 0 can match only at the start, so "Map3" passes and "HomeMap"
// does not.
bool IsMapScene(const std::string& name) { return name.rfind("Map", 0) == 0; }

int StoredLevel(const host::World& world) {
  shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER(world);
  return data ? data->GetLevel() : 0;
}

// Four decimals at all times, so 1.5 is written as 1.5000.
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
  // Time and frame are taken here, when the event is made, not when the line is written. The
  // object stays open for further fields until the destructor adds the brace.
  Line(GameTrace& trace, std::string_view event) : trace_(trace) {
    const host::World& world = *trace.world_;
    text_ = "{\"t\":" + Number(world.GetTime().Now()) +
            ",\"frame\":" + std::to_string(world.GetTime().FrameCount()) +
            ",\"ev\":" + host::Json(event).Dump();
  }
  // A chained `Event(...).Int(...)` is a temporary and is written at the end of its statement; a
  // named Line waits for the end of its scope, and events made meanwhile come out ahead of it.
  ~Line() { trace_.out_ << text_ << "}\n"; }
  // A copy would write its event a second time from its own destructor. Event can still return a
  // Line by value, because the result is built in place.
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  Line& Int(std::string_view name, long long value) {
    return Field(name, std::to_string(value));
  }
  Line& Num(std::string_view name, double value) { return Field(name, Number(value)); }
  Line& Str(std::string_view name, std::string_view value) {
    return Field(name, host::Json(value).Dump());
  }
  Line& Bool(std::string_view name, bool value) { return Field(name, value ? "true" : "false"); }

 private:
  // The value goes in as it stands, so it must already be valid JSON: Str quotes and escapes its
  // text first, while numbers and booleans need no quotes. The name is not escaped.
  Line& Field(std::string_view name, const std::string& value) {
    text_ += ",\"" + std::string(name) + "\":" + value;
    return *this;
  }

  GameTrace& trace_;
  std::string text_;
};

GameTrace::GameTrace(std::ostream& out, host::World& world)
    : out_(out), self_(std::make_shared<GameTrace*>(this)) {
  const char* heap = std::getenv(kHeapVariable);
  // Heap lines are off when the variable is unset, empty or exactly "0"; any other text turns them
  // on.
  heap_ = heap && *heap && std::strcmp(heap, "0") != 0;
  Attach(world);
}

GameTrace::~GameTrace() {
  *self_ = nullptr;
  out_.flush();
}

GameTrace::Line GameTrace::Event(std::string_view name) { return Line(*this, name); }

void GameTrace::Attach(host::World& world) {
  world_ = &world;
  if (Game* game = BrimBehaviour::GAME(world)) {
    game->onStateChanged.Add(Guard([](GameTrace& trace, Game::States state) {
      trace.Event("state").Str("state", StateName(state));
    }));
  }
  if (shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER(world)) {
    data->onCoinUpdated.Add(Guard([](GameTrace& trace, int coins) {
      // A death sequence ends by returning the enemy and then paying for it: cause first.
      trace.LookAtReturns();
      trace.Event("coins").Int("value", coins);
    }));
  }
  if (shardkeep::WaveManager* waves = shardkeep::WaveManager::Instance(world)) {
    waves->onWaveStart.Add(Guard([](GameTrace& trace) {
      // An enemy can spawn before this signal arrives, and its handler then writes the start
      // itself. The flag is used up here, so the next wave's signal writes normally.
      if (trace.startWritten_) {
        trace.startWritten_ = false;  // its first spawn has written it
        return;
      }
      trace.WriteWaveStart();
    }));
    waves->onWaveEnd.Add(Guard([](GameTrace& trace) {
      trace.Event("wave_end").Int("index", trace.waveEnds_++);
    }));
  }
  if (shardkeep::ResourcesManager* resources = BrimBehaviour::RESOURCESMANAGER(world)) {
    if (shardkeep::SceneHandler* handler = resources->sceneManager.get()) {
      handler->SceneLoad.Add(Guard([handler](GameTrace& trace) {
        trace.Event("map_loaded").Str("name", handler->currentScene().name);
      }));
    }
  }

  // T appears in no parameter, so it cannot be deduced; that is why the calls below spell out
  // operator(). LookAtScreens polls only the screens collected here.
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

  // A restart resets the coins once the map has loaded again; the press says it is coming.
  for (const auto& [name, screen] : screens_) {
    auto* pause = dynamic_cast<shardkeep::PauseMenu*>(screen.Get());
    if (host::Button* restart = pause ? pause->bRestart.Get() : nullptr)
      restart->onClick.Add(Guard([](GameTrace& trace) { trace.Event("restart"); }));
  }
}

void GameTrace::EndFrame(host::World&) {
  // Scenes come first, so that a new map resets the counters before its screens and enemies are
  // looked at. LookAtLevel must precede LookAtCarried, which tells a placed tower by its id in
  // `towers_`.
  LookAtScenes();
  LookAtScreens();
  LookAtLevel();
  LookAtCarried();
  LookAtReturns();
  out_.flush();
}

void GameTrace::LookAtScenes() {
  // Compared by id rather than name, so a map loaded again as a new scene with the same name still
  // starts a new level.
  std::map<std::uint64_t, std::string> now;
  for (host::Scene* scene : world_->Scenes()) now.emplace(scene->Id(), scene->Name());
  for (const auto& [id, name] : now) {
    if (scenes_.count(id)) continue;
    if (!IsMapScene(name)) {
      Event("scene_loaded").Str("name", name);
      continue;
    }
    StartLevel();
    Event("scene_loaded").Str("name", name).Int("level", levelPlayed_);
    WriteHeap(name);
  }
  scenes_ = std::move(now);
}

void GameTrace::StartLevel() {
  // A fresh level: its waves count from 0 again. The stored level chose this map.
  waveStarts_ = 0;
  waveEnds_ = 0;
  startWritten_ = false;
  levelPlayed_ = StoredLevel(*world_);
  // The last map's enemies went with it; their numbers are never given again.
  for (auto it = enemies_.begin(); it != enemies_.end();)
    it = it->second.enemy ? std::next(it) : enemies_.erase(it);
  for (auto it = dying_.begin(); it != dying_.end();)
    it = it->second.enemy ? std::next(it) : dying_.erase(it);
  // Only ids are kept for towers, so whether one still exists is asked of the registry. With no
  // registry, all of them are dropped.
  for (auto it = towers_.begin(); it != towers_.end();) {
    bool alive = false;
    if (shardkeep::TowerManager* registry = shardkeep::TowerManager::Instance(*world_))
      for (const host::Ref<shardkeep::Tower>& tower : registry->towers())
        if (tower && tower->Id() == *it) alive = true;
    it = alive ? std::next(it) : towers_.erase(it);
  }
}

void GameTrace::WriteWaveStart() {
  // Counts from 0 and doubles as the position in the map's wave list: the first start reads
  // waves[0]. Past the end of the list the amount is left out, and without a map only the index is
  // written.
  const int index = waveStarts_++;
  Line line = Event("wave_start");
  line.Int("index", index);
  Game* game = BrimBehaviour::GAME(*world_);
  shardkeep::Map* map = game ? game->map.Get() : nullptr;
  if (map && map->waveSet) {
    const auto& waves = map->waveSet->waves;
    if (index < static_cast<int>(waves.size())) line.Int("amount", waves[index].amount);
    line.Int("waves", static_cast<long long>(waves.size()));
  }
}

void GameTrace::WriteHeap(std::string_view at) {
  if (heap_) Event("heap").Str("at", at).Int("bytes", LiveHeapBytes());
}

void GameTrace::LookAtScreens() {
  for (const auto& [name, screen] : screens_) {
    const bool shown = screen && screen->Owner().ActiveInHierarchy();
    // A screen not seen before counts as hidden, so one that starts hidden writes nothing and one
    // that starts shown gets a line at the first look.
    auto [at, added] = shown_.try_emplace(name, false);
    if (at->second == shown) continue;
    at->second = shown;
    // With three starts and two ends counted, the win closes the open wave as index 2. If the
    // counts are equal, that end has been written already.
    if (shown && name == "win" && waveStarts_ > waveEnds_) {
      // The last wave's end shows as the win rather than as a wave end of its own.
      Event("wave_end").Int("index", waveEnds_++);
    }
    Event("screen").Str("name", name).Bool("shown", shown);
    // `level` was read when the map scene appeared and `stored` is read now, so the two differ if
    // the stored level changed in between.
    if (shown && (name == "win" || name == "lose"))
      Event(name).Int("level", levelPlayed_).Int("stored", StoredLevel(*world_));
    // Home again with no map loaded: the same point of every round trip.
    if (shown && name == "home") WriteHeap("home");
  }
}

void GameTrace::LookAtLevel() {
  Game* game = BrimBehaviour::GAME(*world_);
  shardkeep::Map* map = game ? game->map.Get() : nullptr;
  if (map && map != map_.Get()) WatchMap(*map);
  if (!map) return;

  // Each enemy is hooked once, by id. One that is handed out again keeps its hooks and is reported
  // by its onSpawned handler instead.
  for (const host::Ref<shardkeep::Enemy>& enemy : map->GetEnemies())
    if (enemy && !enemies_.count(enemy->Id())) WatchEnemy(*enemy);

  if (shardkeep::TowerManager* towers = shardkeep::TowerManager::Instance(*world_))
    for (const host::Ref<shardkeep::Tower>& tower : towers->towers())
      if (tower && !towers_.count(tower->Id())) WatchTower(*tower);

  shardkeep::Player* player = BrimBehaviour::PLAYER(*world_);
  shardkeep::Character* hero = player ? player->Character.Get() : nullptr;
  if (hero && hero != hero_.Get()) WatchHero(*hero);
  if (hero) {
    // WatchHero has just set `heroAlive_` for a new hero, so a first sight is not taken for a
    // respawn.
    if (hero->isAlive() && !heroAlive_) Event("hero_respawn");
    heroAlive_ = hero->isAlive();
  }
}

void GameTrace::LookAtCarried() {
  shardkeep::Player* player = BrimBehaviour::PLAYER(*world_);
  shardkeep::Character* hero = player ? player->Character.Get() : nullptr;
  shardkeep::TowerPlacer* placer = hero ? hero->placer.Get() : nullptr;
  shardkeep::Tower* now = placer ? placer->current() : nullptr;

  // Comparing with the remembered copy also catches one tower settled and another picked up
  // between two looks.
  if (carried_ && (!now || now != carried_->copy.Get())) {
    // Settled: placed, or destroyed with its price given back, or gone with its map.
    shardkeep::Tower* was = carried_->copy.Get();
    // A known id means it was placed. A copy that is gone while its map remains was refunded.
    // Whatever is left, such as a copy lost along with its map, counts as dropped.
    if (was && towers_.count(was->Id())) {
      // written as tower_placed
    } else if (!was && carried_->map) {
      Event("tower_refund").Str("key", carried_->key).Int("cost", carried_->cost);
    } else {
      Event("tower_dropped").Str("key", carried_->key);
    }
    carried_.reset();
  }
  // Not an else: after a swap within one frame, the old tower is settled above and the new one is
  // written here.
  if (now && !carried_) {
    Carried bought;
    bought.copy = host::Ref<shardkeep::Tower>(*now);
    bought.map = map_;
    bought.key = now->settings ? now->settings->name : now->Owner().Name();
    bought.cost = now->settings ? now->settings->cost : 0;
    Event("tower_bought").Str("key", bought.key).Int("cost", bought.cost);
    carried_ = std::move(bought);
  }
}

void GameTrace::LookAtReturns() {
  // erase already returns the next entry, so only the branch that keeps an enemy advances. Erasing
  // on return also keeps the line from being written again.
  for (auto it = dying_.begin(); it != dying_.end();) {
    shardkeep::Enemy* enemy = it->second.enemy.Get();
    if (!enemy) {
      it = dying_.erase(it);  // gone with its map before its death was over
    } else if (!enemy->Owner().ActiveSelf()) {
      Event("enemy_returned").Str("tag", it->second.tag).Int("id", it->second.id);
      it = dying_.erase(it);
    } else {
      ++it;
    }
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
  // The handlers below capture this record by value, so they can name the enemy by the trace's own
  // number and tag without asking it.
  Watched watched;
  watched.enemy = host::Ref<shardkeep::Enemy>(enemy);
  watched.id = ++enemyCount_;
  watched.tag = enemy.settings ? enemy.settings->name : enemy.Owner().Name();
  enemies_.emplace(enemy.Id(), watched);
  // It was handed out this frame; later hand-outs are heard as they happen.
  Event("enemy_spawn").Str("tag", watched.tag).Int("id", watched.id);
  enemy.onSpawned.Add(enemy, Guard([watched](GameTrace& trace) {
    // Returns are written before the new spawn. This enemy then leaves `dying_`, or its next death
    // would be taken for a repeat and go unwritten.
    trace.LookAtReturns();
    trace.dying_.erase(watched.id);
    // Equal counts mean the trace has no wave open. If the manager says one has started, this
    // spawn is ahead of the start signal, so the start is written first and the flag silences the
    // signal.
    if (trace.waveStarts_ == trace.waveEnds_) {
      const shardkeep::WaveManager* waves = shardkeep::WaveManager::Instance(*trace.world_);
      if (waves && waves->hasWaveStarted()) {
        trace.WriteWaveStart();
        trace.startWritten_ = true;
      }
    }
    trace.Event("enemy_spawn").Str("tag", watched.tag).Int("id", watched.id);
  }));
  enemy.isDead.Add(enemy, Guard([watched](GameTrace& trace) {
    // emplace fails while the enemy is still listed as dying, so a repeated signal gives one death
    // line.
    if (!trace.dying_.emplace(watched.id, watched).second) return;
    trace.Event("enemy_death").Str("tag", watched.tag).Int("id", watched.id);
  }));
}

void GameTrace::WatchTower(shardkeep::Tower& tower) {
  towers_.insert(tower.Id());
  // Kept as a string so that the death line needs nothing from the tower.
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
    // Set here as well as in LookAtLevel, so a hero that dies and is back before the frame's end
    // still gets its respawn line.
    trace.heroAlive_ = false;
    trace.Event("hero_death");
  }));
}

}  // namespace app

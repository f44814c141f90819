#include "app/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/input_driver.h"
#include "app/widget_path.h"
#include "core/brim_behaviour.h"
#include "core/crystal.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/character.h"
#include "host/input.h"
#include "host/scene.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/lose_menu.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"
#include "towers/b_tower.h"
#include "towers/menu_build.h"
#include "towers/player.h"
#include "towers/tower_data.h"
#include "towers/tower_manager.h"
#include "towers/tower_placer.h"
#include "waves/wave_manager.h"

namespace app {

using shardkeep::BrimBehaviour;

namespace {

constexpr double kAfterTap = 0.25;       // a person's pause between presses, run seconds
constexpr double kCarryGiveUp = 20;      // a spot the hero cannot reach is left for good
constexpr float kStickPixels = 180;      // nearly the knob's full travel on a phone
constexpr float kSpotTolerance = 0.3f;   // how close the carried tower must hang over its spot
constexpr float kStrikeReach = 1.7f;     // the sword's reach, with a little to spare
constexpr double kStrikeEvery = 0.45;    // game seconds between swings
constexpr float kGuardDistance = 3.5f;   // where the hero waits beside the crystal
constexpr float kReferenceHeight = 2688;  // the screen the stick pixels above are for

bool Shown(const shardkeep::AMenu* screen) {
  return screen && screen->Owner().ActiveInHierarchy();
}

host::Vec3 Flat(host::Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

// Counts the waves the current map has cleared.
struct AutoplayBot::Watch {
  std::shared_ptr<int> cleared = std::make_shared<int>(0);
  host::Ref<shardkeep::WaveManager> listened;

  void Follow() {
    shardkeep::WaveManager* waves = shardkeep::WaveManager::Instance();
    if (!waves || waves == listened.Get()) return;
    listened = host::Ref<shardkeep::WaveManager>(*waves);
    waves->onWaveEnd.Add(*waves, [cleared = cleared] { ++*cleared; });
  }
};

std::string AutoplayBot::Summary::Line() const {
  char text[256];
  std::snprintf(text, sizeof text, "map=%s result=%s waves=%d coins=%d seconds=%.1f",
                map.empty() ? "-" : map.c_str(), result.c_str(), wavesCleared, coins,
                gameSeconds);
  return text;
}

AutoplayBot::AutoplayBot(host::World& world, InputDriver& driver, SpotsOf spotsOf, int levels)
    : world_(world),
      driver_(driver),
      spotsOf_(std::move(spotsOf)),
      levels_(levels < 1 ? 1 : levels),
      watch_(std::make_unique<Watch>()) {}

AutoplayBot::~AutoplayBot() = default;

AutoplayBot::Summary AutoplayBot::GetSummary() const {
  Summary summary = summary_;
  summary.map = mapName_;
  summary.wavesCleared = *watch_->cleared;
  if (shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER()) summary.coins = data->coin();
  summary.gameSeconds = world_.GetTime().Now();
  return summary;
}

void AutoplayBot::Wait(double seconds) { nextActionAt_ = world_.GetTime().RealNow() + seconds; }

void AutoplayBot::EnterMap(const std::string& name) {
  mapName_ = name;
  *watch_->cleared = 0;
  spots_ = spotsOf_ ? spotsOf_(name) : std::vector<host::Vec3>{};
  usedSpots_.clear();
  carryingTo_.reset();
  bought_ = 0;
  summary_.result = "none";
}

void AutoplayBot::BeforeFrame() {
  if (finished_) return;
  watch_->Follow();
  if (world_.GetTime().RealNow() < nextActionAt_) return;
  if (OnScreens()) return;

  shardkeep::Game* game = BrimBehaviour::GAME();
  shardkeep::Map* map = game ? game->map.Get() : nullptr;
  shardkeep::Player* player = BrimBehaviour::PLAYER();
  shardkeep::Character* hero = player ? player->Character.Get() : nullptr;
  if (!game || game->state() != shardkeep::Game::States::Playing || !map || !hero) {
    driver_.ReleaseStick();
    return;
  }
  const std::string name = map->Owner().GetScene().Name();
  if (name != mapName_ || (summary_.result != "none")) EnterMap(name);
  if (!hero->isAlive()) {
    driver_.ReleaseStick();
    return;
  }

  shardkeep::MenuGame* menu = game->menuGame.Get();
  shardkeep::MenuBuild* build = menu ? menu->buildMenu.Get() : nullptr;
  if (Shown(build))
    Build(*hero, *map);
  else
    Fight(*hero, *map);
}

// Presses through the screens that stand between the bot and the battlefield. True when it
// pressed something or must wait.
bool AutoplayBot::OnScreens() {
  shardkeep::Game* game = BrimBehaviour::GAME();
  if (!game) return true;
  shardkeep::MenuGame* menu = game->menuGame.Get();
  auto press = [this](const host::Ref<host::Button>& button) {
    if (!button || !driver_.TapWidget(*button)) return false;
    driver_.ReleaseStick();
    Wait(kAfterTap);
    return true;
  };

  if (menu) {
    auto* win = dynamic_cast<shardkeep::WinMenu*>(menu->winMenu.Get());
    auto* lose = dynamic_cast<shardkeep::LoseMenu*>(menu->loseMenu.Get());
    auto* pause = dynamic_cast<shardkeep::PauseMenu*>(menu->pauseMenu.Get());
    if (Shown(win) || Shown(lose)) {
      driver_.ReleaseStick();
      const bool won = Shown(win);
      if (summary_.result == "none") {
        summary_.result = won ? "win" : "lose";
        if (won) ++summary_.levelsWon;
      }
      if (!won || summary_.levelsWon >= levels_) {
        finished_ = true;
        return true;
      }
      press(win->bContinue);
      return true;
    }
    if (Shown(pause)) {
      press(pause->bContinue);
      return true;
    }
  }
  auto* home = game->menuHome.Get();
  if (Shown(home) && game->state() == shardkeep::Game::States::Home) {
    press(home->bPlay);
    Wait(1.0);  // the map loads behind the loading screen
    return true;
  }
  return false;
}

void AutoplayBot::Build(shardkeep::Character& hero, shardkeep::Map& map) {
  (void)map;
  shardkeep::MenuBuild* build = BrimBehaviour::GAME()->menuGame->buildMenu.Get();
  shardkeep::TowerPlacer* placer = hero.Get<shardkeep::TowerPlacer>();
  shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER();
  auto press = [this](const host::Ref<host::Button>& button) {
    if (!button || !driver_.TapWidget(*button)) return false;
    Wait(kAfterTap);
    return true;
  };

  if (placer && placer->isPlacing() && carryingTo_) {
    const host::Vec3 spot = spots_[*carryingTo_];
    if (world_.GetTime().RealNow() - carryStartedAt_ > kCarryGiveUp) {
      usedSpots_.insert(*carryingTo_);
      carryingTo_.reset();
      driver_.ReleaseStick();
      press(build->bCancel);
      return;
    }
    CarryTo(hero, spot);
    return;
  }
  if (placer && placer->isPlacing()) {  // carrying without a spot in mind: give it back
    press(build->bCancel);
    return;
  }
  carryingTo_.reset();

  // The cheapest tower decides whether another purchase is possible at all.
  const auto& kinds = shardkeep::TowerManager::GetTowersData();
  int cheapest = std::numeric_limits<int>::max();
  for (const auto& kind : kinds)
    if (kind) cheapest = std::min(cheapest, kind->cost);
  std::optional<std::size_t> freeSpot;
  for (std::size_t i = 0; i < spots_.size() && !freeSpot; ++i)
    if (!usedSpots_.count(i)) freeSpot = i;
  const int coins = data ? data->coin() : 0;

  host::SceneObject* list = build->towers.Get();
  const bool listShown = list && list->ActiveInHierarchy();
  if (listShown) {
    if (!freeSpot || coins < cheapest) {
      press(build->bBack);
      return;
    }
    // Kinds in turn, so a map gets a mix; the dearest affordable one when the turn's is not.
    std::vector<shardkeep::BTower*> entries;
    if (host::Transform* content = build->content.Get())
      for (int i = 0; i < content->ChildCount(); ++i)
        if (auto* entry = content->Child(i).Owner().Get<shardkeep::BTower>())
          entries.push_back(entry);
    const std::size_t count = std::min(entries.size(), kinds.size());
    if (count == 0) {
      press(build->bBack);
      return;
    }
    std::optional<std::size_t> choice;
    const std::size_t turn = static_cast<std::size_t>(bought_) % count;
    if (kinds[turn] && kinds[turn]->cost <= coins) choice = turn;
    for (std::size_t i = 0; i < count && !choice; ++i) {
      if (!kinds[i] || kinds[i]->cost > coins) continue;
      if (!choice || kinds[i]->cost > kinds[*choice]->cost) choice = i;
    }
    if (!choice) {
      press(build->bBack);
      return;
    }
    if (press(entries[*choice]->bBuy)) {
      ++bought_;
      carryingTo_ = freeSpot;
      carryStartedAt_ = world_.GetTime().RealNow();
      settleFrames_ = 0;
    }
    return;
  }
  if (freeSpot && coins >= cheapest && press(build->bTower)) return;
  // Nothing more to buy: back beside the crystal, then the next wave.
  if (shardkeep::Crystal* crystal = map.crystal.Get()) {
    const host::Vec3 guard = crystal->GetTransform().Position() + host::Vec3(0, 0, -kGuardDistance);
    if (glm::length(Flat(guard - hero.GetTransform().Position())) > 1.5f) {
      Steer(hero, guard);
      return;
    }
  }
  driver_.ReleaseStick();
  press(build->bStart);
}

// Walks the hero so that the tower it carries, which hangs ahead of it, comes over the spot.
void AutoplayBot::CarryTo(shardkeep::Character& hero, const host::Vec3& spot) {
  shardkeep::MenuBuild* build = BrimBehaviour::GAME()->menuGame->buildMenu.Get();
  shardkeep::TowerPlacer* placer = hero.Get<shardkeep::TowerPlacer>();
  const host::Vec3 at = hero.GetTransform().Position();
  const host::Vec3 ahead =
      at + Flat(hero.GetTransform().Forward()) * shardkeep::TowerPlacer::DISTANCE;
  const float toSpot = glm::length(Flat(spot - at));
  const bool over = glm::length(Flat(spot - ahead)) < kSpotTolerance;
  if (!over && std::fabs(toSpot - shardkeep::TowerPlacer::DISTANCE) > kSpotTolerance * 0.5f) {
    // Too far or too near: walk to the point that far short of the spot, along the line to it.
    host::Vec3 away = Flat(at - spot);
    if (glm::length(away) < 1e-3f) away = host::Vec3(0, 0, -1);
    const host::Vec3 stand = spot + glm::normalize(away) * shardkeep::TowerPlacer::DISTANCE;
    if (glm::length(Flat(stand - at)) > 0.15f) {
      Steer(hero, stand);
      settleFrames_ = 0;
      return;
    }
  }
  if (!over) {
    // At the right distance but facing away: a nudge towards the spot turns the hero.
    Steer(hero, spot);
    settleFrames_ = 0;
    return;
  }
  driver_.ReleaseStick();
  if (++settleFrames_ < 6) return;  // let the carried copy catch up with the hero
  if (placer && !placer->isPlacementValid()) {
    usedSpots_.insert(*carryingTo_);  // blocked: try the next spot with another purchase
    carryingTo_.reset();
    if (build->bCancel && driver_.TapWidget(*build->bCancel)) Wait(kAfterTap);
    return;
  }
  usedSpots_.insert(*carryingTo_);
  carryingTo_.reset();
  if (build->bPlace && driver_.TapWidget(*build->bPlace)) Wait(kAfterTap);
}

void AutoplayBot::Fight(shardkeep::Character& hero, shardkeep::Map& map) {
  shardkeep::Crystal* crystal = map.crystal.Get();
  const host::Vec3 heart = crystal ? crystal->GetTransform().Position() : host::Vec3(0, 0, 0);
  shardkeep::Enemy* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const host::Ref<shardkeep::Enemy>& enemy : map.GetEnemies()) {
    if (!enemy || !enemy->isAlive()) continue;
    const float d = glm::length(Flat(enemy->GetTransform().Position() - heart));
    if (d < best) {
      best = d;
      nearest = enemy.Get();
    }
  }
  const host::Vec3 at = hero.GetTransform().Position();
  if (!nearest) {
    const host::Vec3 guard = heart + host::Vec3(0, 0, -kGuardDistance);
    if (glm::length(Flat(guard - at)) > 1.5f)
      Steer(hero, guard);
    else
      driver_.ReleaseStick();
    return;
  }
  const host::Vec3 target = nearest->GetTransform().Position();
  if (glm::length(Flat(target - at)) > kStrikeReach) {
    Steer(hero, target);
    return;
  }
  // Close enough: face it with a light push while swinging.
  Steer(hero, target);
  const double now = world_.GetTime().Now();
  if (now >= nextStrikeAt_) {
    driver_.PressKey(host::Key::K);
    nextStrikeAt_ = now + kStrikeEvery;
  }
}

// The stick's screen axes are the ground's: right is +x, up is +z.
void AutoplayBot::Steer(shardkeep::Character& hero, const host::Vec3& to) {
  const host::Vec3 way = Flat(to - hero.GetTransform().Position());
  if (glm::length(way) < 1e-3f) {
    driver_.ReleaseStick();
    return;
  }
  if (!driver_.StickHeld()) stickAnchor_ = FreeStickPoint(world_);
  // Slower near the goal, so the hero does not overshoot it.
  const float pixels = std::clamp(glm::length(way) * 120.0f, 40.0f, kStickPixels);
  const float screenScale = world_.ScreenSize().y / kReferenceHeight;
  driver_.HoldStick(stickAnchor_, {way.x, way.z}, pixels * screenScale);
}

}  // namespace app

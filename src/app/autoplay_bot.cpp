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
#include "host/navigation.h"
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
constexpr float kCloseIn = 1.0f;         // this much beyond the sword's reach, walk in slowly
constexpr float kCloseInPixels = 90;     // half speed: the target comes in front of the blade
constexpr float kFacePixels = 40;        // within reach: keep facing it
constexpr float kReachMargin = 0.1f;     // the enemy walks on while the blade comes round
constexpr float kGuardDistance = 4.0f;   // how near the crystal the hero waits for a wave
constexpr double kRepathEvery = 0.3;     // run seconds between two path queries
constexpr float kCornerReached = 0.35f;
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

  void Follow(const host::World& world) {
    shardkeep::WaveManager* waves = shardkeep::WaveManager::Instance(world);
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
  if (shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER(world_))
    summary.coins = data->coin();
  summary.gameSeconds = world_.GetTime().Now();
  return summary;
}

bool AutoplayBot::Press(const host::Ref<host::Button>& button, bool letGoOfStick) {
  if (!button || !driver_.TapWidget(*button)) return false;
  if (letGoOfStick) driver_.ReleaseStick();
  Wait(kAfterTap);  // a person's pause before the next press
  return true;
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
  watch_->Follow(world_);
  if (world_.GetTime().RealNow() < nextActionAt_) return;
  if (OnScreens()) return;

  shardkeep::Game* game = BrimBehaviour::GAME(world_);
  shardkeep::Map* map = game ? game->map.Get() : nullptr;
  shardkeep::Player* player = BrimBehaviour::PLAYER(world_);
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
    Build(*hero);
  else
    Fight(*hero, *map);
}

// Presses through the screens that stand between the bot and the battlefield. True when it
// pressed something or must wait.
bool AutoplayBot::OnScreens() {
  shardkeep::Game* game = BrimBehaviour::GAME(world_);
  if (!game) return true;
  shardkeep::MenuGame* menu = game->menuGame.Get();

  if (menu) {
    auto* win = dynamic_cast<shardkeep::WinMenu*>(menu->winMenu.Get());
    auto* lose = dynamic_cast<shardkeep::LoseMenu*>(menu->loseMenu.Get());
    auto* pause = dynamic_cast<shardkeep::PauseMenu*>(menu->pauseMenu.Get());
    if (Shown(win) || Shown(lose)) {
      driver_.ReleaseStick();
      const bool won = Shown(win);
      if (summary_.result == "none") {
        summary_.result = won ? "win" : "lose";
        if (won) {
          ++summary_.levelsWon;
          ++*watch_->cleared;  // the last wave ends in the win, not in a wave end
        }
      }
      if (!won || summary_.levelsWon >= levels_) {
        finished_ = true;
        return true;
      }
      Press(win->bContinue, /*letGoOfStick=*/true);
      return true;
    }
    if (Shown(pause)) {
      Press(pause->bContinue, /*letGoOfStick=*/true);
      return true;
    }
  }
  auto* home = game->menuHome.Get();
  if (Shown(home) && game->state() == shardkeep::Game::States::Home) {
    Press(home->bPlay, /*letGoOfStick=*/true);
    Wait(1.0);  // the map loads behind the loading screen
    return true;
  }
  return false;
}

void AutoplayBot::Build(shardkeep::Character& hero) {
  shardkeep::MenuBuild* build = BrimBehaviour::GAME(world_)->menuGame->buildMenu.Get();
  shardkeep::TowerPlacer* placer = hero.Get<shardkeep::TowerPlacer>();
  shardkeep::DataManager* data = BrimBehaviour::DATAMANAGER(world_);

  if (placer && placer->isPlacing() && carryingTo_) {
    const host::Vec3 spot = spots_[*carryingTo_];
    if (world_.GetTime().RealNow() - carryStartedAt_ > kCarryGiveUp) {
      usedSpots_.insert(*carryingTo_);
      carryingTo_.reset();
      driver_.ReleaseStick();
      Press(build->bCancel);
      return;
    }
    CarryTo(hero, spot);
    return;
  }
  if (placer && placer->isPlacing()) {  // carrying without a spot in mind: give it back
    Press(build->bCancel);
    return;
  }
  carryingTo_.reset();

  // The cheapest tower decides whether another purchase is possible at all.
  const auto& kinds = shardkeep::TowerManager::GetTowersData(world_);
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
      Press(build->bBack);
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
      Press(build->bBack);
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
      Press(build->bBack);
      return;
    }
    if (Press(entries[*choice]->bBuy)) {
      ++bought_;
      carryingTo_ = freeSpot;
      carryStartedAt_ = world_.GetTime().RealNow();
      settleFrames_ = 0;
    }
    return;
  }
  if (freeSpot && coins >= cheapest && Press(build->bTower)) return;
  // Nothing more to buy: the next wave.
  driver_.ReleaseStick();
  Press(build->bStart);
}

// Walks the hero so that the tower it carries, which hangs ahead of it, comes over the spot:
// along the ground's paths while far, then straight at the spot, slowing down, until it is the
// carrying distance away and facing it.
void AutoplayBot::CarryTo(shardkeep::Character& hero, const host::Vec3& spot) {
  shardkeep::MenuBuild* build = BrimBehaviour::GAME(world_)->menuGame->buildMenu.Get();
  shardkeep::TowerPlacer* placer = hero.Get<shardkeep::TowerPlacer>();
  constexpr float kCarry = shardkeep::TowerPlacer::DISTANCE;
  const host::Vec3 at = hero.GetTransform().Position();
  const host::Vec3 ahead = at + Flat(hero.GetTransform().Forward()) * kCarry;
  const float toSpot = glm::length(Flat(spot - at));
  const bool over = glm::length(Flat(spot - ahead)) < kSpotTolerance;

  if (!over || toSpot > kCarry + kSpotTolerance) {
    settleFrames_ = 0;
    if (toSpot > kCarry + 1.5f) {
      Navigate(hero, spot, kStickPixels);
    } else if (toSpot < kCarry - kSpotTolerance) {
      // Too near to face it from here: step back along the line first.
      host::Vec3 away = Flat(at - spot);
      if (glm::length(away) < 1e-3f) away = host::Vec3(0, 0, -1);
      Push(glm::normalize(away), 90);
    } else {
      const float pixels = std::clamp((toSpot - kCarry) * 150.0f, 30.0f, kStickPixels);
      Push(Flat(spot - at), pixels);
    }
    return;
  }
  driver_.ReleaseStick();
  if (++settleFrames_ < 6) return;  // let the carried copy catch up with the hero
  usedSpots_.insert(*carryingTo_);
  carryingTo_.reset();
  // A blocked spot is given up: the price comes back and the next purchase tries another.
  const host::Ref<host::Button>& button =
      placer && !placer->isPlacementValid() ? build->bCancel : build->bPlace;
  Press(button);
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
    if (glm::length(Flat(heart - at)) > kGuardDistance)
      Navigate(hero, heart, kStickPixels);
    else
      driver_.ReleaseStick();
    return;
  }
  if (reachOf_.Get() != &hero) {
    reach_ = SwordReach::Of(hero);
    reachOf_ = host::Ref<shardkeep::Character>(hero);
  }
  const host::Vec3 target = nearest->GetTransform().Position();
  const float radius = BodyRadius(nearest->GetTransform()) - kReachMargin;
  if (reach_.Reaches(hero.GetTransform(), target, radius))
    Push(Flat(target - at), kFacePixels);
  else if (glm::length(Flat(target - at)) <= reach_.Farthest() + radius + kCloseIn)
    Navigate(hero, target, kCloseInPixels);
  else
    Navigate(hero, target, kStickPixels);
  Strike(hero, map);
}

void AutoplayBot::Strike(shardkeep::Character& hero, shardkeep::Map& map) {
  const double now = world_.GetTime().Now();
  // A swing during the stand-still would only start it over, and the hero would stand longer.
  if (now < nextStrikeAt_ || hero.isAttackPaused() || hero.lockAttack() || !hero.IsGround())
    return;
  for (const host::Ref<shardkeep::Enemy>& enemy : map.GetEnemies()) {
    if (!enemy || !enemy->isAlive()) continue;
    const host::Transform& body = enemy->GetTransform();
    if (!reach_.Reaches(hero.GetTransform(), body.Position(), BodyRadius(body) - kReachMargin))
      continue;
    driver_.PressKey(host::Key::K);
    nextStrikeAt_ = now + shardkeep::Character::DELAY_INPUT_ATTACK;
    return;
  }
}

// Heads for `to` along the navigation mesh's path, so walls are walked around, not into.
void AutoplayBot::Navigate(shardkeep::Character& hero, const host::Vec3& to, float pixels) {
  const host::Vec3 at = hero.GetTransform().Position();
  const double now = world_.GetTime().RealNow();
  if (now >= pathAt_ + kRepathEvery || glm::length(Flat(to - pathGoal_)) > 0.75f ||
      !path_.IsValid()) {
    host::Navigation::Of(world_).CalculatePath(at, to, host::kNavAllAreas, path_);
    pathAt_ = now;
    pathGoal_ = to;
  }
  host::Vec3 next = to;
  if (path_.IsValid()) {
    for (std::size_t i = 1; i < path_.corners.size(); ++i) {
      if (glm::length(Flat(path_.corners[i] - at)) > kCornerReached) {
        next = path_.corners[i];
        break;
      }
    }
  }
  Push(Flat(next - at), pixels);
}

// The stick's screen axes are the ground's: right is +x, up is +z.
void AutoplayBot::Push(const host::Vec3& way, float pixels) {
  if (glm::length(way) < 1e-3f) {
    driver_.ReleaseStick();
    return;
  }
  if (!driver_.StickHeld()) stickAnchor_ = FreeStickPoint(world_);
  const float screenScale = world_.ScreenSize().y / kReferenceHeight;
  driver_.HoldStick(stickAnchor_, {way.x, way.z}, pixels * screenScale);
}

}  // namespace app

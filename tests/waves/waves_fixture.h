#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "host/world.h"
#include "menus/amenu.h"
#include "menus/menu_game.h"
#include "support/game/home_fixture.h"
#include "towers/menu_build.h"
#include "waves/spawner.h"
#include "waves/wave_manager.h"
#include "waves/wave_set.h"

namespace shardkeep::testing {

// A screen that counts how often it was shown.
template <class Base = AMenu>
struct CountingMenu : Base {
  int displays = 0;
  void Display() override {
    ++displays;
    Base::Display();
  }
};

// Ticks like the game's spawner, without enemies: each tick asks for a tag and keeps it, and a
// refused hand-out switches the spawner off.
struct TagSpawner : Spawner {
  std::vector<std::string> tags;
  std::vector<double> spawnTimes;
  int refusals = 0;

  void OnCreated() override {
    Spawner::OnCreated();
    onSpawn.Add(*this, [this] {
      std::string tag;
      if (!WaveManager::PopEnemy(GetWorld(), tag)) {
        ++refusals;
        SetActive(false);
        return;
      }
      tags.push_back(tag);
      spawnTimes.push_back(GetWorld().GetTime().Now());
    });
  }
};

struct WaveTableSpec {
  int amount;
  std::vector<EnemyTable> enemies;
};

inline std::shared_ptr<const WaveSet> MakeSet(const std::vector<WaveTableSpec>& waves) {
  auto set = std::make_shared<WaveSet>();
  for (const auto& spec : waves) set->waves.push_back(Wave{spec.enemies, spec.amount});
  return set;
}

// One wave kind covering every roll.
inline std::vector<EnemyTable> OnlyKind(const std::string& tag) { return {{tag, 100, 0}}; }

// The home scene with the in-game menu and a wave manager, in the Playing state.
struct WavesFixture : HomeFixture {
  host::SceneObject& menuObject = world.CreateObject("menu game");
  MenuGame& menuGame = menuObject.Add<MenuGame>();
  CountingMenu<MenuBuild>& buildMenu = Hidden("build menu").Add<CountingMenu<MenuBuild>>();
  CountingMenu<>& winMenu = Hidden("win menu").Add<CountingMenu<>>();
  WaveManager& waves = world.CreateObject("waves").Add<WaveManager>();
  int waveStarts = 0;
  int waveEnds = 0;

  WavesFixture() {
    menuGame.buildMenu = host::Ref<MenuBuild>(buildMenu);
    menuGame.winMenu = host::Ref<AMenu>(winMenu);
    game.menuGame = host::Ref<MenuGame>(menuGame);
    world.Frame(kFrame);  // the game's first frame: Home
    game.SetState(Game::States::Playing);
    waves.onWaveStart.Add([this] { ++waveStarts; });
    waves.onWaveEnd.Add([this] { ++waveEnds; });
  }

  host::SceneObject& Hidden(std::string name) {
    host::SceneObject& object = world.CreateObject(std::move(name), &menuObject.GetTransform());
    object.SetActive(false);
    return object;
  }

  TagSpawner& AddSpawner(float delay) {
    host::SceneObject& object = world.CreateObject("spawner");
    object.SetActive(false);
    TagSpawner& spawner = object.Add<TagSpawner>();
    spawner.delay = delay;
    object.SetActive(true);  // registers with the wave manager
    return spawner;
  }

  // Starts the set and runs until its first wave has begun.
  void StartFirstWave(std::shared_ptr<const WaveSet> set) {
    WaveManager::StartSet(world, std::move(set));
    world.RunFor(WaveManager::DELAY_FIRST_WAVE + 2 * kFrame);
  }

  void Deaths(int count) {
    for (int i = 0; i < count; ++i) WaveManager::OnEnemyDeath(world);
  }
};

}  // namespace shardkeep::testing

#pragma once

// The whole game as the program runs it, from a fresh data directory: the home scene, the
// three maps and the level flow, driven through the input path; the shipped assets unless a
// test hands it a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/game_session.h"
#include "app/input_driver.h"
#include "app/options.h"
#include "core/brim_behaviour.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "host/scene.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/amenu.h"
#include "support/host/temp_dir.h"

namespace shardkeep::testing {

struct GameRun {
  testing_support::TempDir dataDir{"shardkeep_game"};
  std::unique_ptr<app::GameSession> session;
  std::unique_ptr<app::InputDriver> hand;  // the test's own finger

  explicit GameRun(app::Options options = {},
                   const std::filesystem::path& assets = app::GameSession::DefaultAssetRoot()) {
    options.headless = true;
    if (!options.seed) options.seed = 1;
    session = std::make_unique<app::GameSession>(options, dataDir.Path(), assets);
    hand = std::make_unique<app::InputDriver>(session->World());
  }

  host::World& World() { return session->World(); }
  double Now() { return World().GetTime().Now(); }

  void Frame() {
    hand->BeforeFrame();
    session->Frame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until `done` holds or `seconds` of run time have gone; true if it held.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double until = World().GetTime().RealNow() + seconds;
    while (!done()) {
      if (World().GetTime().RealNow() >= until) return false;
      Frame();
    }
    return true;
  }
  // A press the way a finger makes it, one frame down and the next up.
  void Press(const host::Ref<host::Button>& button) {
    ASSERT_TRUE(button) << "no such button";
    ASSERT_TRUE(hand->TapWidget(*button)) << button->Owner().Name() << " is not shown";
    Frames(2);
  }

  Game& TheGame() { return *BrimBehaviour::GAME(World()); }
  DataManager& Data() { return *BrimBehaviour::DATAMANAGER(World()); }
  static bool Shown(const AMenu* screen) {
    return screen && screen->Owner().ActiveInHierarchy();
  }
  bool HasScene(const char* name) { return World().FindScene(name) != nullptr; }
};

}  // namespace shardkeep::testing

#pragma once

#include <gtest/gtest.h>

#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "hero/cam.h"
#include "host/world.h"
#include "loading/resources_manager.h"
#include "towers/player.h"

namespace shardkeep::testing {

constexpr float kFrame = 1.0f / 60.0f;

// A home scene holding one of each registry member, as the game's main scene does.
struct HomeRegistry {
  host::World world{"Home"};
  BrimManager& kit = world.CreateObject("kit").Add<BrimManager>();
  Game& game = world.CreateObject("game").Add<Game>();
  DataManager& data = world.CreateObject("data").Add<DataManager>();
  ResourcesManager& resources = world.CreateObject("resources").Add<ResourcesManager>();
  Player& player = world.CreateObject("player").Add<Player>();
  Cam& cam = world.CreateObject("cam").Add<Cam>();
};

struct HomeFixture : ::testing::Test, HomeRegistry {};

}  // namespace shardkeep::testing

#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/map.h"
#include "hero/character.h"
#include "hero/ui_joystick.h"
#include "host/curve.h"
#include "host/physics.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/dead_timer.h"
#include "menus/menu_game.h"
#include "support/game/home_fixture.h"

namespace shardkeep::testing {

// One physics step per frame keeps the arithmetic of the tests plain.
constexpr float kStep = host::Time::kPhysicsStep;

// The home scene, a map with a spawn point, the in-game menu with its joystick, a 100 x 100
// ground box on "Default" (top at y = 0) and the hero standing on it: a rigid body that never
// tips over, a 2-unit capsule whose bottom is at the hero's origin, and the Character.
struct HeroField : HomeFixture {
  Map& map = world.CreateObject("Map1").Add<Map>();
  host::SceneObject& spawn = world.CreateObject("spawn", &map.GetTransform());
  host::SceneObject& menuObject = world.CreateObject("menu game");
  MenuGame& menu = menuObject.Add<MenuGame>();
  host::SceneObject& joystickObject = world.CreateObject("joystick", &menuObject.GetTransform());
  UiJoystick& joystick = joystickObject.Add<UiJoystick>();
  host::SceneObject& ground = world.CreateObject("ground", &map.GetTransform());
  host::SceneObject& heroObject = world.CreateObject("hero", &map.GetTransform());
  host::RigidBody* body = nullptr;
  host::CapsuleCollider* capsule = nullptr;
  Character* hero = nullptr;

  HeroField() {
    game.menuGame = host::Ref<MenuGame>(menu);
    spawn.GetTransform().SetPosition({20, 0, 0});
    map.spawnPlayer = host::Ref<host::SceneObject>(spawn);
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.Add<host::BoxCollider>().SetSize({100, 1, 100});

    body = &heroObject.Add<host::RigidBody>();
    body->SetFrozenRotation({true, true, true});
    capsule = &heroObject.Add<host::CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2);
    hero = &heroObject.Add<Character>();
    hero->SetMaxHealth(500);
    hero->_jumpForce = 5;
    hero->_jumpTime = 1;
    // Up at full force, then down as hard, and on downwards after the curve's end.
    hero->_jumpCurve = host::Curve::Linear(0, 1, 1, -1);
    hero->_jumpCurve.SetPostWrap(host::CurveWrap::Linear);
    hero->_fallCurve = host::Curve::Constant(1);
    hero->_dashCurve = host::Curve::Constant(1);
    player.Character = host::Ref<Character>(*hero);
  }

  // First frames and a settled landing.
  void Start() {
    world.Frame(kStep);
    world.RunFor(0.3f, kStep);
  }

  void Stick(float x, float y) {
    joystick.onMove().Invoke({x, y}, UiJoystick::e_Action::EXECUTING);
  }
  void Touch() { joystick.onMove().Invoke({0, 0}, UiJoystick::e_Action::BEGAN); }
  void Release() { joystick.onMove().Invoke({0, 0}, UiJoystick::e_Action::ENDED); }

  void RunFor(float seconds) { world.RunFor(seconds, kStep); }
  double Now() const { return world.GetTime().Now(); }
  host::Vec3 Position() const { return hero->GetTransform().Position(); }
  host::Vec3 Forward() const { return hero->GetTransform().Forward(); }
  host::Vec3 Flat(host::Vec3 v) const { return {v.x, 0, v.z}; }
};

}  // namespace shardkeep::testing

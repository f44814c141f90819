#pragma once

#include <functional>

#include "host/object.h"
#include "host/scene.h"
#include "host/world.h"

namespace shardkeep {

class Game;
class DataManager;
class ResourcesManager;
class BrimManager;
class Player;
class Cam;

// Base of every game behaviour: the shared service registry, delayed callbacks, screen scale
// and a destruction hook that is skipped while the application quits.
class BrimBehaviour : public host::Behaviour {
 public:
  // Registry slots of this behaviour's world: the home scene's members, each taken when the
  // member is added to the scene. Empty (nullptr) until then, and again once the member is
  // destroyed. From outside a behaviour, pass the world.
  Game* GAME() const { return GAME(GetWorld()); }
  DataManager* DATAMANAGER() const { return DATAMANAGER(GetWorld()); }
  ResourcesManager* RESOURCESMANAGER() const { return RESOURCESMANAGER(GetWorld()); }
  BrimManager* BRIMMANAGER() const { return BRIMMANAGER(GetWorld()); }
  Player* PLAYER() const { return PLAYER(GetWorld()); }
  Cam* CAM() const { return CAM(GetWorld()); }
  static Game* GAME(const host::World& world);
  static DataManager* DATAMANAGER(const host::World& world);
  static ResourcesManager* RESOURCESMANAGER(const host::World& world);
  static BrimManager* BRIMMANAGER(const host::World& world);
  static Player* PLAYER(const host::World& world);
  static Cam* CAM(const host::World& world);

  // True when every slot but BRIMMANAGER is filled.
  bool IsInit() const { return IsInit(GetWorld()); }
  static bool IsInit(const host::World& world);

  // Calls `lambda` once after `delay` seconds of game time (or real time), never inside this
  // call; dropped if this behaviour's object is deactivated or destroyed first.
  void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);

  float ScreenScaleW() const;
  float ScreenScaleH() const;

  bool isQuitting() const { return isQuitting_; }

 protected:
  void OnQuit() override;
  void OnDestroyed() override;
  virtual void OnDestroyNotQuitting() {}

  // Registry members call this from their constructor. Only a member added to the active
  // scene takes its slot, so maps built beside home never do; the first one added keeps it.
  template <class T>
  static void JoinRegistry(T& member) {
    host::World& world = member.GetWorld();
    if (&member.Owner().GetScene() != &world.ActiveScene()) return;
    if (!world.Services().template Get<T>()) world.Services().Set(&member);
  }

 private:
  bool isQuitting_ = false;
};

}  // namespace shardkeep

#pragma once

#include <functional>

#include "host/object.h"
#include "host/scene.h"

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
  // Registry slots. Empty (nullptr) until filled, and again once their member is destroyed.
  static Game* GAME() { return game_.Get(); }
  static DataManager* DATAMANAGER() { return dataManager_.Get(); }
  static ResourcesManager* RESOURCESMANAGER() { return resourcesManager_.Get(); }
  static BrimManager* BRIMMANAGER() { return brimManager_.Get(); }
  static Player* PLAYER() { return player_.Get(); }
  static Cam* CAM() { return cam_.Get(); }

  // True when every slot but BRIMMANAGER is filled.
  static bool IsInit();

  // Calls `lambda` once after `delay` seconds of game time (or real time), never inside this
  // call; dropped if this behaviour's object is deactivated or destroyed first.
  void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);

  float ScreenScaleW() const;
  float ScreenScaleH() const;

  bool isQuitting() const { return isQuitting_; }

 protected:
  // The creation step: every derived class with its own calls this one first.
  void OnCreated() override;
  void OnQuit() override;
  void OnDestroyed() override;
  virtual void OnDestroyNotQuitting() {}

 private:
  void FillRegistry();

  bool isQuitting_ = false;

  static inline host::Ref<Game> game_;
  static inline host::Ref<DataManager> dataManager_;
  static inline host::Ref<ResourcesManager> resourcesManager_;
  static inline host::Ref<BrimManager> brimManager_;
  static inline host::Ref<Player> player_;
  static inline host::Ref<Cam> cam_;
};

}  // namespace shardkeep

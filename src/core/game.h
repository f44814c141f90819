#pragma once

#include "core/brim_behaviour.h"
#include "host/event.h"
#include "host/object.h"

namespace shardkeep {

class Map;
class MenuHome;
class MenuGame;

// Holds the game state, the two top-level menus and the current level root; the one place a
// level is won or lost.
class Game : public BrimBehaviour {
 public:
  enum class States { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };

  Game() { JoinRegistry(*this); }

  States state() const { return state_; }
  // Fires onStateChanged only when the value changes.
  void SetState(States state);

  host::Event<States> onStateChanged;
  host::Ref<MenuHome> menuHome;
  host::Ref<MenuGame> menuGame;
  host::Ref<Map> map;  // written by each map at its creation, never cleared

  // While playing, the in-game menu shows the win or the lose screen: it listens to these.
  void Win();
  void Lose();
  host::Event<> onWin;
  host::Event<> onLose;
  bool AB_TowerMenu();

 protected:
  void OnFirstFrame() override;

 private:
  void OnStateChanged(States state);

  States state_ = States::None;
};

}  // namespace shardkeep

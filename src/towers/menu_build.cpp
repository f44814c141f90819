/*
 * Runs the build screen: fills the tower list, sells towers and swaps the buttons on screen
 * between battle and placement. OnFirstFrame creates the list entries and binds the button
 * actions, while Display and Hide set the state for each showing. A purchase goes through Buy,
 * which takes the coins, starts the placement and shows confirm and cancel; either of those ends
 * the placement and brings the battle buttons back.
 */
#include "towers/menu_build.h"

#include <functional>
#include <utility>

#include "core/data_manager.h"
#include "core/game.h"
#include "hero/battle_ui.h"
#include "hero/button_skill.h"
#include "host/animation.h"
#include "host/log.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/arrow_tuto.h"
#include "menus/menu_game.h"
#include "towers/b_tower.h"
#include "towers/player.h"
#include "towers/tower_data.h"
#include "towers/tower_manager.h"

namespace shardkeep {

namespace {

void SetShown(host::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Turns an empty reference into null, which SetShown ignores, so callers can pass buttons that may
// not be there without checking.
template <class T>
host::SceneObject* ObjectOf(const host::Ref<T>& ref) {
  T* target = ref.Get();
  return target ? &target->Owner() : nullptr;
}

// Any missing link on the way to the battle interface gives null, and the callers then skip their
// battle part.
Battle_UI* BattleUI(const host::World& world) {
  Game* game = BrimBehaviour::GAME(world);
  MenuGame* menus = game ? game->menuGame.Get() : nullptr;
  return menus ? menus->battleUI.Get() : nullptr;
}

}  // namespace

void MenuBuild::OnCreated() {
  AMenu::OnCreated();
  _animator = host::Ref<host::Animator>(Get<host::Animator>());
}

void MenuBuild::OnFirstFrame() {
  // Built once: the list the registry offers when the menu first shows.
  for (const auto& data : TowerManager::GetTowersData(GetWorld())) CreateBTower(data);

  auto bind = [this](const host::Ref<host::Button>& button, std::function<void()> action) {
    if (host::Button* target = button.Get()) target->onClick.Add(*this, std::move(action));
  };
  bind(bTower, [this] {
    // Opening the list ends a placement still under way, so the player never carries one tower
    // while choosing the next.
    if (Player* player = PLAYER()) player->CancelPlacing();
    SetShown(towers.Get(), true);
    if (ArrowTuto* arrow = ArrowTuto::Instance(GetWorld())) GetWorld().Destroy(arrow->Owner());
  });
  bind(bBack, [this] { SetShown(towers.Get(), false); });
  bind(bPlace, [this] {
    if (Player* player = PLAYER()) player->Place();
    SetBUI(true);
  });
  bind(bCancel, [this] {
    if (Player* player = PLAYER()) player->CancelPlacing();
    SetBUI(true);
  });
  bind(bStart, [this] {
    Hide();
    if (Battle_UI* battle = BattleUI(GetWorld())) battle->StartBattle();
  });
}

void MenuBuild::Display() {
  AMenu::Display();
  Game* game = GAME();
  // Whether the list starts open is the game's decision; without a game it starts closed.
  SetShown(towers.Get(), game && game->AB_TowerMenu());
  SetBUI(true);
  if (host::Animator* animator = _animator.Get()) animator->SetEnabled(true);
}

void MenuBuild::Hide() {
  AMenu::Hide();
  if (host::Animator* animator = _animator.Get()) {
    animator->SetEnabled(false);
    animator->Rebind();  // the next display starts from the default pose
  }
}

void MenuBuild::SetBUI(bool value) {
  // The dash and ultimate buttons belong to the battle interface; without one, only this menu's
  // own pair is switched.
  if (Battle_UI* battle = BattleUI(GetWorld())) {
    SetShown(ObjectOf(battle->bDash), value);
    SetShown(ObjectOf(battle->bUlti), value);
  }
  SetShown(ObjectOf(bPlace), !value);
  SetShown(ObjectOf(bCancel), !value);
}

void MenuBuild::CreateBTower(const std::shared_ptr<const TowerData>& towerData) {
  if (!towerData) return;
  if (!pBTower || !content) {
    host::Log::Error("build menu '" + Owner().Name() +
                     "' has no tower button template or no content to put it in");
    return;
  }
  host::SceneObject& copy = pBTower->Instantiate(GetWorld(), content.Get());
  BTower* button = copy.Get<BTower>();
  if (!button) {
    host::Log::Error("tower button template '" + pBTower->Name() + "' makes no BTower");
    return;
  }
  button->Setup(*towerData);
  // The action captures the shared pointer by value, so the tower data lives as long as the button
  // can still be clicked.
  if (host::Button* buy = button->bBuy.Get())
    buy->onClick.Add(*this, [this, towerData] { Buy(*towerData); });
}

void MenuBuild::Buy(const TowerData& data) {
  DataManager* bank = DATAMANAGER();
  Player* player = PLAYER();
  if (!bank || !player) return;  // nobody to pay or to carry the tower
  // Having exactly the price is enough: 100 coins buy a tower that costs 100 and leave 0. With
  // less, the click does nothing and the list stays open.
  if (bank->coin() < data.cost) return;
  // Taken now; the placement gives it back if it ends without a tower.
  bank->SetCoin(bank->coin() - data.cost);
  player->PlaceTower(data.name);
  SetShown(towers.Get(), false);
  SetBUI(false);
}

}  // namespace shardkeep

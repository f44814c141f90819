/*
 * Keeps the game state and announces wins and losses. Entering Home sets the coins to their
 * starting balance. Win and Lose fire their events only while the registered game is Playing, and
 * leave the state itself unchanged.
 */
#include "core/game.h"

#include "core/brim_manager.h"
#include "core/data_manager.h"

namespace shardkeep {

namespace {
constexpr int kStartingCoins = 200;
}

void Game::SetState(States state) {
  if (state == state_) return;
  state_ = state;
  onStateChanged.Invoke(state);
}

void Game::OnFirstFrame() {
  // Added before the move to Home below, which this listener must hear to set the coins.
  onStateChanged.Add(*this, [this](States state) { OnStateChanged(state); });
  if (Game* game = GAME()) game->SetState(States::Home);
}

void Game::OnStateChanged(States state) {
  if (state != States::Home) return;
  if (DataManager* data = DATAMANAGER()) data->SetCoin(kStartingCoins);
}

void Game::Win() {
  Game* game = GAME();
  if (game && game->state() == States::Playing) onWin.Invoke();
}

void Game::Lose() {
  Game* game = GAME();
  if (game && game->state() == States::Playing) onLose.Invoke();
}

bool Game::AB_TowerMenu() {
  BrimManager* kit = BRIMMANAGER();
  return kit && kit->AbTesting().IsPlayerSample("tower-menu");
}

}  // namespace shardkeep

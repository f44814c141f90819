/*
 * Connects the pause button and the game's win and lose events to the screens they open.
 */
#include "menus/menu_game.h"

#include "core/game.h"
#include "host/ui.h"

namespace shardkeep {

void MenuGame::OnCreated() {
  AMenu::OnCreated();
  if (host::Button* button = bPause.Get())
    button->onClick.Add(*this, [this] {
      if (AMenu* screen = pauseMenu.Get()) screen->Display();
    });
  if (Game* game = GAME()) {
    // The screen reference is read when the event fires, so winMenu may be set after creation.
    game->onWin.Add(*this, [this, game] { ShowEndScreen(*game, winMenu); });
    game->onLose.Add(*this, [this, game] { ShowEndScreen(*game, loseMenu); });
  }
}

void MenuGame::ShowEndScreen(const Game& game, const host::Ref<AMenu>& screen) {
  // The game's own in-game menu, whichever others listen.
  if (game.menuGame.Get() != this) return;
  if (AMenu* shown = screen.Get()) shown->Display();
}

}  // namespace shardkeep

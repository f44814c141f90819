#include "menus/pause_menu.h"

#include "host/time.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/scenes_manager.h"

namespace shardkeep {

void PauseMenu::OnCreated() {
  AMenu::OnCreated();
  // Each button hides first, so the level flow runs with time flowing again.
  if (host::Button* button = bContinue.Get()) button->onClick.Add(*this, [this] { Hide(); });
  if (host::Button* button = bRestart.Get())
    button->onClick.Add(*this, [this] {
      Hide();
      if (ScenesManager* scenes = ScenesManager::Instance(GetWorld())) scenes->ReloadScene();
    });
  if (host::Button* button = bLeave.Get())
    button->onClick.Add(*this, [this] {
      Hide();
      if (ScenesManager* scenes = ScenesManager::Instance(GetWorld())) scenes->BackHomeMenu();
    });
}

void PauseMenu::Display() {
  GetWorld().GetTime().SetScale(0);
  AMenu::Display();
}

void PauseMenu::Hide() {
  GetWorld().GetTime().SetScale(1);
  AMenu::Hide();
}

}  // namespace shardkeep

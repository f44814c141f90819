/*
 * Stops the game clock while the menu is up and wires its four buttons. Continue, restart and
 * leave all go through Hide, which sets the time scale back to 1 before a level is loaded. The
 * graphics button changes the shared settings and the saved preference but not the label; the
 * label is rewritten by the handler added to the settings' onChanged event.
 */
#include "menus/pause_menu.h"

#include "host/prefs.h"
#include "host/time.h"
#include "host/ui.h"
#include "host/world.h"
#include "loading/scenes_manager.h"

namespace shardkeep {

std::string PauseMenu::GraphicsLabel(host::GraphicsQuality quality) {
  return quality == host::GraphicsQuality::Low ? "Graphics: Low" : "Graphics: High";
}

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
  if (host::Button* button = bGraphics.Get())
    button->onClick.Add(*this, [this] { SwitchGraphics(); });
  // The window's first frames may choose while the label is already built.
  GetWorld().Services().Owned<host::GraphicsSettings>().onChanged.Add(
      *this, [this](host::GraphicsQuality) { ShowGraphics(); });
  // Fills the label for the quality already in use, without waiting for a change.
  ShowGraphics();
}

void PauseMenu::SwitchGraphics() {
  auto& settings = GetWorld().Services().Owned<host::GraphicsSettings>();
  const host::GraphicsQuality next = settings.Current() == host::GraphicsQuality::High
                                         ? host::GraphicsQuality::Low
                                         : host::GraphicsQuality::High;
  // The label is left alone here, since the onChanged handler from OnCreated redraws it.
  settings.Choose(next);
  GetWorld().GetPrefs().SetString(host::GraphicsSettings::kPrefsKey, host::NameOf(next));
}

void PauseMenu::ShowGraphics() {
  if (host::Text* label = tGraphics.Get())
    label->text = GraphicsLabel(GetWorld().Services().Owned<host::GraphicsSettings>().Current());
}

void PauseMenu::Display() {
  GetWorld().GetTime().SetScale(0);
  AMenu::Display();
}

void PauseMenu::Hide() {
  // Time goes back to exactly 1, not to the scale that was in force before Display.
  GetWorld().GetTime().SetScale(1);
  AMenu::Hide();
}

}  // namespace shardkeep

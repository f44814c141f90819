#pragma once

#include <string>

#include "host/graphics_quality.h"
#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Button;
class Text;
}  // namespace host

namespace shardkeep {

// Freezes game time while shown; continue, restart the map or leave for home. Its graphics
// button switches the quality between high and low at once and keeps the choice for the next
// launch; its label always names the quality in use.
class PauseMenu : public AMenu {
 public:
  host::Ref<host::Button> bContinue;
  host::Ref<host::Button> bRestart;
  host::Ref<host::Button> bLeave;
  host::Ref<host::Button> bGraphics;
  host::Ref<host::Text> tGraphics;  // bGraphics' label

  static std::string GraphicsLabel(host::GraphicsQuality quality);

  void Display() override;
  void Hide() override;

 protected:
  void OnCreated() override;

 private:
  void SwitchGraphics();
  void ShowGraphics();
};

}  // namespace shardkeep

#pragma once

#include <string>

#include "host/object.h"
#include "host/routine.h"
#include "menus/amenu.h"

namespace host {
class Button;
class Text;
}  // namespace host

namespace shardkeep {

// A short message over the home screen, such as a map that would not load. A tap on it closes
// it; otherwise it closes itself after `showSeconds` of real time, counted only while it is in
// view (game time may be frozen when it shows).
class MenuNotice : public AMenu {
 public:
  static MenuNotice* Instance(const host::World& world) {
    return world.Services().Get<MenuNotice>();
  }

  host::Ref<host::Text> tMessage;
  host::Ref<host::Button> bClose;
  float showSeconds = 6;  // 0 or less: stays until tapped

  // Shows `message`, restarting the count if a notice is already up.
  void Show(const std::string& message);
  void Hide() override;

 protected:
  void OnCreated() override;
  void OnEnabled() override;

 private:
  void StartCount();
  host::Routine CloseLater(float seconds);

  host::RoutineHandle _closing;
};

}  // namespace shardkeep

#pragma once

#include "host/object.h"
#include "host/tween.h"
#include "menus/amenu.h"

namespace host {
class Text;
}

namespace shardkeep {

// The respawn countdown: "Respawn in 3..." down to 0 over 3 s of game time, then it hides.
class DeadTimer : public AMenu {
 public:
  static DeadTimer* Instance(const host::World& world) { return world.Services().Get<DeadTimer>(); }

  host::Ref<host::Text> _Text;

  // Shows the screen and counts down afresh, whatever count was running.
  void Display() override;
  // Ends the countdown where it stands and hides the screen: the level flow calls it when the
  // map it counts for goes.
  void Stop();

 protected:
  void OnCreated() override;

 private:
  void ShowCount(int count);

  host::TweenHandle _countdown;
};

}  // namespace shardkeep

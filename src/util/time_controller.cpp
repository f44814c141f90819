#include "util/time_controller.h"

#include "host/input.h"
#include "host/world.h"

namespace shardkeep {

void TimeController::OnFrame() {
  const host::Input& input = GetWorld().GetInput();
  if (input.KeyHeld(host::Key::A)) Step(-difference);
  if (input.KeyHeld(host::Key::S)) Step(difference);
  if (input.KeyHeld(host::Key::D)) GetWorld().GetTime().SetScale(1);
}

void TimeController::Step(float delta) {
  host::Time& time = GetWorld().GetTime();
  const float next = time.Scale() + delta;
  if (next < 0) return;  // the host refuses negative scales; holding A just stops at the floor
  time.SetScale(next);
}

}  // namespace shardkeep

/*
 * Keeps the running total in `time`, copies it to the animator on each update and zeroes both on
 * exit.
 */
#include "hero/reset_timer.h"

#include "host/world.h"

namespace shardkeep {

void ResetTimer::OnStateUpdate(host::Animator& animator) {
  time += animator.GetWorld().GetTime().Delta();
  animator.SetFloat(timerName, time);
}

void ResetTimer::OnStateExit(host::Animator& animator) {
  time = 0;
  animator.SetFloat(timerName, 0);
}

}  // namespace shardkeep

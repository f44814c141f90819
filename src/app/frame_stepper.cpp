#include "app/frame_stepper.h"

#include <algorithm>

#include "app/game_session.h"

namespace app {

FrameStepper::FrameStepper(GameSession& session, Pace pace, std::uint64_t lastFrame)
    : session_(session),
      pace_(pace),
      lastFrame_(lastFrame),
      clock_(GameSession::kFrameSeconds) {}

int FrameStepper::Advance(double elapsedSeconds, bool pauseRequested) {
  pause_ = pause_ || pauseRequested;
  std::uint64_t steps = pace_ == Pace::OneStepPerFrame ? 1 : clock_.StepsFor(elapsedSeconds);
  if (lastFrame_) steps = std::min(steps, lastFrame_ - std::min(frame_, lastFrame_));
  int taken = 0;
  for (; taken < static_cast<int>(steps) && !session_.Done(); ++taken) {
    session_.Frame();
    ++frame_;
    // The tap goes in after a step, as a finger between two steps would, for the next to take.
    if (pause_) {
      session_.PressPause();
      pause_ = false;
    }
  }
  return taken;
}

}  // namespace app

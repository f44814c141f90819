#pragma once

#include <cstdint>

#include "app/step_clock.h"

namespace app {

class GameSession;

// The game's side of one drawn frame in a window: the steps real time asks for (or exactly one,
// for a run that must not depend on the machine), never past the run's last frame, with a pause
// request tapped in after the first of them.
class FrameStepper {
 public:
  enum class Pace { RealTime, OneStepPerFrame };

  // `lastFrame`: the step the run ends after; 0 for none.
  FrameStepper(GameSession& session, Pace pace, std::uint64_t lastFrame);

  // `elapsedSeconds`: real time since the previous call. Returns the steps taken.
  int Advance(double elapsedSeconds, bool pauseRequested);

  // Steps taken so far; --frames and screenshots count these.
  std::uint64_t Frame() const { return frame_; }
  bool ReachedLastFrame() const { return lastFrame_ != 0 && frame_ >= lastFrame_; }
  const StepClock& Clock() const { return clock_; }

 private:
  GameSession& session_;
  Pace pace_;
  std::uint64_t lastFrame_;
  StepClock clock_;
  std::uint64_t frame_ = 0;
  bool pause_ = false;  // asked for, waiting for a step to follow
};

}  // namespace app

#pragma once

#include <cstdint>

namespace host {

// The clocks of one world. Game time is real time times the time scale; a scale of 0 freezes
// it while real time runs on. Inside a physics step, Delta() reads as the fixed step.
class Time {
 public:
  static constexpr float kPhysicsStep = 0.02f;

  double Now() const { return inPhysics_ ? physicsNow_ : now_; }
  double RealNow() const { return realNow_; }
  float Delta() const { return inPhysics_ ? kPhysicsStep : delta_; }
  float RealDelta() const { return realDelta_; }
  // Game time of the current frame, also inside physics steps.
  double FrameNow() const { return now_; }
  double PhysicsNow() const { return physicsNow_; }
  float PhysicsStep() const { return kPhysicsStep; }
  bool InPhysicsStep() const { return inPhysics_; }
  std::int64_t FrameCount() const { return frame_; }

  float Scale() const { return scale_; }
  // Negative scales are refused (logged) and leave the scale as it was.
  bool SetScale(float scale);

  int MaxPhysicsStepsPerFrame() const { return maxPhysicsSteps_; }
  void SetMaxPhysicsStepsPerFrame(int steps) { maxPhysicsSteps_ = steps < 1 ? 1 : steps; }

 private:
  friend class World;

  double now_ = 0;
  double realNow_ = 0;
  double physicsNow_ = 0;
  double physicsDebt_ = 0;
  float delta_ = 0;
  float realDelta_ = 0;
  float scale_ = 1;
  std::int64_t frame_ = 0;
  int maxPhysicsSteps_ = 8;
  bool inPhysics_ = false;
};

}  // namespace host

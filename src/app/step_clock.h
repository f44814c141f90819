#pragma once

namespace app {

// How many fixed game steps a drawn frame takes, from the real time that went by since the
// previous one. A slow screen shows fewer frames, never slow motion; a stall (a map load, a
// debugger) costs a jump forward rather than a burst of catching up that makes the next frame
// slower still. Pure arithmetic, so tests feed it a made-up clock.
class StepClock {
 public:
  static constexpr double kStepSeconds = 1.0 / 60;
  static constexpr int kMaxStepsPerFrame = 5;

  explicit StepClock(double stepSeconds = kStepSeconds, int maxSteps = kMaxStepsPerFrame);

  // The steps to take now, `elapsedSeconds` after the previous call. The very first call takes
  // one step whatever it is given, so the first frame has something to draw.
  int StepsFor(double elapsedSeconds);
  // Real seconds from the last StepsFor until the next step falls due: the loop may sleep
  // that long (less what the frame took) once the frame is on screen.
  double SecondsToNextStep() const;
  // Real time given up to the cap so far.
  double DroppedSeconds() const { return dropped_; }

 private:
  double step_;
  int maxSteps_;
  // A frame that comes this much early still takes its step: timer and vsync jitter around
  // 1/60 s must not turn into frames of zero and two steps.
  double slack_;
  double backlog_ = 0;  // real time not yet stepped; down to -slack_ after an early step
  double dropped_ = 0;
  bool started_ = false;
};

}  // namespace app

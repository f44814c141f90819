#pragma once

#include <memory>

#include "core/brim_behaviour.h"
#include "host/event.h"
#include "host/input.h"
#include "host/math.h"
#include "host/object.h"

namespace host {
class Image;
}

namespace shardkeep {

// The on-screen stick: a pan that starts anywhere on the screen but on the interface becomes a
// direction, heard through onMove.
// The base shows only while a pan runs; unless isStatic, it trails the finger at the knob's
// full travel.
class UiJoystick : public BrimBehaviour {
 public:
  enum class e_Action { BEGAN = 0, EXECUTING = 1, ENDED = 2 };
  // The direction (1 at full knob travel) and what the finger did.
  class OnMove : public host::Event<host::Vec2, e_Action> {};

  static constexpr float MAX_DISTANCE = 200;  // knob travel, reference pixels

  bool isStatic = false;
  host::Ref<host::Image> iBg;
  host::Ref<host::Image> iPoint;

  UiJoystick();
  ~UiJoystick() override;

  host::PanGesture& pan() const { return *pan_; }
  OnMove& onMove() { return onMove_; }
  bool isPan() const { return _isPan; }

  // The knob's travel in screen pixels.
  float GetMaxDistance() const;
  // Places base and knob and tells the listeners.
  void UpdateUI(e_Action action);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  void OnPanState(host::PanGesture& gesture);
  // Whether a touch going down at `point` is the interface's rather than the stick's.
  bool LandsOnTheInterface(host::Vec2 point) const;

  std::unique_ptr<host::PanGesture> pan_;
  OnMove onMove_;
  bool _isPan = false;
  host::Vec2 _startPos{0, 0};
  host::Vec2 _pos{0, 0};
};

}  // namespace shardkeep

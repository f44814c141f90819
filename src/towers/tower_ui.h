#pragma once

#include "core/brim_behaviour.h"
#include "host/math.h"
#include "host/object.h"
#include "host/scene.h"

namespace host {
class Animator;
class Image;
class Slider;
}  // namespace host

namespace shardkeep {

class Tower;

// The tower's floating health bar: slides to each new health and flashes its fill white, and
// hides for good once it has emptied.
class TowerUI : public BrimBehaviour {
 public:
  static constexpr float SLIDE_TIME = 0.3f;
  static constexpr float FLASH_TIME = 0.15f;

  host::Ref<host::Transform> canvas;  // root of the bar
  host::Ref<host::Slider> sHealth;    // 0 to 1
  host::Ref<host::Image> iFill;

  Tower* tower() const { return _tower.Get(); }

  void OnHealthChange(int current);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  host::Ref<Tower> _tower;
  host::Ref<host::Animator> _animator;
  host::Color _color;
};

}  // namespace shardkeep

#pragma once

#include "core/damagable.h"
#include "host/object.h"
#include "host/template.h"

namespace host {
class Slider;
class Text;
}  // namespace host

namespace shardkeep {

// The objective of a level: shows its health on a bar and, 1.5 s after its death, loses the
// level. Its model's first child marks where the death effect appears; the second is hidden
// at death.
class Crystal : public Damagable {
 public:
  static constexpr float ZONE_RADIUS = 2.0f;

  int maxHealth = 0;  // designer value: health at level start
  host::Ref<host::Slider> _slider;
  host::Ref<host::Text> _Text;  // shown until the first change of health
  host::TemplateRef _fxDeath;

  void TakeDamages(int damages) override;

 protected:
  void OnFirstFrame() override;
  void OnDeath() override;
};

}  // namespace shardkeep

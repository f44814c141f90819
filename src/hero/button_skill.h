#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace host {
class Button;
class Image;
class SceneObject;
}  // namespace host

namespace shardkeep {

// A skill button (dash, ultimate): like a plain battle button, plus a fill that shows the
// cooldown rising from 0 to 1.
class ButtonSkill : public BrimBehaviour {
 public:
  host::Ref<host::SceneObject> _canPush;
  host::Ref<host::SceneObject> _noPush;
  host::Ref<host::Image> _fillImage;
  bool canPush = true;  // off cooldown

  host::Button* Button() const { return _button.Get(); }

  // Usable again, unless the skill is still cooling down.
  void Push();
  void NoPush();
  // Unusable while the fill rises to full over `time` seconds.
  void NoPushCooldown(float time);

 protected:
  void OnCreated() override;

 private:
  void ShowUsable(bool usable);

  host::Ref<host::Button> _button;
};

}  // namespace shardkeep

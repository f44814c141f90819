#include "hero/button_skill.h"

#include "host/tween.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {

void ButtonSkill::OnCreated() {
  BrimBehaviour::OnCreated();
  _button = host::Ref<host::Button>(Get<host::Button>());
}

void ButtonSkill::ShowUsable(bool usable) {
  if (host::Button* button = _button.Get()) button->SetClickable(usable);
  if (host::SceneObject* face = _canPush.Get()) face->SetActive(usable);
  if (host::SceneObject* face = _noPush.Get()) face->SetActive(!usable);
}

void ButtonSkill::Push() {
  if (!canPush) {
    NoPush();
    return;
  }
  ShowUsable(true);
}

void ButtonSkill::NoPush() {
  if (host::Image* fill = _fillImage.Get()) fill->SetFill(0);
  ShowUsable(false);
}

void ButtonSkill::NoPushCooldown(float time) {
  ShowUsable(false);
  // Left to run to its end on purpose: the fill always shows the whole cooldown, even when a
  // landing or a NoPush touches the button meanwhile.
  host::Ref<host::Image> fill = _fillImage;
  host::TweenTarget target = fill ? host::TweenTarget(fill) : host::TweenTarget(*this);
  GetWorld()
      .Tweens()
      .FloatTo(0, 1, time,
               [fill](float value) {
                 if (host::Image* image = fill.Get()) image->SetFill(value);
               },
               target)
      .SetEase(host::Ease::Linear);
}

}  // namespace shardkeep

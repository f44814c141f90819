/*
 * Drives a health bar from the health events of the tower above it in the hierarchy. OnCreated
 * finds the tower and animator and saves the fill's colour, which OnFirstFrame and OnHealthChange
 * rely on. Each change then replaces two tweens, one sliding the bar and one flashing the fill,
 * and a bar that ends its slide empty switches its canvas off.
 */
#include "towers/tower_ui.h"

#include "host/animation.h"
#include "host/ease.h"
#include "host/log.h"
#include "host/tween.h"
#include "host/ui.h"
#include "host/world.h"
#include "towers/tower.h"

namespace shardkeep {

namespace {
constexpr host::Color kFlash{1, 1, 1, 1};
}  // namespace

void TowerUI::OnCreated() {
  BrimBehaviour::OnCreated();
  // Saved before any flash can run, since a colour read later might be caught halfway to white.
  if (host::Image* fill = iFill.Get()) _color = fill->color;
  _tower = host::Ref<Tower>(Owner().GetInParents<Tower>(true));
  if (!_tower)
    host::Log::Error("tower health bar on '" + Owner().Name() + "' finds no tower above it");
  _animator = host::Ref<host::Animator>(Get<host::Animator>());
}

void TowerUI::OnFirstFrame() {
  // The health set at the tower's creation came before this and is not animated.
  if (Tower* owner = _tower.Get())
    owner->CurrentHealthChange.Add(*this, [this](int current) { OnHealthChange(current); });
  if (host::Slider* slider = sHealth.Get()) slider->SetValue(1);
}

void TowerUI::OnHealthChange(int current) {
  if (host::Animator* animator = _animator.Get()) animator->SetTrigger("Health");
  host::TweenSystem& tweens = GetWorld().Tweens();

  if (host::Slider* slider = sHealth.Get()) {
    // A slide left from the previous change would write to the same slider. The new one starts
    // from wherever the bar stands now.
    tweens.Kill(*slider);
    const Tower* owner = _tower.Get();
    // Read again at each change, so the bar follows a changed maximum: 30 health out of 120 slides
    // it to 0.25.
    const int max = owner ? owner->maxHealth() : 0;
    // A tower with no health to lose reads as empty rather than dividing by zero.
    const float to = max > 0 ? static_cast<float>(current) / static_cast<float>(max) : 0.0f;
    // The callbacks hold these references instead of raw pointers, because the widgets may be gone
    // before the tween ends.
    host::Ref<host::Slider> bar(slider);
    host::Ref<host::Transform> root = canvas;
    tweens
        .FloatTo(slider->Value(), to, SLIDE_TIME,
                 [bar](float value) {
                   if (host::Slider* s = bar.Get()) s->SetValue(value);
                 },
                 *slider)
        .SetEase(host::Ease::Linear)
        .OnComplete([bar, root] {
          // The slider clamps, so a killing blow below 0 still lands on exactly 0.
          host::Slider* s = bar.Get();
          host::Transform* shown = root.Get();
          if (s && shown && s->Value() == 0) shown->Owner().SetActive(false);
        });
  }

  if (host::Image* fill = iFill.Get()) {
    tweens.Kill(*fill);
    // The flash just stopped may have left the fill partly white. Without this reset, quick hits
    // would take that tint as the colour to return to.
    fill->color = _color;
    host::Ref<host::Image> image(fill);
    tweens
        .ColorTo([image] { return image ? image->color : kFlash; },
                 [image](const host::Color& color) {
                   if (host::Image* i = image.Get()) i->color = color;
                 },
                 kFlash, FLASH_TIME, *fill)
        .SetLoops(2, host::LoopType::Yoyo);
  }
}

}  // namespace shardkeep

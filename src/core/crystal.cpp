/*
 * Runs the crystal's health bar and its death. The first frame fills health and bar, then adds a
 * listener that carries later changes to the bar. A fatal hit goes through Damagable::TakeDamages,
 * which reports the new health first and calls OnDeath afterwards.
 */
#include "core/crystal.h"

#include "core/game.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kDeathEffectLife = 1.4f;
constexpr float kLoseDelay = 1.5f;
}  // namespace

void Crystal::OnFirstFrame() {
  SetCurrentHealth(maxHealth);
  if (host::Slider* slider = _slider.Get()) {
    slider->SetMax(static_cast<float>(maxHealth));
    slider->SetValue(static_cast<float>(maxHealth));
  }
  // Added after the starting fill above, which would otherwise count as a change and already swap
  // the label for the bar.
  CurrentHealthChange.Add(*this, [this](int health) {
    host::Slider* slider = _slider.Get();
    if (!slider) return;
    if (!slider->Owner().ActiveInHierarchy()) {
      slider->Owner().SetActive(true);
      if (host::Text* label = _Text.Get()) label->Owner().SetActive(false);
    }
    slider->SetValue(static_cast<float>(health));
  });
}

void Crystal::TakeDamages(int damages) {
  // Hits after death are dropped, so they no longer move the bar.
  if (isAlive()) Damagable::TakeDamages(damages);
}

void Crystal::OnDeath() {
  if (auto* idle = Owner().GetInChildren<host::ParticleEffect>()) idle->Stop();

  host::Transform& self = GetTransform();
  if (_fxDeath && self.ChildCount() > 0) {
    host::SceneObject& effect = _fxDeath->Instantiate(
        GetWorld(), self.Child(0).Position(), host::EulerDegrees(-90, 0, 0));
    GetWorld().Destroy(effect, kDeathEffectLife);
  }
  if (self.ChildCount() > 1) self.Child(1).Owner().SetActive(false);

  InvokeCallback(kLoseDelay, [this] {
    if (Game* game = GAME()) game->Lose();
  });
}

}  // namespace shardkeep

/*
 * Turns an enemy's events into bars, particles and numbers, through listeners added once at
 * creation and kept across its pooled lives. The hit and spawn effects are replayed in place,
 * while damage numbers and the death burst are copied into the scene. The burst needs that, since
 * the enemy itself shrinks and is switched off soon after dying.
 */
#include "enemies/enemy_fx.h"

#include <string>

#include "enemies/enemy.h"
#include "enemies/floating_text.h"
#include "host/log.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kDeathFxLife = 1;
}  // namespace

void EnemyFx::OnCreated() {
  BrimBehaviour::OnCreated();
  _enemy = host::Ref<Enemy>(Get<Enemy>());
  Enemy* enemy = _enemy.Get();
  if (!enemy) {
    host::Log::Error("enemy effects on '" + Owner().Name() + "' find no enemy on their object");
    return;
  }
  if (host::Slider* slider = _slider.Get()) {
    // The maximum is read only here, so the settings must be assigned before the object is
    // created.
    if (enemy->settings)
      slider->SetMax(static_cast<float>(enemy->settings->health));
    else
      host::Log::Error("enemy '" + Owner().Name() + "' has no settings: its health bar has no "
                       "maximum");
  }

  // Pooled enemies keep these for their whole life; the owner check only matters once the
  // level and its pool are gone.
  enemy->onTakingDamage.Add(*this, [this](int damage) { ShowDamage(damage); });
  enemy->onSpawned.Add(*this, [this] { PlayFx(_spawnFx.Get()); });
  enemy->CurrentHealthChange.Add(*this, [this](int health) { UpdateHealthUI(health); });
  enemy->isDead.Add(*this, [this] { LeaveDeathFx(); });
}

void EnemyFx::PlayFx(host::ParticleEffect* fx) {
  if (!fx) return;
  if (!fx->Owner().ActiveInHierarchy()) fx->Owner().SetActive(true);
  fx->Play();
}

void EnemyFx::UpdateHealthUI(int health) {
  if (host::Slider* slider = _slider.Get()) slider->SetValue(static_cast<float>(health));
}

void EnemyFx::ShowDamage(int damage) {
  host::ParticleEffect* hit = _hitFx.Get();
  PlayFx(hit);
  if (!_floatingText) return;
  // The number appears at the hit effect, or at the enemy's own position when no effect is set.
  const host::Vec3 at = hit ? hit->GetTransform().Position() : GetTransform().Position();
  host::SceneObject& copy = _floatingText->Instantiate(GetWorld(), at, host::QuatIdentity());
  FloatingText* number = copy.Get<FloatingText>();
  if (!number) {
    host::Log::Error("floating text template '" + _floatingText->Name() +
                     "' has no FloatingText on its root");
    return;
  }
  number->SetText(std::to_string(damage));
  GetWorld().Destroy(*number, number->LifeTime);
}

// OnDeath raises isDead before it changes the state, so the burst is placed where the enemy fell,
// before the shrink and the return to the pool.
void EnemyFx::LeaveDeathFx() {
  if (!_deathFx) return;
  host::SceneObject& copy =
      _deathFx->Instantiate(GetWorld(), GetTransform().Position(), host::QuatIdentity());
  if (auto* burst = copy.GetInChildren<host::ParticleEffect>(true))
    GetWorld().Destroy(*burst, kDeathFxLife);
}

}  // namespace shardkeep

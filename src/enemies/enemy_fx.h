#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"
#include "host/template.h"

namespace host {
class ParticleEffect;
class Slider;
}  // namespace host

namespace shardkeep {

class Enemy;

// What the player sees of an enemy's health: the bar above it, the hit and spawn effects, the
// damage numbers and the death burst. It only listens; nothing of the game depends on it.
class EnemyFx : public BrimBehaviour {
 public:
  Enemy* enemy() const { return _enemy.Get(); }

  host::Ref<host::ParticleEffect> _hitFx;    // a child, played where the enemy is hit
  host::Ref<host::ParticleEffect> _spawnFx;  // a child, played at each spawn
  host::TemplateRef _deathFx;                // copied into the scene on death
  host::TemplateRef _floatingText;           // the damage number, carrying a FloatingText
  host::Ref<host::Slider> _slider;           // the health bar

 protected:
  void OnCreated() override;

 private:
  void PlayFx(host::ParticleEffect* fx);
  void UpdateHealthUI(int health);
  void ShowDamage(int damage);
  void LeaveDeathFx();

  host::Ref<Enemy> _enemy;
};

}  // namespace shardkeep

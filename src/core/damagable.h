#pragma once

#include "core/brim_behaviour.h"
#include "host/event.h"

namespace shardkeep {

// Integer health that turns a hit into death exactly once. Base of the hero, enemies, towers
// and the crystal, so all of them are attacked through TakeDamages.
class Damagable : public BrimBehaviour {
 public:
  int maxHealth() const { return maxMaxHealth; }
  int currentHealth() const { return _currentHealth; }
  // Not clamped; fires CurrentHealthChange only when the value changes.
  void SetCurrentHealth(int value);
  bool isAlive() const { return isAlive_; }

  host::Event<int> CurrentHealthChange;

  virtual void TakeDamages(int damages);

 protected:
  virtual void OnDeath() {}
  void SetIsAlive(bool alive) { isAlive_ = alive; }

  int maxMaxHealth = 0;

 private:
  int _currentHealth = 0;
  bool isAlive_ = true;
};

}  // namespace shardkeep

/*
 * Subtracts hits from health, tells listeners, then calls OnDeath when a living unit ends at zero
 * or below.
 */
#include "core/damagable.h"

namespace shardkeep {

void Damagable::SetCurrentHealth(int value) {
  if (value == _currentHealth) return;
  _currentHealth = value;
  CurrentHealthChange.Invoke(value);
}

void Damagable::TakeDamages(int damages) {
  SetCurrentHealth(_currentHealth - damages);
  if (_currentHealth <= 0 && isAlive_) {
    isAlive_ = false;
    OnDeath();
  }
}

}  // namespace shardkeep

#include "waves/spawner.h"

#include "host/routine.h"
#include "waves/wave_manager.h"

namespace shardkeep {

namespace {

// Owned by the spawner, so it never outlives it; `delay` is read afresh on every tick.
host::Routine SpawnLoop(Spawner& spawner) {
  for (;;) {
    spawner.onSpawn.Invoke();
    co_await host::WaitSeconds{spawner.delay};
  }
}

}  // namespace

void Spawner::SetActive(bool value) {
  if (value == _active) return;
  // The first tick runs inside this call, before the new value is stored.
  OnSetActive(value);
  _active = value;
  isActive.Invoke(value);
}

void Spawner::OnEnabled() {
  // No removal when disabled: the wave manager drops dead entries itself.
  WaveManager::AddSpawner(*this);
}

void Spawner::OnSetActive(bool value) {
  if (value)
    _spawnLoop = StartRoutine(SpawnLoop(*this));
  else
    _spawnLoop.Stop();
}

}  // namespace shardkeep

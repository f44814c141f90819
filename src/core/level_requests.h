#pragma once

#include <memory>

#include "host/event.h"
#include "host/math.h"
#include "host/world.h"

namespace shardkeep {

struct WaveSet;  // the wave manager's data

// What a level asks of the game above core. Each event is heard by the one behaviour whose job
// it is, which listens from its creation for as long as it lives. The world owns one.
struct LevelRequests {
  static LevelRequests& Of(host::World& world) { return world.Services().Owned<LevelRequests>(); }

  host::Event<std::shared_ptr<const WaveSet>> startWaveSet;  // the wave manager
  host::Event<> showRespawnCountdown;                         // the respawn countdown
  host::Event<host::Vec3, float> moveHeroTo;                  // the player: where, in seconds
  host::Event<> respawnHero;                                  // the player
};

}  // namespace shardkeep

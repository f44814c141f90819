#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "host/callback.h"
#include "host/routine.h"

namespace host {
class World;
}

namespace shardkeep {

// A restartable timer for code that is not a behaviour (states, mostly). It counts scaled frame
// time on the shared BrimUtils behaviour, so it keeps counting while its owner's object is
// disabled or back in a pool, and freezes with the game at a time scale of 0.
//   _cooldown.Start(world, settings.attackSpeed).OnComplete([this] { _canAttack = true; });
// Allocate one per owner and restart it; destroying it stops its count.
class Cooldown {
 public:
  Cooldown();
  ~Cooldown();
  Cooldown(Cooldown&& other);
  Cooldown& operator=(Cooldown&& other);
  Cooldown(const Cooldown&) = delete;
  Cooldown& operator=(const Cooldown&) = delete;

  static Cooldown New(host::World& world, float time, host::Callback<void()> onComplete);

  // Replaces any running count (neither of its actions runs) with a new one from 0. The first
  // step runs here: a time of 0 or less completes before this returns.
  Cooldown& Start(host::World& world, float time);
  void Kill();
  Cooldown& OnUpdate(host::Callback<void(float elapsed)> onUpdate);
  Cooldown& OnComplete(host::Callback<void()> onComplete);

  // The count last started; kept after it completes, cleared by Kill.
  const std::optional<host::RoutineHandle>& coroutine() const { return coroutine_; }
  bool Running() const { return coroutine_ && coroutine_->Running(); }

  // Shared with the running count, so that it sees actions attached after Start and survives
  // an action that replaces itself.
  struct Actions {
    std::shared_ptr<const host::Callback<void(float)>> onUpdate;
    std::shared_ptr<const host::Callback<void()>> onComplete;
    bool orphaned = false;  // the cooldown is gone: its actions may point at a dead owner
  };

 private:
  std::shared_ptr<Actions> actions_;
  std::optional<host::RoutineHandle> coroutine_;
  // Tells a Start that returns after a nested Start or Kill (from a completion that ran inside
  // it) not to overwrite the newer handle.
  unsigned generation_ = 0;
};

}  // namespace shardkeep

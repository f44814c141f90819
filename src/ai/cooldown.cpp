/*
 * Runs restartable game-time counts as routines on the shared BrimUtils behaviour. A Cooldown and
 * its routine share one Actions block, so actions attached after Start still reach a running
 * count. Start, Kill and moves raise a generation number, which tells a Start whether something
 * newer happened during its routine's first step.
 */
#include "ai/cooldown.h"

#include <utility>

#include "host/log.h"
#include "host/small_blocks.h"
#include "host/time.h"
#include "host/world.h"
#include "util/brim_utils.h"

namespace shardkeep {

namespace {

host::Routine Loop(std::shared_ptr<Cooldown::Actions> actions, const host::Time* clock,
                   float time) {
  float elapsed = 0;
  // With frames of 0.2 and a time of 0.5 the action sees 0.2, 0.4 and 0.6, so the last value may
  // overshoot.
  while (elapsed < time) {
    co_await host::EndOfFrame{};
    elapsed += clock->Delta();
    // Held by copy: the action may replace itself while it runs.
    if (auto onUpdate = actions->onUpdate) (*onUpdate)(elapsed);
  }
  if (actions->orphaned) co_return;  // destroyed by its own per-frame action
  if (auto onComplete = actions->onComplete)
    (*onComplete)();
  else
    host::Log::Error("a cooldown ran out with no completion action");
  co_await host::NextFrame{};
}

}  // namespace

Cooldown::Cooldown() : actions_(std::make_shared<Actions>()) {}

Cooldown::~Cooldown() {
  // Set before Kill: the destructor may run inside the count's own action, and the loop reads this
  // flag afterwards.
  actions_->orphaned = true;
  Kill();
}

// The source gets a fresh block and can be started again; the running count keeps the old one.
Cooldown::Cooldown(Cooldown&& other)
    : actions_(std::exchange(other.actions_, std::make_shared<Actions>())),
      coroutine_(std::exchange(other.coroutine_, std::nullopt)) {
  ++other.generation_;
}

Cooldown& Cooldown::operator=(Cooldown&& other) {
  if (this == &other) return *this;
  Kill();
  actions_ = std::exchange(other.actions_, std::make_shared<Actions>());
  coroutine_ = std::exchange(other.coroutine_, std::nullopt);
  ++other.generation_;
  return *this;
}

Cooldown Cooldown::New(host::World& world, float time, host::Callback<void()> onComplete) {
  Cooldown cooldown;
  // Attached before Start, because a time of 0 completes inside it.
  cooldown.OnComplete(std::move(onComplete));
  cooldown.Start(world, time);
  return cooldown;
}

Cooldown& Cooldown::Start(host::World& world, float time) {
  if (coroutine_) coroutine_->Stop();
  const unsigned generation = ++generation_;
  BrimUtils* utils = BrimUtils::Instance(world);
  if (!utils) {
    host::Log::Error("a cooldown cannot start: there is no BrimUtils");
    coroutine_.reset();
    return *this;
  }
  host::RoutineHandle handle =
      utils->StartRoutine(Loop(actions_, &utils->GetWorld().GetTime(), time));
  // If the completion of generation 1 restarted the cooldown, generation_ is now 2 and the inner
  // handle stays.
  if (generation == generation_) coroutine_ = std::move(handle);
  return *this;
}

void Cooldown::Kill() {
  // Raised even without a handle, since a Start still in its first step has not stored one yet.
  ++generation_;
  if (!coroutine_) return;
  coroutine_->Stop();
  coroutine_.reset();
}

// Actions are set with every attack: kept in recycled blocks, not fresh heap each time.
Cooldown& Cooldown::OnUpdate(host::Callback<void(float elapsed)> onUpdate) {
  actions_->onUpdate =
      onUpdate ? host::small_blocks::MakeShared<const host::Callback<void(float)>>(
                     std::move(onUpdate))
               : nullptr;
  return *this;
}

Cooldown& Cooldown::OnComplete(host::Callback<void()> onComplete) {
  actions_->onComplete =
      onComplete
          ? host::small_blocks::MakeShared<const host::Callback<void()>>(std::move(onComplete))
          : nullptr;
  return *this;
}

}  // namespace shardkeep

/*
 * Gives behaviours their world's services, delayed calls and screen ratios. The static getters
 * look a type up in the world's service table; the member forms forward to them with the
 * behaviour's own world. A quit notice sets a flag that the destruction handler reads, so OnQuit
 * has to arrive before OnDestroyed for the hook to be skipped.
 */
#include "core/brim_behaviour.h"

#include "host/world.h"

namespace shardkeep {

namespace {

constexpr float kReferenceWidth = 1248;
constexpr float kReferenceHeight = 2688;

// Takes its parameters by value, so the suspended coroutine keeps its own copy of the lambda after
// InvokeCallback has returned.
host::Routine CallLater(float delay, bool realTime, std::function<void()> lambda) {
  if (realTime)
    co_await host::WaitRealSeconds{delay};
  else
    co_await host::WaitSeconds{delay};
  lambda();
}

}  // namespace

Game* BrimBehaviour::GAME(const host::World& world) { return world.Services().Get<Game>(); }
DataManager* BrimBehaviour::DATAMANAGER(const host::World& world) {
  return world.Services().Get<DataManager>();
}
ResourcesManager* BrimBehaviour::RESOURCESMANAGER(const host::World& world) {
  return world.Services().Get<ResourcesManager>();
}
BrimManager* BrimBehaviour::BRIMMANAGER(const host::World& world) {
  return world.Services().Get<BrimManager>();
}
Player* BrimBehaviour::PLAYER(const host::World& world) { return world.Services().Get<Player>(); }
Cam* BrimBehaviour::CAM(const host::World& world) { return world.Services().Get<Cam>(); }

bool BrimBehaviour::IsInit(const host::World& world) {
  return GAME(world) && DATAMANAGER(world) && RESOURCESMANAGER(world) && PLAYER(world) &&
         CAM(world);
}

void BrimBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  StartRoutine(CallLater(delay, unscaleTIme, std::move(lambda)));
}

// A ratio to the reference width: a screen 624 pixels wide gives 0.5.
float BrimBehaviour::ScreenScaleW() const { return GetWorld().ScreenSize().x / kReferenceWidth; }
float BrimBehaviour::ScreenScaleH() const { return GetWorld().ScreenSize().y / kReferenceHeight; }

void BrimBehaviour::OnQuit() { isQuitting_ = true; }

void BrimBehaviour::OnDestroyed() {
  if (!isQuitting_) OnDestroyNotQuitting();
}

}  // namespace shardkeep

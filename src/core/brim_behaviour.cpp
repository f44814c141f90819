#include "core/brim_behaviour.h"

#include "core/brim_manager.h"
#include "core/data_manager.h"
#include "core/game.h"
#include "hero/cam.h"
#include "host/world.h"
#include "loading/resources_manager.h"
#include "towers/player.h"

namespace shardkeep {

namespace {

constexpr float kReferenceWidth = 1248;
constexpr float kReferenceHeight = 2688;

host::Routine CallLater(float delay, bool realTime, std::function<void()> lambda) {
  if (realTime)
    co_await host::WaitRealSeconds{delay};
  else
    co_await host::WaitSeconds{delay};
  lambda();
}

template <class T>
void FillSlot(host::Ref<T>& slot, host::SceneObject& root) {
  if (!slot) slot = host::Ref<T>(root.GetInChildren<T>(true));
}

}  // namespace

bool BrimBehaviour::IsInit() { return game_ && dataManager_ && resourcesManager_ && player_ && cam_; }

void BrimBehaviour::OnCreated() {
  brimManager_ = host::Ref<BrimManager>(BrimManager::Instance());
  if (IsInit()) return;
  FillRegistry();
}

void BrimBehaviour::FillRegistry() {
  // Only the active scene: members live in the home scene, never in a map loaded beside it.
  for (host::SceneObject* root : GetWorld().ActiveScene().Roots()) {
    FillSlot(game_, *root);
    FillSlot(dataManager_, *root);
    FillSlot(resourcesManager_, *root);
    FillSlot(player_, *root);
    FillSlot(cam_, *root);
    if (IsInit()) return;
  }
}

void BrimBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
  StartRoutine(CallLater(delay, unscaleTIme, std::move(lambda)));
}

float BrimBehaviour::ScreenScaleW() const { return GetWorld().ScreenSize().x / kReferenceWidth; }
float BrimBehaviour::ScreenScaleH() const { return GetWorld().ScreenSize().y / kReferenceHeight; }

void BrimBehaviour::OnQuit() { isQuitting_ = true; }

void BrimBehaviour::OnDestroyed() {
  if (!isQuitting_) OnDestroyNotQuitting();
}

}  // namespace shardkeep

/*
 * Follows the coin balance and animates the counter's text on each update. The listener picks a
 * pulse scale by comparing with the last amount, and UpdateText plays the pulse in two tweens,
 * swapping the number between them.
 */
#include "menus/menu_info.h"

#include <string>

#include "core/data_manager.h"
#include "host/tween.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kGainScale = 0.8f;
constexpr float kLossScale = 1.2f;
constexpr float kPulseSpeed = 0.25f;
}  // namespace

void MenuInfo::OnCreated() {
  BrimBehaviour::OnCreated();
  if (host::Text* text = tCoin.Get()) text->text = "0";
  if (DataManager* data = DATAMANAGER())
    data->onCoinUpdated.Add(*this, [this](int amount) { OnCoinUpdated(amount); });
}

void MenuInfo::OnCoinUpdated(int amount) {
  // _prev must still hold the old amount here: 200 to 150 pulses to 1.2, 150 to 180 to 0.8.
  UpdateText(amount, _prev < amount ? kGainScale : kLossScale, kPulseSpeed);
  _prev = amount;
}

void MenuInfo::UpdateText(int amount, float scale, float speed) {
  host::Text* text = tCoin.Get();
  if (!text) return;
  host::Transform& transform = text->GetTransform();
  host::TweenSystem& tweens = GetWorld().Tweens();
  // A change mid-pulse cuts the old pulse short; its pending value is dropped with it.
  tweens.Kill(host::TweenTarget(transform));
  transform.SetLocalScale(host::Vec3(1));
  // After an interrupted pulse _prev already holds that pulse's amount, so the text catches up
  // before the new one starts.
  text->text = std::to_string(_prev);
  const float half = speed * 0.5f;
  host::Ref<host::Text> textRef = tCoin;
  tweens.ScaleTo(transform, scale, half)
      .SetEase(host::Ease::Linear)
      .OnComplete([&tweens, textRef, amount, half] {
        // The text may be gone by the halfway point, hence the second lookup.
        host::Text* shown = textRef.Get();
        if (!shown) return;
        shown->text = std::to_string(amount);
        tweens.ScaleTo(shown->GetTransform(), 1.0f, half).SetEase(host::Ease::Linear);
      });
}

}  // namespace shardkeep

/*
 * Runs the respawn countdown as an integer tween that rewrites the text and hides the screen at
 * the end. A respawn request or a direct Display starts it, and Stop ends it early.
 */
#include "menus/dead_timer.h"

#include <string>

#include "core/level_requests.h"
#include "host/tween.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr int kCountFrom = 3;
constexpr float kCountTime = 3.0f;
}  // namespace

void DeadTimer::OnCreated() {
  AMenu::OnCreated();
  GetWorld().Services().Set(this);
  // The last one made counts down, as Instance says.
  LevelRequests::Of(GetWorld()).showRespawnCountdown.Add(*this, [this] {
    if (Instance(GetWorld()) == this) Display();
  });
  Hide();
}

void DeadTimer::Display() {
  // An older count would end this one early.
  _countdown.Kill(false);
  AMenu::Display();
  ShowCount(kCountFrom);
  // Linear easing moves the value evenly, 3 to 0 in 3 s, so it drops by one per second.
  _countdown =
      GetWorld()
          .Tweens()
          .IntTo(kCountFrom, 0, kCountTime, [this](int count) { ShowCount(count); }, host::TweenTarget(*this))
          .SetEase(host::Ease::Linear)
          .OnComplete([this] { Hide(); });
}

void DeadTimer::Stop() {
  // Killed before hiding, so no tween keeps running behind a hidden screen.
  _countdown.Kill(false);
  Hide();
}

void DeadTimer::ShowCount(int count) {
  if (host::Text* text = _Text.Get()) text->text = "Respawn in " + std::to_string(count) + "...";
}

}  // namespace shardkeep

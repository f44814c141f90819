#include "host/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/log.h"
#include "host/small_blocks.h"

namespace host {

namespace detail {

struct TweenState {
  Callback<void(float)> apply;  // takes eased progress: 0 = start value, 1 = end value
  Callback<void()> onUpdate;
  Callback<void()> onComplete;
  unsigned onUpdateVersion = 0;  // lets a running OnUpdate replace itself
  TweenTarget target;
  float duration = 0;
  float delay = 0;
  float elapsed = 0;  // within the current loop
  int loops = 1;      // -1: forever
  long long loop = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  bool realTime = false;
  bool active = true;
  unsigned long long order = 0;  // start order, within its system
};

}  // namespace detail

namespace {

using detail::TweenState;

float CheckedSeconds(float seconds, const char* what) {
  if (std::isfinite(seconds) && seconds >= 0) return seconds;
  Log::Error(std::string("tween ") + what +
             " must be a finite number of seconds of at least 0, not " + std::to_string(seconds) +
             "; using 0");
  return 0;
}

// Exact at both ends, so a finished tween sits precisely on its end (or start) value.
template <class T>
T Blend(const T& from, const T& to, float t) {
  if (t == 0) return from;
  if (t == 1) return to;
  return from + (to - from) * t;
}

Color Blend(const Color& from, const Color& to, float t) {
  return Color{Blend(from.r, to.r, t), Blend(from.g, to.g, t), Blend(from.b, to.b, t),
               Blend(from.a, to.a, t)};
}

void CallUpdate(TweenState& state) {
  if (!state.onUpdate) return;
  // Moved out while it runs, so the callback may replace or clear itself through its handle.
  Callback<void()> call = std::move(state.onUpdate);
  const unsigned version = state.onUpdateVersion;
  call();
  if (state.onUpdateVersion == version) state.onUpdate = std::move(call);
}

// Where the last loop ends: the start value after an even number of yoyo loops.
float FinalProgress(const TweenState& state) {
  if (state.loopType == LoopType::Yoyo && state.loops > 0 && state.loops % 2 == 0) return 0;
  return 1;
}

void Finish(TweenState& state) {
  state.active = false;  // from here on kills and setters are no-ops, so OnComplete runs once
  if (!state.target.IsAlive()) return;
  state.apply(FinalProgress(state));
  CallUpdate(state);
  Callback<void()> done = std::move(state.onComplete);
  if (done) done();
}

void Step(TweenState& state, float delta) {
  if (!state.active) return;
  if (!state.target.IsAlive()) {
    state.active = false;
    return;
  }
  if (!(delta > 0)) delta = 0;
  if (state.delay > 0) {
    if (delta < state.delay) {
      state.delay -= delta;
      return;
    }
    delta -= state.delay;
    state.delay = 0;
  }
  const bool forever = state.loops < 0;
  if (state.duration <= 0) {
    if (!forever) return Finish(state);
    ++state.loop;  // an endless zero-length tween lands on a loop end each frame
    const bool back = state.loopType == LoopType::Yoyo && state.loop % 2 == 0;
    state.apply(back ? 0.f : 1.f);
    return CallUpdate(state);
  }
  if (delta == 0) return;  // frozen clock: nothing moves, nothing is reported

  state.elapsed += delta;
  if (state.elapsed >= state.duration) {
    const long long whole = static_cast<long long>(std::floor(state.elapsed / state.duration));
    if (!forever && state.loop + whole >= state.loops) return Finish(state);
    state.loop = forever ? (state.loop + whole) % 2 : state.loop + whole;  // yoyo needs parity
    state.elapsed = std::clamp(state.elapsed - static_cast<float>(whole) * state.duration, 0.f,
                               state.duration);
  }
  float progress = std::min(state.elapsed / state.duration, 1.f);
  if (state.loopType == LoopType::Yoyo && state.loop % 2 == 1) progress = 1 - progress;
  state.apply(EaseValue(state.ease, progress));
  CallUpdate(state);
}

}  // namespace

// ---- TweenHandle ----

std::shared_ptr<TweenState> TweenHandle::Live() const {
  auto state = state_.lock();
  return state && state->active ? state : nullptr;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (auto state = Live()) state->ease = ease;
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  if (auto state = Live()) {
    if (count < -1) {
      Log::Error("tween loop count " + std::to_string(count) +
                 " is not valid (-1 is forever); looping forever");
      count = -1;
    }
    state->loops = count == 0 ? 1 : count;
    state->loopType = type;
  }
  return *this;
}

TweenHandle TweenHandle::OnUpdate(Callback<void()> call) const {
  if (auto state = Live()) {
    state->onUpdate = std::move(call);
    ++state->onUpdateVersion;
  }
  return *this;
}

TweenHandle TweenHandle::OnComplete(Callback<void()> call) const {
  if (auto state = Live()) state->onComplete = std::move(call);
  return *this;
}

TweenHandle TweenHandle::SetRealTime(bool realTime) const {
  if (auto state = Live()) state->realTime = realTime;
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  if (auto state = Live()) state->delay = CheckedSeconds(seconds, "delay");
  return *this;
}

void TweenHandle::Kill(bool complete) const {
  auto state = Live();
  if (!state) return;
  if (complete) Finish(*state);
  else state->active = false;
}

bool TweenHandle::IsActive() const {
  auto state = Live();
  return state && state->target.IsAlive();
}

// ---- TweenSystem ----

TweenSystem::TweenSystem() = default;

TweenSystem::~TweenSystem() {
  // Handles kept elsewhere must read inactive even while they still share a state.
  for (auto& state : tweens_) state->active = false;
}

TweenHandle TweenSystem::Start(float duration, TweenTarget target,
                               Callback<void(float)> apply) {
  auto state = small_blocks::MakeShared<TweenState>();
  state->duration = CheckedSeconds(duration, "duration");
  state->target = std::move(target);
  state->apply = std::move(apply);
  state->order = started_++;
  if (!state->target.Empty()) byTarget_[state->target.Key()].push_back(state.get());
  tweens_.push_back(state);
  return TweenHandle(state);
}

TweenHandle TweenSystem::MoveTo(Transform& transform, const Vec3& worldPosition, float duration) {
  const Vec3 from = transform.Position();
  Transform* self = &transform;  // used only while the target is alive
  return Start(duration, transform, [self, from, worldPosition](float t) {
    self->SetPosition(Blend(from, worldPosition, t));
  });
}

TweenHandle TweenSystem::ScaleTo(Transform& transform, const Vec3& localScale, float duration) {
  const Vec3 from = transform.LocalScale();
  Transform* self = &transform;
  return Start(duration, transform, [self, from, localScale](float t) {
    self->SetLocalScale(Blend(from, localScale, t));
  });
}

TweenHandle TweenSystem::ScaleTo(Transform& transform, float uniformScale, float duration) {
  return ScaleTo(transform, Vec3(uniformScale), duration);
}

TweenHandle TweenSystem::LookAt(Transform& transform, const Vec3& worldPoint, float duration,
                                const Vec3& up) {
  const Quat from = transform.Rotation();
  const Vec3 direction = worldPoint - transform.Position();
  // Looking at its own position has no direction: the tween holds the current rotation.
  const Quat to = glm::length(direction) < 1e-6f ? from : LookRotation(direction, up);
  Transform* self = &transform;
  return Start(duration, transform, [self, from, to](float t) {
    if (t == 0) self->SetRotation(from);
    else if (t == 1) self->SetRotation(to);
    else self->SetRotation(glm::slerp(from, to, t));
  });
}

TweenHandle TweenSystem::ColorTo(Callback<Color()> get, Callback<void(const Color&)> set,
                                 const Color& to,
                                 float duration, TweenTarget target) {
  const Color from = get ? get() : to;
  return Start(duration, std::move(target), [set = std::move(set), from, to](float t) {
    if (set) set(Blend(from, to, t));
  });
}

TweenHandle TweenSystem::FloatTo(float from, float to, float duration,
                                 Callback<void(float)> set, TweenTarget target) {
  return Start(duration, std::move(target), [set = std::move(set), from, to](float t) {
    if (set) set(Blend(from, to, t));
  });
}

TweenHandle TweenSystem::IntTo(int from, int to, float duration, Callback<void(int)> set,
                               TweenTarget target) {
  return Start(duration, std::move(target), [set = std::move(set), from, to](float t) {
    const double value = from + (static_cast<double>(to) - from) * t;
    if (set) set(static_cast<int>(std::lround(value)));
  });
}

void TweenSystem::Advance(float scaledDelta, float realDelta) {
  if (advancing_) {
    Log::Error("tweens cannot be advanced from inside a tween callback; ignored");
    return;
  }
  advancing_ = true;
  ++walking_;
  // Only the tweens that exist now take part; the list may grow while callbacks run.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenState> state = tweens_[i];  // keeps it alive through its callbacks
    Step(*state, state->realTime ? realDelta : scaledDelta);
  }
  --walking_;
  advancing_ = false;
  Sweep();
}

int TweenSystem::Kill(const TweenTarget& target, bool complete) {
  if (target.Empty()) return 0;
  const auto found = byTarget_.find(target.Key());
  if (found == byTarget_.end()) return 0;
  int killed = 0;
  ++walking_;
  // Stable while walking: nothing is swept, and completions only append to it.
  std::vector<TweenState*>& own = found->second;
  const unsigned long long before = started_;  // tweens started by completions survive
  for (std::size_t i = 0; i < own.size(); ++i) {
    // tweens_ keeps every entry alive until a sweep, which waits for this walk.
    TweenState& state = *own[i];
    if (state.order >= before) break;
    if (!state.active) continue;
    if (!state.target.IsAlive()) {
      state.active = false;
      continue;
    }
    ++killed;
    if (complete) Finish(state);
    else state.active = false;
  }
  --walking_;
  // Killed entries are swept at the next Advance: sweeping here would walk every tween on each
  // kill.
  return killed;
}

int TweenSystem::Count(const TweenTarget& target) const {
  if (target.Empty()) return 0;
  const auto found = byTarget_.find(target.Key());
  if (found == byTarget_.end()) return 0;
  return static_cast<int>(
      std::count_if(found->second.begin(), found->second.end(), [](const TweenState* state) {
        return state->active && state->target.IsAlive();
      }));
}

int TweenSystem::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& state) {
    return state->active && state->target.IsAlive();
  }));
}

void TweenSystem::Clear() {
  for (auto& state : tweens_) state->active = false;
  Sweep();
}

void TweenSystem::Sweep() {
  if (walking_ > 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    TweenState& state = *tweens_[i];
    if (!state.active) {
      Unindex(state);
      continue;
    }
    if (kept != i) tweens_[kept] = std::move(tweens_[i]);
    ++kept;
  }
  tweens_.resize(kept);
}

void TweenSystem::Unindex(const TweenState& state) {
  if (state.target.Empty()) return;
  const auto found = byTarget_.find(state.target.Key());
  if (found == byTarget_.end()) return;
  std::erase(found->second, &state);
  if (found->second.empty()) byTarget_.erase(found);
}

}  // namespace host

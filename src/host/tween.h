#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/callback.h"
#include "host/ease.h"
#include "host/math.h"
#include "host/object.h"
#include "host/scene.h"

namespace host {

enum class LoopType {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // loops alternate direction; two loops go there and back
};

// The engine object a tween animates, used to kill or count tweens by target. A tween whose
// target has been destroyed stops silently. Any type with a LifeOf overload can be a target:
// engine objects, their components, transforms.
class TweenTarget {
 public:
  TweenTarget() = default;
  TweenTarget(std::nullptr_t) {}
  template <class T>
    requires requires(const T& t) { LifeOf(t); }
  TweenTarget(const T& target) : key_(KeyOf(target)), life_(LifeOf(target)) {
    detail::Retain(life_);
  }
  template <class T>
    requires requires(const T& t) { LifeOf(t); }
  TweenTarget(const T* target) {
    if (!target) return;
    key_ = KeyOf(*target);
    life_ = LifeOf(*target);
    detail::Retain(life_);
  }
  // A handle whose object is gone names no target.
  template <class T>
    requires requires(const T& t) { LifeOf(t); }
  TweenTarget(const Ref<T>& ref) : TweenTarget(ref.Get()) {}
  TweenTarget(const TweenTarget& other) : key_(other.key_), life_(other.life_) {
    detail::Retain(life_);
  }
  TweenTarget& operator=(TweenTarget other) noexcept {
    std::swap(key_, other.key_);
    std::swap(life_, other.life_);
    return *this;
  }
  ~TweenTarget() { detail::Release(life_); }

  bool Empty() const { return key_ == nullptr; }
  // Empty targets count as alive: nothing of theirs can be destroyed.
  bool IsAlive() const { return !life_ || life_->alive; }
  bool SameAs(const TweenTarget& other) const { return key_ && key_ == other.key_; }
  const void* Key() const { return key_; }

 private:
  // Every engine object is keyed by its Object base, so a component named through a derived
  // or a base type is the same target.
  template <class T>
  static const void* KeyOf(const T& target) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<const Object*>(&target);
    else return &target;
  }

  const void* key_ = nullptr;
  detail::Life* life_ = nullptr;
};

namespace detail {
struct TweenState;
}

// Handle to a started tween. Small and copyable; once the tween finished or was killed it reads
// inactive and its setters do nothing. Setters return the handle for chaining.
class TweenHandle {
 public:
  TweenHandle() = default;

  TweenHandle SetEase(Ease ease) const;
  // count -1 loops forever; 0 and 1 both play once.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  // Called after each change of the value, the last one included.
  TweenHandle OnUpdate(Callback<void()> call) const;
  // Called once, after the last OnUpdate, when the tween ends by itself or by Kill(true).
  TweenHandle OnComplete(Callback<void()> call) const;
  // Real time runs on while the time scale is 0.
  TweenHandle SetRealTime(bool realTime = true) const;
  // Seconds (of the tween's clock) before it starts moving. The start value is still taken
  // when the tween is started.
  TweenHandle SetDelay(float seconds) const;

  // complete=true jumps to the end value and calls OnUpdate, then OnComplete; false calls
  // nothing and leaves the value where it is.
  void Kill(bool complete = false) const;
  bool IsActive() const;

 private:
  friend class TweenSystem;
  explicit TweenHandle(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TweenState> Live() const;

  std::weak_ptr<detail::TweenState> state_;
};

// Runs every tween of one world. Start values are taken at the starting call; a tween started
// while tweens advance first moves on the next Advance. Tweens run on game time unless set to
// real time. The default ease is kDefaultEase.
class TweenSystem {
 public:
  TweenSystem();
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // ---- starters; a transform tween has its transform as target ----
  TweenHandle MoveTo(Transform& transform, const Vec3& worldPosition, float duration);
  TweenHandle ScaleTo(Transform& transform, const Vec3& localScale, float duration);
  TweenHandle ScaleTo(Transform& transform, float uniformScale, float duration);
  // Turns the world rotation towards LookRotation(point - position), both taken now.
  TweenHandle LookAt(Transform& transform, const Vec3& worldPoint, float duration,
                     const Vec3& up = kVecUp);
  TweenHandle ColorTo(Callback<Color()> get, Callback<void(const Color&)> set, const Color& to,
                      float duration, TweenTarget target = {});
  TweenHandle FloatTo(float from, float to, float duration, Callback<void(float)> set,
                      TweenTarget target = {});
  // The value is rounded to the nearest integer (halves away from zero).
  TweenHandle IntTo(int from, int to, float duration, Callback<void(int)> set,
                    TweenTarget target = {});

  // Once a frame. Callbacks may start and kill tweens, this one included.
  void Advance(float scaledDelta, float realDelta);

  // Kills every running tween with this target; returns how many. An empty target kills none.
  int Kill(const TweenTarget& target, bool complete = false);
  int Count(const TweenTarget& target) const;
  int ActiveCount() const;
  // Kills everything without completing.
  void Clear();

 private:
  TweenHandle Start(float duration, TweenTarget target, Callback<void(float)> apply);
  void Sweep();
  void Unindex(const detail::TweenState& state);

  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  // The tweens of each target in start order, so that a kill (one per attack) visits only its
  // target's. Entries leave with their tween, when it is swept from tweens_.
  std::unordered_map<const void*, std::vector<detail::TweenState*>> byTarget_;
  unsigned long long started_ = 0;
  int walking_ = 0;  // loops over tweens_ in progress; entries are only erased at 0
  bool advancing_ = false;
};

}  // namespace host

#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/small_blocks.h"

namespace host {

class Behaviour;
class RoutineScheduler;
class Time;

namespace detail {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until };

struct RoutineState {
  std::coroutine_handle<> handle;
  Behaviour* owner = nullptr;
  RoutineScheduler* scheduler = nullptr;
  WaitKind wait = WaitKind::None;
  double wakeAt = 0;
  long long suspendedFrame = 0;
  std::function<bool()> until;
  bool running = false;  // inside a resume right now
  bool stopped = false;
  bool finished = false;
};

}  // namespace detail

// Return type of a routine: a C++20 coroutine that a behaviour starts with StartRoutine.
//   host::Routine Blink() { for (;;) { Toggle(); co_await host::WaitSeconds{0.5f}; } }
class Routine {
 public:
  struct promise_type {
    std::shared_ptr<detail::RoutineState> state;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come and go with every cooldown and wait: recycled rather than asked of the heap.
    static void* operator new(std::size_t size) { return small_blocks::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      small_blocks::Free(frame, size);
    }
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// Handle to a started routine. Reads as not running once it finished or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool Running() const;
  explicit operator bool() const { return !state_.expired(); }
  void Stop();

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> state) : state_(std::move(state)) {}
  std::weak_ptr<detail::RoutineState> state_;
};

namespace detail {
void Suspend(std::coroutine_handle<Routine::promise_type> handle, WaitKind kind, double seconds,
             std::function<bool()> until = {});
}

// Awaitables. Every wait ends no earlier than the next frame, even a wait of 0 seconds.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::Suspend(h, detail::WaitKind::GameSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::Suspend(h, detail::WaitKind::RealSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::Suspend(h, detail::WaitKind::NextFrame, 0);
  }
  void await_resume() const noexcept {}
};

// Resumes after drawing, at the end of the current frame.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::Suspend(h, detail::WaitKind::EndOfFrame, 0);
  }
  void await_resume() const noexcept {}
};

// Checked once per frame, with the other waits; resumes on the first frame it holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    detail::Suspend(h, detail::WaitKind::Until, 0, condition);
  }
  void await_resume() const noexcept {}
};

// Runs the routines of one world.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now, inside this call.
  RoutineHandle Start(Behaviour* owner, Routine routine);
  void Stop(const std::shared_ptr<detail::RoutineState>& state);
  void StopAllOf(const Behaviour* owner);

  // Frame step: routines waiting a frame, seconds or a condition.
  void ResumeWaiting();
  // End of frame: routines waiting for it.
  void ResumeEndOfFrame();

  std::size_t WaitingCount() const;

 private:
  friend void detail::Suspend(std::coroutine_handle<Routine::promise_type>, detail::WaitKind,
                              double, std::function<bool()>);
  void Resume(std::shared_ptr<detail::RoutineState>& state);
  bool Due(const detail::RoutineState& state) const;
  void Destroy(const std::shared_ptr<detail::RoutineState>& state);

  const Time& time_;
  std::vector<std::shared_ptr<detail::RoutineState>> waiting_;
  std::vector<std::shared_ptr<detail::RoutineState>> endOfFrame_;
  std::vector<std::shared_ptr<detail::RoutineState>> scratch_;
  std::vector<std::shared_ptr<detail::RoutineState>> kept_;
  std::vector<detail::RoutineState*> running_;
};

}  // namespace host

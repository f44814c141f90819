#include "host/routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/log.h"
#include "host/scene.h"
#include "host/time.h"

namespace host {

namespace {
constexpr double kClockSlack = 1e-6;  // frame deltas summed in floating point drift a little
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine stopped by an error: ") + e.what());
  } catch (...) {
    Log::Error("routine stopped by an unknown error");
  }
}

bool RoutineHandle::Running() const {
  auto state = state_.lock();
  return state && !state->finished && !state->stopped;
}

void RoutineHandle::Stop() {
  if (auto state = state_.lock()) state->scheduler->Stop(state);
}

namespace detail {
void Suspend(std::coroutine_handle<Routine::promise_type> handle, WaitKind kind, double seconds,
             std::function<bool()> until) {
  const std::shared_ptr<RoutineState>& state = handle.promise().state;
  RoutineScheduler& scheduler = *state->scheduler;
  state->wait = kind;
  state->suspendedFrame = scheduler.time_.FrameCount();
  state->until = std::move(until);
  if (kind == WaitKind::GameSeconds) state->wakeAt = scheduler.time_.FrameNow() + seconds;
  if (kind == WaitKind::RealSeconds) state->wakeAt = scheduler.time_.RealNow() + seconds;
  // Filed by the resume that is running this step, which moves its own reference into the
  // list: nothing runs between this suspension and that resume's return.
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
  for (auto& list : {&waiting_, &endOfFrame_}) {
    auto states = std::move(*list);
    for (auto& state : states) Destroy(state);
  }
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  auto handle = routine.Release();
  if (!handle) return {};
  auto state = small_blocks::MakeShared<detail::RoutineState>();
  state->handle = handle;
  state->owner = owner;
  state->scheduler = this;
  handle.promise().state = state;
  if (owner) ++owner->routineCount_;
  RoutineHandle result(state);
  Resume(state);
  return result;
}

// `state` is the caller's reference, which outlives the frame's own: the step runs without
// copying it, and a routine that suspends again has it moved into the list it waits in.
void RoutineScheduler::Resume(std::shared_ptr<detail::RoutineState>& state) {
  detail::RoutineState& routine = *state;
  routine.wait = detail::WaitKind::None;
  routine.running = true;
  running_.push_back(&routine);
  routine.handle.resume();
  running_.pop_back();
  routine.running = false;
  if (routine.handle.done() || routine.stopped) {
    Destroy(state);
    return;
  }
  if (routine.wait == detail::WaitKind::EndOfFrame)
    endOfFrame_.push_back(std::move(state));
  else if (routine.wait != detail::WaitKind::None)
    waiting_.push_back(std::move(state));
}

void RoutineScheduler::Destroy(const std::shared_ptr<detail::RoutineState>& state) {
  if (state->finished) return;
  state->finished = true;
  if (state->owner) --state->owner->routineCount_;
  state->owner = nullptr;
  auto handle = std::exchange(state->handle, {});
  if (handle) handle.destroy();
}

void RoutineScheduler::Stop(const std::shared_ptr<detail::RoutineState>& state) {
  if (state->finished) return;
  state->stopped = true;
  if (!state->running) Destroy(state);
}

void RoutineScheduler::StopAllOf(const Behaviour* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (detail::RoutineState* running : running_)
    if (running->owner == owner) running->stopped = true;
  // The lists being walked by a resume pass count too: their routines have not run yet.
  for (auto* list : {&waiting_, &endOfFrame_, &scratch_, &kept_}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      // Entries a pass already moved on are empty.
      auto state = (*list)[i];
      if (state && state->owner == owner && !state->running) Stop(state);
    }
  }
}

bool RoutineScheduler::Due(const detail::RoutineState& state) const {
  if (state.suspendedFrame >= time_.FrameCount()) return false;
  switch (state.wait) {
    case detail::WaitKind::NextFrame:
      return true;
    case detail::WaitKind::GameSeconds:
      return time_.FrameNow() + kClockSlack >= state.wakeAt;
    case detail::WaitKind::RealSeconds:
      return time_.RealNow() + kClockSlack >= state.wakeAt;
    case detail::WaitKind::Until:
      return !state.until || state.until();
    default:
      return false;
  }
}

void RoutineScheduler::ResumeWaiting() {
  scratch_.clear();
  scratch_.swap(waiting_);
  kept_.clear();
  for (auto& state : scratch_) {
    if (state->finished) continue;
    if (Due(*state))
      Resume(state);
    else
      kept_.push_back(std::move(state));
  }
  // Routines still waiting keep their place ahead of those that just suspended again.
  kept_.insert(kept_.end(), std::make_move_iterator(waiting_.begin()),
               std::make_move_iterator(waiting_.end()));
  waiting_.swap(kept_);
  kept_.clear();
  scratch_.clear();
}

void RoutineScheduler::ResumeEndOfFrame() {
  scratch_.clear();
  scratch_.swap(endOfFrame_);
  for (auto& state : scratch_) {
    if (!state->finished) Resume(state);
  }
  scratch_.clear();
}

std::size_t RoutineScheduler::WaitingCount() const {
  std::size_t n = 0;
  for (auto* list : {&waiting_, &endOfFrame_})
    for (const auto& state : *list)
      if (!state->finished) ++n;
  return n;
}

}  // namespace host

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "host/object.h"

namespace host {

using ListenerToken = std::uint64_t;

// A listener list. Listeners run synchronously in the order they were added. Adding or removing
// listeners while the event is being invoked is safe: the running invoke sees the listeners that
// were there when it began, minus those removed meanwhile.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerToken Add(Listener listener) { return AddBound(nullptr, std::move(listener)); }

  // The listener is skipped once `owner` has been destroyed.
  ListenerToken Add(const Object& owner, Listener listener) {
    return AddBound(LifeOf(owner), std::move(listener));
  }

  bool Remove(ListenerToken token) {
    for (auto& entry : entries_) {
      if (entry.token == token && !entry.removed) {
        entry.removed = true;
        ++removedCount_;
        Compact();
        return true;
      }
    }
    return false;
  }

  void RemoveAll() {
    for (auto& entry : entries_) {
      if (!entry.removed) {
        entry.removed = true;
        ++removedCount_;
      }
    }
    Compact();
  }

  void Invoke(Args... args) {
    ++depth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // A deque keeps references valid while listeners add to it.
      Entry& entry = entries_[i];
      if (entry.removed) continue;
      if (entry.owner && !entry.owner->alive) {
        entry.removed = true;
        ++removedCount_;
        continue;
      }
      entry.listener(args...);
    }
    --depth_;
    Compact();
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& entry : entries_)
      if (!entry.removed && (!entry.owner || entry.owner->alive)) ++n;
    return n;
  }

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    for (auto& entry : entries_) detail::Release(entry.owner);
  }

 private:
  struct Entry {
    ListenerToken token;
    Listener listener;
    detail::Life* owner;
    bool removed;
  };

  ListenerToken AddBound(detail::Life* owner, Listener listener) {
    // Listeners of destroyed owners are otherwise dropped only by an invoke: an event that
    // seldom fires (the joystick's, untouched for a whole session) would keep one for every
    // owner that ever listened.
    if (depth_ == 0) {
      for (auto& entry : entries_) {
        if (!entry.removed && entry.owner && !entry.owner->alive) {
          entry.removed = true;
          ++removedCount_;
        }
      }
      Compact();
    }
    detail::Retain(owner);
    entries_.push_back(Entry{nextToken_, std::move(listener), owner, false});
    return nextToken_++;
  }

  void Compact() {
    if (depth_ > 0 || removedCount_ == 0) return;
    std::erase_if(entries_, [](const Entry& entry) {
      if (entry.removed) detail::Release(entry.owner);
      return entry.removed;
    });
    removedCount_ = 0;
  }

  std::deque<Entry> entries_;
  ListenerToken nextToken_ = 1;
  int depth_ = 0;
  int removedCount_ = 0;
};

}  // namespace host

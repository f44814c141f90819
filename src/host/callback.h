#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "host/small_blocks.h"

namespace host {

template <class Signature>
class Callback;

namespace detail {
template <class T>
inline constexpr bool kIsStdFunction = false;
template <class Signature>
inline constexpr bool kIsStdFunction<std::function<Signature>> = true;
}  // namespace detail

// A move-only callable for the callbacks the frame makes by the thousand (tween steps and
// completions). Unlike std::function it keeps its callable in a recycled small block whatever
// it captures, so starting a tween does not reach the heap once the level is warm.
template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> &&
             std::is_invocable_r_v<R, std::remove_cvref_t<F>&, Args...>)
  Callback(F&& call) {  // NOLINT: converts from any callable, as std::function does
    using Held = std::remove_cvref_t<F>;
    if constexpr (std::is_pointer_v<Held> || std::is_member_pointer_v<Held> ||
                  detail::kIsStdFunction<Held>) {
      if (!static_cast<bool>(call)) return;  // an empty function stays empty
    }
    held_.reset(new Holder<Held>(std::forward<F>(call)));
  }

  explicit operator bool() const { return held_ != nullptr; }
  R operator()(Args... args) const { return held_->Call(std::forward<Args>(args)...); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R Call(Args... args) = 0;
  };
  template <class F>
  struct Holder final : Base {
    template <class G>
    explicit Holder(G&& g) : call(std::forward<G>(g)) {}
    R Call(Args... args) override { return std::invoke(call, std::forward<Args>(args)...); }
    static void* operator new(std::size_t size) { return small_blocks::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
      small_blocks::Free(block, size);
    }
    F call;
  };

  std::unique_ptr<Base> held_;
};

}  // namespace host

#pragma once

#include <cstddef>
#include <memory>

namespace host {

// Recycles the small blocks the frame makes and drops by the thousand (routine frames, tween
// and routine records), so a busy level stops asking the heap every frame. Blocks are kept per
// thread in size classes of 64 bytes up to kLargest; larger ones go to the heap. Under the
// address sanitizer every block goes to the heap, so use-after-free is still caught.
namespace small_blocks {

inline constexpr std::size_t kLargest = 1024;

void* Allocate(std::size_t size);
// `size` is the one given to Allocate.
void Free(void* block, std::size_t size) noexcept;
// False in sanitizer builds.
bool Recycles();

// For std::allocate_shared.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept { return true; }
};

template <class T, class... Args>
std::shared_ptr<T> MakeShared(Args&&... args) {
  return std::allocate_shared<T>(Allocator<T>(), std::forward<Args>(args)...);
}

}  // namespace small_blocks
}  // namespace host

#include "host/small_blocks.h"

#include <array>
#include <new>
#include <vector>

namespace host::small_blocks {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = kLargest / kClassBytes;
// Enough for a level's worth of routines; beyond this, blocks go back to the heap.
constexpr std::size_t kKeptPerClass = 4096;

std::size_t ClassOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }

// Set once a thread's shelves are gone: blocks freed by later destructors go to the heap.
thread_local bool shelvesGone = false;

struct Shelves {
  std::array<std::vector<void*>, kClasses> free;
  ~Shelves() {
    shelvesGone = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      for (void* block : free[c]) ::operator delete(block, (c + 1) * kClassBytes);
    }
  }
};

Shelves& Local() {
  thread_local Shelves shelves;
  return shelves;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (!kRecycle || size == 0 || size > kLargest || shelvesGone) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  std::vector<void*>& shelf = Local().free[c];
  if (shelf.empty()) return ::operator new((c + 1) * kClassBytes);
  void* block = shelf.back();
  shelf.pop_back();
  return block;
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kRecycle || size == 0 || size > kLargest) {
    ::operator delete(block, size);
    return;
  }
  if (shelvesGone) {
    ::operator delete(block, ClassOf(size) * kClassBytes + kClassBytes);
    return;
  }
  const std::size_t c = ClassOf(size);
  std::vector<void*>& shelf = Local().free[c];
  if (shelf.size() >= kKeptPerClass) {
    ::operator delete(block, (c + 1) * kClassBytes);
    return;
  }
  try {
    shelf.push_back(block);
  } catch (...) {
    ::operator delete(block, (c + 1) * kClassBytes);
  }
}

bool Recycles() { return kRecycle; }

}  // namespace host::small_blocks

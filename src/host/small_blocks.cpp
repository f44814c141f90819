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
// Every recyclable block is taken from the heap at its class size, shelved or not, so that it
// goes back the same way whatever became of the shelves in between.
std::size_t ClassBytes(std::size_t c) { return (c + 1) * kClassBytes; }
bool Recyclable(std::size_t size) { return kRecycle && size != 0 && size <= kLargest; }

// Set once a thread's shelves are gone: blocks freed by later destructors go to the heap.
thread_local bool shelvesGone = false;

struct Shelves {
  std::array<std::vector<void*>, kClasses> free;
  ~Shelves() {
    shelvesGone = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      for (void* block : free[c]) ::operator delete(block, ClassBytes(c));
    }
  }
};

Shelves& Local() {
  thread_local Shelves shelves;
  return shelves;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (!Recyclable(size)) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (!shelvesGone) {
    std::vector<void*>& shelf = Local().free[c];
    if (!shelf.empty()) {
      void* block = shelf.back();
      shelf.pop_back();
      return block;
    }
  }
  return ::operator new(ClassBytes(c));
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!Recyclable(size)) {
    ::operator delete(block, size);
    return;
  }
  const std::size_t c = ClassOf(size);
  if (!shelvesGone) {
    std::vector<void*>& shelf = Local().free[c];
    if (shelf.size() < kKeptPerClass) {
      try {
        shelf.push_back(block);
        return;
      } catch (...) {
        // no room to shelve it: back to the heap
      }
    }
  }
  ::operator delete(block, ClassBytes(c));
}

bool Recycles() { return kRecycle; }

}  // namespace host::small_blocks

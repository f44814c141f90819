#pragma once

// Counts every heap allocation of the program by replacing the global operator new and delete.
// The replacements are ordinary (not inline) definitions, so include this header in exactly one
// translation unit of one benchmark program.
//
// Each allocation is also added to a bucket saying whose code made it: the one `classify`
// returns when the benchmark sets it (it runs inside operator new, so it must not allocate),
// else the one last given to SetBucket().

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench::alloc {

inline constexpr int kBuckets = 32;

inline std::atomic<long long> total{0};
inline std::array<std::atomic<long long>, kBuckets> buckets{};
// Set from the main thread; allocations of other threads land wherever it points.
inline std::atomic<int> currentBucket{0};
inline std::atomic<int (*)()> classify{nullptr};

inline void SetBucket(int bucket) { currentBucket.store(bucket, std::memory_order_relaxed); }
inline int CurrentBucket() {
  if (int (*by)() = classify.load(std::memory_order_relaxed)) return by();
  return currentBucket.load(std::memory_order_relaxed);
}

inline long long Total() { return total.load(std::memory_order_relaxed); }
inline long long InBucket(int bucket) {
  return buckets[static_cast<std::size_t>(bucket)].load(std::memory_order_relaxed);
}

inline void Count() {
  total.fetch_add(1, std::memory_order_relaxed);
  buckets[static_cast<std::size_t>(CurrentBucket())].fetch_add(1, std::memory_order_relaxed);
}

inline void* Allocate(std::size_t size) {
  Count();
  if (size == 0) size = 1;
  return std::malloc(size);
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
  Count();
  const std::size_t alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

// Out of line: inlined into a delete-expression, a bare free() draws a false mismatch warning.
[[gnu::noinline]] inline void Release(void* p) noexcept { std::free(p); }

}  // namespace bench::alloc

void* operator new(std::size_t size) {
  if (void* p = bench::alloc::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = bench::alloc::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return bench::alloc::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return bench::alloc::Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = bench::alloc::AllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = bench::alloc::AllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return bench::alloc::AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return bench::alloc::AllocateAligned(size, align);
}

void operator delete(void* p) noexcept { bench::alloc::Release(p); }
void operator delete[](void* p) noexcept { bench::alloc::Release(p); }
void operator delete(void* p, std::size_t) noexcept { bench::alloc::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { bench::alloc::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { bench::alloc::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { bench::alloc::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { bench::alloc::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { bench::alloc::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { bench::alloc::Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  bench::alloc::Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  bench::alloc::Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  bench::alloc::Release(p);
}

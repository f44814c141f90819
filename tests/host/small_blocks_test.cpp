#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/callback.h"
#include "host/small_blocks.h"

#if !defined(__SANITIZE_ADDRESS__)
// Without the address sanitizer, a stand-in for its new-delete size check: each block keeps the
// size it was asked for in front of it, and a sized delete that names another size is counted.
namespace {
constexpr std::size_t kSizeHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
std::atomic<int> sizeMismatches{0};

void* WithHeader(void* raw, std::size_t size) {
  if (!raw) throw std::bad_alloc();
  *static_cast<std::size_t*>(raw) = size;
  return static_cast<char*>(raw) + kSizeHeader;
}
void* HeaderOf(void* block) { return static_cast<char*>(block) - kSizeHeader; }
}  // namespace

void* operator new(std::size_t size) { return WithHeader(std::malloc(size + kSizeHeader), size); }
void operator delete(void* block) noexcept {
  if (block) std::free(HeaderOf(block));
}
void operator delete(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (*static_cast<std::size_t*>(HeaderOf(block)) != size) ++sizeMismatches;
  std::free(HeaderOf(block));
}
#endif

namespace {

namespace blocks = host::small_blocks;

int SizeMismatches() {
#if defined(__SANITIZE_ADDRESS__)
  return 0;  // the sanitizer stops the program at the first one
#else
  return sizeMismatches.load();
#endif
}

TEST(SmallBlocksTest, BlocksAreUsableWholeAndComeBackForTheirOwnSize) {
  for (std::size_t size : {1u, 63u, 64u, 65u, 1000u, 1024u, 1025u, 5000u}) {
    void* block = blocks::Allocate(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xab, size);  // the sanitizer build checks every byte is ours
    blocks::Free(block, size);
  }
  // Recycling is off in sanitizer builds so that use after free is still caught there.
  if (!blocks::Recycles()) GTEST_SKIP() << "recycling is off in this build";
  void* first = blocks::Allocate(100);
  blocks::Free(first, 100);
  void* again = blocks::Allocate(120);  // same 128-byte class
  EXPECT_EQ(again, first);
  void* other = blocks::Allocate(300);
  EXPECT_NE(other, again);
  blocks::Free(again, 120);
  blocks::Free(other, 300);
}

// Destructors of thread-local objects made before a thread's shelves run after the shelves
// are gone; the blocks they take and give back then must still match the heap's sizes.
TEST(SmallBlocksTest, BlocksMovedAfterTheThreadsShelvesAreGoneGoBackAtTheirSize) {
  struct AfterShelves {
    void* kept = nullptr;  // taken while the shelves were there
    ~AfterShelves() {
      blocks::Free(kept, 200);
      for (std::size_t size : {1u, 100u, 1000u, 5000u}) {
        void* block = blocks::Allocate(size);
        std::memset(block, 0xcd, size);
        blocks::Free(block, size);
      }
    }
  };
  const int before = SizeMismatches();
  std::thread([] {
    thread_local AfterShelves after;  // made before the shelves, so destroyed after them
    blocks::Free(blocks::Allocate(100), 100);
    after.kept = blocks::Allocate(200);
  }).join();
  EXPECT_EQ(SizeMismatches(), before);
}

TEST(CallbackTest, EmptyFromNothingAndFromAnEmptyFunction) {
  host::Callback<void()> none;
  host::Callback<void()> null = nullptr;
  host::Callback<void()> fromEmpty = std::function<void()>();
  void (*noPointer)() = nullptr;
  host::Callback<void()> fromNullPointer = noPointer;
  EXPECT_FALSE(none);
  EXPECT_FALSE(null);
  EXPECT_FALSE(fromEmpty);
  EXPECT_FALSE(fromNullPointer);
  EXPECT_TRUE(host::Callback<void()>([] {}));
}

TEST(CallbackTest, CallsWithArgumentsAndOwnsItsCapturesUntilDestroyed) {
  auto counter = std::make_shared<int>(0);
  {
    host::Callback<int(int)> add = [counter, owned = std::make_unique<int>(5)](int by) {
      *counter += by + *owned;
      return *counter;
    };
    EXPECT_EQ(counter.use_count(), 2);
    EXPECT_EQ(add(1), 6);
    host::Callback<int(int)> moved = std::move(add);
    EXPECT_FALSE(add);  // NOLINT: a moved-from callback reads empty
    EXPECT_EQ(moved(2), 13);
    std::vector<host::Callback<int(int)>> many;
    for (int i = 0; i < 100; ++i) many.emplace_back([i](int x) { return x + i; });
    EXPECT_EQ(many[99](1), 100);
  }
  EXPECT_EQ(counter.use_count(), 1);
}

}  // namespace

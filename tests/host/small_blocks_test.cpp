#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/callback.h"
#include "host/small_blocks.h"

namespace {

namespace blocks = host::small_blocks;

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

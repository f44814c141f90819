/*
 * Checks how an event keeps and calls its listeners: in the order added, with the arguments of the
 * call, until a token, RemoveAll or the end of a bound owner takes them out. The listeners write
 * into locals captured by reference, so each test reads what ran, and in what order, once the
 * invokes are done.
 */
#include "host/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/world.h"

namespace {

TEST(Event, ListenersRunInOrderWithArgumentsAndRemoveByToken) {
  host::Event<int, std::string> event;
  std::vector<std::string> heard;
  auto first = event.Add([&](int n, std::string s) { heard.push_back("a" + std::to_string(n) + s); });
  event.Add([&](int n, std::string s) { heard.push_back("b" + std::to_string(n) + s); });
  event.Invoke(1, "x");
  EXPECT_TRUE(event.Remove(first));
  EXPECT_FALSE(event.Remove(first));
  event.Invoke(2, "y");
  event.RemoveAll();
  event.Invoke(3, "z");
  EXPECT_EQ(heard, (std::vector<std::string>{"a1x", "b1x", "b2y"}));
  EXPECT_EQ(event.Count(), 0u);
}

TEST(Event, ChangesDuringInvokeAreSafe) {
  host::Event<> event;
  std::vector<int> heard;
  host::ListenerToken second = 0;
  // The first invoke hears 1, drops the second listener before its turn, adds one that has to
  // wait, then hears 3, which empties the list, newcomer included. The second invoke finds
  // nothing, so neither 2 nor 9 is heard.
  event.Add([&] {
    heard.push_back(1);
    event.Remove(second);                       // not yet run: skipped this time
    event.Add([&] { heard.push_back(9); });     // added: runs from the next invoke on
  });
  second = event.Add([&] { heard.push_back(2); });
  event.Add([&] {
    heard.push_back(3);
    event.RemoveAll();
  });
  event.Invoke();
  event.Invoke();
  EXPECT_EQ(heard, (std::vector<int>{1, 3}));
}

TEST(Event, ListenerBoundToOwnerIsSkippedOnceOwnerIsDestroyed) {
  host::World world;
  auto& owner = world.CreateObject("owner");
  host::Event<int> event;
  int bound = 0, free = 0;
  event.Add(owner, [&](int v) { bound += v; });
  event.Add([&](int v) { free += v; });
  event.Invoke(1);
  world.DestroyNow(owner);
  event.Invoke(10);
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(free, 11);
  EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, ListenersOfDestroyedOwnersGoEvenIfTheEventNeverFires) {
  host::World world;
  host::Event<> event;
  auto held = std::make_shared<int>(0);  // each listener keeps a copy while it is stored
  for (int i = 0; i < 50; ++i) {
    auto& owner = world.CreateObject("owner");
    event.Add(owner, [held] {});
    world.DestroyNow(owner);
  }
  // Each new listener clears out those whose owners have gone, so only the last is stored.
  EXPECT_EQ(held.use_count(), 2);
  // One listener is still stored, yet the count is 0: a listener whose owner has gone is not
  // counted.
  EXPECT_EQ(event.Count(), 0u);
}

}  // namespace

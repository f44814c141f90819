// The engine's log listeners, which the on-screen console stands on.
#include "host/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using host::Log;
using host::LogLevel;
using host::LogLine;

// Listens from construction to destruction and marks each line by its level. Lines is declared
// before token because members are initialised in that order, and the listener writes into it. The
// listener holds this, so the object has to stay where it was built.
struct Heard {
  std::vector<std::string> lines;
  Log::ListenerToken token = Log::AddListener([this](const LogLine& line) {
    lines.push_back((line.level == LogLevel::Error ? "E:" : "I:") + line.text);
  });
  ~Heard() { Log::RemoveListener(token); }
};

TEST(LogListener, HearsEveryLineBesidesTheCaptureAndTheSink) {
  host::LogCapture capture;
  Heard heard;
  Log::Info("one");
  Log::Error("two");
  {
    // Captures nest: the inner one gathers only what is logged during its life, while the outer
    // one goes on, hence 1 line here and 3 there.
    host::LogCapture inner;
    Log::Info("three");
    EXPECT_EQ(inner.Lines().size(), 1u);
  }
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"I:one", "E:two", "I:three"}));
  EXPECT_EQ(capture.Lines().size(), 3u);
  EXPECT_TRUE(capture.ContainsError("two"));
}

TEST(LogListener, HearsLinesThatGoToTheSink) {
  std::vector<std::string> sunk;
  // The sink is shared by the whole process. The previous one is put back so that later lines do
  // not go into a vector that is gone.
  Log::Sink previous = Log::SetSink([&](const LogLine& line) { sunk.push_back(line.text); });
  {
    Heard heard;
    Log::Info("routed");
    EXPECT_EQ(heard.lines, std::vector<std::string>{"I:routed"});
  }
  Log::SetSink(std::move(previous));
  EXPECT_EQ(sunk, std::vector<std::string>{"routed"});
}

TEST(LogListener, RemovedListenersFallSilent) {
  host::LogCapture capture;
  auto heard = std::make_unique<Heard>();
  const Log::ListenerToken token = heard->token;
  Log::Info("before");
  EXPECT_TRUE(Log::RemoveListener(token));
  Log::Info("after");
  EXPECT_EQ(heard->lines, std::vector<std::string>{"I:before"});
  EXPECT_FALSE(Log::RemoveListener(token));
  // 0 never stands for a stored listener; it is what adding an empty one returns.
  EXPECT_FALSE(Log::RemoveListener(0));
  EXPECT_EQ(Log::AddListener(nullptr), 0u);
}

TEST(LogListener, ListenersMayChangeTheListWhileHearing) {
  host::LogCapture capture;
  std::vector<std::string> order;
  Log::ListenerToken self = 0, added = 0;
  self = Log::AddListener([&](const LogLine& line) {
    order.push_back("self:" + line.text);
    Log::RemoveListener(self);
    // The new listener is not called for the line being delivered, so it hears "b" but not "a".
    added = Log::AddListener([&](const LogLine& l) { order.push_back("added:" + l.text); });
  });
  Heard other;  // after `self` in the list: still hears the line that removed `self`
  Log::Info("a");
  Log::Info("b");
  Log::RemoveListener(added);
  EXPECT_EQ(order, (std::vector<std::string>{"self:a", "added:b"}));
  EXPECT_EQ(other.lines, (std::vector<std::string>{"I:a", "I:b"}));
}

TEST(LogListener, ALineLoggedByAListenerIsOutputButNotHeardAgain) {
  host::LogCapture capture;
  int calls = 0;
  const auto token = Log::AddListener([&](const LogLine& line) {
    ++calls;
    // If this line were passed to the listeners again, each echo would bring on the next without
    // end.
    Log::Info("echo of " + line.text);
  });
  Log::Info("ping");
  Log::RemoveListener(token);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[1].text, "echo of ping");
}

TEST(LogListener, LinesFromSeveralThreadsReachItOneAtATime) {
  host::LogCapture capture;
  int count = 0;  // unguarded on purpose: calls never overlap
  std::vector<std::string> lines;
  const auto token = Log::AddListener([&](const LogLine& line) {
    ++count;
    lines.push_back(line.text);
  });
  const int perThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < perThread; ++i)
        Log::Info("t" + std::to_string(t) + " " + std::to_string(i));
    });
  // All threads have to finish before the listener is removed, or some lines would be missed.
  // After the joins, count and lines can be read here without a lock.
  for (auto& thread : threads) thread.join();
  Log::RemoveListener(token);
  EXPECT_EQ(count, 4 * perThread);
  EXPECT_EQ(capture.Lines().size(), 4u * perThread);
  for (const auto& line : capture.Lines()) EXPECT_FALSE(line.text.empty());
  EXPECT_EQ(lines.size(), 4u * perThread);
}

}  // namespace

#include "util/gui_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/log.h"
#include "host/world.h"

namespace {

using shardkeep::GuiConsole;

std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "message " + std::to_string(i) + "\n";
  return text;
}

void LogMessages(int first, int last) {
  for (int i = first; i <= last; ++i) host::Log::Info("message " + std::to_string(i));
}

struct Console {
  host::LogCapture quiet;  // keeps the lines off stderr; the console hears them all the same
  host::World world;
  GuiConsole& console = world.CreateObject("console").Add<GuiConsole>();
};

TEST(GuiConsole, KeepsTheLatestLinesOldestFirst) {
  Console c;
  EXPECT_EQ(c.console.currentText(), "");
  LogMessages(1, 25);
  EXPECT_EQ(c.console.currentText(), Lines(6, 25));
  EXPECT_EQ(c.console.queue().size(), 20u);
  EXPECT_EQ(c.console.queue().front(), "message 6");
}

TEST(GuiConsole, ErrorsShowAsTheirTextOnly) {
  Console c;
  c.console.maxLines = 2;
  host::Log::Info("first");
  host::Log::Error("broken");
  host::Log::Info("third");
  EXPECT_EQ(c.console.currentText(), "broken\nthird\n");
}

TEST(GuiConsole, ListensOnlyWhileEnabled) {
  Console c;
  LogMessages(1, 1);
  c.console.SetEnabled(false);
  LogMessages(2, 2);
  c.console.SetEnabled(true);
  LogMessages(3, 3);
  c.console.Owner().SetActive(false);
  LogMessages(4, 4);
  c.console.Owner().SetActive(true);
  LogMessages(5, 5);
  EXPECT_EQ(c.console.currentText(), Lines(1, 1) + Lines(3, 3) + Lines(5, 5));
}

TEST(GuiConsole, ADestroyedConsoleIsNoLongerCalled) {
  Console c;
  c.world.DestroyNow(c.console.Owner());
  LogMessages(1, 3);  // would reach freed memory if the console still listened
  EXPECT_EQ(c.quiet.Lines().size(), 3u);
}

TEST(GuiConsole, LowerLimitOrNoneAtAll) {
  Console c;
  LogMessages(1, 10);
  c.console.maxLines = 4;
  LogMessages(11, 11);
  EXPECT_EQ(c.console.currentText(), Lines(8, 11));
  c.console.maxLines = 0;
  LogMessages(12, 12);
  EXPECT_EQ(c.console.currentText(), "");
}

TEST(GuiConsole, LabelSitsInTheTopLeftCorner) {
  EXPECT_EQ(GuiConsole::LabelRect({1248, 2688}), (host::Rect{{5, 1783}, {805, 2683}}));
  EXPECT_EQ(GuiConsole::kFontSize, 40);
}

// A text read while another thread logs is whole: consecutive complete lines, at most maxLines.
void ExpectWhole(const std::string& text, int maxLines) {
  if (text.empty()) return;
  ASSERT_EQ(text.back(), '\n') << text;
  std::istringstream in(text);
  std::string line;
  int count = 0, previous = -1;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.rfind("message ", 0), 0u) << line;
    const int number = std::stoi(line.substr(8));
    if (previous >= 0) {
      ASSERT_EQ(number, previous + 1) << text;
    }
    previous = number;
    ++count;
  }
  ASSERT_LE(count, maxLines);
}

// The logger pauses after every batch until the reader has seen it, so reads land all through
// the stream however the two threads are scheduled; between pauses they race.
TEST(GuiConsole, LinesFromAnotherThreadArriveWhole) {
  Console c;
  const int total = 3000, batch = 300;
  std::atomic<int> pausedAt{0};  // the last line logged before the logger's current pause
  std::atomic<int> seen{0};      // the last pause the reader has checked
  std::thread logger([&] {
    for (int first = 1; first <= total; first += batch) {
      const int last = std::min(first + batch - 1, total);
      LogMessages(first, last);
      pausedAt = last;
      for (int s = seen; s != last; s = seen) seen.wait(s);
    }
  });
  int reads = 0, checked = 0;
  while (checked < total) {
    // Loaded before the text: a pause seen here holds the logger still while the text is read,
    // so the text ends exactly at the pause.
    const int paused = pausedAt;
    const std::string text = c.console.currentText();
    ExpectWhole(text, c.console.maxLines);
    ++reads;
    if (paused > checked) {
      EXPECT_EQ(text, Lines(paused - 19, paused));
      checked = paused;
      seen = paused;
      seen.notify_one();
    }
  }
  logger.join();
  EXPECT_GE(reads, total / batch);
  EXPECT_EQ(c.console.currentText(), Lines(total - 19, total));
  EXPECT_EQ(c.quiet.Lines().size(), static_cast<std::size_t>(total));
}

TEST(GuiConsole, DisablingWhileAnotherThreadLogsStopsAtOnce) {
  Console c;
  std::atomic<int> heard{0};
  const auto counter = host::Log::AddListener([&](const host::LogLine&) { ++heard; });
  std::atomic<bool> stop{false};
  std::thread logger([&] {
    for (int i = 1; !stop; ++i) host::Log::Info("message " + std::to_string(i));
  });
  while (c.console.currentText().empty()) std::this_thread::yield();
  c.console.SetEnabled(false);
  const std::string frozen = c.console.currentText();
  // Let the logger go well past the moment the console stopped listening.
  const int atStop = heard;
  while (heard < atStop + 200) EXPECT_EQ(c.console.currentText(), frozen);
  stop = true;
  logger.join();
  host::Log::RemoveListener(counter);
  EXPECT_EQ(c.console.currentText(), frozen);
  ExpectWhole(frozen, c.console.maxLines);
}

}  // namespace

// The program killed at any moment, over and over on one data folder as a phone kills a game:
// at start, mid-wave, and just as the win screen stores the next level. After every kill the
// preferences file is whole with a level the run could have reached, and the next start reads
// that level, never a temporary file left by the kill.
//
// The kill moments come from a seed printed at the start; SHARDKEEP_KILL_SEED=N repeats them
// (the program's own timing still varies a little). SHARDKEEP_KILL_SECONDS sets the time spent.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "host/json.h"
#include "host/prefs.h"
#include "support/host/temp_dir.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLevelsPerRun = 3;
constexpr int kMaxIterations = 400;
// A run still going after this long (a level that never ends, or a machine far slower than
// expected) is killed where it stands: the file it leaves is checked like any other, and the
// test keeps to its time.
constexpr auto kLongestRun = std::chrono::seconds(60);

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

int Count(const std::string& text, const std::string& piece) {
  int count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// The levels the run's plays started with, from the kit's "game started: level N" lines; a
// last line the kill cut short does not count.
std::vector<int> StartedLevels(std::string err) {
  err.erase(err.find_last_of('\n') == std::string::npos ? 0 : err.find_last_of('\n') + 1);
  std::vector<int> levels;
  const std::string mark = "game started: level ";
  for (const std::string& line : Lines(err))
    if (const auto at = line.find(mark); at != std::string::npos)
      levels.push_back(std::atoi(line.c_str() + at + mark.size()));
  return levels;
}

// The stored level as the file holds it, read with a JSON reader of its own; a file that is
// not whole fails the test. No file yet means the first level.
int LevelOnDisk(const fs::path& file) {
  if (!fs::exists(file)) return 1;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::optional<host::Json> document = host::TryParseJson(text.str());
  EXPECT_TRUE(document) << "not JSON:\n" << text.str();
  if (!document) return -1;
  const host::Json* version = document->Find("version");
  EXPECT_TRUE(version && *version == 1) << text.str();
  const host::Json* entries = document->Find("entries");
  EXPECT_TRUE(entries && entries->IsObject()) << text.str();
  if (!entries || !entries->IsObject()) return -1;
  const host::Json* level = entries->Find("LEVEL1");
  if (!level) return 1;
  const host::Json* stored = level->Find("int");
  EXPECT_TRUE(stored && stored->IsInteger()) << text.str();
  return stored && stored->IsInteger() ? static_cast<int>(stored->AsInt()) : -1;
}

void SleepMicroseconds(long microseconds) {
  const timespec pause{microseconds / 1000000, (microseconds % 1000000) * 1000};
  ::nanosleep(&pause, nullptr);
}

TEST(KilledRuns, ThePreferencesFileIsWholeAfterEveryKillAndTheNextStartReadsIt) {
  const std::uint64_t seed = EnvNumber("SHARDKEEP_KILL_SEED", std::random_device{}());
  const auto budget = std::chrono::seconds(EnvNumber("SHARDKEEP_KILL_SECONDS", 40));
  std::cout << "kill seed " << seed << " (SHARDKEEP_KILL_SEED=" << seed << " repeats it)\n";
  RecordProperty("kill_seed", std::to_string(seed));
  std::mt19937_64 dice(seed);
  auto chance = [&dice](double p) { return std::uniform_real_distribution<>(0, 1)(dice) < p; };

  testing_support::TempDir temp("shardkeep_killed");
  int chain = 0;
  fs::path dir = temp.Path() / "chain0";
  fs::path file = dir / host::Prefs::kFileName;
  int stored = 1;             // the level the file holds now
  bool tempLeftOver = false;  // the last kill left a temporary file beside it
  int kills = 0, atAStore = 0, tempsLeft = 0, startsRead = 0;

  const auto started = Clock::now();
  for (int iteration = 0; iteration < kMaxIterations && Clock::now() - started < budget;
       ++iteration) {
    SCOPED_TRACE("kill seed " + std::to_string(seed) + ", run " + std::to_string(iteration));
    // Half the kills wait for a win, a quarter of those for the second one: the win screen
    // writes the next level right after the kit reports the win, so a kill a moment later
    // lands before, inside or after that write.
    const bool atWin = chance(0.5);
    const int winsToSee = chance(0.25) ? 2 : 1;
    const long afterWinMicros = std::uniform_int_distribution<long>(0, 2500)(dice);
    // The rest fall anywhere in the first level, a fifth of them around the start-up write.
    const double afterSeconds = chance(0.2) ? std::uniform_real_distribution<>(0, 0.4)(dice)
                                            : std::uniform_real_distribution<>(0, 2.5)(dice);
    ChildProcess child({ProgramPath().string(), "--headless", "--autoplay", "--seed",
                        std::to_string(dice() % 1000), "--levels",
                        std::to_string(kLevelsPerRun), "--data-dir", dir.string()});
    const auto start = Clock::now();
    bool killed = false;
    while (child.Pump(1)) {
      const bool due = atWin ? Count(child.Err(), "game finished: won") >= winsToSee
                             : Clock::now() - start >= std::chrono::duration<double>(afterSeconds);
      const bool overdue = Clock::now() - start >= kLongestRun;
      if (overdue)
        std::cout << "run " << iteration << " was still going after " << kLongestRun.count()
                  << " s; killed there\n";
      if (!due && !overdue) continue;
      if (due && atWin) SleepMicroseconds(afterWinMicros);
      child.Kill();
      killed = true;
      break;
    }
    const int code = child.Wait();
    if (killed && code == -SIGKILL) ++kills;
    if (!killed) {
      EXPECT_EQ(code, 0) << child.Err();
    }

    // What the run saw: the level it read at start, then one more for each win.
    const std::vector<int> plays = StartedLevels(child.Err());
    for (std::size_t i = 0; i < plays.size(); ++i)
      EXPECT_EQ(plays[i], stored + static_cast<int>(i)) << "play " << i << "\n" << child.Err();
    if (!plays.empty()) {
      ++startsRead;
      // Past its start: a leftover of the kill before was cleared, not taken for the file.
      if (tempLeftOver) {
        EXPECT_NE(child.Err().find("removed unfinished write"), std::string::npos) << child.Err();
      }
    }
    EXPECT_EQ(child.Err().find("damaged"), std::string::npos) << child.Err();

    // The win is reported before its level is stored: a kill may fall between the two.
    const int wins = Count(child.Err(), "game finished: won");
    if (killed && wins > 0 && atWin) ++atAStore;
    const int level = LevelOnDisk(file);
    ASSERT_GE(level, 1);
    if (wins == 0)
      EXPECT_EQ(level, stored);
    else
      EXPECT_TRUE(level == stored + wins - 1 || level == stored + wins)
          << "stored " << stored << ", " << wins << " wins, the file holds " << level;
    std::error_code noFolderYet;  // a kill before the first write
    for (const auto& entry : fs::directory_iterator(dir, noFolderYet))
      EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
    tempLeftOver = fs::exists(file.string() + ".tmp");
    if (tempLeftOver) ++tempsLeft;
    stored = level;

    // The later maps take longer to win; a fresh folder starts over from Map1, once the
    // next start has had its look at any leftover.
    if (stored >= 2 && !tempLeftOver) {
      dir = temp.Path() / ("chain" + std::to_string(++chain));
      file = dir / host::Prefs::kFileName;
      stored = 1;
    }
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }

  // A start that is not killed reads the level the last kill left, and clears any leftover.
  const Finished last = RunToEnd({ProgramPath().string(), "--headless", "--autoplay", "--seed",
                                  "1", "--frames", "60", "--data-dir", dir.string()},
                                 60);
  EXPECT_EQ(last.code, 3) << last.err;
  const std::vector<int> plays = StartedLevels(last.err);
  ASSERT_FALSE(plays.empty()) << last.err;
  EXPECT_EQ(plays[0], stored);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
  EXPECT_EQ(LevelOnDisk(file), stored);

  std::cout << kills << " kills, " << atAStore << " of them as a win was being stored, "
            << tempsLeft << " left a temporary file; " << startsRead
            << " restarts read the stored level\n";
  EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace app_test

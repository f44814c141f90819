#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trace_check {

// One broken rule, at the trace line where it showed.
struct Violation {
  long line = 0;     // 1-based line of the trace
  std::string rule;  // coins, waves, win, stored_level, spawn, death, crystal
  std::string message;
};

// Reads a game trace (one JSON event a line, as `shardkeep --trace` writes it) and checks the
// game's rules over it:
// - coins: at the end of every frame the balance is 200 (set when the game enters Home, and
//   once a map restarted from the pause screen has loaded) plus 10 per finished enemy death,
//   minus what towers cost when bought, plus what carried towers gave back (a restart that
//   ends at home, its map not loaded, resets nothing);
// - waves: each wave counts as many deaths as its amount, spawns no more than that, and starts
//   only once the last one ended, within its map's set of waves, with a map in play;
// - win: a win comes with the end of the last wave of the level, and only then;
// - stored_level: a win stores the level played + 1, a loss keeps it, and each map loaded is
//   the one the stored level names (Map1..Map3; Map3 above, Map1 below);
// - spawn: an enemy is never handed out while it is alive or still dying;
// - death: a dying enemy is back in its pool 0.6 s of game time after its death, give or take
//   two frames (of the game time frames take lately: more when the game runs faster). Game
//   time is the events' `t` (a pause freezes it while frames go on), or 60 frames a second in
//   a trace without it. A death is not judged once its map goes (home, a
//   restart, the next map), nor when the trace ends before its time is up;
// - crystal: the crystal's health never rises within a level.
class TraceChecker {
 public:
  // Checks one line; empty lines are skipped. False, with `error` saying why, when the line is
  // not a trace event or lacks a field a rule needs.
  bool Feed(std::string_view text, std::string& error);
  // The end of the trace: settles its last frame.
  void Finish();

  const std::vector<Violation>& violations() const { return violations_; }
  long events() const { return events_; }
  int levels() const { return levelsSeen_; }
  int wavesEnded() const { return wavesEnded_; }
  long deaths() const { return deathsSeen_; }

 private:
  struct Enemy {
    bool dying = false;
    long line = 0;  // of its spawn, or of its death once dying
    double diedAt = 0;    // game seconds
    bool timed = false;   // its death is still to be judged on time
  };
  struct Level {
    std::string map;
    int waves = -1;  // waves in the set, once a wave has started
    bool running = false;
    int index = -1;
    std::optional<int> amount;  // unknown for a wave started with no map
    int deaths = 0;
    int spawned = 0;
    long startLine = 0;
    int lastEnded = -1;
    std::optional<long> winDueSince;  // the last wave ended here; the win must follow
    bool won = false;
    std::optional<int> crystal;
    long crystalLine = 0;
  };

  void EndFrame();
  // Deaths still playing past their time at the end of the frame.
  void CheckDeathsDue();
  // The dying enemies' map went: their deaths can no longer be judged.
  void ForgetDying();
  // Two frames of game time, by the pace of the frames lately seen.
  double Slack() const;
  void Report(long line, std::string rule, std::string message);
  void Reset(int coins, long line, std::string why);
  void OnLevel(long line, const std::string& map, std::optional<int> level);

  long line_ = 0;
  long events_ = 0;
  std::optional<long long> frame_;
  double frameTime_ = 0;     // game seconds of the frame, as far as its events show
  double frameSeconds_ = 0;  // game seconds per frame between the last two frames seen
  long frameLastLine_ = 0;   // the frame's latest event
  std::vector<Violation> violations_;

  // The coin ledger since its last anchor (a reset, or a resync after a reported mismatch).
  int reported_ = 0;
  int expected_ = 0;
  int anchorCoins_ = 0;
  long anchorLine_ = 0;
  std::string anchorWhy_ = "the start";
  int deathsSinceAnchor_ = 0;
  int spentSinceAnchor_ = 0;
  int refundedSinceAnchor_ = 0;
  long frameCoinLine_ = 0;
  long frameCauseLine_ = 0;
  std::optional<long> restartLine_;

  std::optional<int> stored_;
  long storedLine_ = 0;
  Level level_;
  std::map<long long, Enemy> enemies_;

  int levelsSeen_ = 0;
  int wavesEnded_ = 0;
  long deathsSeen_ = 0;
};

// What checking one file came to.
struct FileResult {
  bool readable = true;
  std::string error;  // why the file could not be read or checked, with its line
  std::vector<Violation> violations;
  long events = 0;
  int levels = 0;
  int wavesEnded = 0;
  long deaths = 0;
};

FileResult CheckFile(const std::string& path);

}  // namespace trace_check

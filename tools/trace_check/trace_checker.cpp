/*
 * Replays a game trace event by event and compares what the game reports with a running model of
 * its coins, current level, stored level and enemies. CheckFile feeds the lines in file order and
 * calls Finish once after the last one. Feed settles the previous frame through EndFrame when the
 * frame number changes, then updates the model by the event's name. Most rules are judged at the
 * event itself, but the coin balance, a win that is due and overdue deaths wait for the end of the
 * frame. A broken rule is recorded and checking goes on, while a malformed line stops it.
 */
#include "trace_check/trace_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>

#include "host/json.h"

namespace trace_check {

namespace {

constexpr int kStartCoins = 200;
constexpr int kKillReward = 10;
constexpr int kLastMap = 3;
// A death plays for 0.6 s of game time (as the messages say); the return may land a couple of
// frames either side.
constexpr double kDeathSeconds = 0.6;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kDeathSlackFrames = 2;
constexpr double kTimeRounding = 0.001;  // `t` is written to four decimals

std::string At(long line) { return "line " + std::to_string(line); }

// True for empty text too. Counting '\r' as blank lets an empty line of a file with CRLF endings
// pass.
bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The fields of one event, with the reason the first one that a rule needs is missing.
class Fields {
 public:
  // Keeps references to the event and the name, so both must outlive this object; in Feed all
  // three are locals of the same call.
  Fields(const host::Json& event, long line, const std::string& name)
      : event_(event), line_(line), name_(name) {}

  // A field of the wrong type is treated like an absent one: nullopt comes back and the reason is
  // kept in error().
  std::optional<long long> Int(const char* field) {
    const host::Json* found = event_.Find(field);
    if (found && found->IsInteger()) return found->AsInt();
    Missing(field, "an integer");
    return std::nullopt;
  }
  std::optional<std::string> Str(const char* field) {
    const host::Json* found = event_.Find(field);
    if (found && found->IsString()) return found->AsString();
    Missing(field, "a string");
    return std::nullopt;
  }
  bool Has(const char* field) const { return event_.Contains(field); }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first reason alone, so a caller may fetch several fields, as the win and lose branch
  // does, and test them together afterwards.
  void Missing(const char* field, const char* kind) {
    if (error_.empty())
      error_ = At(line_) + ": " + name_ + " needs " + kind + " field \"" + field + "\"";
  }

  const host::Json& event_;
  long line_;
  const std::string& name_;
  std::string error_;
};

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

std::string MapForLevel(long long level) {
  return "Map" + std::to_string(std::clamp<long long>(level, 1, kLastMap));
}

}  // namespace

void TraceChecker::Report(long line, std::string rule, std::string message) {
  violations_.push_back({line, std::move(rule), std::move(message)});
}

// Starts the ledger over from a known balance. From here on `expected_` equals the anchor plus 10
// per finished death, minus spending, plus refunds: 200 with 3 deaths and 50 spent makes 180. The
// counters exist so that EndFrame can spell out this sum, and must change together with
// `expected_`.
void TraceChecker::Reset(int coins, long line, std::string why) {
  expected_ = coins;
  anchorCoins_ = coins;
  anchorLine_ = line;
  anchorWhy_ = std::move(why);
  deathsSinceAnchor_ = spentSinceAnchor_ = refundedSinceAnchor_ = 0;
  // Line numbers start at 1, so 0 means no cause yet in this frame; the first cause is kept.
  if (!frameCauseLine_) frameCauseLine_ = line;
}

// Comparing at the end of the frame lets a purchase and its "coins" event come in either order.
// `reported_` carries over from earlier frames, so a change of the expected balance that no
// "coins" event follows is caught as well.
void TraceChecker::EndFrame() {
  if (reported_ != expected_) {
    std::string message = "the balance is " + std::to_string(reported_) +
                          " at the end of frame " + std::to_string(frame_.value_or(0)) +
                          "; expected " + std::to_string(expected_) + ": " +
                          std::to_string(anchorCoins_) + " from " + anchorWhy_;
    if (anchorLine_) message += " (" + At(anchorLine_) + ")";
    message += ", +" + std::to_string(kKillReward) + " x " + std::to_string(deathsSinceAnchor_) +
               " finished deaths, -" + std::to_string(spentSinceAnchor_) +
               " spent on towers, +" + std::to_string(refundedSinceAnchor_) + " refunded";
    // Points at the frame's last "coins" event or, if there was none, at the first event that
    // moved the expected balance.
    Report(frameCoinLine_ ? frameCoinLine_ : frameCauseLine_, "coins", message);
    // One fault, one report: carry on from the balance the game has.
    Reset(reported_, frameCoinLine_ ? frameCoinLine_ : frameCauseLine_, "the balance reported");
  }
  // The win may come on a later line than the end of the last wave, but must share its frame.
  // Clearing the mark keeps the next frames from reporting the same fault.
  if (level_.winDueSince && !level_.won) {
    Report(*level_.winDueSince, "win",
           "wave " + std::to_string(level_.lastEnded) + " was the last of " +
               std::to_string(level_.waves) + " in " + level_.map +
               " and ended here, but no win came with it");
    level_.winDueSince.reset();
  }
  CheckDeathsDue();
  // Cleared last, because the report above reads both lines and Reset may set the cause line
  // again.
  frameCoinLine_ = 0;
  frameCauseLine_ = 0;
}

// One frame at 60 a second is the least allowed, so the first frame or a pause, where the measured
// pace is 0, still leaves 2/60 + 0.001, about 0.034 s. With frames of 0.05 s it grows to 0.101 s.
double TraceChecker::Slack() const {
  return kDeathSlackFrames * std::max(kFrameSeconds, frameSeconds_) + kTimeRounding;
}

// Finds deaths that run too long even if no return ever follows; at normal pace one is overdue
// after about 0.634 s. Returns that do come, early or late, are judged in the "enemy_returned"
// branch.
void TraceChecker::CheckDeathsDue() {
  for (auto& [id, enemy] : enemies_) {
    if (!enemy.dying || !enemy.timed) continue;
    const double dying = frameTime_ - enemy.diedAt;
    if (dying <= kDeathSeconds + Slack()) continue;
    Report(enemy.line, "death",
           "enemy " + std::to_string(id) + " was still dying " + Seconds(dying) +
               " s of game time later (" + At(frameLastLine_) + "); a death takes 0.6 s");
    // The enemy stays marked as dying, so its late return is still matched to this death but not
    // timed a second time.
    enemy.timed = false;  // one fault, one report
  }
}

// Drops the timing but keeps the entries, so handing out an enemy that is still dying is reported
// until the next map clears the list.
void TraceChecker::ForgetDying() {
  for (auto& [id, enemy] : enemies_) enemy.timed = false;
}

void TraceChecker::OnLevel(long line, const std::string& map, std::optional<int> level) {
  if (level) {
    if (map != MapForLevel(*level))
      Report(line, "stored_level",
             map + " loaded with stored level " + std::to_string(*level) + "; that level plays " +
                 MapForLevel(*level));
    // The first level seen has nothing to be compared with. Taking over the loaded value below,
    // right or wrong, keeps one mismatch from being repeated by each later event.
    if (stored_ && *level != *stored_)
      Report(line, "stored_level",
             map + " loaded with stored level " + std::to_string(*level) + "; it was " +
                 std::to_string(*stored_) + " (" + At(storedLine_) + ")");
    stored_ = *level;
    storedLine_ = line;
  }
  // A fresh Level has `lastEnded` at -1, so the first wave expected is wave 0, and it has no
  // crystal health, so the new map may begin with any value.
  level_ = Level{};
  level_.map = map;
  // The last map's enemies went with it.
  enemies_.clear();
  ++levelsSeen_;
}

// Returning false means the line is malformed; a broken rule goes into the violations and still
// returns true.
bool TraceChecker::Feed(std::string_view text, std::string& error) {
  // Counted before blank lines are skipped, so that reported numbers match the file.
  ++line_;
  if (Blank(text)) return true;
  const std::optional<host::Json> parsed = host::TryParseJson(text);
  if (!parsed || !parsed->IsObject()) {
    error = At(line_) + ": not a JSON object";
    return false;
  }
  const host::Json& event = *parsed;
  const host::Json* ev = event.Find("ev");
  const host::Json* frameField = event.Find("frame");
  if (!ev || !ev->IsString() || !frameField || !frameField->IsInteger()) {
    error = At(line_) + ": an event needs a string \"ev\" and an integer \"frame\"";
    return false;
  }
  const long long frame = frameField->AsInt();
  // Stands in when the event has no "t": frame 90 is then at 1.5 s.
  double time = static_cast<double>(frame) * kFrameSeconds;
  if (const host::Json* t = event.Find("t")) {
    if (!t->IsNumber()) {
      error = At(line_) + ": \"t\" must be a number of game seconds";
      return false;
    }
    time = t->AsDouble();
  }
  if (frame_ && frame != *frame_) {
    // Must run before the frame's time and last line are replaced, since overdue deaths are judged
    // by the time of the frame that just ended.
    EndFrame();
    // Spread over skipped frames: 0.1 s from frame 100 to 103 makes about 0.033 s each. If the
    // frame number falls back, the earlier pace is kept.
    if (frame > *frame_) frameSeconds_ = (time - frameTime_) / static_cast<double>(frame - *frame_);
    frameTime_ = time;
  } else {
    // Events of physics steps may read a little behind the frame's own time.
    frameTime_ = frame_ ? std::max(frameTime_, time) : time;
  }
  frame_ = frame;
  frameLastLine_ = line_;
  ++events_;

  const std::string name = ev->AsString();
  Fields fields(event, line_, name);
  const long line = line_;
  auto fail = [&] {
    error = fields.error();
    return false;
  };
  auto cause = [&] {
    if (!frameCauseLine_) frameCauseLine_ = line;
  };

  if (name == "state") {
    const auto state = fields.Str("state");
    if (!state) return fail();
    if (*state == "Home") Reset(kStartCoins, line, "entering Home");
  } else if (name == "restart") {
    // Coins are not reset yet. The line is remembered until "map_loaded" resets them or the home
    // screen cancels the restart.
    restartLine_ = line;
    ForgetDying();  // the map is going
  } else if (name == "screen") {
    // A restart whose map failed to load ends at home, its coins untouched.
    const auto screen = fields.Str("name");
    if (!screen) return fail();
    if (const host::Json* shown = event.Find("shown");
        *screen == "home" && shown && shown->AsBool()) {
      restartLine_.reset();
      ForgetDying();  // the map went
    }
  } else if (name == "map_loaded") {
    // A map that loads with no restart pending leaves the coins as they are.
    if (restartLine_) {
      Reset(kStartCoins, line, "the restart pressed at " + At(*restartLine_));
      restartLine_.reset();
    }
  } else if (name == "coins") {
    const auto value = fields.Int("value");
    if (!value) return fail();
    // A later "coins" event in the same frame overwrites this one, so the last value is what
    // EndFrame compares.
    reported_ = static_cast<int>(*value);
    frameCoinLine_ = line;
  } else if (name == "tower_bought" || name == "tower_refund") {
    const auto cost = fields.Int("cost");
    if (!cost) return fail();
    cause();
    if (name == "tower_bought") {
      expected_ -= static_cast<int>(*cost);
      spentSinceAnchor_ += static_cast<int>(*cost);
    } else {
      expected_ += static_cast<int>(*cost);
      refundedSinceAnchor_ += static_cast<int>(*cost);
    }
  } else if (name == "scene_loaded") {
    const auto map = fields.Str("name");
    if (!map) return fail();
    // Scenes whose names do not begin with "Map" leave the level and the enemies untouched.
    if (map->rfind("Map", 0) == 0) {
      std::optional<int> level;
      // Asking Has first makes an absent level acceptable, while one that is present but not an
      // integer still fails the line.
      if (fields.Has("level")) {
        const auto stored = fields.Int("level");
        if (!stored) return fail();
        level = static_cast<int>(*stored);
      }
      OnLevel(line, *map, level);
    }
  } else if (name == "wave_start") {
    const auto index = fields.Int("index");
    if (!index) return fail();
    // The trace leaves out the amount of a wave past the end of the set, and the set's size
    // too when no map is in play; anything else missing is no trace the game writes.
    std::optional<long long> amount;
    std::optional<long long> waves;
    if (fields.Has("waves") || fields.Has("amount")) {
      waves = fields.Int("waves");
      if (!waves) return fail();
    }
    // Within the set the amount is required: wave 3 of 5 without one fails the line, but wave 5 of
    // 5 passes and is reported below as past the end.
    if (fields.Has("amount") || (waves && *index < *waves)) {
      amount = fields.Int("amount");
      if (!amount) return fail();
    }
    const std::string wave = "wave " + std::to_string(*index);
    // One report at most per start, the more basic fault first: the number is compared with the
    // last ended wave only when a map is in play, the wave is in its set and nothing else is
    // running or won.
    if (!waves)
      Report(line, "waves", wave + " started with no map in play");
    else if (!amount)
      Report(line, "waves",
             wave + " started, but the set of " +
                 (level_.map.empty() ? std::string("the map") : level_.map) + " has " +
                 std::to_string(*waves) + " waves");
    else if (level_.running)
      Report(line, "waves",
             wave + " started while wave " + std::to_string(level_.index) + " (" +
                 At(level_.startLine) + ") was still running");
    else if (level_.won)
      Report(line, "win", wave + " started after the level was won");
    else if (*index != level_.lastEnded + 1)
      Report(line, "waves",
             wave + " started after wave " + std::to_string(level_.lastEnded) +
                 " ended; expected wave " + std::to_string(level_.lastEnded + 1));
    // Taken over even after a report, so that later events are judged against the wave the game
    // says it is running.
    level_.running = true;
    level_.index = static_cast<int>(*index);
    // Without this, a wave whose amount is unknown would be measured against the amount of the
    // wave before it.
    level_.amount.reset();
    if (amount) level_.amount = static_cast<int>(*amount);
    if (waves) level_.waves = static_cast<int>(*waves);
    level_.deaths = 0;
    level_.spawned = 0;
    level_.startLine = line;
  } else if (name == "enemy_spawn") {
    const auto id = fields.Int("id");
    if (!id) return fail();
    const std::string enemy = "enemy " + std::to_string(*id);
    if (auto found = enemies_.find(*id); found != enemies_.end()) {
      Report(line, "spawn",
             enemy + " was handed out again while " +
                 (found->second.dying ? "its death was still playing (died at "
                                      : "it was alive (spawned at ") +
                 At(found->second.line) + ")");
    }
    // Replaces an entry left from an earlier life, so the enemy counts as alive again from this
    // line.
    enemies_[*id] = Enemy{false, line, 0, false};
    if (!level_.running) {
      // The comma counts the spawn first. Testing for exactly one past the amount reports once:
      // with an amount of 5 the sixth spawn is reported and the seventh is not.
      Report(line, "waves", enemy + " was spawned while no wave was running");
    } else if (++level_.spawned, level_.amount && level_.spawned == *level_.amount + 1) {
      Report(line, "waves",
             "wave " + std::to_string(level_.index) + " spawned more enemies than its amount " +
                 std::to_string(*level_.amount) + " (started at " + At(level_.startLine) + ")");
    }
  } else if (name == "enemy_death") {
    const auto id = fields.Int("id");
    if (!id) return fail();
    auto found = enemies_.find(*id);
    if (found == enemies_.end() || found->second.dying)
      Report(line, "spawn",
             "enemy " + std::to_string(*id) + " died but was not alive" +
                 (found == enemies_.end() ? "" : " (it died at " + At(found->second.line) + ")"));
    // Recorded even for an enemy that was not known to be alive, so that its return finds a death
    // to match and is timed from here.
    enemies_[*id] = Enemy{true, line, time, true};
  } else if (name == "enemy_returned") {
    const auto id = fields.Int("id");
    if (!id) return fail();
    cause();
    // Credited for each return, also for one reported below as unmatched or outside a wave.
    expected_ += kKillReward;
    ++deathsSinceAnchor_;
    ++deathsSeen_;
    auto found = enemies_.find(*id);
    if (found == enemies_.end() || !found->second.dying) {
      Report(line, "spawn",
             "enemy " + std::to_string(*id) + " finished a death it never began");
    } else if (found->second.timed) {
      const double dying = time - found->second.diedAt;
      if (std::abs(dying - kDeathSeconds) > Slack())
        Report(line, "death",
               "enemy " + std::to_string(*id) + " was back in its pool " + Seconds(dying) +
                   " s of game time after its death (" + At(found->second.line) +
                   "); a death takes 0.6 s");
    }
    // Frees the id for the next spawn; it waits until here because the checks above still read the
    // entry.
    if (found != enemies_.end()) enemies_.erase(found);
    if (!level_.running) {
      Report(line, "waves",
             "enemy " + std::to_string(*id) + "'s death was counted while no wave was running");
    } else if (++level_.deaths, level_.amount && level_.deaths == *level_.amount + 1) {
      Report(line, "waves",
             "wave " + std::to_string(level_.index) + " counted more deaths than its amount " +
                 std::to_string(*level_.amount) + " and went on (started at " +
                 At(level_.startLine) + ")");
    }
  } else if (name == "wave_end") {
    const auto index = fields.Int("index");
    if (!index) return fail();
    const std::string wave = "wave " + std::to_string(*index);
    if (!level_.running) {
      Report(line, "waves", wave + " ended but no wave was running");
    } else {
      // The deaths counted are the returns seen so far, so the last enemy's return has to precede
      // this event in the trace.
      if (level_.amount && level_.deaths != *level_.amount)
        Report(line, "waves",
               wave + " ended after " + std::to_string(level_.deaths) +
                   " counted deaths; its amount is " + std::to_string(*level_.amount) +
                   " (started at " + At(level_.startLine) + ")");
      ++wavesEnded_;
    }
    level_.running = false;
    level_.lastEnded = static_cast<int>(*index);
    // Waves count from 0, so in a set of 5 the end of wave 4 makes a win due. EndFrame reports it
    // if none has come by then.
    if (level_.waves > 0 && *index == level_.waves - 1) level_.winDueSince = line;
  } else if (name == "win" || name == "lose") {
    const auto played = fields.Int("level");
    const auto stored = fields.Int("stored");
    if (!played || !stored) return fail();
    const bool win = name == "win";
    if (stored_ && *played != *stored_)
      Report(line, "stored_level",
             name + " of level " + std::to_string(*played) + ", but the stored level was " +
                 std::to_string(*stored_) + " (" + At(storedLine_) + ")");
    if (win) {
      if (level_.won) {
        Report(line, "win", "a second win in " + level_.map);
      } else if (level_.running) {
        Report(line, "win",
               "a win while wave " + std::to_string(level_.index) + " (" +
                   At(level_.startLine) + ") was still running");
      } else if (level_.waves < 0) {
        // Has to be asked before the next case, whose message would otherwise quote the -1 that
        // stands for no wave yet.
        Report(line, "win", "a win in " + level_.map + " before any wave had started");
      } else if (level_.lastEnded != level_.waves - 1) {
        Report(line, "win",
               "a win after wave " + std::to_string(level_.lastEnded) + " of " +
                   std::to_string(level_.waves) + " in " + level_.map +
                   "; only the end of the last wave wins");
      }
      // Set even when the win was at fault, so a second win or a further wave in this level is
      // reported.
      level_.won = true;
      level_.winDueSince.reset();
      // Winning level 3 must store 4, and the next map loaded is then compared with that 4.
      if (*stored != *played + 1)
        Report(line, "stored_level",
               "the win of level " + std::to_string(*played) + " stored level " +
                   std::to_string(*stored) + "; expected " + std::to_string(*played + 1));
    } else if (*stored != *played) {
      Report(line, "stored_level",
             "the loss of level " + std::to_string(*played) + " stored level " +
                 std::to_string(*stored) + "; a loss keeps it");
    }
    stored_ = static_cast<int>(*stored);
    storedLine_ = line;
  } else if (name == "crystal_health") {
    const auto value = fields.Int("value");
    if (!value) return fail();
    // Staying equal or falling is fine, and the first value of a level has nothing to be compared
    // with.
    if (level_.crystal && *value > *level_.crystal)
      Report(line, "crystal",
             "the crystal's health rose from " + std::to_string(*level_.crystal) + " (" +
                 At(level_.crystalLine) + ") to " + std::to_string(*value) + " within " +
                 (level_.map.empty() ? std::string("a level") : level_.map));
    level_.crystal = static_cast<int>(*value);
    level_.crystalLine = line;
  }
  // Events with other names also end up here: they count as events and move the frame and its
  // time, but touch no rule.
  return true;
}

// The last frame has no following event to settle it, so this does. A trace without events has no
// frame to settle.
void TraceChecker::Finish() {
  if (frame_) EndFrame();
}

FileResult CheckFile(const std::string& path) {
  FileResult result;
  std::ifstream in(path);
  if (!in) {
    result.readable = false;
    result.error = "cannot open the file";
    return result;
  }
  TraceChecker checker;
  std::string text;
  while (std::getline(in, text)) {
    if (!checker.Feed(text, result.error)) {
      result.readable = false;
      break;
    }
  }
  // Reaching the end of the file also ends the loop, so bad() is what tells a read error from a
  // normal end.
  if (result.readable && in.bad()) {
    result.readable = false;
    result.error = "reading failed";
  }
  // Skipped after a failure, because the last frame may be cut short and its balance or win would
  // be judged too early. What was found before that is still handed back.
  if (result.readable) checker.Finish();
  result.violations = checker.violations();
  result.events = checker.events();
  result.levels = checker.levels();
  result.wavesEnded = checker.wavesEnded();
  result.deaths = checker.deaths();
  return result;
}

}  // namespace trace_check

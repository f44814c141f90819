// Traces of the real game pass the checker: the bot's level, and a scripted session that
// refunds a tower, restarts, goes home and plays the same map again. Tracing changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/game_session.h"
#include "app/options.h"
#include "host/json.h"
#include "support/host/temp_dir.h"
#include "trace_check/trace_checker.h"

namespace {

struct Played {
  std::string summary;
  std::string trace;  // the file's text; empty without a trace
};

// Plays until the bot or the script is done, at most `frames` frames.
Played Play(app::Options options, const testing_support::TempDir& dir, bool traced, int frames) {
  options.headless = true;
  const std::string tracePath = (dir.Path() / "trace.jsonl").string();
  if (traced) options.trace = tracePath;
  // Each run starts with no saved data; otherwise the second could begin from progress the first
  // one stored and the two summaries could not be compared.
  std::filesystem::remove_all(dir.Path() / "data");
  Played run;
  {
    // The block destroys the session before the trace is read, so nothing it still holds for the
    // file is missed.
    app::GameSession session(options, dir.Path() / "data");
    // The frame cap keeps a bot or script that never finishes from hanging the test; the check
    // after it reports that case.
    for (int frame = 0; frame < frames && !session.Done(); ++frame) session.Frame();
    EXPECT_TRUE(session.Done()) << "still playing after " << frames << " frames";
    run.summary = session.SummaryLine();
    session.Quit();
  }
  if (traced) {
    std::ifstream in(tracePath);
    std::ostringstream text;
    text << in.rdbuf();
    run.trace = text.str();
  }
  return run;
}

std::string Describe(const trace_check::FileResult& result) {
  std::string text = result.error;
  for (const auto& v : result.violations)
    text += "\n  line " + std::to_string(v.line) + ": " + v.rule + ": " + v.message;
  return text;
}

// How often each event appears, and how often `ev` appears with `field` equal to `value`.
std::map<std::string, int> CountEvents(const std::string& trace) {
  std::map<std::string, int> counts;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const host::Json event = host::ParseJson(line, "trace");
    ++counts[event["ev"].AsString()];
    // Also counted under the scene's name, so a load of Map1 adds one to both "scene_loaded" and
    // "scene_loaded Map1".
    if (event["ev"] == "scene_loaded") ++counts["scene_loaded " + event["name"].AsString()];
  }
  return counts;
}

TEST(RealTrace, TheBotsLevelPassesAndTracingChangesNothing) {
  testing_support::TempDir dir("shardkeep_real_trace");
  app::Options options;
  options.autoplay = true;
  options.seed = 4;
  // 60 * 60 * 5 is 18000 frames, five minutes at 60 frames a second.
  const Played traced = Play(options, dir, true, 60 * 60 * 5);
  const trace_check::FileResult result = trace_check::CheckFile((dir.Path() / "trace.jsonl").string());
  EXPECT_TRUE(result.readable && result.violations.empty()) << Describe(result);
  EXPECT_EQ(result.levels, 1);
  EXPECT_EQ(result.wavesEnded, 3) << "Map1 has three waves";
  EXPECT_GT(result.deaths, 10);

  const std::map<std::string, int> counts = CountEvents(traced.trace);
  EXPECT_GE(counts.count("tower_bought") ? counts.at("tower_bought") : 0, 2);
  EXPECT_EQ(counts.count("win") ? counts.at("win") : 0, 1);

  // Same seed, emptied data folder and no trace path, so tracing is the only difference between
  // the two runs.
  const Played untraced = Play(options, dir, false, 60 * 60 * 5);
  EXPECT_EQ(untraced.summary, traced.summary);
}

TEST(RealTrace, ARestartAndARoundTripHomePass) {
  testing_support::TempDir dir("shardkeep_real_trace");
  // Kept beside the data folder, not in it, because Play deletes that folder before it starts.
  const std::string script = (dir.Path() / "script.json").string();
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before Play uses it. Buying at 2.5 s ends in a cancel and a refund, at 4.0 s in a placed
  // tower, and at 14.5 s in a tower still carried when the player leaves.
  std::ofstream(script) << R"({"events": [
    {"t": 0.5, "press": "UI/Home/Play"},
    {"t": 2.0, "press": "UI/Game/BuildMenu/Tower"},
    {"t": 2.5, "press": "UI/Game/BuildMenu/Towers/Content/BTower/Buy"},
    {"t": 3.0, "press": "UI/Game/BuildMenu/Cancel"},
    {"t": 3.5, "press": "UI/Game/BuildMenu/Tower"},
    {"t": 4.0, "press": "UI/Game/BuildMenu/Towers/Content/BTower/Buy"},
    {"t": 4.5, "press": "UI/Game/BuildMenu/Place"},
    {"t": 5.0, "press": "UI/Game/BuildMenu/Start"},
    {"t": 12.0, "press": "UI/Game/Pause"},
    {"t": 12.5, "press": "UI/Game/PauseMenu/Restart"},
    {"t": 14.0, "press": "UI/Game/BuildMenu/Tower"},
    {"t": 14.5, "press": "UI/Game/BuildMenu/Towers/Content/BTower/Buy"},
    {"t": 15.0, "press": "UI/Game/Pause"},
    {"t": 15.5, "press": "UI/Game/PauseMenu/Leave"},
    {"t": 17.0, "press": "UI/Home/Play"},
    {"t": 19.0, "press": "UI/Game/BuildMenu/Start"},
    {"t": 24.0, "key": "K"}
  ]})";
  app::Options options;
  options.script = script;
  options.seed = 2;
  // 2400 frames are 40 s at 60 frames a second, well past the last script event at 24 s.
  const Played run = Play(options, dir, true, 60 * 40);
  const trace_check::FileResult result = trace_check::CheckFile((dir.Path() / "trace.jsonl").string());
  EXPECT_TRUE(result.readable && result.violations.empty()) << Describe(result);

  const std::map<std::string, int> counts = CountEvents(run.trace);
  // Events that did not happen have no key, and at would throw on them, so they are read as 0.
  auto count = [&](const char* ev) { return counts.count(ev) ? counts.at(ev) : 0; };
  EXPECT_EQ(count("scene_loaded Map1"), 3) << "the first load, the restart, and play again";
  EXPECT_EQ(count("restart"), 1);
  EXPECT_EQ(count("tower_refund"), 1);
  EXPECT_EQ(count("tower_bought"), 3);
  EXPECT_EQ(count("tower_dropped"), 1) << "carried when the player left";
  // These come from the Start presses at 5.0 s and 19.0 s; the play after the restart is left
  // before a wave begins.
  EXPECT_EQ(count("wave_start"), 2);
}

}  // namespace

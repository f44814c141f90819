// The trace checker on small hand-written traces: a clean session passes, and each broken rule
// is reported once, at its line, with what was expected.
#include "trace_check/trace_checker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/host/temp_dir.h"

namespace trace_check {
namespace {

struct Checked {
  std::vector<Violation> violations;
  std::string error;  // set when a line could not be read
};

// Feeds the trace to a new checker one line at a time and stops at the first line Feed refuses,
// with Feed's text in error and violations left empty. A blank line is accepted and still counted,
// which the raw strings here depend on, as they open with a newline.
Checked Check(const std::string& trace) {
  TraceChecker checker;
  Checked checked;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    if (!checker.Feed(line, checked.error)) return checked;
  checker.Finish();
  checked.violations = checker.violations();
  return checked;
}

std::string Describe(const std::vector<Violation>& violations) {
  std::string text;
  for (const Violation& v : violations)
    text += "  line " + std::to_string(v.line) + ": " + v.rule + ": " + v.message + "\n";
  return text;
}

// Home with 200 coins, then Map1 at level 1; an opening most traces share (lines 2-4).
const std::string kIntoMap1 = "\n" R"({"frame":1,"ev":"state","state":"Home"}
{"frame":1,"ev":"coins","value":200}
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
)";

// Then Map1's only wave: one enemy, killed and back in its pool (lines 5-10).
const std::string kOnlyWaveCleared = kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":1,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":12,"ev":"enemy_death","id":1}
{"frame":48,"ev":"enemy_returned","id":1}
{"frame":48,"ev":"coins","value":210}
{"frame":48,"ev":"wave_end","index":0}
)";

// Home, a bought tower given back, one bought and placed, a wave, a restart, home and back,
// the same map again and a win: every rule kept.
const char* const kCleanSession = R"(
{"frame":1,"ev":"state","state":"Home"}
{"frame":1,"ev":"coins","value":200}
{"frame":1,"ev":"scene_loaded","name":"Home"}
{"frame":3,"ev":"map_loaded","name":"Map1"}
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":9,"ev":"coins","value":125}
{"frame":9,"ev":"tower_bought","key":"Sentry","cost":75}
{"frame":12,"ev":"coins","value":200}
{"frame":12,"ev":"tower_refund","key":"Sentry","cost":75}
{"frame":15,"ev":"coins","value":125}
{"frame":15,"ev":"tower_bought","key":"Sentry","cost":75}
{"frame":16,"ev":"tower_placed","key":"Sentry"}
{"frame":30,"ev":"wave_start","index":0,"amount":2,"waves":2}
{"frame":30,"ev":"enemy_spawn","id":1}
{"frame":40,"ev":"enemy_spawn","id":2}
{"frame":45,"ev":"crystal_health","value":90}
{"frame":50,"ev":"enemy_death","id":1}
{"frame":86,"ev":"enemy_returned","id":1}
{"frame":86,"ev":"coins","value":135}
{"frame":90,"ev":"restart"}
{"frame":91,"ev":"map_loaded","name":"Map1"}
{"frame":91,"ev":"coins","value":200}
{"frame":91,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":95,"ev":"coins","value":125}
{"frame":95,"ev":"tower_bought","key":"Sentry","cost":75}
{"frame":120,"ev":"screen","name":"home","shown":true}
{"frame":121,"ev":"tower_dropped","key":"Sentry"}
{"frame":130,"ev":"map_loaded","name":"Map1"}
{"frame":130,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":140,"ev":"wave_start","index":0,"amount":1,"waves":2}
{"frame":140,"ev":"enemy_spawn","id":3}
{"frame":150,"ev":"enemy_death","id":3}
{"frame":186,"ev":"enemy_returned","id":3}
{"frame":186,"ev":"coins","value":135}
{"frame":186,"ev":"wave_end","index":0}
{"frame":200,"ev":"wave_start","index":1,"amount":1,"waves":2}
{"frame":200,"ev":"enemy_spawn","id":3}
{"frame":210,"ev":"crystal_health","value":80}
{"frame":220,"ev":"enemy_death","id":3}
{"frame":256,"ev":"enemy_returned","id":3}
{"frame":256,"ev":"coins","value":145}
{"frame":256,"ev":"wave_end","index":1}
{"frame":256,"ev":"win","level":1,"stored":2}
{"frame":258,"ev":"map_loaded","name":"Map2"}
{"frame":258,"ev":"scene_loaded","name":"Map2","level":2}
{"frame":270,"ev":"crystal_health","value":140}
)";

// The coins run 200, 125, 200, 125, 135 before the restart, which puts them back to 200. The tower
// dropped on leaving is not refunded, so the next play starts from 125 and reaches 145 after two
// kills of 10 coins each.
TEST(TraceChecker, ACleanSessionPasses) {
  // In the trace the coins event comes before the purchase or refund that explains it, in the same
  // frame, while a kill's coins come after the return. A checker that compared the balance at each
  // event would report some of these, so order within a frame must not matter for coins.
  const Checked checked = Check(kCleanSession);
  EXPECT_EQ(checked.error, "");
  // The crystal may go from 80 up to 140 when Map2 loads, because its rule holds within one level,
  // and enemy 3 may be spawned twice because it was returned in between.
  EXPECT_TRUE(checked.violations.empty()) << Describe(checked.violations);
}

// No map_loaded follows the restart here, only the home screen, so the reset to 200 does not take
// place. The 75 spent stays spent, and when Map1 loads again at frame 120 the expected balance is
// 125; with no coins event to the contrary, nothing is reported.
TEST(TraceChecker, ARestartWhoseMapFailsEndsAtHomeWithTheCoinsKept) {
  const Checked checked = Check(R"(
{"frame":1,"ev":"state","state":"Home"}
{"frame":1,"ev":"coins","value":200}
{"frame":3,"ev":"map_loaded","name":"Map1"}
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":9,"ev":"coins","value":125}
{"frame":9,"ev":"tower_bought","key":"Sentry","cost":75}
{"frame":9,"ev":"tower_placed","key":"Sentry"}
{"frame":90,"ev":"restart"}
{"frame":92,"ev":"screen","name":"home","shown":true}
{"frame":120,"ev":"map_loaded","name":"Map1"}
{"frame":120,"ev":"scene_loaded","name":"Map1","level":1}
)");
  EXPECT_EQ(checked.error, "");
  EXPECT_TRUE(checked.violations.empty()) << Describe(checked.violations);
}

// Deaths are timed in game time, from `t` where the trace has it and at 60 frames a second
// where it does not; a death whose map goes (home, a restart, the next map) or whose trace ends
// before its 0.6 s are up is not judged.
struct Kept {
  const char* name;
  std::string trace;
};

// Worked times: at 60 frames a second 0.6 s is 36 frames, and returns after 34 and 38 frames pass.
// Across the pause the death takes 137 frames but only 14.3733 - 13.78 = 0.5933 s by t. At the
// faster speed it takes 0.6667 s over 16 frames, about 0.042 s each, so it is less than two frames
// late. The same 0.67 s at 60 frames a second is four frames late and is reported in the broken
// traces below.
const Kept kKept[] = {
    {"a return two frames early or late", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":10,"ev":"enemy_spawn","id":2}
{"frame":20,"ev":"enemy_death","id":1}
{"frame":20,"ev":"enemy_death","id":2}
{"frame":54,"ev":"enemy_returned","id":1}
{"frame":54,"ev":"coins","value":210}
{"frame":58,"ev":"enemy_returned","id":2}
{"frame":58,"ev":"coins","value":220}
)"},

    {"a death that spans a pause counts game time, not frames", R"(
{"t":0.0167,"frame":1,"ev":"state","state":"Home"}
{"t":0.0167,"frame":1,"ev":"coins","value":200}
{"t":0.05,"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"t":8.9,"frame":534,"ev":"wave_start","index":0,"amount":1,"waves":1}
{"t":8.9,"frame":534,"ev":"enemy_spawn","id":1}
{"t":13.78,"frame":827,"ev":"enemy_death","id":1}
{"t":14.0,"frame":840,"ev":"screen","name":"pause","shown":true}
{"t":14.0,"frame":942,"ev":"screen","name":"pause","shown":false}
{"t":14.3733,"frame":964,"ev":"enemy_returned","id":1}
{"t":14.3733,"frame":964,"ev":"coins","value":210}
)"},

    {"at a faster game speed a frame is longer, and so is the give", R"(
{"t":0.0167,"frame":1,"ev":"state","state":"Home"}
{"t":0.0167,"frame":1,"ev":"coins","value":200}
{"t":0.05,"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"t":4.0,"frame":100,"ev":"wave_start","index":0,"amount":1,"waves":1}
{"t":4.0,"frame":100,"ev":"enemy_spawn","id":1}
{"t":8.1667,"frame":200,"ev":"enemy_death","id":1}
{"t":8.8333,"frame":216,"ev":"enemy_returned","id":1}
{"t":8.8333,"frame":216,"ev":"coins","value":210}
)"},

    {"a trace that ends while a death plays", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":1,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"t":5.0,"frame":300,"ev":"enemy_death","id":1}
{"t":5.0,"frame":300,"ev":"crystal_health","value":0}
{"t":5.0,"frame":302,"ev":"lose","level":1,"stored":1}
)"},

    {"leaving for home while an enemy dies", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":40,"ev":"enemy_death","id":1}
{"frame":45,"ev":"screen","name":"home","shown":true}
{"frame":200,"ev":"screen","name":"home","shown":false}
)"},

    {"a restart while an enemy dies", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":40,"ev":"enemy_death","id":1}
{"frame":45,"ev":"restart"}
{"frame":90,"ev":"map_loaded","name":"Map1"}
{"frame":90,"ev":"coins","value":200}
{"frame":90,"ev":"scene_loaded","name":"Map1","level":1}
)"},
};

// The first three traces end with the wave's enemies all returned and no wave_end, and still pass,
// so a recording cut off at that point is not an error.
TEST(TraceChecker, TracesThatKeepEveryRulePass) {
  for (const Kept& kept : kKept) {
    SCOPED_TRACE(kept.name);
    const Checked checked = Check(kept.trace);
    // Looked at first, because a refused line leaves violations empty and the next check would
    // then pass with nothing judged.
    EXPECT_EQ(checked.error, "");
    EXPECT_TRUE(checked.violations.empty()) << Describe(checked.violations);
  }
}

// One trace that breaks one rule, with what the checker must say about it. Everything else in the
// trace has to keep the rules, or a second finding would fail the count in the test: a returned
// enemy, for instance, is followed by its 10 coins even where the case is about waves or deaths.
struct Broken {
  const char* name;
  std::string trace;
  // Short name of the rule, compared whole. One name can cover several cases: waves covers a wave
  // that ends short, spawns too many, overlaps another, starts with no map in play or has an index
  // past the set, where 3 waves allow indices 0 to 2.
  const char* rule;
  long line;
  // Holds the numbers that matter, so a case also checks the sum behind the finding: a kill takes
  // 200 to 210, and a trace that says 220 must be told "expected 210".
  const char* says;  // part of the message
};

// Each trace begins with a blank line, so its first event is line 2.
const Broken kBroken[] = {
    {"a kill pays twenty", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":1,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":20,"ev":"enemy_death","id":1}
{"frame":56,"ev":"enemy_returned","id":1}
{"frame":56,"ev":"coins","value":220}
{"frame":56,"ev":"wave_end","index":0}
{"frame":56,"ev":"win","level":1,"stored":2}
)", "coins", 9, "balance is 220 at the end of frame 56; expected 210"},

    {"a cancelled tower is not refunded", kIntoMap1 + R"({"frame":9,"ev":"coins","value":100}
{"frame":9,"ev":"tower_bought","key":"Archer","cost":100}
{"frame":12,"ev":"tower_refund","key":"Archer","cost":100}
)", "coins", 7, "balance is 100 at the end of frame 12; expected 200"},

    {"a restart keeps the coins", kIntoMap1 + R"({"frame":9,"ev":"coins","value":125}
{"frame":9,"ev":"tower_bought","key":"Sentry","cost":75}
{"frame":9,"ev":"tower_placed","key":"Sentry"}
{"frame":90,"ev":"restart"}
{"frame":91,"ev":"map_loaded","name":"Map1"}
{"frame":91,"ev":"scene_loaded","name":"Map1","level":1}
)", "coins", 9, "expected 200: 200 from the restart pressed at line 8"},

    {"playing again from home resets the coins", kIntoMap1 + R"({"frame":9,"ev":"coins","value":125}
{"frame":9,"ev":"tower_bought","key":"Sentry","cost":75}
{"frame":50,"ev":"screen","name":"home","shown":true}
{"frame":60,"ev":"map_loaded","name":"Map1"}
{"frame":60,"ev":"coins","value":200}
{"frame":60,"ev":"scene_loaded","name":"Map1","level":1}
)", "coins", 9, "expected 125"},

    {"a wave ends short of its amount", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":3,"waves":2}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":12,"ev":"enemy_death","id":1}
{"frame":48,"ev":"enemy_returned","id":1}
{"frame":48,"ev":"coins","value":210}
{"frame":48,"ev":"wave_end","index":0}
)", "waves", 10, "wave 0 ended after 1 counted deaths; its amount is 3"},

    {"a wave spawns more than its amount", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":2}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":20,"ev":"enemy_spawn","id":2}
{"frame":30,"ev":"enemy_spawn","id":3}
)", "waves", 6, "wave 0 spawned more enemies than its amount 2"},

    {"a wave starts while another runs", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":2}
{"frame":90,"ev":"wave_start","index":1,"amount":2,"waves":2}
)", "waves", 4, "wave 1 started while wave 0 (line 3) was still running"},

    {"a win before the last wave", kIntoMap1 + R"({"frame":10,"ev":"wave_start","index":0,"amount":1,"waves":3}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":12,"ev":"enemy_death","id":1}
{"frame":48,"ev":"enemy_returned","id":1}
{"frame":48,"ev":"coins","value":210}
{"frame":48,"ev":"wave_end","index":0}
{"frame":48,"ev":"win","level":1,"stored":2}
)", "win", 11, "a win after wave 0 of 3 in Map1"},

    {"the last wave ends without a win", kOnlyWaveCleared + R"({"frame":49,"ev":"screen","name":"build","shown":true}
)", "win", 10, "wave 0 was the last of 1 in Map1"},

    {"a win skips a level", kOnlyWaveCleared + R"({"frame":48,"ev":"win","level":1,"stored":3}
)", "stored_level", 11, "stored level 3; expected 2"},

    {"a loss lowers the stored level", R"(
{"frame":3,"ev":"scene_loaded","name":"Map2","level":2}
{"frame":10,"ev":"wave_start","index":0,"amount":4,"waves":5}
{"frame":80,"ev":"crystal_health","value":0}
{"frame":170,"ev":"lose","level":2,"stored":1}
)", "stored_level", 5, "a loss keeps it"},

    {"the next map is not the stored level's", kOnlyWaveCleared + R"({"frame":48,"ev":"win","level":1,"stored":2}
{"frame":60,"ev":"scene_loaded","name":"Map3","level":3}
)", "stored_level", 12, "Map3 loaded with stored level 3; it was 2 (line 11)"},

    {"a map that does not fit the stored level", R"(
{"frame":3,"ev":"scene_loaded","name":"Map2","level":5}
)", "stored_level", 2, "that level plays Map3"},

    {"an enemy handed out while alive", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":0,"amount":4,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":20,"ev":"enemy_spawn","id":1}
)", "spawn", 5, "enemy 1 was handed out again while it was alive (spawned at line 4)"},

    {"an enemy handed out while dying", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":0,"amount":4,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":20,"ev":"enemy_death","id":1}
{"frame":30,"ev":"enemy_spawn","id":1}
)", "spawn", 6, "while its death was still playing (died at line 5)"},

    {"the crystal heals within a level", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":40,"ev":"crystal_health","value":90}
{"frame":80,"ev":"crystal_health","value":95}
)", "crystal", 4, "rose from 90 (line 3) to 95 within Map1"},

    {"a wave started with no map in play", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":50,"ev":"screen","name":"home","shown":true}
{"frame":80,"ev":"wave_start","index":0}
)", "waves", 4, "wave 0 started with no map in play"},

    {"a wave past the end of the set", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":3,"waves":3}
)", "waves", 3, "wave 3 started, but the set of Map1 has 3 waves"},

    {"a death that outlasts its 0.6 s", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":20,"ev":"enemy_death","id":1}
{"frame":60,"ev":"enemy_spawn","id":2}
{"frame":80,"ev":"enemy_returned","id":1}
{"frame":80,"ev":"coins","value":10}
)", "death", 5, "enemy 1 was still dying 0.67 s of game time later (line 6)"},

    {"a trace that ends with a dying enemy past its 0.6 s", R"(
{"t":0.05,"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"t":1.0,"frame":60,"ev":"wave_start","index":0,"amount":2,"waves":1}
{"t":1.0,"frame":60,"ev":"enemy_spawn","id":1}
{"t":2.0,"frame":120,"ev":"enemy_death","id":1}
{"t":2.0,"frame":130,"ev":"screen","name":"pause","shown":true}
{"t":2.0,"frame":900,"ev":"screen","name":"pause","shown":false}
{"t":3.5,"frame":990,"ev":"enemy_spawn","id":2}
)", "death", 5, "enemy 1 was still dying 1.50 s of game time later (line 8)"},

    {"a death over too soon", R"(
{"frame":3,"ev":"scene_loaded","name":"Map1","level":1}
{"frame":10,"ev":"wave_start","index":0,"amount":2,"waves":1}
{"frame":10,"ev":"enemy_spawn","id":1}
{"frame":20,"ev":"enemy_death","id":1}
{"frame":30,"ev":"enemy_returned","id":1}
{"frame":30,"ev":"coins","value":10}
)", "death", 6, "enemy 1 was back in its pool 0.17 s of game time after its death (line 5)"},
};

TEST(TraceChecker, EachBrokenRuleIsReportedOnceAtItsLine) {
  for (const Broken& broken : kBroken) {
    SCOPED_TRACE(broken.name);
    const Checked checked = Check(broken.trace);
    // ASSERT leaves the whole test at once, so the cases after a failing one are not run; the
    // EXPECT checks further down let the loop go on.
    ASSERT_EQ(checked.error, "");
    // Exactly one finding means a broken rule is not reported again by later events. The death at
    // frame 20 is found overdue at frame 60, 40 / 60 = 0.67 s later, and the return at frame 80
    // must not add a second report. The check also guards the front call below.
    ASSERT_EQ(checked.violations.size(), 1u) << Describe(checked.violations);
    const Violation& violation = checked.violations.front();
    EXPECT_EQ(violation.rule, broken.rule);
    EXPECT_EQ(violation.line, broken.line);
    EXPECT_NE(violation.message.find(broken.says), std::string::npos) << violation.message;
  }
}

TEST(TraceChecker, ALineThatIsNoEventStopsTheCheckWithItsLine) {
  const struct {
    const char* trace;
    const char* error;
  } cases[] = {
      {"{\"frame\":1,\"ev\":\"state\",\"state\":\"Home\"}\n{\"frame\":2,\"ev\":\"co",
       "line 2: not a JSON object"},
      {"{\"ev\":\"coins\",\"value\":200}", "line 1: an event needs a string \"ev\" and an integer"},
      {"{\"frame\":10,\"ev\":\"wave_start\",\"index\":0,\"waves\":2}",
       "line 1: wave_start needs an integer field \"amount\""},
      {"{\"frame\":10,\"ev\":\"win\",\"level\":1}", "line 1: win needs an integer field \"stored\""},
      {"{\"frame\":10,\"ev\":\"wave_start\",\"index\":0,\"amount\":2}",
       "line 1: wave_start needs an integer field \"waves\""},
      {"{\"t\":\"soon\",\"frame\":1,\"ev\":\"state\",\"state\":\"Home\"}",
       "line 1: \"t\" must be a number of game seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    // rfind with position 0 can match only at the very start, so a result of 0 means the error
    // begins with the expected text; whatever follows it is not compared.
    EXPECT_EQ(Check(c.trace).error.rfind(c.error, 0), 0u) << Check(c.trace).error;
  }
}

TEST(TraceChecker, AFileIsReadLineByLine) {
  testing_support::TempDir dir("shardkeep_trace_check");
  const std::string path = (dir.Path() / "trace.jsonl").string();
  std::ofstream(path) << "{\"frame\":1,\"ev\":\"state\",\"state\":\"Home\"}\n"
                         "{\"frame\":1,\"ev\":\"coins\",\"value\":200}\n"
                         "{\"frame\":5,\"ev\":\"coins\",\"value\":190}\n";
  const FileResult result = CheckFile(path);
  EXPECT_TRUE(result.readable);
  EXPECT_EQ(result.events, 3);
  ASSERT_EQ(result.violations.size(), 1u);
  EXPECT_EQ(result.violations[0].line, 3);

  const FileResult missing = CheckFile((dir.Path() / "none.jsonl").string());
  // Without this flag a file that was never opened could pass for one with no findings.
  EXPECT_FALSE(missing.readable);
  EXPECT_EQ(missing.error, "cannot open the file");
}

}  // namespace
}  // namespace trace_check

// The bot plays the real game through the input path; its traces repeat with the seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "host/random.h"
#include "support/host/temp_dir.h"
#include "support/app/game_run.h"
#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/character.h"
#include "hero/sword_relay.h"
#include "host/physics.h"
#include "towers/player.h"
#include "host/json.h"
#include "waves/wave_set.h"
#include "menus/menu_game.h"
#include "menus/win_menu.h"
#include "towers/menu_build.h"
#include "towers/tower_manager.h"

namespace shardkeep {
namespace {

using testing::GameRun;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where two traces part: the first line that differs, in each; empty when they agree.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream left(a), right(b);
  std::string l, r;
  for (int line = 1;; ++line) {
    const bool moreLeft = static_cast<bool>(std::getline(left, l));
    const bool moreRight = static_cast<bool>(std::getline(right, r));
    if (!moreLeft && !moreRight) return {};
    if (!moreLeft || !moreRight || l != r)
      return "line " + std::to_string(line) + ": " + (moreLeft ? l : "(end)") + " | " +
             (moreRight ? r : "(end)");
  }
}

TEST(Autoplay, TheBotWinsMap1AndContinueCarriesTheCoinsToMap2) {
  app::Options options;
  options.autoplay = true;
  options.levels = 2;
  GameRun run(options);
  auto win = [&] { return run.TheGame().menuGame->winMenu.Get(); };

  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(win()); }, 15 * 60))
      << run.session->SummaryLine();
  EXPECT_EQ(run.Data().GetLevel(), 2) << "stored as the win screen shows";
  EXPECT_GE(TowerManager::Instance(run.World())->towers().size(), 2u) << "the bot built towers";
  const int coinsWon = run.Data().coin();
  const int waves = static_cast<int>(run.TheGame().map->waveSet->waves.size());
  run.Frame();  // the bot sees the win screen
  const app::AutoplayBot::Summary summary = run.session->Bot()->GetSummary();
  EXPECT_EQ(summary.map, "Map1");
  EXPECT_EQ(summary.result, "win");
  EXPECT_EQ(summary.coins, coinsWon);
  EXPECT_EQ(summary.wavesCleared, waves);

  ASSERT_TRUE(run.RunUntil(
      [&] {
        return run.HasScene("Map2") && !run.HasScene("Map1") &&
               GameRun::Shown(run.TheGame().menuGame->buildMenu.Get());
      },
      10));
  EXPECT_EQ(run.Data().coin(), coinsWon) << "the coins carry over";
  EXPECT_EQ(run.World().GetTime().Scale(), 1);
}

// What the bot's swings meet: the real sword's hit box, sampled on every frame it is switched
// on, in the hero's frame (position and turn), against the enemies where each swing starts.
struct SwingWatch {
  struct Body {
    host::Vec2 at;  // in the hero's frame, on the ground plane
    float radius;
  };
  std::vector<double> startedAt;
  std::vector<std::vector<Body>> enemiesAt;  // per swing
  std::vector<host::Vec2> blade;             // every sampled point of the sword box

  static host::Vec2 Ground(const Character& hero, const host::Vec3& world) {
    const host::Transform& t = hero.GetTransform();
    const host::Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    return {local.x, local.z};
  }
  void OnSwing(const Character& hero, Map& map, double now) {
    startedAt.push_back(now);
    std::vector<Body> bodies;
    for (const host::Ref<Enemy>& enemy : map.GetEnemies())
      if (enemy && enemy->isAlive())
        bodies.push_back({Ground(hero, enemy->GetTransform().Position()),
                          enemy->Owner().Get<host::CapsuleCollider>()->Radius()});
    enemiesAt.push_back(std::move(bodies));
  }
  // A grid through the box, 4 cm apart at most, so no part of the blade is missed by much.
  void Sample(const Character& hero, const host::BoxCollider& box) {
    const host::Vec3 size = box.Size();
    const glm::ivec3 steps = glm::max(glm::ivec3(glm::ceil(size / 0.04f)), glm::ivec3(1));
    for (int i = 0; i <= steps.x; ++i)
      for (int j = 0; j <= steps.y; ++j)
        for (int k = 0; k <= steps.z; ++k) {
          const host::Vec3 local =
              box.Center() + size * (host::Vec3(i, j, k) / host::Vec3(steps) - 0.5f);
          blade.push_back(Ground(hero, box.GetTransform().TransformPoint(local)));
        }
  }
  bool Reached(const Body& body) const {
    for (const host::Vec2& point : blade)
      if (glm::length(point - body.at) <= body.radius + 0.05f) return true;
    return false;
  }
};

TEST(Autoplay, TheBotSwingsOnlyWithinTheSwordsReachAndNoFasterThanTheStandStill) {
  app::Options options;
  options.autoplay = true;
  GameRun run(options);
  SwingWatch watch;
  auto hero = [&] { return BrimBehaviour::PLAYER(run.World())->Character.Get(); };
  ASSERT_TRUE(run.RunUntil([&] { return hero() != nullptr; }, 10));
  Character& theHero = *hero();
  const auto* sword = theHero.Owner().GetInChildren<SwordRelay>(true);
  ASSERT_NE(sword, nullptr);
  const host::BoxCollider& box = *sword->Owner().Get<host::BoxCollider>();
  theHero.isAttacking.Add(theHero, [&] {
    watch.OnSwing(theHero, *run.TheGame().map.Get(), run.Now());
  });
  auto win = [&] { return run.TheGame().menuGame->winMenu.Get(); };
  // Every swing plays the same clip, so the first few show its whole reach.
  int windows = 0;
  bool wasOn = false;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        const bool on = box.IsActiveAndEnabled();
        if (on && !wasOn) ++windows;
        wasOn = on;
        if (on && windows <= 3) watch.Sample(theHero, box);
        return GameRun::Shown(win());
      },
      15 * 60))
      << run.session->SummaryLine();

  ASSERT_GE(watch.startedAt.size(), 5u) << "the hero fought";
  ASSERT_FALSE(watch.blade.empty());
  for (std::size_t i = 0; i < watch.startedAt.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "swing " << i << " at " << watch.startedAt[i] << " s");
    if (i > 0) {
      EXPECT_GE(watch.startedAt[i] - watch.startedAt[i - 1], Character::DELAY_INPUT_ATTACK - 1e-4)
          << "a swing within the stand-still of the last";
    }
    bool reaches = false;
    for (const SwingWatch::Body& body : watch.enemiesAt[i]) reaches |= watch.Reached(body);
    EXPECT_TRUE(reaches) << "no enemy within the sword's reach";
  }
}

TEST(Autoplay, TwoRunsWithTheSameSeedWriteTheSameTrace) {
  testing_support::TempDir traces("shardkeep_traces");
  auto traced = [&](const char* name) {
    app::Options options;
    options.autoplay = true;
    options.seed = 5;
    options.trace = (traces.Path() / name).string();
    GameRun run(options);
    run.Frames(60 * 75);  // the first wave comes and goes
    run.session->Quit();
    run.session.reset();
    return ReadAll(traces.Path() / name);
  };
  const std::string first = traced("a.jsonl");
  const std::string second = traced("b.jsonl");
  EXPECT_EQ(first, second);

  // Every line is one event with its time, frame and name; the run shows the main ones.
  std::set<std::string> seen;
  std::istringstream lines(first);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const host::Json event = host::ParseJson(line, "trace");
    ASSERT_TRUE(event.Contains("t") && event.Contains("frame") && event.Contains("ev")) << line;
    seen.insert(event["ev"].AsString());
  }
  EXPECT_GT(count, 20);
  for (const char* ev : {"state", "scene_loaded", "screen", "coins", "wave_start",
                         "enemy_spawn", "enemy_death", "tower_placed"})
    EXPECT_TRUE(seen.count(ev)) << "no " << ev << " event";
}

// A seed means one game wherever the data folder comes from: a first launch's install id must
// not shift the game's numbers.
TEST(Autoplay, TheSameSeedPlaysTheSameFromAFreshOrAUsedDataFolder) {
  testing_support::TempDir used("shardkeep_used");
  {
    app::Options other;
    other.headless = true;
    other.seed = 3;
    app::GameSession(other, used.Path()).Quit();  // the install's first launch, another seed
  }
  auto draws = [](const std::filesystem::path& dataDir) {
    app::Options options;
    options.headless = true;
    options.seed = 5;
    app::GameSession session(options, dataDir);
    std::vector<std::uint64_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(session.World().GetRandom().NextBits());
    session.Quit();
    return out;
  };
  testing_support::TempDir fresh("shardkeep_fresh");
  EXPECT_EQ(draws(fresh.Path()), draws(used.Path()));

  // The bot's game, traced, from a fresh folder and again from the same folder now used.
  testing_support::TempDir kept("shardkeep_kept");
  testing_support::TempDir traces("shardkeep_traces");
  auto traced = [&](const char* name) {
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 5;
    options.level = 1;
    options.trace = (traces.Path() / name).string();
    {
      app::GameSession session(options, kept.Path());
      for (int i = 0; i < 60 * 40; ++i) session.Frame();
      session.Quit();
    }
    return ReadAll(traces.Path() / name);
  };
  const std::string first = traced("fresh.jsonl");
  const std::string second = traced("used.jsonl");
  EXPECT_NE(first.find("enemy_death"), std::string::npos) << "the run reached the fighting";
  EXPECT_EQ(FirstDifference(first, second), "");
}

}  // namespace
}  // namespace shardkeep

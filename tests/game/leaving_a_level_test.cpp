// Leaving, restarting or continuing a level inside each of its timers, on the real home scene
// and maps. Whatever the level had started ends with it: a wave starts only from the build
// menu's start button, on the map it was pressed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/map.h"
#include "enemies/enemy.h"
#include "hero/battle_ui.h"
#include "hero/button_power.h"
#include "hero/button_skill.h"
#include "hero/character.h"
#include "menus/dead_timer.h"
#include "menus/menu_game.h"
#include "menus/menu_home.h"
#include "menus/pause_menu.h"
#include "menus/win_menu.h"
#include "support/app/game_run.h"
#include "towers/menu_build.h"
#include "towers/player.h"
#include "waves/wave_manager.h"

namespace shardkeep {
namespace {

using testing::GameRun;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBattleToWave = 3.0;  // fight button, 2 s battle delay, 1 s pre-wave timer
constexpr int kMap1FirstWave = 4;      // assets/maps/Map1.json
// The build menu slides in; a press during its intro misses the moving button.
constexpr double kMenuIntro = 0.5;

MenuHome* Home(GameRun& run) { return run.TheGame().menuHome.Get(); }
MenuGame* InGame(GameRun& run) { return run.TheGame().menuGame.Get(); }
MenuBuild* Build(GameRun& run) { return InGame(run)->buildMenu.Get(); }
Battle_UI* Battle(GameRun& run) { return InGame(run)->battleUI.Get(); }
PauseMenu* Pause(GameRun& run) { return dynamic_cast<PauseMenu*>(InGame(run)->pauseMenu.Get()); }
Character* Hero(GameRun& run) { return BrimBehaviour::PLAYER(run.World())->Character.Get(); }
WaveManager& Waves(GameRun& run) { return *WaveManager::Instance(run.World()); }

// The run, watched after every frame: which map life is current, the enemies that came out on
// it, every wave start with the map it started on, and how small the hero of each life got.
struct WatchedRun {
  struct WaveStart {
    int life;
    double at;
    bool buildMenuOpen;
  };

  GameRun run;
  int life = 0;  // counts the maps loaded, so that a map at a reused address counts anew
  std::vector<int> spawns{0};
  std::vector<float> smallestHero{1};
  std::vector<WaveStart> starts;

  WatchedRun() {
    waveToken_ = Waves(run).onWaveStart.Add(
        [this] { starts.push_back({life, run.Now(), GameRun::Shown(Build(run))}); });
  }
  ~WatchedRun() {
    if (WaveManager* waves = WaveManager::Instance(run.World()))
      waves->onWaveStart.Remove(waveToken_);
  }

  void Step(double seconds) {
    const double until = run.Now() + seconds;
    while (run.Now() < until - kFrame / 2) Frame();
  }
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double until = run.World().GetTime().RealNow() + seconds;
    while (!done()) {
      if (run.World().GetTime().RealNow() >= until) return false;
      Frame();
    }
    return true;
  }
  void Press(const host::Ref<host::Button>& button) {
    run.Press(button);
    Look();
  }
  void PlayFromHome() {
    ASSERT_TRUE(StepUntil([&] { return GameRun::Shown(Home(run)); }, 2));
    Press(Home(run)->bPlay);
    ASSERT_TRUE(StepUntil([&] { return GameRun::Shown(Build(run)); }, 10)) << "no build menu";
    Step(kMenuIntro);
  }
  int StartsOn(int onLife) const {
    int count = 0;
    for (const WaveStart& start : starts) count += start.life == onLife;
    return count;
  }

 private:
  void Frame() {
    run.Frame();
    Look();
  }
  void Look() {
    Map* map = run.TheGame().map.Get();
    if (!map) return;
    if (map != map_.Get()) {
      map_ = host::Ref<Map>(map);
      ++life;
      spawns.push_back(0);
      smallestHero.push_back(1);
      seen_.clear();
    }
    std::set<const Enemy*> now;
    for (const auto& entry : map->GetEnemies()) {
      const Enemy* enemy = entry.Get();
      if (!enemy) continue;
      now.insert(enemy);
      if (!seen_.count(enemy)) ++spawns[life];
    }
    seen_.swap(now);
    if (Character* hero = Hero(run))
      if (&hero->Owner().GetScene() == &map->Owner().GetScene())
        smallestHero[life] = std::min(smallestHero[life], hero->GetTransform().LocalScale().x);
  }

  host::ListenerToken waveToken_ = 0;
  host::Ref<Map> map_;
  std::set<const Enemy*> seen_;
};

// A map just loaded plays from its start: the battle controls come with the build menu, no
// countdown is left over, nothing starts until the fight button, and then exactly one wave of
// the map's own size, three seconds later.
void ExpectAFreshLevel(WatchedRun& w, int oldLife) {
  ASSERT_TRUE(w.StepUntil([&] { return w.life != oldLife; }, 10)) << "no new map";
  const int life = w.life;
  EXPECT_FALSE(GameRun::Shown(Battle(w.run))) << "battle controls before the playing state";
  EXPECT_FALSE(GameRun::Shown(DeadTimer::Instance(w.run.World()))) << "a countdown of the map left";
  ASSERT_TRUE(w.StepUntil([&] { return GameRun::Shown(Build(w.run)); }, 2));
  EXPECT_TRUE(GameRun::Shown(Battle(w.run)));

  w.Step(4);  // the player looks at the build menu
  EXPECT_EQ(w.StartsOn(life), 0) << "a wave started by itself";
  EXPECT_EQ(w.spawns[life], 0);
  EXPECT_FALSE(Waves(w.run).hasWaveStarted());
  EXPECT_FALSE(GameRun::Shown(DeadTimer::Instance(w.run.World())));
  EXPECT_EQ(w.smallestHero[life], 1) << "the new hero was respawned";

  const int amount = w.run.TheGame().map->waveSet->waves.at(0).amount;
  const double pressedAt = w.run.Now();
  const size_t startsBefore = w.starts.size();
  w.Press(Build(w.run)->bStart);
  ASSERT_TRUE(w.StepUntil([&] { return w.starts.size() > startsBefore; }, 5))
      << "the fight never began";
  EXPECT_EQ(w.starts.back().life, life);
  EXPECT_NEAR(w.starts.back().at - pressedAt, kBattleToWave, 2 * kFrame);
  EXPECT_FALSE(w.starts.back().buildMenuOpen);
  ASSERT_TRUE(w.StepUntil([&] { return w.spawns[life] >= amount; }, 20));
  w.Step(4);  // longer than any spawner's delay
  EXPECT_EQ(w.spawns[life], amount);
  EXPECT_EQ(w.StartsOn(life), 1);
}

// The pause screen's three buttons, and the win screen's continue, which plays the next map.
enum class Press { Leave, Restart, Continue, Next };
enum class Window { BattleDelay, PreWaveSecond, MidWave, RespawnCountdown };

const char* Name(Press p) {
  switch (p) {
    case Press::Leave: return "Leave";
    case Press::Restart: return "Restart";
    case Press::Continue: return "Continue";
    case Press::Next: return "Next";
  }
  return "?";
}
const char* Name(Window w) {
  switch (w) {
    case Window::BattleDelay: return "the battle delay";
    case Window::PreWaveSecond: return "the pre-wave second";
    case Window::MidWave: return "mid-wave";
    case Window::RespawnCountdown: return "the respawn countdown";
  }
  return "?";
}

void PressInWindow(Press press, Window window) {
  WatchedRun w;
  ASSERT_NO_FATAL_FAILURE(w.PlayFromHome());
  const int life = w.life;

  const double fightAt = w.run.Now();
  double diedAt = 0;
  switch (window) {
    case Window::BattleDelay:
      w.Press(Build(w.run)->bStart);
      w.Step(1.0);
      break;
    case Window::PreWaveSecond:
      w.Press(Build(w.run)->bStart);
      w.Step(2.5);
      ASSERT_TRUE(w.starts.empty());
      break;
    case Window::MidWave:
      w.Press(Build(w.run)->bStart);
      ASSERT_TRUE(w.StepUntil([&] { return w.spawns[life] >= 2; }, 10));
      break;
    case Window::RespawnCountdown:
      Hero(w.run)->TakeDamages(Hero(w.run)->currentHealth());
      diedAt = w.run.Now();
      w.Step(1.0);
      ASSERT_TRUE(GameRun::Shown(DeadTimer::Instance(w.run.World())));
      break;
  }

  if (press == Press::Next) {
    // Won whatever runs, as far as the level flow can tell.
    w.run.TheGame().Win();
    auto* win = dynamic_cast<WinMenu*>(InGame(w.run)->winMenu.Get());
    ASSERT_TRUE(GameRun::Shown(win));
    w.run.Frames(30);  // the player reads the screen
    w.Press(win->bContinue);
    ExpectAFreshLevel(w, life);
    EXPECT_TRUE(w.run.HasScene("Map2"));
    return;
  }

  w.Press(InGame(w.run)->bPause);
  ASSERT_TRUE(GameRun::Shown(Pause(w.run)));
  const double pausedAt = w.run.Now();
  w.run.Frames(30);  // time stands still behind the pause screen
  ASSERT_EQ(w.run.Now(), pausedAt);

  switch (press) {
    case Press::Leave: {
      w.Press(Pause(w.run)->bLeave);
      ASSERT_TRUE(w.StepUntil([&] { return GameRun::Shown(Home(w.run)); }, 5));
      EXPECT_FALSE(GameRun::Shown(DeadTimer::Instance(w.run.World()))) << "the countdown over home";
      const size_t startsBefore = w.starts.size();
      w.Step(4);  // at home
      EXPECT_EQ(w.starts.size(), startsBefore) << "a wave started at home";
      EXPECT_FALSE(Waves(w.run).hasWaveStarted());
      w.Press(Home(w.run)->bPlay);
      ExpectAFreshLevel(w, life);
      break;
    }
    case Press::Restart:
      w.Press(Pause(w.run)->bRestart);
      ExpectAFreshLevel(w, life);
      break;
    case Press::Continue:
      w.Press(Pause(w.run)->bContinue);
      EXPECT_EQ(w.life, life);
      if (window == Window::RespawnCountdown) {
        ASSERT_TRUE(
            w.StepUntil([&] { return !GameRun::Shown(DeadTimer::Instance(w.run.World())); }, 5));
        EXPECT_NEAR(w.run.Now() - diedAt, 3.0, 2 * kFrame);
        EXPECT_TRUE(Hero(w.run)->isAlive());
        EXPECT_TRUE(w.starts.empty());
        break;
      }
      // The fight pressed on this map goes on as it was.
      ASSERT_TRUE(w.StepUntil([&] { return w.StartsOn(life) == 1; }, 5));
      EXPECT_NEAR(w.starts.back().at - fightAt, kBattleToWave, 2 * kFrame);
      w.Step(9);
      EXPECT_EQ(w.spawns[life], kMap1FirstWave);
      EXPECT_EQ(w.starts.size(), 1u);
      EXPECT_TRUE(GameRun::Shown(Battle(w.run)));
      break;
    case Press::Next:
      break;
  }
}

TEST(LeavingALevel, EachButtonInEachTimerEndsOrKeepsWhatTheLevelStarted) {
  for (Press press : {Press::Leave, Press::Restart, Press::Continue, Press::Next}) {
    for (Window window :
         {Window::BattleDelay, Window::PreWaveSecond, Window::MidWave, Window::RespawnCountdown}) {
      SCOPED_TRACE(std::string(Name(press)) + " in " + Name(window));
      PressInWindow(press, window);
    }
  }
}

// The buttons a freshly loaded map shows: usable, as its new hero is, whatever the last hero
// of the earlier map was doing when it went.
void ExpectUsableControls(GameRun& run, const char* after) {
  SCOPED_TRACE(after);
  Battle_UI* battle = Battle(run);
  ASSERT_TRUE(GameRun::Shown(battle));
  ASSERT_TRUE(Hero(run)->IsGround());
  EXPECT_TRUE(battle->bAttack->Button()->CanClick());
  EXPECT_TRUE(battle->bJump->Button()->CanClick()) << "JUMP";
  EXPECT_TRUE(battle->bDash->Button()->CanClick()) << "DASH";
  EXPECT_TRUE(battle->bUlti->Button()->CanClick()) << "ULTI";
  EXPECT_TRUE(battle->bJump->_canPush->ActiveSelf());
  EXPECT_FALSE(battle->bJump->_noPush->ActiveSelf());
  EXPECT_TRUE(battle->bDash->_canPush->ActiveSelf());
  EXPECT_TRUE(battle->bUlti->_canPush->ActiveSelf());
}

// The earlier hero ends its level in the middle of an attack, a dash and an ultimate, which
// leave every button but the attack unusable.
void EndTheLevelBusy(WatchedRun& w) {
  Character* hero = Hero(w.run);
  hero->Attack();
  w.Step(0.2);
  hero->DashCharacter();
  w.Step(0.2);
  hero->AttackUlti();
  w.Step(0.2);
  Battle_UI* battle = Battle(w.run);
  ASSERT_FALSE(battle->bJump->Button()->CanClick());
  ASSERT_FALSE(battle->bDash->Button()->CanClick());
  ASSERT_FALSE(battle->bUlti->Button()->CanClick());
}

TEST(LeavingALevel, AFreshMapShowsTheControlsOfItsNewHeroWithThePlayingState) {
  WatchedRun w;
  w.PlayFromHome();
  ExpectUsableControls(w.run, "the first map");

  // Next: won, continue to Map2.
  int life = w.life;
  EndTheLevelBusy(w);
  w.run.TheGame().Win();
  auto* win = dynamic_cast<WinMenu*>(InGame(w.run)->winMenu.Get());
  ASSERT_TRUE(GameRun::Shown(win));
  w.run.Frames(30);  // the player reads the screen
  w.Press(win->bContinue);
  ASSERT_TRUE(w.StepUntil([&] { return w.life != life; }, 10));
  EXPECT_FALSE(GameRun::Shown(Battle(w.run))) << "battle controls before the playing state";
  ASSERT_TRUE(w.StepUntil([&] { return GameRun::Shown(Build(w.run)); }, 2));
  EXPECT_TRUE(w.run.HasScene("Map2"));
  ExpectUsableControls(w.run, "Next");

  // Home, then play again.
  life = w.life;
  EndTheLevelBusy(w);
  w.Press(InGame(w.run)->bPause);
  w.Press(Pause(w.run)->bLeave);
  w.PlayFromHome();
  ASSERT_NE(w.life, life);
  ExpectUsableControls(w.run, "Home then Play");
}

TEST(LeavingALevel, EscapeOpensThePauseScreenAndASecondPressContinues) {
  GameRun run;
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Home(run)); }, 2));
  EXPECT_FALSE(run.session->PressPause()) << "nothing to pause at home";
  run.Press(Home(run)->bPlay);
  ASSERT_TRUE(run.RunUntil([&] { return GameRun::Shown(Build(run)); }, 10));

  ASSERT_TRUE(run.session->PressPause());
  run.Frames(2);
  EXPECT_TRUE(GameRun::Shown(Pause(run)));
  EXPECT_EQ(run.World().GetTime().Scale(), 0);

  ASSERT_TRUE(run.session->PressPause());
  run.Frames(2);
  EXPECT_FALSE(GameRun::Shown(Pause(run)));
  EXPECT_EQ(run.World().GetTime().Scale(), 1);
  EXPECT_TRUE(GameRun::Shown(Build(run))) << "continued, not left";

  ASSERT_TRUE(run.session->PressPause());
  run.Frames(2);
  EXPECT_TRUE(GameRun::Shown(Pause(run))) << "and a third press pauses again";
}

}  // namespace
}  // namespace shardkeep

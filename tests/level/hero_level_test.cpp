// The real hero on a small level, steered the way a player does it: a finger dragging on the
// screen drives the joystick, and the attack key swings the sword at a real grunt.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <typeindex>

#include "content/enemy_builder.h"
#include "content/enemy_kind.h"
#include "content/hero_builder.h"
#include "core/map.h"
#include "enemies/e_receive_damage.h"
#include "enemies/enemy.h"
#include "enemies/enemy_brain.h"
#include "hero/character.h"
#include "hero/ui_joystick.h"
#include "host/assets.h"
#include "host/input.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/random.h"
#include "menus/menu_game.h"
#include "support/game/home_fixture.h"
#include "util/brim_utils.h"
#include "waves/object_pool.h"
#include "waves/wave_manager.h"

namespace shardkeep {
namespace {

using host::Vec2;
using host::Vec3;
using testing::kFrame;

constexpr Vec2 kScreen{1248, 2688};
constexpr Vec2 kTouchStart{600, 900};
constexpr float kDragPixels = 150;  // three quarters of the knob's travel at this screen height
constexpr int kFinger = 3;

// Reads which state a brain is in; the brain keeps that to itself.
struct BrainState : EnemyBrain {
  static std::optional<std::type_index> Of(const EnemyBrain& brain) {
    return (brain.*&BrainState::current)();
  }
};

// A 40 x 40 ground (top at y = 0) baked for navigation and solid for the physics, the hero in
// the middle and one grunt handed out by the pool a few units away.
struct HeroLevel : testing::HomeFixture {
  WaveManager& waves = world.CreateObject("waves").Add<WaveManager>();
  BrimUtils& utils = world.CreateObject("utils").Add<BrimUtils>();
  host::SceneObject& menuObject = world.CreateObject("menu game");
  MenuGame& menu = menuObject.Add<MenuGame>();
  UiJoystick& joystick =
      world.CreateObject("joystick", &menuObject.GetTransform()).Add<UiJoystick>();
  host::Scene& level = world.CreateScene("Map1");
  std::unique_ptr<host::Assets> assets;
  host::SceneObject* mapRoot = nullptr;
  Map* map = nullptr;
  Character* hero = nullptr;
  Enemy* enemy = nullptr;
  std::optional<Vec2> finger;  // where the finger is while it touches the screen

  void Build(const Vec3& enemyAt) {
    world.GetRandom().Seed(20261222);
    world.SetScreenSize(kScreen);
    game.menuGame = host::Ref<MenuGame>(menu);

    host::NavGeometry navGround;
    navGround.AddBox({0, -0.5f, 0}, {40, 1, 40});
    ASSERT_TRUE(host::Navigation::Of(world).Bake(navGround));

    assets = std::make_unique<host::Assets>(host::Assets::DefaultRoot());
    content::EnemyKind grunt = content::LoadEnemyKind(*assets, "enemies/grunt.json");
    content::HeroAssets heroAssets = content::LoadHero(*assets);

    world.SetActiveScene(level);
    host::SceneObject& root = world.CreateObject("Map1");
    mapRoot = &root;
    map = &root.Add<Map>();
    host::SceneObject& spawn = root.CreateChild("player spawn");
    map->spawnPlayer = host::Ref<host::SceneObject>(spawn);

    host::SceneObject& ground = root.CreateChild("ground");
    ASSERT_EQ(ground.Layer(), host::Layers::IndexOf(world, "Default"));
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.Add<host::BoxCollider>().SetSize({40, 1, 40});

    auto& pool = root.CreateChild("pool").Add<ObjectPool>();
    pool._rawDatas.push_back({grunt.tag(), content::EnemyTemplate(grunt), 1});

    host::SceneObject& heroObject = content::HeroTemplate(heroAssets)
                                        ->Instantiate(world, {0, 0, 0}, host::QuatIdentity(),
                                                      &root.GetTransform());
    hero = heroObject.Get<Character>();
    ASSERT_NE(hero, nullptr);
    player.Character = host::Ref<Character>(*hero);
    world.SetActiveScene(*world.FindScene("Home"));

    world.Frame(kFrame);  // first frames: the pool fills, the hero finds the joystick
    game.SetState(Game::States::Playing);
    world.RunFor(0.5f);   // the hero settles on the ground
    ASSERT_TRUE(hero->IsGround());

    host::NavPath path;
    ASSERT_TRUE(host::Navigation::Of(world).CalculatePath(enemyAt, enemyAt + Vec3(0, 0, 1), -1,
                                                          path));
    ObjectPool::Spawn(world, grunt.tag(), enemyAt, host::QuatIdentity(), &root.GetTransform(),
                      [&](host::SceneObject& instance) {
                        enemy = instance.Get<Enemy>();
                        if (!enemy) return;
                        enemy->path = path;
                        enemy->Spawned();
                      });
    ASSERT_NE(enemy, nullptr);
  }

  Vec3 HeroPosition() const { return hero->GetTransform().Position(); }
  // From the hero to the enemy on the ground plane.
  Vec3 ToEnemy() const {
    Vec3 to = enemy->GetTransform().Position() - HeroPosition();
    to.y = 0;
    return to;
  }

  // The finger drags from the touch point towards where the hero should go: screen x is
  // world x and screen y is world z.
  void Steer(const Vec3& direction) {
    const Vec3 flat = glm::normalize(direction);
    const Vec2 to = kTouchStart + Vec2(flat.x, flat.z) * kDragPixels;
    host::Input& input = world.GetInput();
    if (!finger) input.InjectTouch(kFinger, kTouchStart, host::TouchPhase::Began);
    input.InjectTouch(kFinger, to, host::TouchPhase::Moved);
    finger = to;
  }
  void Lift() {
    if (!finger) return;
    world.GetInput().InjectTouch(kFinger, *finger, host::TouchPhase::Ended);
    finger.reset();
  }
  void PressAttack() {
    world.GetInput().InjectKey(host::Key::K, true);
    world.Frame(kFrame);
    world.GetInput().InjectKey(host::Key::K, false);
  }
  bool Stunned() const {
    EnemyBrain* brain = enemy->ai();
    return brain && BrainState::Of(*brain) == std::type_index(typeid(EReceiveDamage));
  }
};

TEST_F(HeroLevel, TheHeroWalksUpToAGruntByDragAndCutsItDownForItsReward) {
  const Vec3 enemyAt{9, 0, 3};
  Build(enemyAt);
  const Vec3 heroStart = HeroPosition();
  const int coinsBefore = data.coin();
  double diedAt = -1;
  enemy->isDead.Add([&] { diedAt = world.GetTime().Now(); });

  // Walk: a drag held towards the grunt until it is within sword reach.
  bool panned = false;
  for (int frame = 0; frame < 60 * 10 && glm::length(ToEnemy()) > 1.4f; ++frame) {
    Steer(ToEnemy());
    world.Frame(kFrame);
    if (joystick.isPan()) panned = true;
  }
  Lift();
  world.Frame(kFrame);
  ASSERT_TRUE(panned) << "the drag never reached the joystick";
  EXPECT_FALSE(joystick.isPan());
  ASSERT_LE(glm::length(ToEnemy()), 1.4f) << "the hero never reached the grunt";
  EXPECT_GT(glm::length(HeroPosition() - heroStart), 5.0f);  // it was the hero that walked

  // Fight: swing whenever the pause allows; step back in if the grunt drifts out of reach.
  bool stunned = false;
  int swings = 0;
  for (int frame = 0; frame < 60 * 40 && enemy->isAlive(); ++frame) {
    if (glm::length(ToEnemy()) > 1.6f) {
      Steer(ToEnemy());
      world.Frame(kFrame);
    } else if (finger) {
      Lift();
      world.Frame(kFrame);
    } else if (!hero->isAttackPaused() && hero->IsGround()) {
      PressAttack();
      ASSERT_TRUE(hero->isAttackPaused()) << "the attack key did not start an attack";
      ++swings;
    } else {
      world.Frame(kFrame);
    }
    if (Stunned()) stunned = true;
  }
  Lift();
  ASSERT_FALSE(enemy->isAlive()) << "the grunt survived " << swings << " swings";
  EXPECT_TRUE(stunned);
  EXPECT_GE(swings, 3);  // 260 health against 80 to 100 a blow
  EXPECT_TRUE(hero->isAlive());
  ASSERT_GT(diedAt, 0);

  // The reward comes with the end of the death's shrink.
  world.RunFor(0.5f);
  EXPECT_EQ(data.coin(), coinsBefore);
  world.RunFor(0.2f);
  EXPECT_EQ(data.coin(), coinsBefore + 10);
  EXPECT_FALSE(enemy->Owner().ActiveSelf());  // back in the pool
}

}  // namespace
}  // namespace shardkeep

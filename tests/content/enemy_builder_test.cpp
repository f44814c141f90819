/*
 * Checks how enemies come out of their JSON files: the numbers a kind is loaded with, the parts
 * its template wires together, and how a live copy behaves when pooled, spawned, killed or made to
 * attack. One fixture loads the shipped kinds and puts copies in a world that moves only when a
 * test runs its frames. The other fixture spoils the grunt's file or its animator in a separate
 * folder and expects loading to be refused with the file and the field named.
 */
#include "content/enemy_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/enemy_kind.h"
#include "enemies/e_death.h"
#include "enemies/enemy.h"
#include "enemies/enemy_animation.h"
#include "enemies/enemy_brain.h"
#include "enemies/enemy_fx.h"
#include "enemies/floating_text.h"
#include "host/animation.h"
#include "host/assets.h"
#include "host/log.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "support/host/asset_folder.h"
#include "support/host/refusal.h"

namespace shardkeep::content {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

struct ShippedKinds : ::testing::Test {
  // `kinds` is loaded through `assets`, so `assets` must stay declared before it: members are
  // initialised in the order they are declared.
  host::Assets assets{host::Assets::DefaultRoot()};
  std::vector<EnemyKind> kinds = LoadEnemyKinds(assets);
  host::World world;

  host::SceneObject& Make(const EnemyKind& kind, host::Transform* parent = nullptr) {
    return EnemyTemplate(kind)->Instantiate(world, parent);
  }
};

TEST_F(ShippedKinds, ThreeKindsWithTheirFilesNumbers) {
  std::vector<std::string> tags;
  for (const EnemyKind& kind : kinds) tags.push_back(kind.tag());
  // The comparison covers order as well as content, so adding a kind to the shipped files means
  // adding its tag here, in the place where LoadEnemyKinds returns it.
  EXPECT_EQ(tags, (std::vector<std::string>{"Brute", "Grunt", "Runner"}));

  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.file);
    // The expected values come from the kind's own file, so retuning a number needs no change
    // here. What fails is a field that is lost, or read into the wrong member, on its way into
    // EnemyData.
    const host::Json& json = *assets.LoadJson(kind.file);
    const EnemyData& data = *kind.data;
    EXPECT_EQ(data.health, json["health"].AsInt());
    EXPECT_EQ(data.damages, json["damages"].AsInt());
    EXPECT_FLOAT_EQ(data.attackRange, json["attackRange"].AsDouble());
    EXPECT_FLOAT_EQ(data.attackSpeed, json["attackSpeed"].AsDouble());
    EXPECT_FLOAT_EQ(data.aggroRange, json["aggroRange"].AsDouble());
    EXPECT_FLOAT_EQ(data.deaggroRange, json["deaggroRange"].AsDouble());
    EXPECT_FLOAT_EQ(data.deaggroTimer, json["deaggroTimer"].AsDouble());
    ASSERT_TRUE(kind.animator && kind.states);
    EXPECT_EQ(kind.states->states, (std::vector<std::string>{"ETarget", "EAttack", "EDeath",
                                                             "EReceiveDamage", "EIdle"}));
  }
  // Designer intent the numbers must keep: the runner outpaces the grunt, the brute outlasts it.
  auto byTag = [&](const std::string& tag) -> const EnemyKind& {
    for (const EnemyKind& kind : kinds)
      if (kind.tag() == tag) return kind;
    // The lambda returns a reference and has nothing to refer to when the tag is unknown. The
    // exception ends the test and GoogleTest reports it as a failure.
    throw std::runtime_error("no kind " + tag);
  };
  EXPECT_GT(byTag("Runner").record->agent.speed, byTag("Grunt").record->agent.speed);
  EXPECT_GT(byTag("Grunt").record->agent.speed, byTag("Brute").record->agent.speed);
  EXPECT_LT(byTag("Runner").data->health, byTag("Grunt").data->health);
  EXPECT_GT(byTag("Brute").data->health, byTag("Grunt").data->health);
}

TEST_F(ShippedKinds, TemplateWiresEveryPartWithTheKindsValues) {
  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.tag());
    // The capture starts before the copy is made, so errors logged while the parts are being wired
    // count too.
    host::LogCapture log;
    host::SceneObject& root = Make(kind);
    const host::Json& agentJson = (*assets.LoadJson(kind.file))["agent"];
    const EnemyLook& look = kind.record->look;

    EXPECT_EQ(root.Name(), kind.tag());
    EXPECT_EQ(root.Layer(), EnemyLayer(world));
    Enemy* enemy = root.Get<Enemy>();
    EnemyBrain* brain = root.Get<EnemyBrain>();
    EnemyFx* fx = root.Get<EnemyFx>();
    auto* agent = root.Get<host::NavAgent>();
    auto* collider = root.Get<host::CapsuleCollider>();
    // The lines below dereference these pointers, so this has to be an ASSERT. It leaves the whole
    // test, and the kinds still to come are then not checked.
    ASSERT_TRUE(enemy && brain && fx && agent && collider);

    // Pointers are compared here, not contents: a copy must use the kind's own data and state list
    // rather than equal ones.
    EXPECT_EQ(enemy->settings, kind.data);
    EXPECT_EQ(brain->_container, kind.states);
    EXPECT_EQ(enemy->ai(), brain);
    EXPECT_EQ(enemy->agent(), agent);
    EXPECT_EQ(fx->enemy(), enemy);

    EXPECT_FLOAT_EQ(agent->speed, agentJson["speed"].AsDouble());
    EXPECT_FLOAT_EQ(agent->acceleration, agentJson["acceleration"].AsDouble());
    EXPECT_FLOAT_EQ(agent->angularSpeed, agentJson["angularSpeed"].AsDouble());
    EXPECT_FLOAT_EQ(agent->radius, agentJson["radius"].AsDouble());
    EXPECT_FLOAT_EQ(agent->height, agentJson["height"].AsDouble());
    EXPECT_EQ(agent->areaMask, agentJson["areaMask"].AsInt());

    EXPECT_FLOAT_EQ(collider->Radius(), look.colliderRadius);
    EXPECT_FLOAT_EQ(collider->Height(), look.colliderHeight);
    // A centre at half the height puts the bottom of the capsule at the root's origin: a capsule 2
    // high is centred at 1 and spans 0 to 2, so an enemy placed at ground level stands on the
    // ground.
    EXPECT_FLOAT_EQ(collider->Center().y, look.colliderHeight / 2);
    EXPECT_FALSE(collider->IsTrigger());

    host::Transform* model = root.GetTransform().FindChild("Model");
    ASSERT_NE(model, nullptr);
    auto* animator = model->Owner().Get<host::Animator>();
    auto* relay = model->Owner().Get<EnemyAnimation>();
    ASSERT_TRUE(animator && relay);
    EXPECT_EQ(animator->Controller(), kind.animator);
    EXPECT_EQ(enemy->animator(), animator);
    EXPECT_EQ(relay->enemy(), enemy);
    EXPECT_GE(model->Owner().GetAllInChildren<host::Renderer>().size(), 8u);

    ASSERT_TRUE(fx->_hitFx && fx->_spawnFx && fx->_slider && fx->_deathFx && fx->_floatingText);
    EXPECT_TRUE(fx->_hitFx->GetTransform().IsChildOf(root.GetTransform()));
    EXPECT_TRUE(fx->_spawnFx->GetTransform().IsChildOf(root.GetTransform()));
    EXPECT_FLOAT_EQ(fx->_hitFx->GetTransform().LocalPosition().y, look.hitFx.height);
    EXPECT_FLOAT_EQ(fx->_hitFx->duration, look.hitFx.duration);
    EXPECT_FALSE(fx->_hitFx->IsPlaying());
    EXPECT_FALSE(fx->_spawnFx->IsPlaying());
    host::Slider& bar = *fx->_slider;
    EXPECT_EQ(bar.Max(), kind.data->health);
    ASSERT_NE(bar.Layout(), nullptr);
    EXPECT_TRUE(bar.Layout()->InWorld());
    // This is a world position, so it equals the look's bar height only because the copy stands at
    // height 0.
    EXPECT_FLOAT_EQ(bar.GetTransform().Position().y, look.barHeight);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  }
}

TEST_F(ShippedKinds, KindsLookDifferent) {
  // A look is the ordered list of a copy's meshes with the red part of their drawn colour. Equal
  // looks fall together in the set, so two kinds that match would leave 2 entries for 3 kinds.
  // Kinds that differ only in green or blue count as the same.
  std::set<std::vector<std::pair<std::string, float>>> looks;
  for (const EnemyKind& kind : kinds) {
    std::vector<std::pair<std::string, float>> parts;
    for (auto* renderer : Make(kind).GetAllInChildren<host::Renderer>())
      parts.emplace_back(renderer->mesh, renderer->DrawnMaterial().color.r);
    looks.insert(parts);
  }
  EXPECT_EQ(looks.size(), kinds.size());
}

TEST_F(ShippedKinds, PooledCopiesStayQuietUntilSpawned) {
  host::SceneObject& pool = world.CreateObject("pool");
  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.tag());
    host::LogCapture log;
    // The steps follow a pooled enemy's life: created under the pool, switched off, left for half
    // a second, switched on again. Neither creation nor activation may start an effect; that is
    // left to Spawned().
    host::SceneObject& copy = Make(kind, &pool.GetTransform());
    copy.SetActive(false);
    world.RunFor(0.5f);
    EnemyFx& fx = *copy.Get<EnemyFx>();

    copy.SetActive(true);
    world.Frame(kFrame);
    EXPECT_FALSE(fx._spawnFx->IsPlaying());
    EXPECT_FALSE(fx._hitFx->IsPlaying());

    Enemy& enemy = *copy.Get<Enemy>();
    enemy.Spawned();
    // Checked without a frame in between, so Spawned() itself has to start the effect and fill the
    // bar.
    EXPECT_TRUE(fx._spawnFx->IsPlaying());
    EXPECT_EQ(fx._slider->Value(), kind.data->health);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  }
}

TEST_F(ShippedKinds, AKillLeavesTheKindsBurstAndNumber) {
  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.tag());
    host::SceneObject& root = Make(kind);
    root.GetTransform().SetPosition({3, 0, 5});
    Enemy& enemy = *root.Get<Enemy>();
    enemy.Spawned();
    // Counted afresh for each kind, because objects made for the earlier kinds may still be roots
    // of the scene.
    const std::size_t before = world.ActiveScene().RootCount();
    // Five more than the enemy has, so that the number can be told apart: a kind with 100 health
    // must show 105, the damage dealt, and not the 100 that was left to lose.
    enemy.TakeDamages(kind.data->health + 5);

    const auto roots = world.ActiveScene().Roots();
    ASSERT_EQ(roots.size(), before + 2);
    // New roots go to the end of the list, so the two objects of this kill sit at `before` and
    // `before + 1`. The burst has to be created first and the number second.
    host::SceneObject& burst = *roots[before];
    host::SceneObject& number = *roots[before + 1];
    ASSERT_NE(burst.Get<host::ParticleEffect>(), nullptr);
    EXPECT_TRUE(burst.Get<host::ParticleEffect>()->IsPlaying());
    EXPECT_EQ(burst.Get<host::ParticleEffect>()->color, kind.record->look.deathFx.color);
    ASSERT_NE(number.Get<FloatingText>(), nullptr);
    EXPECT_EQ(number.Get<host::Text3D>()->text, std::to_string(kind.data->health + 5));
    EXPECT_FLOAT_EQ(number.Get<FloatingText>()->LifeTime,
                    kind.record->look.damageNumber.lifeTime);

    // The references dangle once the world removes the objects, so their fate is followed through
    // Refs.
    host::Ref<host::SceneObject> burstCopy(burst), numberCopy(number);
    world.RunFor(3);
    EXPECT_FALSE(burstCopy);  // neither outlives its moment
    EXPECT_FALSE(numberCopy);
  }
}

// A swing once started must reach its End event, or the attack state never attacks again;
// an enemy killed mid-swing goes back to its pool when its death has played, so End must come
// before that too.
TEST_F(ShippedKinds, AnAttackAlwaysReachesItsEndBeforeTheEnemyIsPutAway) {
  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.tag());
    host::SceneObject& root = Make(kind);
    Enemy& enemy = *root.Get<Enemy>();
    host::Animator& animator = *enemy.animator();
    std::vector<AttackState> heard;
    // With -1 the timing check below would pass even if End never came; the comparison of `heard`
    // is what catches that case.
    double endAt = -1;
    enemy.onAttack.Add([&](AttackState state) {
      heard.push_back(state);
      if (state == AttackState::End) endAt = world.GetTime().Now();
    });

    world.Frame(kFrame);
    animator.SetTrigger("Attack");
    world.Frame(kFrame);
    ASSERT_EQ(animator.CurrentState(), "Attack");
    // The swing began somewhere inside the frame just run. Taking the start of that frame gives
    // the longest possible duration, which is the strict side for the check below.
    const double start = world.GetTime().Now() - kFrame;
    // Everything that could cut the swing short is requested at once, right after it began. The
    // clip must still deliver all three events in order, and only then may the animator go on to
    // Death.
    animator.SetTrigger("Death");
    animator.SetTrigger("Damaged");
    animator.SetBool("Move", true);
    world.RunFor(1.5f);

    EXPECT_EQ(heard, (std::vector<AttackState>{AttackState::Begin, AttackState::Hit,
                                               AttackState::End}));
    // The earliest kill comes as the swing starts, and the enemy is put away after the shrink's
    // delay and duration. End must therefore arrive within that span counted from the swing's
    // start, with one frame to spare.
    EXPECT_LT(endAt - start, EDeath::SHRINK_DELAY + EDeath::SHRINK_TIME - kFrame);
    EXPECT_EQ(animator.CurrentState(), "Death");
  }
}

TEST_F(ShippedKinds, WalkingStopsAndStartsWithMove) {
  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.tag());
    host::Animator& animator = *Make(kind).Get<Enemy>()->animator();
    world.Frame(kFrame);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    animator.SetBool("Move", true);
    world.Frame(kFrame);
    EXPECT_EQ(animator.CurrentState(), "Move");
    // Move is still true while the hit reaction plays, so the animator must come back to Move
    // afterwards and not to Idle.
    animator.SetTrigger("Damaged");
    world.Frame(kFrame);
    EXPECT_EQ(animator.CurrentState(), "Damaged");
    world.RunFor(1);
    EXPECT_EQ(animator.CurrentState(), "Move");
    animator.SetBool("Move", false);
    world.Frame(kFrame);
    EXPECT_EQ(animator.CurrentState(), "Idle");
  }
}

TEST_F(ShippedKinds, AnimatorsPoseOnlyPartsTheModelsHave) {
  for (const EnemyKind& kind : kinds) {
    SCOPED_TRACE(kind.tag());
    host::Transform& model = *Make(kind).GetTransform().FindChild("Model");
    for (const auto& state : kind.animator->States()) {
      for (const auto& track : state.pose) {
        host::Transform* part = &model;
        std::string rest = track.path;
        // Walks the path one name at a time: "A/B" looks for A under the model, then B under A.
        // Without a slash, substr(0, npos) takes the whole rest. The walk stops at the first
        // missing part, leaving `part` null, and an empty path means the model itself.
        while (part && !rest.empty()) {
          const auto slash = rest.find('/');
          part = part->FindChild(rest.substr(0, slash));
          rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        EXPECT_NE(part, nullptr) << state.name << " poses " << track.path;
      }
    }
  }
}

// ---- broken files ----

class BrokenKind : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    const fs::path shipped = host::Assets::DefaultRoot();
    fs::create_directories(root_ / "enemies");
    // A kind's file refers to an animator and a states list, so both folders have to be present,
    // or a load would be refused for their absence and not for the spoilt field.
    folder_.CopyShipped({"animators", "states"});
    grunt_ = *host::Assets(shipped).LoadJson("enemies/grunt.json");
  }
  void Write(const fs::path& path, const host::Json& json) { folder_.Write(path, json.Dump(2)); }

  testing_support::AssetFolder folder_{"shardkeep_enemies"};
  // Initialised from `folder_`, which must stay declared above it.
  const fs::path root_ = folder_.Root();
  host::Json grunt_;
};

TEST_F(BrokenKind, ErrorsNameTheFileAndTheField) {
  // A row gives the case's name, the change made to the grunt's JSON and the path of the field
  // that must be blamed. Paths use dots for nested objects and an index for arrays: the colour {2,
  // 0, 0} is out of range in its first part, hence "look.body[0]".
  testing_support::ExpectEachBlamed(grunt_, {
      {"no health", [](host::Json& j) { j.Erase("health"); }, "health"},
      {"ranges the wrong way round", [](host::Json& j) { j["deaggroRange"] = 4; }, "deaggroRange"},
      {"nameless", [](host::Json& j) { j["name"] = ""; }, "name"},
      {"a standing agent", [](host::Json& j) { j["agent"]["speed"] = 0; }, "agent.speed"},
      {"no agent", [](host::Json& j) { j.Erase("agent"); }, "agent"},
      {"an unknown body", [](host::Json& j) { j["look"]["model"] = "dragon"; }, "look.model"},
      {"a capsule shorter than its caps",
       [](host::Json& j) { j["look"]["collider"]["height"] = 0.5; }, "look.collider.height"},
      {"a colour out of range", [](host::Json& j) { j["look"]["body"] = {2, 0, 0}; },
       "look.body[0]"},
      {"a missing animator", [](host::Json& j) { j["animator"] = "animators/none.json"; },
       "animator"},
      {"a missing states list", [](host::Json& j) { j["states"] = "states/none.json"; },
       "states"},
  }, [&](const host::Json& spoilt) {
    Write("enemies/bad.json", spoilt);
    // The cases overwrite the same file, so each load gets a new Assets that holds nothing from
    // the case before.
    host::Assets assets(root_);
    return testing_support::BlamedField(
        assets, [&] { LoadEnemyKind(assets, "enemies/bad.json"); }, "enemies/bad.json");
  });
}

// The controllers are spoilt so that they stay consistent in themselves and lack only what an
// enemy needs. The refusal must name the kind's "animator" field, not a place inside the
// controller file.
TEST_F(BrokenKind, AnAnimatorWithoutTheEnemysParametersOrRelayIsRefused) {
  const host::Json controller = *host::Assets(root_).LoadJson("animators/enemy_grunt.json");
  const std::pair<const char*, std::function<void(host::Json&)>> cases[] = {
      {"no Death parameter",
       [](host::Json& c) {
         auto& params = c["parameters"].AsArray();
         for (auto it = params.begin(); it != params.end(); ++it)
           if ((*it)["name"] == "Death") {
             params.erase(it);
             break;
           }
         // Transitions that mention the erased parameter have to go with it, or the controller
         // would be broken in a second way and could be refused for that. Searching the dumped
         // text also removes those that merely lead to a state called Death. The quotes keep
         // longer names from matching.
         auto& transitions = c["transitions"].AsArray();
         for (auto it = transitions.begin(); it != transitions.end();) {
           if (it->Dump().find("\"Death\"") != std::string::npos)
             it = transitions.erase(it);
           else
             ++it;
         }
       }},
      {"no End event", [](host::Json& c) {
         for (auto& state : c["states"].AsArray())
           if (state["name"] == "Attack") {
             auto& events = state["events"].AsArray();
             // Taken by position: the attack's events are Begin, Hit and End in that order, so
             // index 2 is End. Reordering them in the shipped file would make this case remove a
             // different event.
             events.erase(events.begin() + 2);
           }
       }},
  };
  for (const auto& [what, spoil] : cases) {
    SCOPED_TRACE(what);
    host::Json spoilt = controller;
    spoil(spoilt);
    Write("animators/spoilt.json", spoilt);
    host::Json kind = grunt_;
    kind["animator"] = "animators/spoilt.json";
    Write("enemies/bad.json", kind);
    host::Assets assets(root_);
    testing_support::ExpectRefused(
        assets, [&] { LoadEnemyKind(assets, "enemies/bad.json"); }, "enemies/bad.json", "animator");
  }
}

}  // namespace
}  // namespace shardkeep::content

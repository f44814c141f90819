/*
 * Checks the path from tower files to working towers: the files are loaded as kinds, kinds become
 * templates, and templates are instantiated in a world where their parts, animations, health bar
 * and projectiles are examined. ShippedTowers does this with the shipped files and takes its
 * expected values from the loaded kinds or the JSON, so retuning a tower seldom touches the tests.
 * BrokenTower works on a temporary copy instead, where a spoilt tower, animator or projectile is
 * written first and then loaded to see which file and field are blamed.
 */
#include "content/tower_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/build_menu_builder.h"
#include "content/projectile_builder.h"
#include "content/tower_kind.h"
#include "host/animation.h"
#include "host/assets.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"
#include "support/host/asset_folder.h"
#include "support/host/refusal.h"
#include "towers/fire_projectile.h"
#include "towers/look_at_target.h"
#include "towers/mortar_projectile.h"
#include "towers/projectile.h"
#include "towers/tower.h"
#include "towers/tower_animations.h"
#include "towers/tower_brain.h"
#include "towers/tower_fx.h"
#include "towers/tower_ui.h"

namespace shardkeep::content {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

struct ShippedTowers : ::testing::Test {
  host::Assets assets{host::Assets::DefaultRoot()};
  // Loaded through assets, which therefore has to be declared first.
  std::vector<TowerKind> kinds = LoadTowerKinds(assets);
  host::World world;

  // The reference points into kinds and holds as long as that vector is left alone. An unknown
  // name throws, which ends the test with the name in the message.
  const TowerKind& Kind(const std::string& name) const {
    for (const TowerKind& kind : kinds)
      if (kind.name() == name) return kind;
    throw std::runtime_error("no kind " + name);
  }
  // The instance belongs to world and is not removed here, so in a loop over the kinds the earlier
  // towers are still present.
  host::SceneObject& Make(const TowerKind& kind) { return TowerTemplate(kind)->Instantiate(world); }
};

TEST_F(ShippedTowers, ThreeKindsWithTheirFilesNumbers) {
  std::vector<std::string> names;
  for (const TowerKind& kind : kinds) names.push_back(kind.name());
  // The order is checked along with the names; the template test further down relies on the mortar
  // being second.
  EXPECT_EQ(names, (std::vector<std::string>{"Archer", "Mortar", "Sentry"}));

  for (const TowerKind& kind : kinds) {
    SCOPED_TRACE(kind.file);
    // The expected numbers come from the file itself, so this checks that the values are carried
    // over, not what they are.
    const host::Json& json = *assets.LoadJson(kind.file);
    const TowerData& data = *kind.data;
    EXPECT_EQ(data.cost, json["cost"].AsInt());
    EXPECT_EQ(data.health, json["health"].AsInt());
    EXPECT_EQ(data.damages, json["damages"].AsInt());
    EXPECT_FLOAT_EQ(data.range, json["range"].AsDouble());
    EXPECT_FLOAT_EQ(data.innerRange, json["innerRange"].AsDouble());
    EXPECT_FLOAT_EQ(data.attackSpeed, json["attackSpeed"].AsDouble());
    EXPECT_EQ(data.nameG, json["nameG"].AsString());
    EXPECT_EQ(kind.states->states,
              (std::vector<std::string>{"TIdle", "TTargeting", "TAttack", "TDeath"}));
    // The next shot is freed only after the clip has had time to finish.
    for (const auto& state : kind.animator->States()) {
      for (const auto& event : state.events) {
        if (event.operation == "OnAction") {
          // What remains of the clip after the shot must be shorter than the pause between shots.
          // For instance, a clip of 1 second that shoots at 0.4 leaves 0.6, so attackSpeed has to
          // be above 0.6.
          EXPECT_LT(state.length - event.time, data.attackSpeed) << state.name;
        }
      }
    }
  }

  using Shot = ProjectileSettings::Kind;
  const TowerKind& mortar = Kind("Mortar");
  EXPECT_EQ(mortar.projectile.settings->kind, Shot::Mortar);
  EXPECT_GT(mortar.data->innerRange, 0);
  const host::Curve& arc = mortar.projectile.settings->curve;
  EXPECT_FLOAT_EQ(arc.Evaluate(0), 0);  // the shell leaves the tower and lands on the spot
  EXPECT_FLOAT_EQ(arc.Evaluate(1), 0);
  // Together with the two ends at zero this makes the path rise and come down again.
  EXPECT_GT(arc.Evaluate(0.5f), 0);
  EXPECT_EQ(Kind("Archer").projectile.settings->kind, Shot::Straight);
  EXPECT_EQ(Kind("Sentry").projectile.settings->kind, Shot::Straight);
  // The sentry is the quick, cheap, short one; the archer reaches further and hits harder.
  EXPECT_LT(Kind("Sentry").data->attackSpeed, Kind("Archer").data->attackSpeed);
  EXPECT_LT(Kind("Sentry").data->cost, Kind("Archer").data->cost);
  EXPECT_LT(Kind("Sentry").data->range, Kind("Archer").data->range);
  EXPECT_GT(Kind("Archer").data->damages, Kind("Sentry").data->damages);
}

TEST_F(ShippedTowers, TemplateWiresEveryPartWithTheKindsValues) {
  for (const TowerKind& kind : kinds) {
    SCOPED_TRACE(kind.name());
    // Created before the tower, so errors logged while it is being built are caught by the check
    // at the end of the loop.
    host::LogCapture log;
    host::SceneObject& root = Make(kind);
    const TowerLook& look = kind.record->look;

    EXPECT_EQ(root.Name(), kind.name());
    EXPECT_EQ(root.Layer(), TowerLayer(world));
    Tower* tower = root.Get<Tower>();
    TowerBrain* brain = root.Get<TowerBrain>();
    FireProjectile* fire = root.Get<FireProjectile>();
    TowerFx* fx = root.Get<TowerFx>();
    auto* collider = root.Get<host::BoxCollider>();
    // Fatal, because the lines below use these pointers without checking them again.
    ASSERT_TRUE(tower && brain && fire && fx && collider);

    // The tower must hold the kind's own data, and a new tower starts at full health.
    EXPECT_EQ(tower->settings, kind.data);
    EXPECT_EQ(tower->currentHealth(), kind.data->health);
    EXPECT_EQ(tower->ai(), brain);
    EXPECT_EQ(brain->_container, kind.states);
    EXPECT_TRUE(fx->fxDeath);
    EXPECT_EQ(fire->collider(), collider);
    EXPECT_FALSE(collider->Enabled());  // a carried copy pushes nothing until it is placed
    EXPECT_FALSE(collider->IsTrigger());
    EXPECT_FLOAT_EQ(collider->Size().y, look.colliderSize.y * look.scale);
    // A center at half the height puts the bottom of the box at the root's own height. A collider
    // 2 high at scale 1.5 is 3 high with its center at 1.5.
    EXPECT_FLOAT_EQ(collider->Center().y, look.colliderSize.y * look.scale / 2);

    host::Transform* model = root.GetTransform().FindChild("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(tower->root.Get(), model);
    auto* animator = model->Owner().Get<host::Animator>();
    // The relay sits on the same object as the animator and leads back to the tower at the root.
    auto* relay = model->Owner().Get<TowerAnimations>();
    ASSERT_TRUE(animator && relay);
    EXPECT_EQ(animator->Controller(), kind.animator);
    EXPECT_EQ(tower->animator(), animator);
    EXPECT_EQ(relay->tower(), tower);
    // Counts renderers in the whole model, since it is assembled from several parts.
    EXPECT_GE(model->Owner().GetAllInChildren<host::Renderer>().size(), 4u);

    ASSERT_EQ(tower->pivots().size(), 1u);
    LookAtTarget& pivot = *tower->pivots().front();
    EXPECT_EQ(pivot.Owner().Name(), "Turret");
    EXPECT_EQ(pivot.filterRotation, host::Vec3(0, 1, 0));

    ASSERT_TRUE(fire->_projectile && fire->_firepoint && fire->_fxFire);
    EXPECT_EQ(fire->_projectile->Name(), kind.projectile.name);
    EXPECT_TRUE(fire->_firepoint->IsChildOf(pivot.GetTransform()));  // it turns with the turret
    // The muzzle effect sits on the firepoint itself, so it turns with the turret as well.
    EXPECT_EQ(&fire->_fxFire->GetTransform(), fire->_firepoint.Get());
    EXPECT_FALSE(fire->_fxFire->IsPlaying());
    EXPECT_FLOAT_EQ(fire->_fxFire->duration, look.muzzleFx.duration);

    ASSERT_TRUE(tower->visualAttackRange && tower->visualAttackInnerRange);
    EXPECT_TRUE(tower->visualAttackRange->InWorld());
    // The size grows with the square root of the range: a range of 144 gives 200 * 12 = 2400.
    const float outer = 200 * std::sqrt(kind.data->range);
    const float inner = 900 * std::sqrt(kind.data->innerRange);
    EXPECT_FLOAT_EQ(tower->visualAttackRange->OffsetSize().x, outer);
    EXPECT_FLOAT_EQ(tower->visualAttackRange->OffsetSize().y, outer);
    EXPECT_FLOAT_EQ(tower->visualAttackInnerRange->OffsetSize().x, inner);
    EXPECT_TRUE(tower->visualAttackRange->Owner().ActiveSelf());
    // A tower without an inner range still gets the object, with size 0 and switched off, so code
    // using the pointer finds it in either case.
    EXPECT_EQ(tower->visualAttackInnerRange->Owner().ActiveSelf(), kind.data->innerRange > 0);

    auto* ui = root.GetInChildren<TowerUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->tower(), tower);
    ASSERT_TRUE(ui->canvas && ui->sHealth && ui->iFill);
    // The UI component and the canvas share one object, which is why the animator is looked up
    // through ui below.
    EXPECT_EQ(&ui->Owner(), &ui->canvas->Owner());
    EXPECT_TRUE(ui->canvas->Owner().Get<host::RectLayout>()->InWorld());
    EXPECT_FLOAT_EQ(ui->canvas->Position().y, look.barHeight * look.scale);
    EXPECT_EQ(ui->Get<host::Animator>()->Controller(), kind.barAnimator);
    // A slider from 0 to 1 shows health as a share of the full amount, so one bar suits kinds with
    // different health.
    EXPECT_FLOAT_EQ(ui->sHealth->Min(), 0);
    EXPECT_FLOAT_EQ(ui->sHealth->Max(), 1);
    EXPECT_EQ(ui->iFill->color, look.barFill);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  }
}

TEST_F(ShippedTowers, TheAttackClipRaisesTheShotOnceAtItsActionMoment) {
  for (const TowerKind& kind : kinds) {
    SCOPED_TRACE(kind.name());
    Tower& tower = *Make(kind).Get<Tower>();
    int shots = 0;
    tower.onAction.Add([&] { ++shots; });
    // The new tower gets a frame of its own before the trigger is set.
    world.Frame(kFrame);
    tower.animator()->SetTrigger("Attack");
    // Long enough for the attack clip to end and the animator to return to Idle, so a second shot
    // from the same trigger would be counted as well.
    world.RunFor(1.5f);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(tower.animator()->CurrentState(), "Idle");
  }
}

TEST_F(ShippedTowers, AnimatorsPoseOnlyPartsTheModelsHave) {
  for (const TowerKind& kind : kinds) {
    SCOPED_TRACE(kind.name());
    host::Transform& model = *Make(kind).GetTransform().FindChild("Model");
    for (const auto& state : kind.animator->States()) {
      for (const auto& track : state.pose) {
        host::Transform* part = &model;
        std::string rest = track.path;
        // Follows the track's path one child at a time, so "A/B" looks for A below the model and
        // then B below A. An empty path means the model itself, and a missing child ends the walk
        // with a null part.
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

TEST_F(ShippedTowers, TheHealthBarsFillFollowsTheSlider) {
  const TowerKind& archer = Kind("Archer");
  Tower& tower = *Make(archer).Get<Tower>();
  TowerUI& ui = *tower.Owner().GetInChildren<TowerUI>();
  world.Frame(kFrame);
  // Taking a quarter of the health leaves 0.75 on the slider's scale from 0 to 1.
  tower.TakeDamages(archer.data->health / 4);
  // The bar is read after half a second, not in the frame of the hit, and both the slider and the
  // fill image must have arrived at the value by then.
  world.RunFor(0.5f);
  EXPECT_FLOAT_EQ(ui.sHealth->Value(), 0.75f);
  EXPECT_FLOAT_EQ(ui.iFill->Fill(), 0.75f);
}

TEST_F(ShippedTowers, ProjectileTemplatesCarryTheirFilesTuning) {
  for (const TowerKind& kind : kinds) {
    SCOPED_TRACE(kind.projectile.file);
    const ProjectileSettings& settings = *kind.projectile.settings;
    host::SceneObject& shot = ProjectileTemplate(kind.projectile)->Instantiate(world);
    EXPECT_EQ(shot.Name(), kind.projectile.name);
    Projectile* projectile = shot.Get<Projectile>();
    ASSERT_NE(projectile, nullptr);
    EXPECT_FLOAT_EQ(projectile->speed, settings.speed);
    EXPECT_FLOAT_EQ(projectile->destructionDistance, settings.destructionDistance);
    EXPECT_TRUE(projectile->fxHit);
    EXPECT_NE(shot.GetInChildren<host::Renderer>(), nullptr);
    // A null result means the projectile is a straight one. The comparison below works in both
    // directions: mortar settings need this class, and other settings must not get it.
    auto* mortar = dynamic_cast<MortarProjectile*>(projectile);
    EXPECT_EQ(mortar != nullptr, settings.kind == ProjectileSettings::Kind::Mortar);
    if (mortar) {
      EXPECT_FLOAT_EQ(mortar->explosionRadius, settings.explosionRadius);
      EXPECT_FLOAT_EQ(mortar->multiplier, settings.multiplier);
      // Curves are compared by one sample at the middle, away from the ends, which are zero for
      // the shipped mortar.
      EXPECT_FLOAT_EQ(mortar->curve.Evaluate(0.5f), settings.curve.Evaluate(0.5f));
    } else {
      // Checked for straight shots alone; a mortar shell is compared by its explosion values and
      // curve instead.
      EXPECT_FLOAT_EQ(projectile->destructionTime, settings.destructionTime);
    }
  }
}

TEST_F(ShippedTowers, EveryOfferedKindNeedsATemplateOfItsName) {
  // The untouched set has to pass first, so that the refusal below can be put down to the swapped
  // template.
  EXPECT_NO_THROW(CheckTowerTemplates(assets, kinds, TowerTemplates(kinds)));

  std::vector<host::TemplateRef> templates = TowerTemplates(kinds);
  templates.erase(templates.begin() + 1);  // the mortar's
  // The replacement differs from the kind's name by one capital letter and keeps the number of
  // templates the same. Neither counting them nor ignoring case would notice that the mortar's is
  // gone.
  templates.push_back(std::make_shared<host::Template>(
      "mortar", [](host::World& w, host::Transform* parent) -> host::SceneObject& {
        return w.CreateObject("mortar", parent);
      }));
  try {
    CheckTowerTemplates(assets, kinds, templates);
    ADD_FAILURE() << "passed";
  } catch (const host::AssetError& error) {
    // The blame goes to the kind's file, because that is where the name without a template is
    // written.
    EXPECT_EQ(error.File(), assets.DisplayName(Kind("Mortar").file)) << error.what();
    EXPECT_EQ(error.Field(), "name") << error.what();
    EXPECT_NE(std::string(error.what()).find("\"Mortar\""), std::string::npos) << error.what();
  }
}

TEST_F(ShippedTowers, TheBuildMenuLayoutLoads) {
  const BuildMenuContent menu = LoadBuildMenu(assets);
  ASSERT_TRUE(menu.layout && menu.animator);
  EXPECT_EQ(menu.animator->Source(), assets.DisplayName(menu.layout->animator));
}

// ---- broken files ----

class BrokenTower : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ok());
    const fs::path shipped = host::Assets::DefaultRoot();
    fs::create_directories(root_ / "towers");
    // These folders are copied, not linked, so tests may overwrite animators and projectiles. The
    // towers folder starts empty and receives just the file under test.
    folder_.CopyShipped({"animators", "states", "projectiles", "ui"});
    mortar_ = *host::Assets(shipped).LoadJson("towers/mortar.json");
  }
  void Write(const fs::path& path, const host::Json& json) { folder_.Write(path, json.Dump(2)); }

  // What loading towers/bad.json blames; the error must name `file`.
  std::string Blamed(const char* file) {
    // A new Assets for each call reads the files as they were last written, which matters when
    // bad.json is rewritten case after case.
    host::Assets assets(root_);
    return testing_support::BlamedField(
        assets, [&] { LoadTowerKind(assets, "towers/bad.json"); }, file);
  }

  testing_support::AssetFolder folder_{"shardkeep_towers"};
  // Depends on folder_ and so has to follow it.
  const fs::path root_ = folder_.Root();
  // The shipped mortar as a starting point for spoiling. GoogleTest builds a new fixture for each
  // test, so edits do not carry over.
  host::Json mortar_;
};

TEST_F(BrokenTower, ErrorsNameTheFileAndTheField) {
  // The case with an enemy's states needs a list that exists and reads well, so that it is refused
  // for its kind and not for a missing file. Overwriting avoids an exception if the folder's copy
  // already holds it.
  fs::copy(host::Assets::DefaultRoot() / "states" / "enemy.json", root_ / "states" / "enemy.json",
           fs::copy_options::overwrite_existing);
  testing_support::ExpectEachBlamed(mortar_, {
      {"nameless", [](host::Json& j) { j.Erase("name"); }, "name"},
      {"no reach", [](host::Json& j) { j["range"] = 0; }, "range"},
      {"no pause between shots", [](host::Json& j) { j["attackSpeed"] = 0; }, "attackSpeed"},
      {"an unknown body", [](host::Json& j) { j["look"]["model"] = "catapult"; }, "look.model"},
      {"a flat collider", [](host::Json& j) { j["look"]["colliderSize"] = {1, 0, 1}; },
       "look.colliderSize"},
      {"a missing animator", [](host::Json& j) { j["animator"] = "animators/none.json"; },
       "animator"},
      {"a bar animator without Health",
       [](host::Json& j) { j["look"]["healthBar"]["animator"] = "animators/tower_mortar.json"; },
       "look.healthBar.animator"},
      {"an enemy's states", [](host::Json& j) { j["states"] = "states/enemy.json"; }, "states"},
      {"a missing projectile", [](host::Json& j) { j["projectile"] = "projectiles/none.json"; },
       "projectile"},
  }, [&](const host::Json& spoilt) {
    // Each spoilt document goes to the same path, replacing the one before, and is then loaded
    // from disk like any other tower.
    Write("towers/bad.json", spoilt);
    return Blamed("towers/bad.json");
  });
}

TEST_F(BrokenTower, AnAnimatorThatNeverShootsIsRefused) {
  host::Json controller = *host::Assets(root_).LoadJson("animators/tower_mortar.json");
  // Without its events the second state no longer raises the shot, yet the controller remains
  // valid JSON with all its states.
  controller["states"][1].Erase("events");
  Write("animators/spoilt.json", controller);
  mortar_["animator"] = "animators/spoilt.json";
  Write("towers/bad.json", mortar_);
  // The blame falls on the tower's animator field: the controller is at fault only for a tower
  // that has to shoot with it.
  EXPECT_EQ(Blamed("towers/bad.json"), "animator");
}

TEST_F(BrokenTower, ABrokenProjectileIsBlamedOnItsOwnFile) {
  host::Json shell = *host::Assets(root_).LoadJson("projectiles/shell.json");
  shell["speed"] = 0;  // a mortar's flight time is divided by it
  // Overwrites the copy under its own name, so the mortar's unchanged projectile entry leads to
  // the spoilt file.
  Write("projectiles/shell.json", shell);
  Write("towers/bad.json", mortar_);
  // The tower is the file being loaded, but the error must name the projectile's file, where the
  // bad value stands.
  EXPECT_EQ(Blamed("projectiles/shell.json"), "speed");
}

}  // namespace
}  // namespace shardkeep::content

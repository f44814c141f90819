/*
 * Covers what a tower does outside its states: finding its parts when created, swapping materials
 * while it is carried, and what Place changes. Towers are assembled inside a world batch so that
 * their creation steps see the finished object, then the tests call Place and compare the parts
 * with what they were before. The last test also bakes a navigation mesh and asks for paths while
 * the tower stands and after it is gone.
 */
#include "towers/tower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "host/log.h"
#include "host/navigation.h"
#include "tower_field.h"

namespace shardkeep::testing {
namespace {

using host::Vec3;

std::shared_ptr<host::Material> Tint(const char* name) {
  auto material = std::make_shared<host::Material>();
  material->name = name;
  return material;
}

const std::string& Drawn(const host::Renderer& renderer) {
  return renderer.DrawnMaterial().name;
}

// A tower whose model has, in depth-first order: the body renderer, a hidden part with an
// animator, a pivot and a renderer, the rig's animator, a turret and a spark effect.
struct ModelledTower {
  // These pointers refer to objects in the field's world and own nothing, so the struct is of use
  // only while that TowerField lives.
  Tower* tower;
  host::Renderer* body;
  host::Renderer* spare;
  host::Renderer* sparks;
  host::Animator* rig;
  LookAtTarget* sparePivot;
  LookAtTarget* turret;
  host::SceneObject* innerRing;
};

// The batch ends when the function returns, so callers get a tower whose creation steps have
// already run. Settings, root and the ring reference must therefore be set before the return.
ModelledTower BuildModelledTower(TowerField& field, float innerRange) {
  ModelledTower built;
  host::World::Batch batch(field.world);  // creation steps run once everything is there
  host::SceneObject& object = field.world.CreateObject("tower");
  built.tower = &object.Add<Tower>();
  built.tower->settings = std::make_shared<TowerData>(Kind(25, innerRange));
  host::SceneObject& model = object.CreateChild("model");
  built.tower->root = host::Ref<host::Transform>(model.GetTransform());
  built.body = &model.Add<host::Renderer>("box", field.baseMaterial);
  host::SceneObject& hidden = model.CreateChild("hidden");
  hidden.SetActive(false);
  // Comes before the rig's animator in depth-first order, so a search that did not skip hidden
  // parts would pick this one.
  hidden.Add<host::Animator>(TowerController());
  built.sparePivot = &hidden.Add<LookAtTarget>();
  built.spare = &hidden.Add<host::Renderer>("box", Tint("spare"));
  built.rig = &model.CreateChild("rig").Add<host::Animator>(TowerController());
  built.turret = &model.CreateChild("turret").Add<LookAtTarget>();
  host::SceneObject& sparkObject = model.CreateChild("sparks");
  built.sparks = &sparkObject.Add<host::Renderer>("quad", Tint("sparks"));
  sparkObject.Add<host::ParticleEffect>();
  built.innerRing = &object.CreateChild("inner range");
  built.tower->visualAttackInnerRange =
      host::Ref<host::RectLayout>(built.innerRing->Add<host::RectLayout>());
  return built;
}

TEST(TowerCreation, FindsItsPartsUnderTheModelAndShowsTheInnerRingOnlyWhenThereIsOne) {
  for (float innerRange : {0.0f, 4.0f}) {
    SCOPED_TRACE(innerRange);
    TowerField field;
    const ModelledTower built = BuildModelledTower(field, innerRange);
    const Tower& tower = *built.tower;
    EXPECT_EQ(tower.currentHealth(), 100);
    EXPECT_EQ(tower.maxHealth(), 100);
    EXPECT_EQ(tower.animator(), built.rig) << "the animator of a hidden part is passed over";
    ASSERT_EQ(tower.pivots().size(), 2u) << "hidden pivots count";
    EXPECT_EQ(tower.pivots()[0].Get(), built.sparePivot);
    EXPECT_EQ(tower.pivots()[1].Get(), built.turret);
    EXPECT_EQ(built.innerRing->ActiveSelf(), innerRange > 0);
  }
}

TEST(TowerCreation, RenderersTakeTheGivenMaterialExceptEffectsAndPlacingRestoresTheFirst) {
  TowerField field;
  const ModelledTower built = BuildModelledTower(field, 0);
  built.tower->SetRenderers(Tint("valid"));  // the placer's tint
  EXPECT_EQ(Drawn(*built.body), "valid");
  EXPECT_EQ(Drawn(*built.spare), "valid") << "hidden parts are tinted too";
  EXPECT_FALSE(built.sparks->HasOwnMaterial());

  // Must exist before Place, or the error about the missing brain would not be captured. Place
  // reports that error yet still restores the materials, as the checks below show.
  host::LogCapture log;
  built.tower->Place();
  EXPECT_TRUE(log.ContainsError("tower 'tower' is placed with no brain"));
  EXPECT_EQ(Drawn(*built.body), "stone");
  EXPECT_EQ(Drawn(*built.spare), "stone") << "every part wears the first renderer's material";
  EXPECT_TRUE(built.spare->HasOwnMaterial());
  EXPECT_EQ(built.body->SharedMaterial(), field.baseMaterial) << "shared material untouched";
  EXPECT_EQ(Drawn(*built.sparks), "sparks");
  EXPECT_FALSE(built.sparks->HasOwnMaterial());
}

TEST(TowerPlace, RegistersSwitchesCollidersOnRestoresTheLookAndStartsIdleUnderTheMap) {
  TowerField field;
  // Moved and turned so that local and world poses differ; if Place kept the local pose when it
  // changes the parent, the position and rotation checks would fail.
  field.carrier.GetTransform().SetPositionAndRotation({5, 0, 5}, host::EulerDegrees(0, 90, 0));
  host::BoxCollider* own = nullptr;
  host::BoxCollider* body = nullptr;
  host::BoxCollider* hidden = nullptr;
  TestTower* carried = nullptr;
  {
    host::World::Batch batch(field.world);
    carried = &field.MakeTower(Kind(), {5, 0, 7});
    host::SceneObject& object = carried->tower.Owner();
    own = &object.Add<host::BoxCollider>();
    body = &object.CreateChild("body").Add<host::BoxCollider>();
    host::SceneObject& spare = object.CreateChild("spare");
    spare.SetActive(false);
    hidden = &spare.Add<host::BoxCollider>();
    // All start disabled, so any found enabled after Place was switched on by it.
    for (host::BoxCollider* collider : {own, body, hidden}) collider->SetEnabled(false);
  }
  TestTower& unit = *carried;
  unit.transform().SetRotation(host::EulerDegrees(0, 30, 0));
  unit.tower.SetRenderers(Tint("invalid"));
  field.world.Frame(kFrame);
  const Vec3 position = unit.transform().Position();
  const host::Quat rotation = unit.transform().Rotation();
  EXPECT_TRUE(field.registry.towers().empty());
  EXPECT_FALSE(unit.brain.isInit()) << "a carried tower's brain does not run";

  unit.tower.Place();
  ASSERT_EQ(field.registry.towers().size(), 1u);
  EXPECT_EQ(field.registry.towers()[0].Get(), &unit.tower);
  EXPECT_TRUE(own->Enabled());
  EXPECT_TRUE(body->Enabled());
  EXPECT_FALSE(hidden->Enabled()) << "colliders of hidden children stay as they were";
  EXPECT_EQ(Drawn(unit.body), "stone");
  EXPECT_FALSE(unit.tower.visualAttackRange->Owner().ActiveSelf());
  EXPECT_FALSE(unit.tower.visualAttackInnerRange->Owner().ActiveSelf());
  EXPECT_EQ(unit.transform().Parent(), &field.map.GetTransform());
  const Vec3 now = unit.transform().Position();
  EXPECT_NEAR(glm::length(now - position), 0, 1e-5f);
  // A quaternion and its negative are the same rotation, so the absolute dot product is compared
  // with 1.
  EXPECT_NEAR(std::abs(glm::dot(unit.transform().Rotation(), rotation)), 1, 1e-5f);
  EXPECT_TRUE(unit.brain.In<TIdle>());
}


// A placed tower is cut out of the navigation mesh, so paths go round it, until it dies or
// is destroyed.
TEST(TowerPlace, BlocksPathsWhileItStands) {
  TowerField field;
  host::Navigation& navigation = host::Navigation::Of(field.world);
  host::NavGeometry ground;
  ground.AddBox({0, -0.5f, 0}, {20, 1, 20});
  ASSERT_TRUE(navigation.Bake(ground));
  // The straight line at z 0.3 crosses the tower's footprint, which reaches 0.9 either side. Being
  // off centre makes one way round shorter: 0.6 to the near edge against 1.2 to the far one.
  const Vec3 west{-6, 0, 0.3f}, east{6, 0, 0.3f};
  host::NavPath path;
  // Builds a tower with its collider off, as when carried. The inner block closes the batch before
  // the frame runs, so the tower is fully created when it is placed.
  auto place = [&field](Vec3 at) -> Tower& {
    TestTower* carried = nullptr;
    {
      host::World::Batch batch(field.world);
      carried = &field.MakeTower(Kind(), at);
      auto& collider = carried->tower.Owner().Add<host::BoxCollider>();
      collider.SetSize({1.8f, 2, 1.8f});
      collider.SetCenter({0, 1, 0});
      collider.SetEnabled(false);
    }
    field.world.Frame(kFrame);
    carried->tower.Place();
    return carried->tower;
  };
  struct Case {
    const char* name;
    void (*end)(TowerField&, Tower&);
  };
  const Case cases[] = {
      {"killed", [](TowerField&, Tower& tower) { tower.TakeDamages(1000); }},
      {"destroyed", [](TowerField& f, Tower& tower) { f.world.DestroyNow(tower.Owner()); }},
  };
  // Both cases share one field and one mesh, so the second also shows that the first tower left no
  // obstacle behind; a leftover would make the count 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tower& tower = place({0, 0, 0});
    EXPECT_EQ(navigation.ObstacleCount(), 1u);
    ASSERT_TRUE(navigation.CalculatePath(west, east, host::kNavAllAreas, path));
    EXPECT_GE(path.corners.size(), 3u) << "straight through the tower";
    // Skips the first and last corners, which are the ends of the path. The others must clear half
    // the collider's width, 1.8 / 2 = 0.9. Writing i + 1 < size avoids the unsigned wrap that size
    // - 1 gives on an empty path.
    for (std::size_t i = 1; i + 1 < path.corners.size(); ++i)
      EXPECT_GT(std::abs(path.corners[i].z), 0.9f) << "corner " << i << " at z "
                                                   << path.corners[i].z;
    c.end(field, tower);
    // Checked with no frame in between, so the cut must be undone during the kill or the
    // destruction itself.
    EXPECT_EQ(navigation.ObstacleCount(), 0u);
    ASSERT_TRUE(navigation.CalculatePath(west, east, host::kNavAllAreas, path));
    EXPECT_EQ(path.corners.size(), 2u);
  }
}

}  // namespace
}  // namespace shardkeep::testing

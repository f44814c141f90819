/*
 * Builds one crystal in a bare world and follows it from its wiring, through a first frame and a
 * fatal hit, to the removal of the effect it leaves. The steps share that crystal, so their order
 * matters.
 */
#include "content/crystal_builder.h"

#include <gtest/gtest.h>

#include "core/crystal.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {
namespace {

TEST(CrystalBuilder, BuildsAWorkingCrystalFromPrimitives) {
  host::World world;
  Crystal& crystal = content::BuildCrystal(world, nullptr, {.maxHealth = 300});
  host::Transform& t = crystal.GetTransform();
  ASSERT_GE(t.ChildCount(), 2);
  EXPECT_EQ(t.Child(0).Owner().Name(), "fx point");
  EXPECT_EQ(t.Child(1).Owner().Name(), "body");
  EXPECT_FALSE(crystal.Owner().GetAllInChildren<host::Renderer>().empty());
  ASSERT_TRUE(crystal._slider && crystal._Text && crystal._fxDeath);
  EXPECT_FALSE(crystal._slider->Owner().ActiveSelf());

  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(crystal.currentHealth(), 300);
  auto* glow = t.Child(1).Owner().Get<host::ParticleEffect>();
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->IsPlaying());

  // 400 against 300 health kills in one call. No frame runs before the next checks, so TakeDamages
  // itself must stop the glow and create the shatter.
  crystal.TakeDamages(400);
  EXPECT_FALSE(glow->IsPlaying());
  host::SceneObject* shatter = world.ActiveScene().Roots().back();
  EXPECT_EQ(shatter->Name(), "crystal shatter");
  ASSERT_NE(shatter->Get<host::ParticleEffect>(), nullptr);
  EXPECT_TRUE(shatter->Get<host::ParticleEffect>()->IsPlaying());
  // The raw pointer must not be used once the object is gone; the Ref turns false instead.
  host::Ref<host::SceneObject> effect(*shatter);
  world.RunFor(1.5f);
  EXPECT_FALSE(effect);  // removed 1.4 s after it appeared
}

}  // namespace
}  // namespace shardkeep

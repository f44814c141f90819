/*
 * Checks the two transform resets on a child whose parent is moved, turned and scaled, so that
 * local and world results differ. The local reset makes the child coincide with its parent, while
 * the world reset moves it to the world origin and axes. Both return the transform they were
 * given.
 */
#include "util/brim_transform_extensions.h"

#include <gtest/gtest.h>

#include "host/world.h"

namespace {

using shardkeep::BrimTransformExtensions;

// Used for world-space values, which pass through the parent's rotation and scale and pick up
// rounding error; values stored locally are compared exactly.
void ExpectNear(const host::Vec3& actual, const host::Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A child placed off the origin under a moved, turned and scaled parent.
struct Posed {
  // Declared before the references, because members are initialised in this order and both objects
  // are created in this world, the child needing the parent.
  host::World world;
  host::Transform& parent = world.CreateObject("parent").GetTransform();
  host::Transform& child = world.CreateObject("child", &parent).GetTransform();

  Posed() {
    parent.SetPosition({5, 0, -2});
    parent.SetRotation(host::EulerDegrees(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalRotation(host::EulerDegrees(30, 0, 10));
    child.SetLocalScale({3, 1, 0.5f});
  }
};

TEST(ResetTransform, LocalResetPutsTheChildOnItsParent) {
  Posed posed;
  host::Transform& result = BrimTransformExtensions::ResetLocalTransform(posed.child);
  EXPECT_EQ(&result, &posed.child);
  EXPECT_EQ(posed.child.LocalPosition(), host::kVecZero);
  EXPECT_EQ(posed.child.LocalRotation(), host::QuatIdentity());
  EXPECT_EQ(posed.child.LocalScale(), host::kVecOne);
  ExpectNear(posed.child.Position(), posed.parent.Position());
  ExpectNear(posed.child.Forward(), posed.parent.Forward());
}

TEST(ResetTransform, WorldResetPutsTheChildAtTheWorldOrigin) {
  Posed posed;
  host::Transform& result = BrimTransformExtensions::ResetWorldTransform(posed.child);
  EXPECT_EQ(&result, &posed.child);
  ExpectNear(posed.child.Position(), host::kVecZero);
  ExpectNear(posed.child.Forward(), host::kVecForward);
  ExpectNear(posed.child.Up(), host::kVecUp);
  EXPECT_EQ(posed.child.LocalScale(), host::kVecOne);
  ExpectNear(posed.child.LossyScale(), {2, 2, 2});  // local scale only; the parent's stays
  ExpectNear(posed.parent.Position(), {5, 0, -2});
}

}  // namespace

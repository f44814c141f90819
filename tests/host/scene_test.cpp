/*
 * Covers the object tree: handles, transforms, lookups, behaviour callbacks and scenes. Each test
 * builds a small tree in its own world, changes it, and then reads back poses, handles or a
 * journal. The Recorder behaviours write their callbacks into that journal, so a test can compare
 * the exact order of calls. Destruction comes in two forms, at once or put off to a later point in
 * game time, and several tests depend on which one is used.
 */
#include "host/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/world.h"
#include "support/host/recorder.h"

namespace {

using host::Quat;
using host::Vec3;
using testing_support::Recorder;

constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Handles, ReadEmptyOnceTheTargetIsDestroyed) {
  host::World world;
  auto& object = world.CreateObject("crate");
  auto& recorder = object.Add<testing_support::Host>();
  host::Ref<host::SceneObject> objectRef(object);
  host::Ref<testing_support::Host> componentRef(recorder);
  host::Ref<host::Transform> transformRef(object.GetTransform());
  // Handles follow the target, not one another, so a copy made earlier must turn empty as well.
  host::Ref<host::SceneObject> copy = objectRef;
  EXPECT_TRUE(objectRef && componentRef && transformRef);

  world.Destroy(object);  // deferred: still there until the frame ends
  world.Destroy(object);  // asked twice, destroyed once
  EXPECT_TRUE(objectRef);
  world.Frame(kFrame);
  EXPECT_FALSE(objectRef);
  EXPECT_TRUE(objectRef == nullptr);
  EXPECT_FALSE(copy);
  EXPECT_FALSE(componentRef);
  EXPECT_FALSE(transformRef);
  EXPECT_EQ(objectRef.Get(), nullptr);
  EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
}

TEST(Handles, DestroyingAComponentLeavesItsObject) {
  host::World world;
  auto& object = world.CreateObject("crate");
  host::Ref<testing_support::Host> component(object.Add<testing_support::Host>());
  // Takes effect at once, without waiting for a frame to end.
  world.DestroyNow(*component);
  EXPECT_FALSE(component);
  EXPECT_EQ(object.Get<testing_support::Host>(), nullptr);
  EXPECT_TRUE(object.IsAlive());
}

TEST(Transform, WorldPoseFollowsParents) {
  host::World world;
  auto& parent = world.CreateObject("parent");
  auto& child = parent.CreateChild("child");
  parent.GetTransform().SetPosition(Vec3(10, 0, 0));
  parent.GetTransform().SetRotation(host::EulerDegrees(0, 90, 0));
  parent.GetTransform().SetLocalScale(Vec3(2, 2, 2));
  child.GetTransform().SetLocalPosition(Vec3(0, 0, 1));

  // Yaw 90 turns +Z towards +X; the parent's scale doubles the offset.
  ExpectNear(child.GetTransform().Position(), Vec3(12, 0, 0));
  ExpectNear(child.GetTransform().Forward(), Vec3(1, 0, 0));
  ExpectNear(child.GetTransform().Up(), Vec3(0, 1, 0));

  child.GetTransform().SetPosition(Vec3(10, 4, 0));
  // Going back to local space: (10, 4, 0) less the parent's (10, 0, 0) is (0, 4, 0); the yaw
  // leaves Y alone and the scale of 2 halves it to 2.
  ExpectNear(child.GetTransform().LocalPosition(), Vec3(0, 2, 0));
  ExpectNear(child.GetTransform().InverseTransformPoint(child.GetTransform().Position()), Vec3(0));
}

TEST(Transform, SetParentKeepsOrResetsWorldPose) {
  host::World world;
  auto& a = world.CreateObject("a");
  auto& b = world.CreateObject("b");
  a.GetTransform().SetPosition(Vec3(5, 0, 0));
  b.GetTransform().SetPosition(Vec3(1, 2, 3));

  // With true, the world pose is kept and the local one is worked out anew: 1 - 5 gives -4 on X.
  b.GetTransform().SetParent(&a.GetTransform(), true);
  ExpectNear(b.GetTransform().Position(), Vec3(1, 2, 3));
  ExpectNear(b.GetTransform().LocalPosition(), Vec3(-4, 2, 3));

  b.GetTransform().SetParent(nullptr, false);  // local values stay, so the world pose moves
  ExpectNear(b.GetTransform().Position(), Vec3(-4, 2, 3));
  EXPECT_EQ(world.ActiveScene().RootCount(), 2u);
}

TEST(Transform, CachedWorldPoseIsFreshAfterEveryKindOfChangeAbove) {
  host::World world;
  auto& grand = world.CreateObject("grand");
  auto& parent = grand.CreateChild("parent");
  auto& child = parent.CreateChild("child");
  auto& other = world.CreateObject("other");
  child.GetTransform().SetLocalPosition(Vec3(0, 0, 1));
  host::Transform& t = child.GetTransform();
  ExpectNear(t.Position(), Vec3(0, 0, 1));  // read once, so the cache is filled

  std::uint64_t version = t.Version();
  // Compares and then remembers the new version, so each check answers only for the change made
  // since the last one. It has to be called exactly once per change.
  auto changed = [&] {
    const bool moved = t.Version() != version;
    version = t.Version();
    return moved;
  };
  grand.GetTransform().SetPosition(Vec3(3, 0, 0));
  EXPECT_TRUE(changed());
  ExpectNear(t.Position(), Vec3(3, 0, 1));
  parent.GetTransform().SetLocalRotation(host::EulerDegrees(0, 90, 0));
  EXPECT_TRUE(changed());
  // The yaw turns the child's offset from +Z to +X, so 3 + 1 = 4.
  ExpectNear(t.Position(), Vec3(4, 0, 0));
  grand.GetTransform().SetLocalScale(Vec3(2, 2, 2));
  EXPECT_TRUE(changed());
  // Scaling the topmost object doubles the offset of 1 below it but not its own position: 3 + 2 =
  // 5.
  ExpectNear(t.Position(), Vec3(5, 0, 0));
  ExpectNear(t.LossyScale(), Vec3(2, 2, 2));
  parent.GetTransform().SetLocalRotation(host::EulerDegrees(0, 90, 0));  // the same value
  // Writing an equal value must not raise the version, or code watching it would redo work for
  // nothing.
  EXPECT_FALSE(changed());
  other.GetTransform().SetPosition(Vec3(-7, 0, 0));
  parent.GetTransform().SetParent(&other.GetTransform(), false);
  EXPECT_TRUE(changed());
  // The parent keeps its local yaw but loses the doubling along with its old parent, so the offset
  // is 1 again: -7 + 1 = -6.
  ExpectNear(t.Position(), Vec3(-6, 0, 0));
}

TEST(Transform, ChildrenKeepTheirOrderAndCyclesAreRefused) {
  host::World world;
  auto& root = world.CreateObject("root");
  auto& first = root.CreateChild("first");
  root.CreateChild("second");
  auto& third = root.CreateChild("third");
  EXPECT_EQ(root.GetTransform().Child(0).Owner().Name(), "first");
  EXPECT_EQ(third.GetTransform().SiblingIndex(), 2);
  // The others move up by one, giving third, first, second.
  third.GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(root.GetTransform().Child(0).Owner().Name(), "third");
  EXPECT_EQ(root.GetTransform().FindChild("second")->SiblingIndex(), 2);

  host::LogCapture log;
  // This would make root its own ancestor, and walks up the tree would never end. The call logs an
  // error and leaves the tree as it was.
  root.GetTransform().SetParent(&first.GetTransform());
  EXPECT_EQ(root.GetTransform().Parent(), nullptr);
  EXPECT_TRUE(log.ContainsError("own descendant"));
  EXPECT_TRUE(first.GetTransform().IsChildOf(root.GetTransform()));
}

// The value tells one instance from another in the lookup results.
struct Marker : host::Component {
  int value = 0;
};

TEST(Lookup, SearchesSelfChildrenAndParentsWithInactiveOptional) {
  host::World world;
  auto& root = world.CreateObject("root");
  auto& hidden = root.CreateChild("hidden");
  auto& leaf = hidden.CreateChild("leaf");
  leaf.Add<Marker>().value = 7;
  hidden.SetActive(false);

  // The leaf is active itself but hidden by its inactive parent, and that is enough to exclude it.
  EXPECT_EQ(root.GetInChildren<Marker>(), nullptr);
  ASSERT_NE(root.GetInChildren<Marker>(true), nullptr);
  EXPECT_EQ(root.GetInChildren<Marker>(true)->value, 7);
  root.Add<Marker>().value = 1;
  EXPECT_EQ(root.GetInChildren<Marker>(true)->value, 1);  // self comes first
  EXPECT_EQ(root.GetAllInChildren<Marker>(true).size(), 2u);
  // The upward search also begins with the object itself, so the leaf's own 7 wins over the root's
  // 1.
  EXPECT_EQ(leaf.GetInParents<Marker>(true)->value, 7);
  EXPECT_EQ(leaf.GetInParents<Marker>(false)->value, 1);  // the inactive leaf itself is passed over
  EXPECT_EQ(world.FindAll<Marker>(true).size(), 2u);
}

TEST(Lifecycle, CreationWaitsForTheFirstActivationAndEnableFollowsActivity) {
  // Declared before the world so that it is destroyed after it, and recorders still alive at the
  // end have a journal to write to.
  std::vector<std::string> journal;
  host::World world;
  auto& parent = world.CreateObject("parent");
  auto& object = parent.CreateChild("object");
  parent.SetActive(false);
  // The object is active by its own flag but not in the hierarchy, so the callbacks have to wait.
  auto& recorder = object.Add<Recorder>(journal, "r");
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_FALSE(object.ActiveInHierarchy());

  parent.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"r:Created", "r:Enabled"}));
  recorder.SetEnabled(false);
  // Repeating the same state must not report a second time.
  recorder.SetEnabled(false);
  object.SetActive(false);  // already disabled: nothing more to say
  object.SetActive(true);   // disabled behaviours stay quiet
  recorder.SetEnabled(true);
  parent.SetActive(false);
  // Created appears once, although the behaviour is enabled twice. The last Disabled comes from
  // the parent's deactivation.
  EXPECT_EQ(journal, (std::vector<std::string>{"r:Created", "r:Enabled", "r:Disabled",
                                               "r:Enabled", "r:Disabled"}));
}

struct NeedsPartner : host::Behaviour {
  bool sawPartner = false;
  // Looks for its partner during creation, so the answer depends on whether the partner was added
  // by then.
  void OnCreated() override { sawPartner = Owner().Get<Marker>() != nullptr; }
};

TEST(Lifecycle, BatchDelaysCreationUntilTheTreeIsBuilt) {
  host::World world;
  auto& object = world.CreateObject("unit");
  NeedsPartner* needs = nullptr;
  {
    // Without the batch, Add() on an active object would run OnCreated() right away, before the
    // Marker exists. Leaving this scope releases the delayed callbacks.
    host::World::Batch batch(world);
    needs = &object.Add<NeedsPartner>();
    object.Add<Marker>();
    EXPECT_FALSE(needs->HasCreated());
  }
  EXPECT_TRUE(needs->HasCreated());
  EXPECT_TRUE(needs->sawPartner);
}

TEST(Lifecycle, DestroyTellsEveryBehaviourOfTheTreeOnce) {
  std::vector<std::string> journal;
  host::World world;
  auto& root = world.CreateObject("root");
  root.Add<Recorder>(journal, "root");
  root.CreateChild("child").Add<Recorder>(journal, "child");
  auto& sleeping = root.CreateChild("sleeping");
  sleeping.SetActive(false);
  // Added to an inactive object, so it is never created and must not hear of its destruction
  // either.
  sleeping.Add<Recorder>(journal, "never-created");
  journal.clear();

  world.DestroyNow(root);
  // The whole tree is disabled before anything in it is destroyed, parents ahead of children both
  // times, so OnDisabled-style cleanup can still reach the other objects.
  EXPECT_EQ(journal, (std::vector<std::string>{"root:Disabled", "child:Disabled", "root:Destroyed",
                                               "child:Destroyed"}));
}

TEST(Lifecycle, DestroyAfterADelayUsesGameTime) {
  host::World world;
  host::Ref<host::SceneObject> object(world.CreateObject("bolt"));
  world.Destroy(*object, 0.5f);
  // 29 frames make about 0.483 s, just under the delay. The frozen frames add nothing, and the
  // last two bring it to about 0.517 s.
  world.Frames(29, kFrame);
  EXPECT_TRUE(object);
  world.GetTime().SetScale(0);
  world.Frames(100, kFrame);
  EXPECT_TRUE(object);
  world.GetTime().SetScale(1);
  world.Frame(kFrame);
  world.Frame(kFrame);
  EXPECT_FALSE(object);
}

TEST(Scenes, RootsStayInOrderAndUnloadDestroys) {
  std::vector<std::string> journal;
  host::World world("Home");
  for (const char* name : {"game", "data", "camera"}) world.CreateObject(name);
  auto roots = world.ActiveScene().Roots();
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->Name(), "game");
  EXPECT_EQ(roots[2]->Name(), "camera");

  auto& map = world.CreateScene("Map1");
  // Creating a scene does not make it the active one, so world.CreateObject() still adds to Home.
  EXPECT_EQ(&world.ActiveScene(), world.FindScene("Home"));
  host::Ref<host::SceneObject> level(map.CreateObject("level"));
  level->Add<Recorder>(journal, "map");
  auto& moved = world.CreateObject("moved");
  // Parenting across scenes takes the object into its new parent's scene; it is then unloaded
  // together with Map1 and no longer counts among the roots of Home.
  moved.GetTransform().SetParent(&level->GetTransform());
  EXPECT_EQ(&moved.GetScene(), &map);

  ASSERT_TRUE(world.UnloadScene(map));
  EXPECT_FALSE(level);
  EXPECT_EQ(world.FindScene("Map1"), nullptr);
  EXPECT_EQ(world.ActiveScene().RootCount(), 3u);
  // Unloading runs the normal destruction callbacks before it returns.
  EXPECT_EQ(journal.back(), "map:Destroyed");
  host::LogCapture log;
  // Refused with false and an error, so the world is never left without a scene.
  EXPECT_FALSE(world.UnloadScene(world.ActiveScene()));  // the last scene stays
  EXPECT_TRUE(log.ContainsError("last scene"));
}

}  // namespace

/*
 * Exercises ObjectPool against a real host world: how it builds its instances, in which order it
 * hands them out, and what it does when none is idle. A test first calls Fill, which gives the
 * pool its entries and runs the frame after which the instances exist. Take then goes through
 * ObjectPool::Spawn and returns what the callback received, and Reset on the dummy sends it back.
 * Queue shows the pool's order for a tag, which the tests compare by address with a copy taken
 * earlier. LogCapture supplies the growth and capacity messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/template.h"
#include "support/game/home_fixture.h"
#include "waves/object_pool.h"
#include "waves/pooled_object.h"

namespace shardkeep {
namespace {

using testing::kFrame;

// Goes back to the pool by itself, as a dying enemy does.
struct PooledDummy : BrimBehaviour, IPooledObject {
  std::string kind;
  // Goes up once per Take, so 1 means the instance has never been handed out before, and a reused
  // one shows more.
  int spawns = 0;
  void Spawned() override { ++spawns; }
  // Inactive and under the pool again is the same state that a freshly filled instance is in, so a
  // returned dummy can be handed out like a new one.
  void Reset() override {
    Owner().SetActive(false);
    Owner().GetTransform().SetParent(&ObjectPool::Instance(GetWorld())->GetTransform());
  }
};

// The lambda keeps its own copy of the kind because the template outlives this call. The kind
// becomes both the object's name and the dummy's field, so a test can tell which template made an
// instance from either.
host::TemplateRef DummyTemplate(const std::string& kind) {
  return std::make_shared<host::Template>(
      kind, [kind](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& object = world.CreateObject(kind, parent);
        object.Add<PooledDummy>().kind = kind;
        return object;
      });
}

struct ObjectPoolTest : testing::HomeFixture {
  // Declared before the pool because members are initialised in order and the component is added
  // to this object.
  host::SceneObject& poolObject = world.CreateObject("pool");
  ObjectPool& pool = poolObject.Add<ObjectPool>();
  host::SceneObject& level = world.CreateObject("level");

  // Call it before the first Take: the instances are there only after the frame it runs.
  void Fill(std::vector<ObjectPool::Data> datas) {
    pool._rawDatas = std::move(datas);
    world.Frame(kFrame);
  }

  // Hands out at a pose under the level and starts the instance; returns it or nullptr.
  PooledDummy* Take(const std::string& tag, host::Vec3 at = {0, 0, 0}) {
    // Stays nullptr when the pool never calls back. The callback runs before Spawn returns, so the
    // reference to this local is still good and the value is ready for the return.
    PooledDummy* taken = nullptr;
    ObjectPool::Spawn(world, tag, at, host::QuatIdentity(), &level.GetTransform(),
                      [&](host::SceneObject& instance) {
                        taken = instance.Get<PooledDummy>();
                        taken->Spawned();
                      });
    return taken;
  }

  std::vector<host::SceneObject*> Queue(const std::string& tag) { return pool.Instances(tag); }
};

TEST_F(ObjectPoolTest, FillsEachTagWithIdleInstancesUnderThePool) {
  Fill({{"goblin", DummyTemplate("goblin"), 3}, {"orc", DummyTemplate("orc"), 1}});
  ASSERT_EQ(Queue("goblin").size(), 3u);
  ASSERT_EQ(Queue("orc").size(), 1u);
  for (host::SceneObject* instance : Queue("goblin")) {
    EXPECT_FALSE(instance->ActiveSelf());
    EXPECT_EQ(instance->Parent(), &poolObject);
    // Idle instances have already been through their creation step, although they have not been
    // handed out yet.
    EXPECT_TRUE(instance->Get<PooledDummy>()->HasCreated());
  }
}

TEST_F(ObjectPoolTest, HandsOutInRotationAtThePoseUnderTheParent) {
  Fill({{"goblin", DummyTemplate("goblin"), 3}});
  const std::vector<host::SceneObject*> made = Queue("goblin");
  std::vector<host::SceneObject*> order;
  for (int i = 0; i < 4; ++i) {
    PooledDummy* dummy = Take("goblin", {float(i), 0, 2});
    ASSERT_NE(dummy, nullptr);
    EXPECT_TRUE(dummy->Owner().ActiveSelf());
    EXPECT_EQ(dummy->Owner().Parent(), &level);
    EXPECT_EQ(dummy->GetTransform().Position(), host::Vec3(float(i), 0, 2));
    order.push_back(&dummy->Owner());
    // Returned before the next Take, so one instance is in use at a time and the pool has no cause
    // to grow.
    dummy->Reset();
  }
  EXPECT_EQ(order, (std::vector<host::SceneObject*>{made[0], made[1], made[2], made[0]}));
  // Each hand-out moves the instance to the back of the queue. From 0,1,2 the four takes give
  // 1,2,0, then 2,0,1, then 0,1,2, then 1,2,0.
  EXPECT_EQ(Queue("goblin"), (std::vector<host::SceneObject*>{made[1], made[2], made[0]}));
}

TEST_F(ObjectPoolTest, TheOtherFormsPlaceAtTheOriginOrKeepThePoolAsParent) {
  Fill({{"goblin", DummyTemplate("goblin"), 2}});
  host::SceneObject* atOrigin = nullptr;
  // With the level left at zero, an instance placed at the origin could not be told from one
  // placed at its parent's position.
  level.GetTransform().SetPosition({5, 0, 5});
  ObjectPool::Spawn(world, "goblin", &level.GetTransform(),
                    [&](host::SceneObject& o) { atOrigin = &o; });
  ASSERT_NE(atOrigin, nullptr);
  EXPECT_EQ(atOrigin->Parent(), &level);
  EXPECT_EQ(atOrigin->GetTransform().Position(), host::Vec3(0, 0, 0));

  host::SceneObject* unparented = nullptr;
  const host::Quat turned = host::EulerDegrees(0, 90, 0);
  ObjectPool::Spawn(world, "goblin", {1, 2, 3}, turned,
                    [&](host::SceneObject& o) { unparented = &o; });
  ASSERT_NE(unparented, nullptr);
  EXPECT_EQ(unparented->Parent(), &poolObject);
  EXPECT_TRUE(unparented->ActiveSelf());
  EXPECT_NEAR(host::Distance(unparented->GetTransform().Position(), {1, 2, 3}), 0, 1e-5f);
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
  // and its absolute value is compared.
  EXPECT_NEAR(std::abs(glm::dot(unparented->GetTransform().Rotation(), turned)), 1, 1e-5f);
}

TEST_F(ObjectPoolTest, NeverHandsOutAnInstanceStillInUse) {
  Fill({{"goblin", DummyTemplate("goblin"), 3}});
  const std::vector<host::SceneObject*> made = Queue("goblin");
  for (int i = 0; i < 3; ++i) Take("goblin", {0, 0, 0});
  // Capturing starts after the first three takes, so the single error counted below belongs to the
  // fourth.
  host::LogCapture log;
  PooledDummy* fourth = Take("goblin", {9, 0, 0});
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->spawns, 1);  // a fresh instance, not the first one moved away
  // The fourth was asked for at x = 9. Had the pool reused the oldest instance, this one would
  // have moved there.
  EXPECT_EQ(made[0]->GetTransform().Position(), host::Vec3(0, 0, 0));
  EXPECT_EQ(fourth->Owner().Parent(), &level);
  // One block of four: the one handed out and three idle spares, said in one line.
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.ContainsError("every 'goblin' is in use; grew by 4 to 7 instances"));
  const std::vector<host::SceneObject*> grown = Queue("goblin");
  ASSERT_EQ(grown.size(), 7u);
  // The block is appended and the instance handed out goes to the back, so the queue reads made 0
  // to 2, spares 3 to 5, then the fourth.
  EXPECT_EQ(grown.back(), &fourth->Owner());
  for (std::size_t i = 3; i < 6; ++i) EXPECT_FALSE(grown[i]->ActiveSelf()) << i;

  // With one back in the pool, the first idle one in queue order goes out, before any spare;
  // the queue keeps all.
  made[1]->Get<PooledDummy>()->Reset();
  log.Clear();
  PooledDummy* next = Take("goblin");
  ASSERT_NE(next, nullptr);
  // The first in the queue, made[0], is still in use and is passed over. Its place does not
  // change, as the order below shows.
  EXPECT_EQ(&next->Owner(), made[1]);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(Queue("goblin"), (std::vector<host::SceneObject*>{made[0], made[2], grown[3], grown[4],
                                                              grown[5], &fourth->Owner(), made[1]}));

  // The spares go out next, with no growth and no line, until they too are all in use.
  for (std::size_t i = 3; i < 6; ++i) {
    PooledDummy* spare = Take("goblin");
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(&spare->Owner(), grown[i]);
    EXPECT_EQ(spare->spawns, 1);
  }
  EXPECT_TRUE(log.Errors().empty());
  ASSERT_NE(Take("goblin"), nullptr);
  // All seven are in use again. Half of seven is less than four, so the block is four once more
  // and 7 becomes 11.
  EXPECT_TRUE(log.ContainsError("every 'goblin' is in use; grew by 4 to 11 instances"));
}

TEST_F(ObjectPoolTest, ALargePoolGrowsByHalfItsSize) {
  Fill({{"goblin", DummyTemplate("goblin"), 10}});
  for (int i = 0; i < 10; ++i) Take("goblin");
  host::LogCapture log;
  ASSERT_NE(Take("goblin"), nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
  // Half of ten is five, more than the block of four seen with small pools, so 10 becomes 15.
  EXPECT_TRUE(log.ContainsError("every 'goblin' is in use; grew by 5 to 15 instances"));
  EXPECT_EQ(Queue("goblin").size(), 15u);
}

TEST_F(ObjectPoolTest, ALaterEntryWithTheSameNameWins) {
  Fill({{"goblin", DummyTemplate("first"), 2}, {"goblin", DummyTemplate("second"), 1}});
  ASSERT_EQ(Queue("goblin").size(), 1u);
  for (int i = 0; i < 3; ++i) {
    PooledDummy* dummy = Take("goblin");
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->kind, "second");
    dummy->Reset();
  }
  // The entry that lost was still built: its two instances stay idle under the pool, but the tag
  // no longer leads to them.
  int idleFirsts = 0;
  for (const auto& child : poolObject.Children())
    if (child->Name() == "first" && !child->ActiveSelf()) ++idleFirsts;
  EXPECT_EQ(idleFirsts, 2);
}

TEST_F(ObjectPoolTest, UnknownTagsCallNothing) {
  Fill({{"goblin", DummyTemplate("goblin"), 1}});
  for (const char* tag : {"troll", ""}) {
    bool called = false;
    ObjectPool::Spawn(world, tag, {0, 0, 0}, host::QuatIdentity(), [&](host::SceneObject&) {
      called = true;
    });
    EXPECT_FALSE(called) << "tag '" << tag << "'";
  }
  EXPECT_EQ(Queue("goblin").size(), 1u);
}

TEST_F(ObjectPoolTest, AnEntryOfCapacityZeroMakesItsInstancesWhenAsked) {
  // Has to exist before Fill, since the capacity message is logged while the pool is being filled.
  host::LogCapture log;
  Fill({{"empty", DummyTemplate("empty"), 0}});
  EXPECT_TRUE(log.ContainsError("'empty' has capacity 0"));
  EXPECT_TRUE(Queue("empty").empty());
  PooledDummy* first = Take("empty");
  ASSERT_NE(first, nullptr);  // a hand-out the wave already counted still brings an enemy
  // Growing from nothing also makes a block of four: three spares at the front and the instance
  // handed out at the back.
  EXPECT_EQ(Queue("empty").size(), 4u);
  first->Reset();
  // The three spares of the block go out before the one handed back, then it, with no growth.
  for (int i = 0; i < 3; ++i) EXPECT_NE(Take("empty"), first) << i;
  EXPECT_EQ(Take("empty"), first);
  EXPECT_EQ(Queue("empty").size(), 4u);
}

}  // namespace
}  // namespace shardkeep

/*
 * Checks that a host::Template builds a separate object tree at each Instantiate call, and that
 * OnCreated runs only once the builder's children are in place.
 */
#include "host/template.h"

#include <gtest/gtest.h>

#include "host/world.h"

namespace {

struct Part : host::Component {};

// MakeTurret adds this to the root before the root has children, so an OnCreated run straight from
// Add would count 0 parts instead of 2.
struct CountsParts : host::Behaviour {
  std::size_t partsAtCreation = 0;
  void OnCreated() override { partsAtCreation = Owner().GetAllInChildren<Part>(true).size(); }
};

host::Template MakeTurret() {
  return host::Template("turret", [](host::World& world, host::Transform* parent) -> host::SceneObject& {
    auto& root = world.CreateObject("turret", parent);
    root.Add<CountsParts>();
    root.CreateChild("base").Add<Part>();
    root.CreateChild("barrel").Add<Part>();
    return root;
  });
}

TEST(Template, EachCopyIsAFreshTreeCreatedOnceWhole) {
  host::World world;
  auto turret = MakeTurret();
  auto& holder = world.CreateObject("holder");
  holder.GetTransform().SetPosition(host::Vec3(1, 0, 0));

  auto& a = turret.Instantiate(world, host::Vec3(5, 0, 5), host::QuatIdentity(), &holder.GetTransform());
  auto& b = turret.Instantiate(world);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.Get<CountsParts>()->partsAtCreation, 2u);  // both children existed at creation
  EXPECT_EQ(a.GetTransform().Parent(), &holder.GetTransform());
  EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 5);
  // Instantiate takes a world position: x 5 under a holder at x 1 leaves a local x of 5 - 1 = 4.
  EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().x, 4);
  EXPECT_EQ(b.GetTransform().Parent(), nullptr);
  EXPECT_EQ(world.ActiveScene().RootCount(), 2u);  // holder and b
}

}  // namespace

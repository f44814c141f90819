#include <gtest/gtest.h>

#include <vector>

#include "platform/gl/instance_batcher.h"
#include "platform/gl/scene_collector.h"

namespace platform::gl {
namespace {

Instance At(float x, host::Vec4 color) {
  Instance instance;
  instance.model[3] = host::Vec4(x, 0, 0, 1);
  instance.color = color;
  return instance;
}

// Opaque draws go near to far so that what is hidden fails the depth test before it is
// shaded, without splitting a mesh's copies into more draws than its colours need.
TEST(InstanceBatcher, OpaqueDrawsGoNearToFarKeepingEachMeshTogether) {
  const host::Vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  InstanceBatcher batcher;
  batcher.AddOpaque(MeshKind::Box, At(30, red), 30);
  batcher.AddOpaque(MeshKind::Box, At(5, blue), 5);
  batcher.AddOpaque(MeshKind::Sphere, At(2, red), 2);
  batcher.AddOpaque(MeshKind::Box, At(10, red), 10);
  batcher.AddOpaque(MeshKind::Box, At(8, blue), 8);
  batcher.AddOpaque(MeshKind::Sphere, At(40, red), 40);
  batcher.Build(MeshKind::Quad, {});

  struct Expected {
    MeshKind mesh;
    std::vector<float> xs;
  } expected[] = {
      {MeshKind::Sphere, {2, 40}},  // the nearest thing is a sphere
      {MeshKind::Box, {5, 8}},      // the nearest box is blue
      {MeshKind::Box, {10, 30}},
  };
  const auto& opaque = batcher.Opaque();
  ASSERT_EQ(opaque.size(), std::size(expected));
  for (std::size_t i = 0; i < opaque.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(opaque[i].mesh, expected[i].mesh);
    std::vector<float> xs;
    for (int k = opaque[i].first; k < opaque[i].first + opaque[i].count; ++k)
      xs.push_back(batcher.Instances()[k].model[3].x);
    EXPECT_EQ(xs, expected[i].xs);
  }
  ASSERT_EQ(batcher.Shadow().size(), 2u) << "one shadow draw a mesh";
  EXPECT_EQ(batcher.Shadow()[0].count, 2);
  EXPECT_EQ(batcher.Shadow()[1].count, 4);
}

TEST(SceneCollector, SparksAreThinnedEvenlyToTheCap) {
  struct Case {
    int count, most;
    std::vector<float> kept;
  } cases[] = {
      {10, 4, {0, 2, 5, 7}},
      {3, 5, {0, 1, 2}},
      {3, -1, {0, 1, 2}},  // no cap
      {3, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " capped at " << c.most);
    std::vector<Instance> sparks;
    for (int i = 0; i < c.count; ++i) sparks.push_back(At(static_cast<float>(i), {1, 1, 1, 1}));
    KeepEvenlyAtMost(sparks, c.most);
    std::vector<float> xs;
    for (const Instance& spark : sparks) xs.push_back(spark.model[3].x);
    EXPECT_EQ(xs, c.kept);
  }
}

}  // namespace
}  // namespace platform::gl

/*
 * Checks that spawners have a walkable way to the crystal and that a map is refused when one has
 * none. ShippedLayout reads a shipped map, applies an optional edit to its JSON and builds the
 * layout; CutOffIndices bakes a navigation mesh from that layout and lists the spawners found cut
 * off. The tests also pass the layout to CheckMapNavigation, so the list and the refusal have to
 * agree.
 */
#include "content/map_reachability.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/map_layout.h"
#include "host/assets.h"
#include "host/json.h"

namespace shardkeep::content {
namespace {

using host::Json;

// The edit happens before the layout is read, so the changed document must still be one that
// FromJson accepts. An empty function counts as false and leaves the map as shipped.
MapLayout ShippedLayout(const std::string& name, const std::function<void(Json&)>& change = {}) {
  host::Assets assets{host::Assets::DefaultRoot()};
  Json document = *assets.LoadJson("maps/" + name + ".json");
  if (change) change(document);
  return MapLayout::FromJson(host::FieldReader(document, name + ".json"));
}

std::vector<std::size_t> CutOffIndices(const MapLayout& layout) {
  std::vector<std::size_t> indices;
  host::Navigation navigation;
  // ASSERT_TRUE works only in functions returning void, so a failed bake is recorded here and the
  // function carries on.
  EXPECT_TRUE(navigation.Bake(WalkableGeometry(layout)));
  for (const CutOffSpawner& spawner : SpawnersCutOffFromCrystal(layout, navigation))
    indices.push_back(spawner.index);
  return indices;
}

// Map3's island is ground the hero may stand on and enemies never reach; no spawner is there.
TEST(MapReachability, EveryShippedSpawnerReachesItsCrystal) {
  for (const char* name : {"Map1", "Map2", "Map3"}) {
    SCOPED_TRACE(name);
    const MapLayout layout = ShippedLayout(name);
    EXPECT_EQ(CutOffIndices(layout), std::vector<std::size_t>{});
    EXPECT_NO_THROW(CheckMapNavigation(layout, "maps/" + std::string(name) + ".json"));
  }
}

TEST(MapReachability, ASpawnerWithNoWayToTheCrystalIsNamed) {
  const struct {
    const char* what;
    const char* map;
    std::function<void(Json&)> change;
    // Zero-based spawner indices in the order they are reported; the first is the one the error
    // must name.
    std::vector<std::size_t> cutOff;
  } cases[] = {
      // A wall across Map1's whole road, between its one gate and the crystal.
      {"walled off", "Map1",
       [](Json& j) {
         // Spans x -7 to 7 and z 32 to 32.6, and stands from height 0 to 3.
         j["obstacles"].PushBack({{"center", {0, 1.5, 32.3}}, {"size", {14, 3, 0.6}}});
       },
       {0}},
      // Map2's second gate alone behind a wall ring; the first still walks in.
      {"one of two walled in", "Map2",
       [](Json& j) {
         // The four walls overlap at the corners and enclose x 2.1 to 6.9 and z 41.8 to 46.2,
         // leaving no gap to slip through.
         for (const Json& wall : {Json{{"center", {4.5, 1.5, 41.5}}, {"size", {6, 3, 0.6}}},
                                  Json{{"center", {1.8, 1.5, 44}}, {"size", {0.6, 3, 5.6}}},
                                  Json{{"center", {7.2, 1.5, 44}}, {"size", {0.6, 3, 5.6}}},
                                  Json{{"center", {4.5, 1.5, 46.5}}, {"size", {6, 3, 0.6}}}})
           j["obstacles"].PushBack(wall);
       },
       {1}},
      // Ground of its own away from the road, which the file does not mark as unreachable.
      {"on an island", "Map2",
       [](Json& j) {
         // The top of this ground lies at -0.5 + 0.5 = 0, the height given to the spawner, so the
         // spawner stands on it and the layout itself is accepted.
         j["ground"].PushBack({{"center", {20, -0.5, 40}}, {"size", {6, 1, 6}}});
         j["spawners"][0]["position"] = {20, 0, 40};
       },
       {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MapLayout layout = ShippedLayout(c.map, c.change);
    EXPECT_EQ(CutOffIndices(layout), c.cutOff);
    const std::string file = "maps/" + std::string(c.map) + ".json";
    try {
      CheckMapNavigation(layout, file);
      ADD_FAILURE() << "the map was let through";
    } catch (const host::AssetError& error) {
      // The field counts from zero and the sentence from one: index 1 gives spawners[1] and
      // "Spawner 2".
      const std::string spawner = std::to_string(c.cutOff.front());
      EXPECT_EQ(error.File(), file);
      EXPECT_EQ(error.Field(), "spawners[" + spawner + "]");
      EXPECT_NE(error.Problem().find("map \"" + std::string(c.map) + "\""), std::string::npos)
          << error.what();
      EXPECT_NE(error.Problem().find("Spawner " + std::to_string(c.cutOff.front() + 1)),
                std::string::npos)
          << error.what();
      EXPECT_NE(error.Problem().find("cannot reach the crystal"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace shardkeep::content

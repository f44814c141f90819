/*
 * Exercises the tower registry through its static calls, which find the manager by way of the
 * world, and also the reading of tower records and a tower without settings. The searches place
 * towers at known offsets from the origin and check three results together: the tower found, the
 * squared distance written to the out parameter, and which towers the predicate was asked about.
 * Other tests follow a tower out of the registry by death, destruction or removal, and look up
 * templates by name.
 */
#include "towers/tower_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/json.h"
#include "host/log.h"
#include "host/template.h"
#include "host/world.h"
#include "towers/tower.h"
#include "support/host/refusal.h"

namespace shardkeep {
namespace {

using host::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

struct TowerRegistry : ::testing::Test {
  // A placed tower, registered as placing does.
  Tower& Place(Vec3 at, int health = 40) {
    auto data = std::make_shared<TowerData>();
    data->name = "cannon";
    data->health = health;
    host::SceneObject& object = world.CreateObject("tower " + std::to_string(++made));
    object.GetTransform().SetPosition(at);
    // The tower is added before its settings are assigned, so the batch has to cover both steps.
    host::World::Batch batch(world);
    Tower& tower = object.Add<Tower>();
    tower.settings = data;
    TowerManager::AddTower(tower);
    return tower;
  }

  host::World world;
  TowerManager& manager = world.CreateObject("registry").Add<TowerManager>();
  int made = 0;
};

TEST_F(TowerRegistry, AnEmptyRegistryOrNoneAtAllFindsNothing) {
  // Set to 0 before the call, so finding kNoDistance afterwards shows that the search wrote to it
  // even with no result.
  float distance = 0;
  EXPECT_EQ(TowerManager::GetNearestTower(world, {1, 2, 3}, distance), nullptr);
  EXPECT_EQ(distance, TowerManager::kNoDistance);
  // This is the largest finite float, so a finite squared distance cannot exceed it.
  EXPECT_EQ(distance, 3.4028235e38f);

  // With the manager destroyed, Instance is null and each static call has to give its empty answer
  // without one.
  world.DestroyNow(manager.Owner());
  ASSERT_EQ(TowerManager::Instance(world), nullptr);
  distance = 0;
  EXPECT_EQ(TowerManager::GetNearestTower(world, {1, 2, 3}, distance, [](Tower&) { return true; }),
            nullptr);
  EXPECT_EQ(distance, TowerManager::kNoDistance);
  EXPECT_TRUE(TowerManager::GetTowersData(world).empty());
  EXPECT_EQ(TowerManager::GetTowerPrefab(world, "cannon"), nullptr);
}

TEST_F(TowerRegistry, NearestOverAllThreeAxesAndTheEarlierOfEqualDistances) {
  // Distances are squared: 3*3 + 4*4 = 25 ties with 5*5, and the earlier placed tower wins. If
  // height were ignored, the tower at {0, 6, 0} would be 0 away and would win.
  Tower& earliest = Place({0, 0, 5});  // 25 away
  Tower& second = Place({3, 0, 4});    // 25
  Place({0, 6, 0});                    // 36: straight above, so height counts
  Place({4, 0, 3});                    // 25, placed last
  float distance = 0;
  EXPECT_EQ(TowerManager::GetNearestTower(world, {0, 0, 0}, distance), &earliest);
  EXPECT_EQ(distance, 25);

  // The tie now passes to the next in placing order, not to the tower placed last.
  TowerManager::RemoveTower(earliest);
  EXPECT_EQ(TowerManager::GetNearestTower(world, {0, 0, 0}, distance), &second);
  EXPECT_EQ(distance, 25);
}

TEST_F(TowerRegistry, ThePredicateIsAskedOnlyAboutStrictlyNearerTowers) {
  struct Case {
    const char* name;
    std::vector<float> away;        // along x, in placing order
    std::vector<bool> accepted;     // the predicate's answer for each
    std::vector<int> asked;         // indices it is asked about, in order
    int found;                      // -1 for none
  };
  // The search compares with the best accepted distance so far. In "nearest refused" the squares
  // are 25, 9 and 16: 25 is accepted, 9 is asked about but refused, so 25 stays the best and 16 is
  // still asked about and wins. In "equal to the best" the second 16 is not below the first, so it
  // is skipped.
  const Case cases[] = {
      {"all accepted, nearest last", {5, 4, 3}, {true, true, true}, {0, 1, 2}, 2},
      {"all accepted, nearest first", {3, 4, 5}, {true, true, true}, {0}, 0},
      {"nearest refused", {5, 3, 4}, {true, false, true}, {0, 1, 2}, 2},
      {"equal to the best is not asked", {4, 4}, {true, true}, {0}, 0},
      {"equal to a refused one is asked", {4, 4}, {false, true}, {0, 1}, 1},
      {"all refused", {1, 2}, {false, false}, {0, 1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!manager.towers().empty()) TowerManager::RemoveTower(*manager.towers()[0].Get());
    std::vector<Tower*> towers;
    for (float x : c.away) towers.push_back(&Place({x, 0, 0}));
    std::vector<int> asked;
    float distance = 0;
    Tower* found = TowerManager::GetNearestTower(world, {0, 0, 0}, distance, [&](Tower& tower) {
      // Turns the tower's address back into its placing index, so the order of the questions can
      // be compared with the table.
      for (std::size_t i = 0; i < towers.size(); ++i)
        if (towers[i] == &tower) {
          asked.push_back(static_cast<int>(i));
          // The cast makes both returns of the lambda plain bool, whatever type indexing a
          // vector<bool> yields.
          return static_cast<bool>(c.accepted[i]);
        }
      // Getting here would mean that a tower from an earlier case was still registered.
      ADD_FAILURE() << "asked about a tower of another case";
      return false;
    });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(found, c.found < 0 ? nullptr : towers[c.found]);
    // The out value is the square of the offset, so a tower at x = 3 gives 9.
    EXPECT_EQ(distance, c.found < 0 ? TowerManager::kNoDistance
                                    : c.away[c.found] * c.away[c.found]);
  }
}

TEST_F(TowerRegistry, TowersBeyondTheFarthestAreNeverAskedAbout) {
  struct Case {
    const char* name;
    std::vector<float> away;     // along x, in placing order; every one accepted
    float farthest;              // squared
    std::vector<int> asked;      // indices asked about, in order
    int found;                   // -1 for none
  };
  // The limit is squared and inclusive. With 20, the offsets 9, 4, 8 and 3 give 81, 16, 64 and 9,
  // so only indices 1 and 3 are asked about. With 9, an offset of 3 is exactly at the limit and
  // still counts, while 24 just excludes an offset of 5.
  const Case cases[] = {
      {"all within", {5, 4, 3}, 100, {0, 1, 2}, 2},
      {"the far ones skipped", {9, 4, 8, 3}, 20, {1, 3}, 3},
      {"exactly at the limit counts", {4, 3}, 9, {1}, 1},
      {"none within", {5, 6}, 24, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!manager.towers().empty()) TowerManager::RemoveTower(*manager.towers()[0].Get());
    std::vector<Tower*> towers;
    for (float x : c.away) towers.push_back(&Place({x, 0, 0}));
    std::vector<int> asked;
    float distance = 0;
    Tower* found = TowerManager::GetNearestTower(
        world, {0, 0, 0}, distance,
        [&](Tower& tower) {
          for (std::size_t i = 0; i < towers.size(); ++i)
            if (towers[i] == &tower) asked.push_back(static_cast<int>(i));
          return true;
        },
        c.farthest);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(found, c.found < 0 ? nullptr : towers[c.found]);
    EXPECT_EQ(distance, c.found < 0 ? TowerManager::kNoDistance
                                    : c.away[c.found] * c.away[c.found]);
  }
}

TEST_F(TowerRegistry, ADeadOrEmptyTowerIsNeverFoundAndDeathLeavesTheRegistry) {
  Tower& emptied = Place({1, 0, 0});
  Tower& killed = Place({2, 0, 0});
  Tower& standing = Place({3, 0, 0});
  EXPECT_EQ(standing.currentHealth(), 40);
  EXPECT_EQ(standing.maxHealth(), 40);

  emptied.SetCurrentHealth(0);  // at 0 but never killed: still registered
  killed.TakeDamages(50);
  EXPECT_FALSE(killed.isAlive());
  killed.TakeDamages(5);  // ignored once dead
  // 40 - 50 leaves -10, as health is not clamped at 0. Had the second hit counted, this would be
  // -15.
  EXPECT_EQ(killed.currentHealth(), -10);
  ASSERT_EQ(manager.towers().size(), 2u);
  EXPECT_EQ(manager.towers()[0].Get(), &emptied);

  float distance = 0;
  // The emptied tower is still listed and is nearest at 1, so finding the one at 9 shows that the
  // search looks at health as well as at the list.
  EXPECT_EQ(TowerManager::GetNearestTower(world, {0, 0, 0}, distance), &standing);
  EXPECT_EQ(distance, 9);
  const host::Ref<Tower> remains(killed);
  // A frame passes before the check, so a destruction put off until the frame runs would show up
  // in the reference.
  world.Frame(kFrame);
  EXPECT_TRUE(remains) << "a dead tower stays in the scene";
}

TEST_F(TowerRegistry, DestroyingAPlacedTowerRemovesItAndRemovingTwiceIsHarmless) {
  Tower& first = Place({1, 0, 0});
  Tower& second = Place({2, 0, 0});
  TowerManager::AddTower(first);  // no duplicate check: it is listed twice now
  world.DestroyNow(first.Owner());
  // The list held first, second, first. Destroying the tower takes out only the front entry, which
  // leaves second followed by a reference to a tower that is gone.
  ASSERT_EQ(manager.towers().size(), 2u);
  EXPECT_EQ(manager.towers()[0].Get(), &second);
  TowerManager::RemoveTower(second);
  TowerManager::RemoveTower(second);
  // What remains is that leftover entry, and the search has to pass over it.
  float distance = 0;
  EXPECT_EQ(TowerManager::GetNearestTower(world, {0, 0, 0}, distance), nullptr);
}

// Makes a template that counts how often it is instantiated. The lambda copies the pointer, not
// the counter, so the counter must outlive any use of the template.
host::TemplateRef Named(const std::string& name, int* built) {
  return std::make_shared<host::Template>(
      name, [=](host::World& world, host::Transform* parent) -> host::SceneObject& {
        ++*built;
        return world.CreateObject(name, parent);
      });
}

TEST(TowerRegistryTemplates, TheLaterOfTwoSameNamedTemplatesWinsAndDataIsGivenAsSet) {
  host::World world;
  int firstBuilt = 0, laterBuilt = 0, otherBuilt = 0;
  host::SceneObject& object = world.CreateObject("registry");
  // Kept inactive while the lists are filled, so the manager becomes active with both complete.
  object.SetActive(false);
  auto& manager = object.Add<TowerManager>();
  manager.towerPrefabs = {Named("cannon", &firstBuilt), Named("mortar", &otherBuilt),
                          Named("cannon", &laterBuilt)};
  auto data = std::make_shared<TowerData>();
  data->name = "cannon";
  manager.towerDatas = {data};
  object.SetActive(true);

  host::TemplateRef found = TowerManager::GetTowerPrefab(world, "cannon");
  ASSERT_NE(found, nullptr);
  // Both cannons share a name, so building one and reading the counters tells which template was
  // returned.
  found->Instantiate(world);
  EXPECT_EQ(laterBuilt, 1);
  EXPECT_EQ(firstBuilt, 0);
  EXPECT_EQ(TowerManager::GetTowerPrefab(world, "mortar"), manager.towerPrefabs[1]);
  // The lookup is case-sensitive.
  EXPECT_EQ(TowerManager::GetTowerPrefab(world, "Cannon"), nullptr);
  ASSERT_EQ(TowerManager::GetTowersData(world).size(), 1u);
  // This compares shared pointers: the caller gets the same object that was set, not an equal
  // copy.
  EXPECT_EQ(TowerManager::GetTowersData(world)[0], data);
}

TEST(TowerDataRecord, ReadsTheNumbersAndNamesTheFieldThatIsWrong) {
  const host::Json good = host::ParseJson(R"({"name": "cannon", "cost": 50, "health": 300,
      "damages": 20, "range": 36, "attackSpeed": 0.8, "color": [1, 0.5, 0, 1]})", "cannon");
  const TowerData data = host::ReadRecord<TowerData>(good, "cannon.json");
  EXPECT_EQ(data.name, "cannon");
  EXPECT_EQ(data.health, 300);
  // The record leaves out innerRange, which is optional and reads as 0, whereas a missing cost is
  // refused below.
  EXPECT_FLOAT_EQ(data.innerRange, 0);
  EXPECT_EQ(data.color, (host::Color{1, 0.5f, 0, 1}));

  // The limits differ: attackSpeed refuses 0 itself, innerRange only what lies below it.
  const testing_support::ChangedField cases[] = {
      {"name", "", "bad.json: name: must name the tower's template"},
      {"cost", nullptr, "bad.json: cost: missing required field"},
      {"attackSpeed", 0, "bad.json: attackSpeed: must be above 0"},
      {"innerRange", -1, "bad.json: innerRange: must be 0 or more"},
  };
  for (const auto& change : cases)
    testing_support::ExpectRecordRefused<TowerData>(good, "bad.json", change);
}

TEST(TowerWithoutSettings, IsReportedAndStartsWithNoHealth) {
  host::World world;
  // Opened before the tower is added, because without a batch the error is logged during Add.
  host::LogCapture capture;
  Tower& tower = world.CreateObject("bare").Add<Tower>();
  EXPECT_TRUE(capture.ContainsError("tower 'bare' has no settings"));
  EXPECT_EQ(tower.currentHealth(), 0);
}

}  // namespace
}  // namespace shardkeep

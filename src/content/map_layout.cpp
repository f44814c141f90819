/*
 * Turns a map's JSON into a checked layout, then loads the enemies and towers it names and builds
 * templates from them and the hero. The nested FromJson readers check single values;
 * MapLayout::FromJson adds the checks that need several parts at once, such as a crystal against
 * the ground. LoadMapContent follows with those that need other files, matching pool, waves and
 * towers by the tags and names found there. A failed check ends in FieldReader::Fail, which does
 * not return, so later steps rely on what earlier ones proved.
 */
#include "content/map_layout.h"

#include <cmath>
#include <set>
#include <string>

#include "content/enemy_builder.h"
#include "content/field_checks.h"
#include "content/hero_builder.h"
#include "content/tower_builder.h"
#include "host/assets.h"

namespace shardkeep::content {

namespace {

// How far above or below a ground top a place may be given and still stand on it.
constexpr float kOnGroundSlack = 0.3f;
// A build spot keeps this clear of obstacles, so the tower's body stands free of them.
constexpr float kSpotClearance = 0.9f;
// The placer refuses towers closer than 1 to each other; spots keep a little more apart.
constexpr float kSpotSpacing = 1.5f;
// Every pooled enemy is built when the map loads: a slip of the keyboard must not build millions.
constexpr int kMostInPool = 1000;

host::Vec3 PositiveSize(const host::FieldReader& in, std::string_view name) {
  const host::Vec3 size = in.Get<host::Vec3>(name);
  // Written as a negated "above 0" so that a NaN side fails too; testing for "<= 0" would let it
  // through.
  if (!(size.x > 0 && size.y > 0 && size.z > 0)) in.Fail(name, "every side must be above 0");
  return size;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The set keeps the names sorted, so the same pool gives the same message whatever order its
// entries were added in.
std::string Joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + Quoted(name);
  return out.empty() ? "nothing" : out;
}

// Where a place must stand: on some ground top, on reachable ground if asked, out of obstacles.
void CheckPlace(const MapLayout& map, const host::FieldReader& in, std::string_view field,
                const host::Vec3& point, bool mustBeReachable, float clearance) {
  // Fail throws on a null result, so the dereference below is reached only with a real piece.
  const GroundPiece* ground = map.GroundUnder(point);
  if (!ground) in.Fail(field, "stands on no ground piece (give a point on a ground top)");
  if (mustBeReachable && !ground->reachable)
    in.Fail(field, "stands on ground marked unreachable; enemies never get there");
  // The clearance widens each obstacle: one 2 wide with a clearance of 0.9 refuses points up to
  // 1.9 from its centre along that axis. At 0, a point touching a side is still refused.
  for (std::size_t i = 0; i < map.obstacles.size(); ++i)
    if (map.obstacles[i].Covers(point, clearance))
      in.Fail(field, "is inside or against obstacles[" + std::to_string(i) + "]");
  // Under a raised piece standing on the ground below (a ledge) is inside that piece.
  for (std::size_t i = 0; i < map.ground.size(); ++i) {
    // GroundUnder may have matched a lower piece while this one rises around the point. With
    // center.y 1 and size.y 2 the piece spans 0 to 2, so a point at y 0 is inside it: 0 is below
    // 1.7 and above -0.3. If its bottom were at 2, the point would pass as standing beneath it.
    const GroundPiece& piece = map.ground[i];
    const host::Vec3 half = piece.size * 0.5f;
    // Strict, so a point exactly on the edge where low ground meets a ledge is not counted as
    // inside the ledge.
    const bool over = std::abs(point.x - piece.center.x) < half.x &&
                      std::abs(point.z - piece.center.z) < half.z;
    const float bottom = piece.center.y - half.y;
    if (over && point.y < piece.Top() - kOnGroundSlack && point.y > bottom - kOnGroundSlack)
      in.Fail(field, "is inside ground[" + std::to_string(i) + "]");
  }
}

}  // namespace

GroundPiece GroundPiece::FromJson(const host::FieldReader& in) {
  GroundPiece piece;
  piece.center = in.Get<host::Vec3>("center");
  piece.size = PositiveSize(in, "size");
  // Optional fields pass the member's own initializer as the fallback, so the defaults are kept in
  // one place, the struct.
  piece.color = in.Get<host::Color>("color", piece.color);
  piece.reachable = in.Get<bool>("reachable", piece.reachable);
  return piece;
}

// Turns the point back by the yaw into the box's own frame, where the test is a plain comparison
// with the half sizes. The margin widens the sides and the bottom but not the top, so a point
// above the box is free at once, while one level with the top still counts as covered. Corners
// stay square: a margin of 0.9 reaches about 1.27 out diagonally.
bool Obstacle::Covers(const host::Vec3& point, float margin) const {
  const host::Vec3 local =
      glm::inverse(host::EulerDegrees(0, yaw, 0)) * (point - center);
  const host::Vec3 half = size * 0.5f;
  return std::abs(local.x) <= half.x + margin && std::abs(local.z) <= half.z + margin &&
         local.y <= half.y && local.y >= -half.y - margin;
}

Obstacle Obstacle::FromJson(const host::FieldReader& in) {
  Obstacle obstacle;
  obstacle.center = in.Get<host::Vec3>("center");
  obstacle.size = PositiveSize(in, "size");
  obstacle.yaw = in.Get<float>("yaw", obstacle.yaw);
  obstacle.color = in.Get<host::Color>("color", obstacle.color);
  return obstacle;
}

SceneryPiece SceneryPiece::FromJson(const host::FieldReader& in) {
  SceneryPiece piece;
  piece.shape = in.GetOneOf<Shape>("shape", {{"box", Shape::Box},
                                             {"cylinder", Shape::Cylinder},
                                             {"cone", Shape::Cone},
                                             {"sphere", Shape::Sphere}});
  piece.position = in.Get<host::Vec3>("position");
  piece.size = PositiveSize(in, "size");
  piece.yaw = in.Get<float>("yaw", piece.yaw);
  piece.color = in.Get<host::Color>("color", piece.color);
  return piece;
}

WaterPlane WaterPlane::FromJson(const host::FieldReader& in) {
  WaterPlane water;
  water.height = in.Get<float>("height", water.height);
  water.color = in.Get<host::Color>("color", water.color);
  return water;
}

CrystalPlace CrystalPlace::FromJson(const host::FieldReader& in) {
  CrystalPlace place;
  place.position = in.Get<host::Vec3>("position");
  // Read without a fallback, so the file must give it; the member's initial 500 does not stand in
  // for a missing value.
  place.maxHealth = in.Get<int>("maxHealth");
  if (place.maxHealth < 1) in.Fail("maxHealth", "must be at least 1");
  return place;
}

SpawnerPlace SpawnerPlace::FromJson(const host::FieldReader& in) {
  SpawnerPlace place;
  place.position = in.Get<host::Vec3>("position");
  place.delay = Positive(in, "delay", place.delay);
  return place;
}

PoolEntry PoolEntry::FromJson(const host::FieldReader& in) {
  PoolEntry entry;
  entry.enemy = in.Get<std::string>("enemy");
  if (entry.enemy.empty()) in.Fail("enemy", "must name an enemy file");
  entry.capacity = in.Get<int>("capacity");
  if (entry.capacity < 1)
    in.Fail("capacity", "must be at least 1: the pool would have nothing to hand out");
  // The limit itself is allowed, so capacities run from 1 to 1000. It holds for one entry, not for
  // the sum over the pool.
  if (entry.capacity > kMostInPool)
    in.Fail("capacity", "must be at most " + std::to_string(kMostInPool) +
                            ": every one is built when the map loads");
  return entry;
}

// Edges count as on the piece, and a top at 1 accepts heights from 0.7 to 1.3. Where pieces
// overlap at similar heights the first in file order wins, and its reachable flag decides for
// CheckPlace. The pointer aims into the ground vector, so it must not be kept across a change to
// that vector.
const GroundPiece* MapLayout::GroundUnder(const host::Vec3& point) const {
  for (const GroundPiece& piece : ground) {
    const host::Vec3 half = piece.size * 0.5f;
    if (std::abs(point.x - piece.center.x) <= half.x &&
        std::abs(point.z - piece.center.z) <= half.z &&
        std::abs(point.y - piece.Top()) <= kOnGroundSlack)
      return &piece;
  }
  return nullptr;
}

// Reads the parts in dependency order: CheckPlace looks at map.ground and map.obstacles, so both
// must be filled before the crystal, the spawns or the build spots are checked. Moving a place
// above them would refuse it for want of ground, or miss an obstacle.
MapLayout MapLayout::FromJson(const host::FieldReader& in) {
  MapLayout map;
  map.name = in.Get<std::string>("name");
  if (map.name.empty()) in.Fail("name", "must name the map's scene");
  map.ground = in.Get<std::vector<GroundPiece>>("ground");
  if (map.ground.empty()) in.Fail("ground", "needs at least one piece: nothing to stand on");
  map.obstacles = in.Get<std::vector<Obstacle>>("obstacles", {});
  map.scenery = in.Get<std::vector<SceneryPiece>>("scenery", {});
  // Without the field, map.water stays empty and no height is compared. A top level with the water
  // counts as drowned: at height -1.2, a piece with its top at -1.2 is refused.
  if (in.Has("water")) {
    map.water = WaterPlane::FromJson(in.Object("water"));
    for (std::size_t i = 0; i < map.ground.size(); ++i)
      if (map.ground[i].Top() <= map.water->height)
        in.Object("water").Fail("height", "is not below the top of ground[" + std::to_string(i) +
                                              "], which would be drowned");
  }

  // The nested reader is kept so that a bad place is reported under the crystal's own position
  // field rather than the map's.
  const host::FieldReader crystal = in.Object("crystal");
  map.crystal = CrystalPlace::FromJson(crystal);
  CheckPlace(map, crystal, "position", map.crystal.position, true, 0);
  const host::FieldReader spawn = in.Object("playerSpawn");
  map.playerSpawn = spawn.Get<host::Vec3>("position");
  // Unlike the crystal and the spawners, the player may start on ground marked unreachable, since
  // only enemies need a road there.
  CheckPlace(map, spawn, "position", map.playerSpawn, false, 0);

  map.spawners = in.Get<std::vector<SpawnerPlace>>("spawners");
  if (map.spawners.empty()) in.Fail("spawners", "needs at least one: no enemy would come");
  // The same array again, as readers: the values give the positions and the readers, matched by
  // index, name the failing element.
  const std::vector<host::FieldReader> spawners = in.Objects("spawners");
  for (std::size_t i = 0; i < spawners.size(); ++i)
    CheckPlace(map, spawners[i], "position", map.spawners[i].position, true, 0);

  map.pool = in.Get<std::vector<PoolEntry>>("pool");
  if (map.pool.empty()) in.Fail("pool", "needs at least one entry: no enemy to hand out");
  map.waveSet = in.Get<WaveSet>("waveSet");  // refuses a set without waves itself

  map.towers = in.Get<std::vector<std::string>>("towers");
  if (map.towers.empty()) in.Fail("towers", "needs at least one: the build menu would be empty");

  map.buildSpots = in.Get<std::vector<host::Vec3>>("buildSpots", {});
  for (std::size_t i = 0; i < map.buildSpots.size(); ++i) {
    const std::string field = "buildSpots[" + std::to_string(i) + "]";
    CheckPlace(map, in, field, map.buildSpots[i], true, kSpotClearance);
    // Comparing with earlier spots only tests each pair once and blames the later spot: for three
    // spots the pairs are 1-0, 2-0 and 2-1. A distance of exactly 1.5 passes.
    for (std::size_t j = 0; j < i; ++j)
      if (host::Distance(map.buildSpots[i], map.buildSpots[j]) < kSpotSpacing)
        in.Fail(field, "is too close to buildSpots[" + std::to_string(j) + "] for two towers");
  }
  return map;
}

MapContent LoadMapContent(host::Assets& assets, std::string_view path) {
  // This handle keeps the parsed document alive while the other overload reads it by reference.
  const std::shared_ptr<const host::Json> document = assets.LoadJson(path);
  return LoadMapContent(assets, *document, assets.DisplayName(path), LoadHero(assets));
}

// Takes the hero from the caller, so one loaded hero can serve several maps. An exception from a
// failed step discards the half-filled content, so a caller gets a complete MapContent or none.
MapContent LoadMapContent(host::Assets& assets, const host::Json& document,
                          const std::string& file, const HeroAssets& hero) {
  const host::FieldReader in(document, file);
  MapContent content;
  content.file = file;
  auto layout = std::make_shared<MapLayout>(MapLayout::FromJson(in));
  content.layout = layout;
  // A copy with its own owner, so the waves can be held without holding the whole layout.
  content.waveSet = std::make_shared<const WaveSet>(layout->waveSet);

  // The pool: every entry an enemy file of its own kind.
  const std::vector<host::FieldReader> pool = in.Objects("pool");
  // Duplicates are found by tag, not by path: two different files that share a tag are refused as
  // well.
  std::set<std::string> poolTags;
  for (std::size_t i = 0; i < layout->pool.size(); ++i) {
    const std::string& enemyFile = layout->pool[i].enemy;
    // Tested before loading so that a missing file is reported against this map's pool entry; a
    // broken one is reported under its own name.
    if (!assets.Exists(enemyFile)) pool[i].Fail("enemy", "no enemy file " + Quoted(enemyFile));
    EnemyKind kind = LoadEnemyKind(assets, enemyFile);
    if (!poolTags.insert(kind.tag()).second)
      pool[i].Fail("enemy", "a second entry for the kind " + Quoted(kind.tag()));
    // One kind is added per pool entry, so enemies[i] matches pool[i]; the unused-entry check
    // below relies on that.
    content.enemies.push_back(std::move(kind));
  }

  // Waves and pool must agree: a tag without an entry spawns nothing while still counting, and
  // an entry no wave asks for fills the level with enemies that never come.
  const std::vector<host::FieldReader> waves = in.Object("waveSet").Objects("waves");
  std::set<std::string> usedTags;
  for (std::size_t w = 0; w < layout->waveSet.waves.size(); ++w) {
    const std::vector<host::FieldReader> tables = waves[w].Objects("enemies");
    const std::vector<EnemyTable>& enemies = layout->waveSet.waves[w].enemies;
    for (std::size_t e = 0; e < enemies.size(); ++e) {
      // The message lists the tags the pool does hold, so a misspelled one can be compared with
      // them.
      if (!poolTags.contains(enemies[e].prefabTag))
        tables[e].Fail("prefabTag", "no pool entry holds " + Quoted(enemies[e].prefabTag) +
                                        "; the pool holds " + Joined(poolTags));
      usedTags.insert(enemies[e].prefabTag);
    }
  }
  for (std::size_t i = 0; i < content.enemies.size(); ++i)
    if (!usedTags.contains(content.enemies[i].tag()))
      pool[i].Fail("enemy", "no wave asks for " + Quoted(content.enemies[i].tag()));
  // Built only once pool and waves agree, and in the same order, so enemyTemplates[i] belongs to
  // enemies[i].
  for (const EnemyKind& kind : content.enemies)
    content.enemyTemplates.push_back(EnemyTemplate(kind));

  // The build menu's towers, in the file's order.
  std::set<std::string> towerNames;
  for (std::size_t i = 0; i < layout->towers.size(); ++i) {
    const std::string field = "towers[" + std::to_string(i) + "]";
    const std::string& towerFile = layout->towers[i];
    if (!assets.Exists(towerFile)) in.Fail(field, "no tower file " + Quoted(towerFile));
    TowerKind kind = LoadTowerKind(assets, towerFile);
    // Compared by the name inside the file, so two paths leading to equally named towers are
    // refused too.
    if (!towerNames.insert(kind.name()).second)
      in.Fail(field, "the tower " + Quoted(kind.name()) + " is listed twice");
    content.towers.push_back(std::move(kind));
  }
  // Both calls take the whole list, so they must wait until the loop has filled it.
  content.towerTemplates = TowerTemplates(content.towers);
  CheckTowerTemplates(assets, content.towers, content.towerTemplates);

  content.hero = hero;
  content.heroTemplate = HeroTemplate(hero);
  return content;
}

}  // namespace shardkeep::content

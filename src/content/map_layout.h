#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/enemy_kind.h"
#include "content/hero_kind.h"
#include "content/primitives.h"
#include "content/tower_kind.h"
#include "host/json.h"
#include "host/math.h"
#include "host/template.h"
#include "waves/wave_set.h"

namespace host {
class Assets;
}

namespace shardkeep::content {

// Walkable ground: an axis-aligned box whose top is floor, solid for the physics on layer
// "Default" and baked into the navigation mesh. `reachable` is the designer's word that enemies
// can walk onto it from the road; false marks a ledge or an island they never reach.
struct GroundPiece {
  host::Vec3 center{0, 0, 0};
  host::Vec3 size{1, 1, 1};
  host::Color color{0.42f, 0.62f, 0.32f, 1};
  bool reachable = true;

  float Top() const { return center.y + size.y * 0.5f; }
  static GroundPiece FromJson(const host::FieldReader& in);
};

// A box that blocks walking: a physics collider and a hole in the navigation mesh. It may be
// turned about the vertical axis.
struct Obstacle {
  host::Vec3 center{0, 0, 0};
  host::Vec3 size{1, 1, 1};
  float yaw = 0;  // degrees
  host::Color color{0.5f, 0.48f, 0.45f, 1};

  // Whether `point` lies within `margin` of the box's footprint and below its top.
  bool Covers(const host::Vec3& point, float margin = 0) const;
  static Obstacle FromJson(const host::FieldReader& in);
};

// A primitive that only decorates: no collider, not baked.
struct SceneryPiece {
  Shape shape = Shape::Box;
  host::Vec3 position{0, 0, 0};
  host::Vec3 size{1, 1, 1};
  float yaw = 0;  // degrees
  host::Color color{1, 1, 1, 1};

  static SceneryPiece FromJson(const host::FieldReader& in);
};

// Shallow water under and around the map, on "Water": solid, so a hero shoved off an edge lands
// in it and drowns (no enemy could reach him there); never baked, so enemies never go there.
struct WaterPlane {
  float height = -1.2f;  // of its surface
  host::Color color{0.22f, 0.45f, 0.68f, 1};

  static WaterPlane FromJson(const host::FieldReader& in);
};

struct CrystalPlace {
  host::Vec3 position{0, 0, 0};
  int maxHealth = 500;

  static CrystalPlace FromJson(const host::FieldReader& in);
};

struct SpawnerPlace {
  host::Vec3 position{0, 0, 0};
  float delay = 2;  // seconds between two enemies of this spawner

  static SpawnerPlace FromJson(const host::FieldReader& in);
};

struct PoolEntry {
  std::string enemy;  // asset path of the enemy file
  int capacity = 1;

  static PoolEntry FromJson(const host::FieldReader& in);
};

// One map as its designer lays it out (maps/<Name>.json). Positions stand on a ground top.
// Reading it checks what the file alone can tell: ground present, places on the ground and
// clear of obstacles, waves that cover every roll, sane numbers.
struct MapLayout {
  std::string name;  // the scene name, "Map1"
  std::vector<GroundPiece> ground;
  std::vector<Obstacle> obstacles;
  std::vector<SceneryPiece> scenery;
  std::optional<WaterPlane> water;
  CrystalPlace crystal;
  host::Vec3 playerSpawn{0, 0, 0};
  std::vector<SpawnerPlace> spawners;
  std::vector<PoolEntry> pool;
  WaveSet waveSet;
  std::vector<std::string> towers;  // asset paths of the tower files, in menu order
  // Where the autoplay bot may put towers, best first: on reachable ground beside the road.
  std::vector<host::Vec3> buildSpots;

  // The ground piece whose top `point` stands on, or null.
  const GroundPiece* GroundUnder(const host::Vec3& point) const;
  static MapLayout FromJson(const host::FieldReader& in);
};

// A layout with everything it names loaded: enemy kinds in pool order, tower kinds in menu
// order, the hero, and the templates made from them. Shared, read-only; one per map file, made
// once and used for every load of that map.
struct MapContent {
  std::string file;  // the layout file as errors name it
  std::shared_ptr<const MapLayout> layout;
  std::shared_ptr<const WaveSet> waveSet;
  std::vector<EnemyKind> enemies;
  std::vector<host::TemplateRef> enemyTemplates;
  std::vector<TowerKind> towers;
  std::vector<host::TemplateRef> towerTemplates;
  HeroAssets hero;
  host::TemplateRef heroTemplate;
};

// Reads a layout and loads what it names. Throws an AssetError naming the file and the field:
// an enemy or tower file that is missing (or broken, then naming that file), two pool entries
// or towers of one kind, a wave naming a tag no pool entry holds, a pool entry no wave uses.
MapContent LoadMapContent(host::Assets& assets, std::string_view path);
// The same for a document already parsed; `file` names it in errors.
MapContent LoadMapContent(host::Assets& assets, const host::Json& document,
                          const std::string& file, const HeroAssets& hero);

}  // namespace shardkeep::content

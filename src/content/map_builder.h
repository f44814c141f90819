#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/map_layout.h"
#include "host/math.h"
#include "host/object.h"
#include "host/scene.h"

namespace host {
class Assets;
class World;
}  // namespace host

namespace shardkeep {
class BundleScriptableObject;
class Map;
}  // namespace shardkeep

namespace shardkeep::content {

// Switches the map's pool and tower registry on once no other map's are left. The level flow
// builds the next map before it unloads the last one, and a singleton made while the old one
// still lives would remove itself; so both wait, inactive, until the old map is gone (at once
// when there is none, else on the new map's first frame).
class MapRegistryGate : public host::Behaviour {
 public:
  std::vector<host::Ref<host::SceneObject>> waiting;

  bool IsOpen() const { return open_; }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  void TryOpen();

  bool open_ = false;
  bool reported_ = false;
};

// The layers of a map's walls, hedges and rocks ("Obstacle") and of its water ("Water"): they
// stop the tower placer's probe but bear no tower.
int ObstacleLayer(host::World& world);
int WaterLayer(host::World& world);

// Builds the map into `scene` and bakes its navigation mesh from the ground and obstacles:
//   <layout name>: Map (waveSet, crystal, spawnPlayer), MapRegistryGate
//     Ground/Ground N: BoxCollider on "Default" (the hero's and the tower placer's ground)
//       with a box Model
//     Obstacles/Obstacle N: BoxCollider on ObstacleLayer() with a Model, cut out of the mesh
//     Water: shallow water on WaterLayer() around and under it all (when the layout has some)
//     Scenery: decorative primitives
//     Crystal: see BuildCrystal
//     PlayerSpawn: the hero's spawn and respawn point
//     Spawners/Spawner N: see BuildSpawner
//     Pool: ObjectPool with one entry per enemy kind (inactive until the gate opens)
//     Towers: TowerManager with the build menu's kinds and templates (likewise)
//     Hero: the hero (see HeroTemplate), standing at the spawn
Map& BuildMap(host::Scene& scene, const MapContent& content);

// What RegisterMapScenes did. A map whose file fails to load is left unregistered and its error
// is here and in the log; the other maps still play, and asking for the broken one brings the
// player back home with a notice (ScenesManager).
struct MapScenes {
  std::vector<std::string> registered;                        // scene names, in the given order
  std::map<std::string, std::vector<host::Vec3>> buildSpots;  // of each registered map
  std::vector<std::string> errors;                            // "file: field: problem"

  bool ok() const { return errors.empty(); }
};

// Reads and checks maps/<name>.json for each name, once, and registers a scene builder under
// the name that builds the map from what was read.
MapScenes RegisterMapScenes(host::World& world, host::Assets& assets,
                            const std::vector<std::string>& names);
// The same for every map of the scene bundle (see LoadSceneBundle, which may throw).
MapScenes RegisterMapScenes(host::World& world, host::Assets& assets);

// The scene bundle for the resources manager: its maps are the game's levels, Map1 to MapN for
// N entries (see ScenesManager::MapNameForLevel), so a map is added by data alone. Throws an
// AssetError naming the file and the field when it is broken, empty or misses one of them.
std::shared_ptr<const BundleScriptableObject> LoadSceneBundle(
    host::Assets& assets, std::string_view path = "scenes/bundle.json");

}  // namespace shardkeep::content

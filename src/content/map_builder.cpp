/*
 * Registers the game's maps as scenes and builds a map's objects when its scene is made.
 * RegisterMapScenes reads and checks each file up front and stores a builder that holds the parsed
 * content; when the scene is asked for, that builder calls BuildMap, which reads no map file
 * itself. BuildMap fills the scene under one root, with the pool and tower registry left inactive,
 * and MapRegistryGate switches them on once no other map's are found. LoadSceneBundle supplies the
 * map names and makes sure that there is one for every level.
 */
#include "content/map_builder.h"

#include <optional>
#include <string>
#include <utility>

#include "content/crystal_builder.h"
#include "content/map_reachability.h"
#include "content/primitives.h"
#include "content/spawner_builder.h"
#include "core/crystal.h"
#include "core/map.h"
#include "host/assets.h"
#include "host/async.h"
#include "host/log.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/world.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/scenes_manager.h"
#include "towers/tower_manager.h"
#include "waves/object_pool.h"
#include "waves/spawner.h"

namespace shardkeep::content {

namespace {

// Objects made without a parent land in the map's scene while it is built, not in home.
class BuildInScene {
 public:
  // The previous scene is remembered in the initialiser list, before the body changes the active
  // one; the destructor needs it to put things back.
  explicit BuildInScene(host::Scene& scene)
      : world_(scene.GetWorld()), previous_(world_.ActiveScene()) {
    world_.SetActiveScene(scene);
  }
  // Restoring in the destructor covers every way out of the build, an exception included.
  ~BuildInScene() { world_.SetActiveScene(previous_); }
  BuildInScene(const BuildInScene&) = delete;
  BuildInScene& operator=(const BuildInScene&) = delete;

 private:
  host::World& world_;
  host::Scene& previous_;
};

// Moves each channel the given share of the way to 1 and leaves alpha alone: 0.2 with an amount of
// 0.25 becomes 0.2 + 0.8 * 0.25 = 0.4. Amounts from 0 to 1 keep channels in range.
host::Color Lighter(const host::Color& color, float amount) {
  return host::Color{color.r + (1 - color.r) * amount, color.g + (1 - color.g) * amount,
                     color.b + (1 - color.b) * amount, color.a};
}

// Counts from 1 for people reading the object tree: index 0 of "Ground" is "Ground 1".
std::string Numbered(const char* what, std::size_t index) {
  return std::string(what) + " " + std::to_string(index + 1);
}

// The pieces the hero and the towers stand on; the mesh enemies walk is baked from the layout.
void BuildGround(host::SceneObject& root, const MapLayout& layout) {
  host::SceneObject& folder = root.CreateChild("Ground");
  for (std::size_t i = 0; i < layout.ground.size(); ++i) {
    const GroundPiece& piece = layout.ground[i];
    host::SceneObject& object = folder.CreateChild(Numbered("Ground", i));
    object.GetTransform().SetPosition(piece.center);  // the hero's ground test reads origins
    object.Add<host::BoxCollider>().SetSize(piece.size);
    AddPart(object, "Model", Shape::Box, {0, 0, 0}, piece.size, piece.color);
  }
}

void BuildObstacles(host::SceneObject& root, const MapLayout& layout) {
  host::SceneObject& folder = root.CreateChild("Obstacles");
  for (std::size_t i = 0; i < layout.obstacles.size(); ++i) {
    const Obstacle& obstacle = layout.obstacles[i];
    const host::Quat turn = host::EulerDegrees(0, obstacle.yaw, 0);
    host::SceneObject& object = folder.CreateChild(Numbered("Obstacle", i));
    object.SetLayer(ObstacleLayer(object.GetWorld()));
    // The turn is set on the object that carries the collider, so the collider and the model below
    // it rotate together.
    object.GetTransform().SetPositionAndRotation(obstacle.center, turn);
    object.Add<host::BoxCollider>().SetSize(obstacle.size);
    host::SceneObject& model = object.CreateChild("Model");
    AddPart(model, "body", Shape::Box, {0, 0, 0}, obstacle.size, obstacle.color);
    // The cap is 0.12 high and centred 0.05 below the top, so it stands 0.01 proud of the body and
    // their top faces do not coincide. For a height of 2 it is centred at 0.95 and reaches from
    // 0.89 to 1.01. The collider keeps the obstacle's own size.
    AddPart(model, "cap", Shape::Box, {0, obstacle.size.y * 0.5f - 0.05f, 0},
            {obstacle.size.x * 0.85f, 0.12f, obstacle.size.z * 0.85f},
            Lighter(obstacle.color, 0.25f));
  }
}

// Reaches this far past the ground on every side, beyond what the camera shows.
constexpr float kWaterMargin = 30;
constexpr float kWaterDepth = 1;

void BuildWater(host::SceneObject& root, const MapLayout& layout) {
  if (!layout.water) return;
  // Needs at least one ground piece, as front() has no meaning on an empty list. Starting from a
  // centre does not distort the bounds, because the loop takes in that piece's full extent too.
  host::Vec3 low = layout.ground.front().center, high = low;
  for (const GroundPiece& piece : layout.ground) {
    low = glm::min(low, piece.center - piece.size * 0.5f);
    high = glm::max(high, piece.center + piece.size * 0.5f);
  }
  // The margin counts on both sides: ground from x = -20 to 20 gives water 40 + 2 * 30 = 100 wide.
  // The vertical bounds of the ground play no part.
  const host::Vec3 size{high.x - low.x + 2 * kWaterMargin, kWaterDepth,
                        high.z - low.z + 2 * kWaterMargin};
  host::SceneObject& object = root.CreateChild("Water");
  object.SetLayer(WaterLayer(object.GetWorld()));
  const host::Vec3 middle = (low + high) * 0.5f;
  const float surface = layout.water->height;
  // Lowered by half the depth so that the top face, not the centre, lies at the layout's height:
  // for -0.4 the centre is at -0.9 and the box spans -1.4 to -0.4.
  object.GetTransform().SetPosition({middle.x, surface - kWaterDepth * 0.5f, middle.z});
  object.Add<host::BoxCollider>().SetSize(size);
  AddPart(object, "Model", Shape::Box, {0, 0, 0}, size, layout.water->color);
}

void BuildScenery(host::SceneObject& root, const MapLayout& layout) {
  host::SceneObject& folder = root.CreateChild("Scenery");
  for (std::size_t i = 0; i < layout.scenery.size(); ++i) {
    const SceneryPiece& piece = layout.scenery[i];
    AddPart(folder, Numbered("Piece", i), piece.shape, piece.position, piece.size, piece.color,
            host::EulerDegrees(0, piece.yaw, 0));
  }
}

host::SceneObject& BuildPool(host::SceneObject& root, const MapContent& content) {
  host::SceneObject& object = root.CreateChild("Pool");
  // Done before the ObjectPool is added, so that the pool does not come up as a second singleton
  // while the old map's is still alive.
  object.SetActive(false);  // the gate switches it on
  auto& pool = object.Add<ObjectPool>();
  // The enemies, their templates and the layout's pool entries are matched by index, so the three
  // lists must keep the same order and length.
  for (std::size_t i = 0; i < content.enemies.size(); ++i)
    pool._rawDatas.push_back(
        {content.enemies[i].tag(), content.enemyTemplates[i], content.layout->pool[i].capacity});
  return object;
}

host::SceneObject& BuildTowerRegistry(host::SceneObject& root, const MapContent& content) {
  host::SceneObject& object = root.CreateChild("Towers");
  object.SetActive(false);  // the gate switches it on
  auto& registry = object.Add<TowerManager>();
  for (const TowerKind& kind : content.towers) registry.towerDatas.push_back(kind.data);
  registry.towerPrefabs = content.towerTemplates;
  return object;
}

}  // namespace

// Called again for every obstacle, so it counts on Register giving the same layer for a name it
// already knows.
int ObstacleLayer(host::World& world) { return host::Layers::Register(world, "Obstacle"); }

int WaterLayer(host::World& world) { return host::Layers::Register(world, "Water"); }

void MapRegistryGate::OnCreated() { TryOpen(); }
void MapRegistryGate::OnFirstFrame() { TryOpen(); }
void MapRegistryGate::OnFrame() { TryOpen(); }

// Tried at creation, on the first frame and on every frame after, until it succeeds once. Either
// singleton of another map holds back both objects, so the new pool and registry start together.
void MapRegistryGate::TryOpen() {
  if (open_) return;
  if (ObjectPool::Instance(GetWorld()) || TowerManager::Instance(GetWorld())) {
    // By the first frame the map being replaced has normally gone.
    if (HasHadFirstFrame() && !reported_) {
      // The gate keeps trying every frame, so without this flag the error would be logged each
      // time.
      reported_ = true;
      host::Log::Error("map '" + Owner().Name() +
                       "': another map's pool or tower registry is still loaded; this map's "
                       "wait until it goes");
    }
    return;
  }
  open_ = true;
  // An object destroyed while it waited yields null from its Ref and is skipped.
  for (const auto& ref : waiting)
    if (host::SceneObject* object = ref.Get()) object->SetActive(true);
  // Nothing is left to poll for, so the per-frame calls are ended.
  SetEnabled(false);
}

Map& BuildMap(host::Scene& scene, const MapContent& content) {
  host::World& world = scene.GetWorld();
  const MapLayout& layout = *content.layout;
  BuildInScene inScene(scene);
  // Declared after the scene guard and therefore destroyed before it: the batch ends while the
  // map's scene is still the active one.
  host::World::Batch batch(world);

  host::SceneObject& root = scene.CreateObject(layout.name);
  Map& map = root.Add<Map>();
  map.waveSet = content.waveSet;

  BuildGround(root, layout);
  BuildObstacles(root, layout);
  BuildWater(root, layout);
  BuildScenery(root, layout);
  // Registration refuses a map whose mesh does not bake, so this fails only on a layout that
  // was never registered.
  host::Navigation& navigation = host::Navigation::Of(world);
  // Baked from the layout, not from the objects built above. A failure is only logged, and the
  // rest of the map is still built.
  if (!navigation.Bake(WalkableGeometry(layout)))
    host::Log::Error("map '" + layout.name + "': the navigation mesh did not bake (" +
                     navigation.LastBakeError() + "); enemies will stand still");

  Crystal& crystal =
      BuildCrystal(world, &root.GetTransform(), {.maxHealth = layout.crystal.maxHealth});
  crystal.GetTransform().SetPosition(layout.crystal.position);
  map.crystal = host::Ref<Crystal>(crystal);

  host::SceneObject& spawn = root.CreateChild("PlayerSpawn");
  spawn.GetTransform().SetPosition(layout.playerSpawn);
  map.spawnPlayer = host::Ref<host::SceneObject>(spawn);

  host::SceneObject& spawners = root.CreateChild("Spawners");
  for (std::size_t i = 0; i < layout.spawners.size(); ++i)
    BuildSpawner(spawners, Numbered("Spawner", i), layout.spawners[i].position,
                 layout.spawners[i].delay, layout.crystal.position);

  host::SceneObject& pool = BuildPool(root, content);
  host::SceneObject& registry = BuildTowerRegistry(root, content);

  // Parented to the root like everything else of the map, so the hero belongs to this map and goes
  // when the root does.
  content.heroTemplate->Instantiate(world, layout.playerSpawn, host::QuatIdentity(),
                                    &root.GetTransform());

  // Added last, so its creation step runs once everything else of the map has had its own.
  auto& gate = root.Add<MapRegistryGate>();
  // Must be filled before the gate's first successful TryOpen. Opening with an empty list would
  // set open_ and disable the gate, leaving the pool and the towers inactive for good.
  gate.waiting = {host::Ref<host::SceneObject>(pool), host::Ref<host::SceneObject>(registry)};
  return map;
}

MapScenes RegisterMapScenes(host::World& world, host::Assets& assets,
                            const std::vector<std::string>& names) {
  MapScenes result;
  auto fail = [&result](const host::AssetError& error) {
    host::Log::Error(error.what());
    result.errors.push_back(error.what());
  };
  // Loaded once and handed to every map's content, so a broken hero file is reported once instead
  // of once per map.
  std::optional<HeroAssets> hero;
  try {
    hero = LoadHero(assets);
  } catch (const host::AssetError& error) {
    fail(error);  // every map needs the hero: none is registered
    return result;
  }
  for (const std::string& name : names) {
    const std::string path = "maps/" + name + ".json";
    // Each map has its own try block, so a broken file costs that map alone and the loop goes on
    // to the next name.
    try {
      const std::shared_ptr<const host::Json> document = assets.LoadJson(path);
      const std::string file = assets.DisplayName(path);
      auto content =
          std::make_shared<const MapContent>(LoadMapContent(assets, *document, file, *hero));
      // The scene is registered under the file's name while BuildMap names the root after the
      // layout, so the two must agree: maps/Map2.json calling itself "Map1" is refused.
      if (content->layout->name != name)
        throw host::AssetError(file, "name",
                               "is \"" + content->layout->name + "\" in the file of the scene \"" +
                                   name + "\"");
      // Without a mesh, or with a spawner cut off from the crystal, a wave could never end.
      CheckMapNavigation(*content->layout, file);
      // The builder captures the shared pointer by value, which keeps the content alive as long as
      // the builder and lets the scene be built again, as after a restart, without reading the
      // files anew.
      host::AsyncSystem::Of(world).RegisterSceneBuilder(
          name, [content](host::Scene& scene) { BuildMap(scene, *content); });
      // Recorded after the last step that reports an AssetError, so a map that failed its checks
      // does not appear as registered.
      result.registered.push_back(name);
      result.buildSpots[name] = content->layout->buildSpots;
    } catch (const host::AssetError& error) {
      fail(error);
    }
  }
  return result;
}

MapScenes RegisterMapScenes(host::World& world, host::Assets& assets) {
  return RegisterMapScenes(world, assets, LoadSceneBundle(assets)->SceneNames());
}

std::shared_ptr<const BundleScriptableObject> LoadSceneBundle(host::Assets& assets,
                                                              std::string_view path) {
  std::shared_ptr<const BundleScriptableObject> bundle = assets.Load<BundleScriptableObject>(path);
  const std::string file = assets.DisplayName(path);
  const int count = static_cast<int>(bundle->dictMonster.size());
  // Needs its own test, since the loop below would not run at all for zero levels and would let an
  // empty bundle through.
  if (count == 0) throw host::AssetError(file, "dictMonster", "names no map: no level could play");
  const auto scenes = bundle->GetDictionnary();
  // The number of entries sets the number of levels, so a gap in the names is caught: Map1, Map2
  // and Map4 make three levels, and level 3 finds no Map3.
  for (int level = 1; level <= count; ++level) {
    const std::string name = ScenesManager::MapNameForLevel(level, count);
    if (!scenes.contains(name))
      throw host::AssetError(file, "dictMonster",
                             "has no scene named \"" + name + "\"; with " +
                                 std::to_string(count) + " entries the levels load " +
                                 ScenesManager::MapNameForLevel(1, count) + " to " +
                                 ScenesManager::MapNameForLevel(count, count));
  }
  return bundle;
}

}  // namespace shardkeep::content

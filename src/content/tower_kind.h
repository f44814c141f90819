#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/states_container.h"
#include "content/particle_effects.h"
#include "content/projectile_kind.h"
#include "host/json.h"
#include "host/math.h"
#include "host/template.h"
#include "towers/tower_data.h"

namespace host {
class Assets;
class AnimatorController;
}  // namespace host

namespace shardkeep::content {

// The bodies the tower builder knows how to make from primitives.
enum class TowerModel { Archer, Mortar, Sentry };

// Everything about a tower kind that is seen rather than played.
struct TowerLook {
  TowerModel model = TowerModel::Archer;
  float scale = 1;
  // One colour for the whole model: a placed tower wears its first part's material everywhere.
  host::Color color;
  host::Vec3 colliderSize{1, 2, 1};
  host::Vec3 firePoint{0, 0, 0.5f};  // in the turret's barrel
  std::string ringSprite = "ring";
  float barHeight = 3;
  host::Vec2 barSize{140, 16};  // pixels of the world-space bar
  host::Color barFill{0.2f, 0.8f, 0.3f, 1};
  std::string barAnimator;  // asset path of the bar's controller
  EffectLook muzzleFx;  // at the fire point whatever its height
  EffectLook deathFx;

  static TowerLook FromJson(const host::FieldReader& in);
};

// The parts of a tower file beyond its TowerData: which animator, states and projectile it uses,
// and its look.
struct TowerKindRecord {
  std::string animator;    // asset path of the model's controller
  std::string states;      // asset path of the states container
  std::string projectile;  // asset path of the projectile file
  TowerLook look;

  static TowerKindRecord FromJson(const host::FieldReader& in);
};

// One tower kind with the assets its file names already loaded. Shared, read-only.
struct TowerKind {
  std::string file;  // asset path it came from
  std::shared_ptr<const TowerData> data;
  std::shared_ptr<const TowerKindRecord> record;
  std::shared_ptr<const host::AnimatorController> animator;
  std::shared_ptr<const host::AnimatorController> barAnimator;
  std::shared_ptr<const StatesContainer> states;
  ProjectileKind projectile;

  // The tower key: the build menu buys by it and the placer finds the template by it.
  const std::string& name() const { return data->name; }
};

// Reads towers/<kind>.json and what it names. A broken file throws an AssetError naming the
// file and the field.
TowerKind LoadTowerKind(host::Assets& assets, std::string_view path);
// Every .json file of the folder, in name order.
std::vector<TowerKind> LoadTowerKinds(host::Assets& assets, std::string_view folder = "towers");

// Every offered kind must have a template of its name, or buying it would take the coins and
// place nothing: throws an AssetError naming the kind's file and its "name" field.
void CheckTowerTemplates(host::Assets& assets, const std::vector<TowerKind>& offered,
                         const std::vector<host::TemplateRef>& templates);

}  // namespace shardkeep::content

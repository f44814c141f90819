#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/states_container.h"
#include "content/particle_effects.h"
#include "enemies/enemy_data.h"
#include "host/json.h"
#include "host/math.h"

namespace host {
class Assets;
class AnimatorController;
}  // namespace host

namespace shardkeep::content {

// The bodies the enemy builder knows how to make from primitives.
enum class EnemyModel { Grunt, Runner, Brute };

// The nav agent's own numbers: these, not EnemyData's descriptive speed, move the enemy.
struct EnemyAgentSettings {
  float speed = 3.5f;
  float acceleration = 8;
  float angularSpeed = 360;
  float radius = 0.4f;
  float height = 2;
  int areaMask = -1;

  static EnemyAgentSettings FromJson(const host::FieldReader& in);
};

struct DamageNumberLook {
  float lifeTime = 1;
  bool fadeEnd = true;
  host::Color color;
  float fontSize = 0.5f;

  static DamageNumberLook FromJson(const host::FieldReader& in);
};

// Everything about an enemy kind that is seen rather than played.
struct EnemyLook {
  EnemyModel model = EnemyModel::Grunt;
  float scale = 1;
  host::Color body;
  host::Color trim;
  host::Color accent;
  float colliderRadius = 0.4f;
  float colliderHeight = 1.8f;
  float barHeight = 2.2f;
  host::Vec2 barSize{110, 14};  // pixels of the world-space bar
  host::Color barFill{0.85f, 0.1f, 0.1f, 1};
  EffectLook hitFx;
  EffectLook spawnFx;
  EffectLook deathFx;
  DamageNumberLook damageNumber;

  static EnemyLook FromJson(const host::FieldReader& in);
};

// The parts of an enemy file beyond its EnemyData: which animator and states it uses, its nav
// agent and its look.
struct EnemyKindRecord {
  std::string animator;  // asset path of the animator controller
  std::string states;    // asset path of the states container
  EnemyAgentSettings agent;
  EnemyLook look;

  static EnemyKindRecord FromJson(const host::FieldReader& in);
};

// One enemy kind with the assets its file names already loaded. Shared, read-only.
struct EnemyKind {
  std::string file;  // asset path it came from
  std::shared_ptr<const EnemyData> data;
  std::shared_ptr<const EnemyKindRecord> record;
  std::shared_ptr<const host::AnimatorController> animator;
  std::shared_ptr<const StatesContainer> states;

  // The pool tag of the kind, which wave tables name: its data's name.
  const std::string& tag() const { return data->name; }
};

// Reads enemies/<kind>.json and what it names. A broken file throws an AssetError naming the
// file and the field.
EnemyKind LoadEnemyKind(host::Assets& assets, std::string_view path);
// Every .json file of the folder, in name order.
std::vector<EnemyKind> LoadEnemyKinds(host::Assets& assets, std::string_view folder = "enemies");

}  // namespace shardkeep::content

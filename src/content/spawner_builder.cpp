/*
 * Builds one enemy spawner out of primitives: a root turned towards its goal, a spawn point, an
 * always visible gate and a portal that starts hidden. The EnemySpawner on the root gets
 * references to the spawn point and the portal's effect, so both are made before it.
 */
#include "content/spawner_builder.h"

#include <utility>

#include "content/primitives.h"
#include "host/render.h"
#include "waves/spawner.h"

namespace shardkeep::content {

namespace {

const host::Color kStone{0.36f, 0.34f, 0.4f, 1};
const host::Color kStoneDark{0.22f, 0.2f, 0.26f, 1};
const host::Color kRune{0.62f, 0.3f, 0.95f, 1};
const host::Color kSwirl{0.48f, 0.18f, 0.82f, 0.85f};

void BuildGate(host::SceneObject& gate) {
  AddPart(gate, "base", Shape::Cylinder, {0, 0.05f, 0}, {3.4f, 0.1f, 3.4f}, kStoneDark);
  for (float side : {-1.0f, 1.0f}) {
    AddPart(gate, side < 0 ? "pillar L" : "pillar R", Shape::Box, {1.45f * side, 1.5f, 0},
            {0.55f, 3, 0.55f}, kStone);
    // The pillar's face lies at z -0.275 and the rune spans -0.27 to -0.31, so it stands out from
    // the stone while its back stays sunk in it.
    AddPart(gate, side < 0 ? "rune L" : "rune R", Shape::Box, {1.45f * side, 2.2f, -0.29f},
            {0.2f, 0.5f, 0.04f}, kRune);
  }
  AddPart(gate, "lintel", Shape::Box, {0, 3.1f, 0}, {3.6f, 0.45f, 0.7f}, kStone);
  AddPart(gate, "keystone", Shape::Cone, {0, 3.55f, 0}, {0.6f, 0.5f, 0.6f}, kRune);
}

}  // namespace

EnemySpawner& BuildSpawner(host::SceneObject& parent, std::string name,
                           const host::Vec3& position, float delay, const host::Vec3& facing) {
  host::SceneObject& root = parent.CreateChild(std::move(name));
  host::Transform& transform = root.GetTransform();
  transform.SetPosition(position);
  host::Vec3 toward = facing - position;
  // Dropping the height keeps the gate upright when the target lies higher or lower. If the target
  // is straight above, as with (2, 0, 3) and (2, 5, 3), nothing is left to normalize, and the root
  // keeps its rotation instead of getting one made of NaN.
  toward.y = 0;
  if (glm::length(toward) > 1e-4f)
    transform.SetRotation(host::LookRotation(glm::normalize(toward)));

  host::SceneObject& point = root.CreateChild("SpawnPoint");
  BuildGate(root.CreateChild("Gate"));

  // Hidden until the spawner switches on; the spawner shows it and plays the effect.
  host::SceneObject& portal = root.CreateChild("Portal");
  // The quarter turn about x stands the flat cylinder up, so its z size of 2.7 becomes its height.
  // It then reaches from 0.1, the top of the base, to 2.8, just under the lintel.
  AddPart(portal, "swirl", Shape::Cylinder, {0, 1.45f, 0}, {2.3f, 0.08f, 2.7f}, kSwirl,
          host::EulerDegrees(90, 0, 0));
  auto& effect = portal.Add<host::ParticleEffect>();
  effect.looping = true;
  effect.playOnEnable = false;
  effect.duration = 1.2f;
  effect.color = kRune;
  portal.SetActive(false);

  auto& spawner = root.Add<EnemySpawner>();
  spawner.spawnPoint = host::Ref<host::SceneObject>(point);
  spawner.delay = delay;
  spawner._portalFx = host::Ref<host::ParticleEffect>(effect);
  return spawner;
}

}  // namespace shardkeep::content

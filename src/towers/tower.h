#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/damagable.h"
#include "host/event.h"
#include "host/object.h"
#include "towers/tower_data.h"

namespace host {
class Animator;
class RectLayout;
class Renderer;
struct Material;
}  // namespace host

namespace shardkeep {

class Enemy;
class LookAtTarget;
class TowerBrain;

// A stationary defensive unit: bought, carried, placed, and then it shoots enemies until it
// dies.
class Tower : public Damagable {
 public:
  std::shared_ptr<const TowerData> settings;
  host::Ref<host::Transform> root;                    // the visual model
  host::Ref<host::RectLayout> visualAttackRange;      // ground ring of the outer range
  host::Ref<host::RectLayout> visualAttackInnerRange; // ground ring of the inner range
  host::Ref<Enemy> target;

  TowerBrain* ai() const { return ai_.Get(); }
  void SetAi(TowerBrain* brain);
  host::Animator* animator() const { return animator_.Get(); }
  const std::vector<host::Ref<LookAtTarget>>& pivots() const { return pivots_; }

  host::Event<> onAction;
  host::Event<> onAbility;
  host::Event<> onDeath;

  // Turns a carried copy into a working tower.
  void Place();
  // Every renderer of the model but particle renderers gets `material` as its own.
  void SetRenderers(const std::shared_ptr<host::Material>& material);
  void TakeDamages(int damages) override;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnDeath() override;

 private:
  void SetupTower();
  // Cuts the tower's footprint out of the navigation mesh, so enemies and the hero's paths go
  // round it; gives it back when the tower dies or goes.
  void BlockPaths();
  void UnblockPaths();

  host::Ref<TowerBrain> ai_;
  host::Ref<host::Animator> animator_;
  std::vector<host::Ref<LookAtTarget>> pivots_;
  std::vector<host::Ref<host::Renderer>> _renderers;
  std::shared_ptr<host::Material> _baseMaterial;
  std::uint32_t navObstacle_ = 0;  // 0: not on the mesh
};

}  // namespace shardkeep

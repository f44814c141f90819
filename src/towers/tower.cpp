/*
 * Carries a tower from creation to removal. Creation gathers the model's animator, pivots and
 * renderers and sets the health; Place then registers the tower, attaches it to the map, starts
 * its brain and blocks the ground under it. Death and destruction undo the registration and the
 * blocking, so both paths can end a tower's life. The brain is not looked up here: it has to call
 * SetAi before Place needs it.
 */
#include "towers/tower.h"

#include "core/game.h"
#include "core/map.h"
#include "host/animation.h"
#include "host/log.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "towers/look_at_target.h"
#include "towers/tower_brain.h"
#include "towers/tower_manager.h"
#include "towers/tower_states.h"

namespace shardkeep {

namespace {

// There is no renderer kind for particles: an effect draws through the renderer on its own
// object, and that one keeps its material.
bool IsParticleRenderer(const host::Renderer& renderer) {
  return renderer.Get<host::ParticleEffect>() != nullptr;
}

}  // namespace

void Tower::SetAi(TowerBrain* brain) { ai_ = host::Ref<TowerBrain>(brain); }

void Tower::OnCreated() {
  Damagable::OnCreated();
  // A tower built without a separate model keeps its parts on its own object.
  const host::SceneObject& model = root ? root->Owner() : Owner();
  animator_ = host::Ref<host::Animator>(model.GetInChildren<host::Animator>());
  pivots_.clear();
  for (LookAtTarget* pivot : model.GetAllInChildren<LookAtTarget>(true))
    pivots_.emplace_back(pivot);
  _renderers.clear();
  for (host::Renderer* renderer : model.GetAllInChildren<host::Renderer>(true))
    _renderers.emplace_back(renderer);
  // Remembered before the copy is recoloured, so that Place can put it back.
  _baseMaterial = _renderers.empty() ? nullptr : _renderers.front()->SharedMaterial();
  SetupTower();
  if (host::RectLayout* inner = visualAttackInnerRange.Get())
    inner->Owner().SetActive(settings && settings->innerRange > 0);
}

void Tower::SetupTower() {
  if (!settings) {
    host::Log::Error("tower '" + Owner().Name() + "' has no settings: it starts with no health");
    return;
  }
  maxMaxHealth = settings->health;
  SetCurrentHealth(settings->health);
}

void Tower::Place() {
  TowerManager::AddTower(*this);
  // A carried copy keeps its template's collider settings; a placed tower has them all on.
  for (host::Collider* collider : Owner().GetAllInChildren<host::Collider>())
    collider->SetEnabled(true);
  SetRenderers(_baseMaterial);
  if (host::RectLayout* outer = visualAttackRange.Get()) outer->Owner().SetActive(false);

  Game* game = GAME();
  Map* map = game ? game->map.Get() : nullptr;
  if (map)
    GetTransform().SetParent(&map->GetTransform(), true);
  else
    host::Log::Error("tower '" + Owner().Name() + "' is placed with no map to belong to");

  if (TowerBrain* brain = ai())
    brain->Activate();
  else
    host::Log::Error("tower '" + Owner().Name() + "' is placed with no brain: it never acts");
  // Runs after the move under the map, because the footprint is measured from the transform the
  // tower has at that moment.
  BlockPaths();
}

void Tower::BlockPaths() {
  // Gives back an earlier footprint first; otherwise a second call would overwrite its id and that
  // obstacle could no longer be removed.
  UnblockPaths();
  const auto* collider = Get<host::BoxCollider>();
  auto* navigation = GetWorld().GetSystem<host::Navigation>();
  // Nothing solid to walk round, or no mesh to walk on (a level built without one).
  if (!collider || !navigation || !navigation->HasMesh()) return;
  const host::Transform& transform = GetTransform();
  const host::Vec3 scale = transform.LossyScale();
  // A mirrored model has a negative scale, which must not give a negative size: 2 times -1.5
  // becomes 3. The centre below keeps the sign, so its offset is mirrored with the model.
  const host::Vec3 size = glm::abs(collider->Size() * scale);
  const host::Vec3 center =
      transform.Position() + transform.Rotation() * (collider->Center() * scale);
  navObstacle_ = navigation->AddObstacle({center, size, transform.Rotation()});
}

void Tower::UnblockPaths() {
  if (navObstacle_ == 0) return;
  if (auto* navigation = GetWorld().GetSystem<host::Navigation>())
    navigation->RemoveObstacle(navObstacle_);
  navObstacle_ = 0;
}

void Tower::SetRenderers(const std::shared_ptr<host::Material>& material) {
  // A null material stands for a default-constructed one, so a model without renderers or a base
  // material can still go through Place.
  const host::Material assigned = material ? *material : host::Material{};
  for (const host::Ref<host::Renderer>& entry : _renderers) {
    host::Renderer* renderer = entry.Get();
    if (!renderer || IsParticleRenderer(*renderer)) continue;
    renderer->SetOwnMaterial(assigned);
  }
}

void Tower::TakeDamages(int damages) {
  // Hits that arrive after death, while the tower is still shrinking, are dropped.
  if (isAlive()) Damagable::TakeDamages(damages);
}

void Tower::OnDeath() {
  Damagable::OnDeath();
  if (TowerBrain* brain = ai()) {
    // TDeath starts its shrink on entry, so the state is changed before the brain is stopped.
    brain->ChangeState<TDeath>();
    brain->Deactivate();
  }
  TowerManager::RemoveTower(*this);
  UnblockPaths();
}

void Tower::OnDestroyed() {
  // Covers towers removed without dying, carried copies among them. After a death this runs a
  // second time, so RemoveTower has to accept a tower that is not registered; UnblockPaths returns
  // at once because its id is already 0.
  TowerManager::RemoveTower(*this);
  UnblockPaths();
  Damagable::OnDestroyed();
}

}  // namespace shardkeep

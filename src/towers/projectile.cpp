#include "towers/projectile.h"

#include <cmath>

#include "core/damagable.h"
#include "core/game.h"
#include "core/map.h"
#include "host/world.h"

namespace shardkeep {

namespace {
constexpr float kAimHeight = 1.0f;  // shots go for the body, not the feet
constexpr float kTooClose = 1e-5f;
}  // namespace

void Projectile::OnCreated() {
  BrimBehaviour::OnCreated();
  // A shot that never arrives must not fly for ever.
  GetWorld().Destroy(Owner(), destructionTime);
}

void Projectile::Init(Damagable& shooter, host::Collider* /*fromColl*/, Damagable* aimed,
                      int damage) {
  from = host::Ref<Damagable>(shooter);
  target = host::Ref<Damagable>(aimed);
  damages = damage;
}

void Projectile::OnFrame() {
  if (!target) {
    GetWorld().Destroy(Owner());
    return;
  }
  Move();
}

void Projectile::Move() {
  host::Transform& self = GetTransform();
  const host::Vec3 aim = target->GetTransform().Position() + host::Vec3(0, kAimHeight, 0);
  const host::Vec3 delta = aim - self.Position();
  // Measured before the step, so the shot takes one last step before it hits.
  const float d2 = glm::dot(delta, delta);
  const float length = std::sqrt(d2);
  const host::Vec3 dir = length > kTooClose ? delta / length : host::kVecZero;
  self.SetPosition(self.Position() + dir * speed * FrameDelta());
  if (d2 <= destructionDistance) Hit();
}

void Projectile::Hit() {
  if (Damagable* aimed = target.Get()) aimed->TakeDamages(damages);
  SpawnHitFx();
  GetWorld().Destroy(Owner());
}

void Projectile::SpawnHitFx() {
  if (!fxHit) return;
  fxHit->Instantiate(GetWorld(), GetTransform().Position(), host::QuatIdentity(),
                     MapTransform());
}

float Projectile::FrameDelta() const { return GetWorld().GetTime().Delta(); }

host::Transform* Projectile::MapTransform() const {
  Game* game = GAME();
  Map* map = game ? game->map.Get() : nullptr;
  return map ? &map->GetTransform() : nullptr;
}

}  // namespace shardkeep

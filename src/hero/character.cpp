#include "hero/character.h"

#include <algorithm>
#include <cmath>

#include "core/game.h"
#include "hero/ui_joystick.h"
#include "host/physics.h"
#include "host/tween.h"
#include "host/world.h"
#include "menus/menu_game.h"
#include "towers/tower_placer.h"

namespace shardkeep {

namespace {

constexpr float kDebounceTime = 0.1f;     // ground and moving change at most this often
constexpr float kReleaseTime = 0.3f;      // stick input eases to zero after a release
constexpr float kGroundProbeDrop = 0.5f;  // probe bottom below the hero's origin
constexpr float kGroundProbeRadius = 0.2f;  // share of the capsule radius
constexpr float kTinyLength = 0.00001f;
constexpr float kFallOutHeight = -10.0f;
constexpr float kWaterProbeRadius = 0.1f;  // around the feet

// The flat stick direction, or zero when there is next to none.
host::Vec3 FlatDirection(float x, float z) {
  const host::Vec3 v(x, 0, z);
  const float length = glm::length(v);
  return length > kTinyLength ? v / length : host::kVecZero;
}

float Deflection(float x, float z) { return std::max(std::fabs(x), std::fabs(z)); }

}  // namespace

void Character::OnCreated() {
  Damagable::OnCreated();
  _rb = host::Ref<host::RigidBody>(Get<host::RigidBody>());
  _capsule = host::Ref<host::CapsuleCollider>(Get<host::CapsuleCollider>());
  placer = host::Ref<TowerPlacer>(Get<TowerPlacer>());
}

void Character::OnFirstFrame() {
  DashUp.Invoke(true, 0);
  UltiUp.Invoke(true, 0);
  SetCurrentHealth(maxHealth());
  Game* game = GAME();
  MenuGame* menu = game ? game->menuGame.Get() : nullptr;
  if (!menu) return;
  if (UiJoystick* joystick = menu->Owner().GetInChildren<UiJoystick>(true)) {
    joystick->onMove().Add(*this, [this](host::Vec2 direction, UiJoystick::e_Action action) {
      OnJoystick(direction, action);
    });
  }
}

void Character::OnJoystick(host::Vec2 direction, UiJoystick::e_Action action) {
  switch (action) {
    case UiJoystick::e_Action::BEGAN:
      GetWorld().Tweens().Kill(GetTransform());
      break;
    case UiJoystick::e_Action::EXECUTING:
      DirX = direction.x;
      DirY = direction.y;
      break;
    case UiJoystick::e_Action::ENDED: {
      // Targetless on purpose: a new touch must not cut the easing short. The handle guards
      // against a hero destroyed while the easing runs.
      host::Ref<Character> self(this);
      auto& tweens = GetWorld().Tweens();
      tweens.FloatTo(DirX, 0, kReleaseTime, [self](float v) {
        if (Character* hero = self.Get()) hero->DirX = v;
      }).SetEase(host::Ease::Linear);
      tweens.FloatTo(DirY, 0, kReleaseTime, [self](float v) {
        if (Character* hero = self.Get()) hero->DirY = v;
      }).SetEase(host::Ease::Linear);
      break;
    }
  }
}

float Character::CurrentSpeed() const {
  if (_lockMove || _moveSpeed == 0) return 0;
  return glm::length(_velocity) / _moveSpeed;
}

host::Vec3 Character::BodyVelocity() const {
  host::RigidBody* body = _rb.Get();
  return body ? body->Velocity() : host::kVecZero;
}

void Character::SetBodyVelocity(const host::Vec3& velocity) {
  if (host::RigidBody* body = _rb.Get()) body->SetVelocity(velocity);
}

void Character::OnPhysicsStep() {
  // A hero without a body (a stand-in in tools) has nothing to steer.
  if (!_rb) return;
  _velocity = BodyVelocity();
  CheckGround();
  MoveCharacter();
  RotateCharacter();
  SetBodyVelocity(_velocity);
}

void Character::CheckGround() {
  host::CapsuleCollider* capsule = _capsule.Get();
  if (!capsule) {
    SetIsGround(false);
    return;
  }
  // A rock or hedge top bears the hero as the field does; the water does not.
  const host::LayerMask ground = host::LayerMask::FromNames(GetWorld(), {"Default", "Obstacle"});
  const host::Vec3 position = GetTransform().Position();
  const host::Vec3 bottom = position - host::kVecUp * kGroundProbeDrop;
  const host::Vec3 top = position + host::kVecUp * capsule->Center().y;
  const float radius = capsule->Radius() * kGroundProbeRadius;
  for (host::Collider* collider :
       host::Physics::Of(GetWorld()).OverlapCapsule(bottom, top, radius, ground)) {
    if (collider == capsule) continue;
    // Origins, not contact points: something standing as high as the hero is no floor.
    if (collider->Owner().GetTransform().Position().y < position.y) {
      SetIsGround(true);
      return;
    }
  }
  SetIsGround(false);
}

void Character::SetIsGround(bool value) {
  if (value == _isGround || _delayIsGround) return;
  _delayIsGround = true;
  _isGround = value;
  isGroundChange.Invoke(value);
  if (value) {
    StopAndClear(_jumpCoroutine);
    StopAndClear(_fallCoroutine);
  } else if (!_jumpCoroutine && !_fallCoroutine && !_lockFall) {
    Keep(_fallCoroutine, StartRoutine(FallCoroutine()));
  }
  InvokeCallback(kDebounceTime, [this] { _delayIsGround = false; });
}

void Character::SetIsMoving(bool value) {
  if (value == _isMoving || _delayIsMoving) return;
  _delayIsMoving = true;
  _isMoving = value;
  isMovingChange.Invoke(value);
  InvokeCallback(kDebounceTime, [this] { _delayIsMoving = false; });
}

void Character::MoveCharacter() {
  if (DirX == 0 && DirY == 0) {
    SetIsMoving(false);
    return;
  }
  if (_lockMove) return;
  if (_attackDelay) {
    SetIsMoving(false);
    return;
  }
  SetIsMoving(true);
  // The larger component sets the speed, so a full diagonal is slower than a full straight.
  const float deflection = Deflection(DirX, DirY);
  const host::Vec3 direction = FlatDirection(DirX, DirY);
  _velocity = direction * (deflection * _moveSpeed) + host::kVecUp * _velocity.y;
}

void Character::RotateCharacter() {
  if (_lockMove || (DirX == 0 && DirY == 0)) return;
  host::Transform& transform = GetTransform();
  host::Vec3 direction = FlatDirection(DirX, DirY);
  if (glm::dot(direction, direction) < 1e-10f) direction = transform.Forward();
  const host::Quat target = host::LookRotation(direction, host::kVecUp);
  // The physics clock, not the step: turns are smooth only early in play.
  const float t = Deflection(DirX, DirY) * static_cast<float>(GetWorld().GetTime().PhysicsNow()) *
                  _rotateSpeed;
  transform.SetRotation(glm::slerp(transform.Rotation(), target, std::clamp(t, 0.0f, 1.0f)));
}

void Character::OnAfterFrame() {
  if (!isAlive()) return;
  // Out of the world, or in the water off the field's edge, where he would be out of every
  // enemy's reach and the level could never end: he dies and the respawn brings him back.
  if (GetTransform().Position().y < kFallOutHeight || InWater()) OnDeath();
}

bool Character::InWater() {
  // A hero without a body (a stand-in in tools) never touches anything.
  if (!_capsule) return false;
  // The water around a map is on a layer of its own: no enemy can reach a hero in it.
  const host::LayerMask water = host::LayerMask::FromNames(GetWorld(), {"Water"});
  return !host::Physics::Of(GetWorld())
              .OverlapSphere(GetTransform().Position(), kWaterProbeRadius, water,
                             host::QueryTriggers::Ignore)
              .empty();
}

void Character::StopAndClear(Handle& handle) {
  if (handle) handle->Stop();
  handle.reset();
}

void Character::Keep(Handle& handle, host::RoutineHandle started) {
  if (started.Running()) handle = started;
}

}  // namespace shardkeep

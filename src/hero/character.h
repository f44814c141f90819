#pragma once

#include <optional>

#include "core/damagable.h"
#include "hero/ui_joystick.h"
#include "host/curve.h"
#include "host/event.h"
#include "host/math.h"
#include "host/object.h"
#include "host/routine.h"

namespace host {
class CapsuleCollider;
class Collider;
class RigidBody;
}  // namespace host

namespace shardkeep {

class TowerPlacer;

// The hero the player steers: a rigid body driven by velocity on physics steps, with a sword
// attack, jump, fall, dash and ultimate. Its events are the only link to its presentation and
// to the battle controls.
class Character : public Damagable {
 public:
  static constexpr float DELAY_INPUT_ATTACK = 1.0f;  // the stand-still after an attack

  // Tuning, set per hero.
  float _moveSpeed = 7;
  float _rotateSpeed = 5;
  float _jumpForce = 30;
  float _jumpTime = 2;
  float _fallTime = 2;
  float _dashTime = 2;
  float _dashCooldown = 3;
  float _dashForce = 7;
  float _ultiTime = 7;
  float _ultiCooldown = 3;
  host::Curve _jumpCurve;
  host::Curve _fallCurve;
  host::Curve _dashCurve;

  host::Ref<TowerPlacer> placer;  // carries towers being placed

  // Stick input along world x and world z; written by the joystick and its release easing.
  float DirX = 0;
  float DirY = 0;

  host::Event<bool> isGroundChange;
  host::Event<bool> isJumping;
  host::Event<bool> isMovingChange;
  host::Event<> isAttacking;
  host::Event<> ResetAnim;
  host::Event<bool> Dash;
  host::Event<bool> Ulti;
  host::Event<bool, float> DashUp;  // (can dash, seconds the cooldown display fills)
  host::Event<bool, float> UltiUp;
  host::Event<> isDead;

  // The health the hero starts and respawns with.
  void SetMaxHealth(int value) { maxMaxHealth = value; }

  bool IsGround() const { return _isGround; }
  bool IsMoving() const { return _isMoving; }
  // Share of the full ground speed; 0 while movement is locked.
  float CurrentSpeed() const;

  void Attack();
  void JumpCharacter();
  void DashCharacter();
  void AttackUlti();
  // Brings a dead hero back where the level root moved it.
  void Respawn();

  // The joystick's direction event.
  void OnJoystick(host::Vec2 direction, UiJoystick::e_Action action);

  // Public so that a sword collider on a child object can pass its contacts on.
  void OnTriggerContact(host::Collider& other) override;

  // Read-outs for the controls and tools.
  bool lockJump() const { return _lockJump; }
  bool lockMove() const { return _lockMove; }
  bool lockAttack() const { return _lockAttack; }
  bool lockFall() const { return _lockFall; }
  bool lockDash() const { return _lockDash; }
  bool lockUlti() const { return _lockUlti; }
  bool isAttackPaused() const { return _attackDelay.has_value(); }
  bool isJumpRunning() const { return _jumpCoroutine.has_value(); }
  bool isFallRunning() const { return _fallCoroutine.has_value(); }
  bool isDashRunning() const { return _dashCoroutine.has_value(); }
  bool isUltiRunning() const { return _ultiCoroutine.has_value(); }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnPhysicsStep() override;
  void OnDeath() override;

 private:
  // A routine's handle, present exactly while the hero counts it as running. It can outlive
  // the routine itself when a deactivation stopped it; the respawn clears such leftovers.
  using Handle = std::optional<host::RoutineHandle>;

  void SetIsGround(bool value);
  void SetIsMoving(bool value);
  void CheckGround();
  // Touching the water around the field.
  bool InWater();
  void MoveCharacter();
  void RotateCharacter();
  void StopAndClear(Handle& handle);
  // Stores the handle of a routine that is still running after its first step.
  void Keep(Handle& handle, host::RoutineHandle started);
  void SetBodyVelocity(const host::Vec3& velocity);
  host::Vec3 BodyVelocity() const;

  host::Routine DelayInput();
  host::Routine JumpCoroutine();
  host::Routine FallCoroutine();
  host::Routine DashCoroutine();
  host::Routine UltiCoroutine();

  host::Ref<host::RigidBody> _rb;
  host::Ref<host::CapsuleCollider> _capsule;
  host::Vec3 _velocity{0, 0, 0};
  bool _isGround = false;
  bool _isMoving = false;
  bool _lockJump = false;
  bool _lockMove = false;
  bool _lockAttack = false;
  bool _lockFall = false;
  bool _lockDash = false;
  bool _lockUlti = false;
  bool _delayIsMoving = false;
  bool _delayIsGround = false;
  Handle _attackDelay;
  Handle _jumpCoroutine;
  Handle _fallCoroutine;
  Handle _dashCoroutine;
  Handle _ultiCoroutine;
};

}  // namespace shardkeep

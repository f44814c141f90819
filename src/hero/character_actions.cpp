// The hero's actions: attack pause, jump, fall, dash, ultimate, sword hits, death and respawn.
#include "core/game.h"
#include "core/map.h"
#include "enemies/e_receive_damage.h"
#include "enemies/enemy.h"
#include "enemies/enemy_brain.h"
#include "hero/character.h"
#include "host/input.h"
#include "host/physics.h"
#include "host/random.h"
#include "host/tween.h"
#include "host/world.h"

namespace shardkeep {

namespace {

constexpr int kSwordDamageMin = 80;
// The upper bound is left out of the roll, so a hit deals 80 to 100.
constexpr int kSwordDamageMaxExclusive = 101;
constexpr float kRespawnStartScale = 0.05f;
constexpr float kRespawnGrowTime = 0.6f;
// Just after the growth ends, so the hero is whole before it is let loose.
constexpr float kRespawnSettleTime = 0.61f;

}  // namespace

void Character::OnFrame() {
  const host::Input& input = GetWorld().GetInput();
  if (input.KeyWentDown(host::Key::Space)) JumpCharacter();
  if (input.KeyWentDown(host::Key::K)) Attack();
  if (input.KeyWentDown(host::Key::C)) DashCharacter();
  if (input.KeyWentDown(host::Key::J)) AttackUlti();
}

// ---- attack ----

void Character::Attack() {
  if (_lockAttack || !_isGround) return;
  // Attacking again during the pause restarts it: the old DelayInput is stopped before it can
  // raise ResetAnim, and the full second counts anew.
  StopAndClear(_attackDelay);
  Keep(_attackDelay, StartRoutine(DelayInput()));
  isAttacking.Invoke();
}

host::Routine Character::DelayInput() {
  co_await host::WaitSeconds{DELAY_INPUT_ATTACK};
  // Cleared before the event, so listeners already find isAttackPaused() false.
  _attackDelay.reset();
  ResetAnim.Invoke();
}

// ---- jump and fall ----

void Character::JumpCharacter() {
  // A running fall bars a jump too, so the two routines never compete for the vertical speed.
  if (!_isGround || _lockJump || _jumpCoroutine || _fallCoroutine) return;
  Keep(_jumpCoroutine, StartRoutine(JumpCoroutine()));
  isJumping.Invoke(true);
}

// Steers only the vertical speed and lasts until landing, not for _jumpTime, which merely scales
// the curve: with _jumpTime 2, one second in samples it at 0.5.
host::Routine Character::JumpCoroutine() {
  float t = 0;
  auto lift = [this, &t] {
    const host::Vec3 v = BodyVelocity();
    SetBodyVelocity({v.x, _jumpCurve.Evaluate(t / _jumpTime) * _jumpForce, v.z});
  };
  lift();
  co_await host::EndOfFrame{};
  // Leaves the ground by hand, or the loop could still see the old ground state and end the jump
  // at once. Keep has stored the handle by now, so SetIsGround starts no fall beside it.
  SetIsGround(false);
  for (;;) {
    if (_isGround) {
      _jumpCoroutine.reset();
      co_return;
    }
    t += GetWorld().GetTime().Delta();
    lift();
    co_await host::EndOfFrame{};
  }
}

// Started by SetIsGround when the hero leaves the ground with no jump running. The curve scales
// world gravity's y into a speed, so a value of 0.5 gives half that number downwards.
host::Routine Character::FallCoroutine() {
  float t = 0;
  auto pull = [this, &t] {
    const host::Vec3 v = BodyVelocity();
    const float gravity = host::Physics::Of(GetWorld()).Gravity().y;
    SetBodyVelocity({v.x, _fallCurve.Evaluate(t / _fallTime) * gravity, v.z});
  };
  pull();
  co_await host::EndOfFrame{};
  for (;;) {
    if (_isGround) {
      _fallCoroutine.reset();
      co_return;
    }
    t += GetWorld().GetTime().Delta();
    pull();
    co_await host::EndOfFrame{};
  }
}

// ---- dash ----

void Character::DashCharacter() {
  if (!_isGround || _dashCoroutine || _lockDash) return;
  // With _dashTime 0 the routine ends inside StartRoutine; Keep then stores nothing, so no stale
  // handle bars the next dash.
  Keep(_dashCoroutine, StartRoutine(DashCoroutine()));
}

host::Routine Character::DashCoroutine() {
  // The display covers the dash and its cooldown: 2 + 3 = 5 seconds with the defaults.
  DashUp.Invoke(false, _dashTime + _dashCooldown);
  Dash.Invoke(true);
  // _lockMove keeps MoveCharacter and RotateCharacter from overriding the dash's speed and
  // heading.
  _lockAttack = _lockDash = _lockJump = _lockMove = true;
  float t = 0;
  while (t < _dashTime) {
    const host::Vec3 forward = GetTransform().Forward();
    SetBodyVelocity(forward * _dashForce * _dashCurve.Evaluate(t / _dashTime) +
                    host::kVecUp * BodyVelocity().y);
    t += GetWorld().GetTime().Delta();
    co_await host::EndOfFrame{};
  }
  Dash.Invoke(false);
  // _lockDash stays set until the callback below, so the handle and then the lock bar a second
  // dash.
  _lockAttack = _lockJump = _lockMove = false;
  InvokeCallback(_dashCooldown, [this] {
    _lockDash = false;
    DashUp.Invoke(true, 0);
  });
  _dashCoroutine.reset();
}

// ---- ultimate ----

void Character::AttackUlti() {
  // No ground check here: unlike the other actions, the ultimate can start in the air.
  if (_ultiCoroutine || _lockUlti) return;
  Keep(_ultiCoroutine, StartRoutine(UltiCoroutine()));
}

host::Routine Character::UltiCoroutine() {
  UltiUp.Invoke(false, _ultiTime + _ultiCooldown);
  Ulti.Invoke(true);
  // _lockFall stops SetIsGround from starting a new fall; a jump or fall already running goes on.
  _lockUlti = _lockJump = _lockMove = _lockAttack = _lockFall = true;
  float t = 0;
  while (t < _ultiTime) {
    t += GetWorld().GetTime().Delta();
    co_await host::EndOfFrame{};
  }
  Ulti.Invoke(false);
  _lockJump = _lockMove = _lockAttack = _lockFall = false;
  InvokeCallback(_ultiCooldown, [this] {
    _lockUlti = false;
    UltiUp.Invoke(true, 0);
  });
  _ultiCoroutine.reset();
}

// ---- sword, death and respawn ----

void Character::OnTriggerContact(host::Collider& other) {
  // Held as a Ref so that it can be tested again after the damage, which may have removed the
  // enemy.
  host::Ref<Enemy> enemy(other.Owner().Get<Enemy>());
  if (!enemy) return;
  enemy->TakeDamages(GetWorld().GetRandom().Range(kSwordDamageMin, kSwordDamageMaxExclusive));
  // Also after a killing blow: the brain decides what a stun means for a dying enemy.
  if (enemy)
    if (EnemyBrain* brain = enemy->ai()) brain->ChangeState<EReceiveDamage>();
}

// Also reached from OnAfterFrame when the hero drops out of the world or touches water.
void Character::OnDeath() {
  isDead.Invoke();
  Game* game = GAME();
  if (Map* map = game ? game->map.Get() : nullptr) map->RespawnPlayer();
}

// Works in two stages: body, health and events at once, then the action locks and handles after
// the settle time.
void Character::Respawn() {
  _velocity = host::kVecZero;
  SetBodyVelocity(host::kVecZero);
  SetCurrentHealth(maxHealth());
  GetTransform().SetLocalScale(host::Vec3(kRespawnStartScale));
  _lockMove = false;
  // Cooldown ends and debounce ends are routines too: a respawn skips them all.
  StopAllRoutines();
  // Those routines included the ends of the ground and moving holds; left set, the hero could
  // never land or stop again.
  _delayIsGround = false;
  _delayIsMoving = false;
  DashUp.Invoke(true, 0);
  UltiUp.Invoke(true, 0);
  SetIsAlive(true);
  Owner().SetActive(true);
  GetWorld().Tweens().ScaleTo(GetTransform(), 1.0f, kRespawnGrowTime);
  // Has to follow StopAllRoutines, which would drop this callback as well.
  InvokeCallback(kRespawnSettleTime, [this] {
    DashUp.Invoke(true, 0);
    UltiUp.Invoke(true, 0);
    // Stopped routines never reach their own resets: a hero who died in a dash would keep
    // _dashCoroutine set, and DashCharacter would refuse from then on.
    _attackDelay.reset();
    _jumpCoroutine.reset();
    _fallCoroutine.reset();
    _dashCoroutine.reset();
    _ultiCoroutine.reset();
    _lockDash = _lockUlti = _lockJump = _lockMove = _lockAttack = _lockFall = false;
    GetTransform().SetLocalScale(host::kVecOne);
  });
}

}  // namespace shardkeep

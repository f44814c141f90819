/*
 * Forwards the hero's events to the animator as triggers and its speed as the Run value. The
 * references are found on creation, the listeners added on the first frame, and Run is written
 * after each frame. The hero knows nothing of this class.
 */
#include "hero/character_animator.h"

#include "hero/character.h"
#include "host/animation.h"
#include "host/log.h"

namespace shardkeep {

void CharacterAnimator::OnCreated() {
  BrimBehaviour::OnCreated();
  _anim = host::Ref<host::Animator>(Get<host::Animator>());
  _character = host::Ref<Character>(Get<Character>());
  // A missing part is only logged; the later methods test the references and do nothing without
  // them.
  if (!_anim) host::Log::Error("hero animator on '" + Owner().Name() + "' finds no animator");
  if (!_character) host::Log::Error("hero animator on '" + Owner().Name() + "' finds no hero");
}

void CharacterAnimator::OnFirstFrame() {
  Character* hero = _character.Get();
  if (!hero) return;
  // Raised for walking off an edge too, so JumpStart also opens a plain fall.
  hero->isGroundChange.Add(*this, [this](bool isGround) {
    SetTrigger(isGround ? "JumpEnd" : "JumpStart");
  });
  hero->isAttacking.Add(*this, [this] { SetTrigger("Attack"); });
  hero->ResetAnim.Add(*this, [this] { SetTrigger("Reset"); });
  hero->Dash.Add(*this, [this](bool dash) { SetTrigger(dash ? "DashStart" : "DashEnd"); });
  hero->Ulti.Add(*this, [this](bool ulti) { SetTrigger(ulti ? "UltiStart" : "UltiEnd"); });
}

// CurrentSpeed is 0 while movement is locked, so Run drops to 0 during a dash on the ground.
void CharacterAnimator::OnAfterFrame() {
  Character* hero = _character.Get();
  host::Animator* anim = _anim.Get();
  if (!hero || !anim) return;
  // In the air the run blend keeps its last value, so a landing picks up where it left off.
  if (hero->IsGround()) anim->SetFloat("Run", hero->CurrentSpeed());
}

void CharacterAnimator::SetTrigger(const char* name) {
  if (host::Animator* anim = _anim.Get()) anim->SetTrigger(name);
}

}  // namespace shardkeep

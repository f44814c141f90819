#include "hero/battle_ui.h"

#include "core/game.h"
#include "core/map.h"
#include "hero/button_power.h"
#include "hero/button_skill.h"
#include "hero/character.h"
#include "host/animation.h"
#include "host/ui.h"
#include "towers/player.h"
#include "waves/wave_manager.h"

namespace shardkeep {

void Battle_UI::OnCreated() {
  AMenu::OnCreated();
  _animator = host::Ref<host::Animator>(Get<host::Animator>());
}

namespace {

Character* CurrentHero() {
  Player* player = BrimBehaviour::PLAYER();
  return player ? player->Character.Get() : nullptr;
}

// Replaces whatever code put on the button's click with a call on the hero current at the
// click, so a hero that died with its map is never reached.
template <class ButtonT>
void Route(const host::Ref<ButtonT>& ref, void (Character::*action)()) {
  ButtonT* owner = ref.Get();
  host::Button* button = owner ? owner->Button() : nullptr;
  if (!button) return;
  button->onClick.RemoveAll();
  button->onClick.Add([action] {
    if (Character* hero = CurrentHero()) (hero->*action)();
  });
}

template <class ButtonT>
void Push(const host::Ref<ButtonT>& ref) {
  if (ButtonT* button = ref.Get()) button->Push();
}

template <class ButtonT>
void NoPush(const host::Ref<ButtonT>& ref) {
  if (ButtonT* button = ref.Get()) button->NoPush();
}

// A skill button following the hero's availability of that skill.
void FollowSkill(const host::Ref<ButtonSkill>& ref, bool can, float cooldown) {
  ButtonSkill* skill = ref.Get();
  if (!skill) return;
  skill->canPush = can;
  if (can)
    skill->Push();
  else
    skill->NoPushCooldown(cooldown);
}

}  // namespace

void Battle_UI::Display() {
  AMenu::Display();
  ResetUi();
}

void Battle_UI::ResetUi() {
  if (ButtonSkill* dash = bDash.Get()) dash->canPush = true;
  if (ButtonSkill* ulti = bUlti.Get()) ulti->canPush = true;

  // The listeners hold the buttons' references, not the panel: the hero may outlive it.
  if (Character* hero = CurrentHero()) {
    const auto attack = bAttack, jump = bJump;
    const auto dash = bDash, ulti = bUlti;
    hero->DashUp.Add(*hero, [dash](bool can, float cooldown) { FollowSkill(dash, can, cooldown); });
    hero->UltiUp.Add(*hero, [ulti](bool can, float cooldown) { FollowSkill(ulti, can, cooldown); });
    hero->isGroundChange.Add(*hero, [=](bool isGround) {
      if (isGround) {
        Push(attack);
        Push(jump);
        Push(dash);
        Push(ulti);
      } else {
        NoPush(attack);
        NoPush(jump);
        NoPush(dash);
        NoPush(ulti);
      }
    });
    // The attack button stays usable through the attack's pause.
    hero->isAttacking.Add(*hero, [=] {
      NoPush(jump);
      NoPush(ulti);
      NoPush(dash);
    });
    hero->ResetAnim.Add(*hero, [=] {
      Push(jump);
      Push(ulti);
      Push(dash);
    });
  }

  Route(bAttack, &Character::Attack);
  Route(bJump, &Character::JumpCharacter);
  Route(bDash, &Character::DashCharacter);
  Route(bUlti, &Character::AttackUlti);
}

void Battle_UI::DeleteListener() {
  Character* hero = CurrentHero();
  if (!hero) return;
  hero->DashUp.RemoveAll();
  hero->UltiUp.RemoveAll();
  hero->isGroundChange.RemoveAll();
  hero->isAttacking.RemoveAll();
  hero->ResetAnim.RemoveAll();
}

void Battle_UI::StartBattle() {
  if (host::Animator* animator = _animator.Get()) {
    animator->Rebind();
    animator->SetEnabled(true);
  }
  InvokeCallback(START_DELAY, [this] {
    if (firstWave) {
      firstWave = false;
      Game* game = GAME();
      if (Map* map = game ? game->map.Get() : nullptr) map->StartFirstWave();
      return;
    }
    if (WaveManager* waves = WaveManager::Instance()) waves->onWaveStart.Invoke();
  });
}

}  // namespace shardkeep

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

Character* CurrentHero(const host::World& world) {
  Player* player = BrimBehaviour::PLAYER(world);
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
  button->onClick.Add([action, &world = button->GetWorld()] {
    if (Character* hero = CurrentHero(world)) (hero->*action)();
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

// Several buttons made usable, or not, together.
template <class... Refs>
void Show(bool usable, const Refs&... refs) {
  ((usable ? Push(refs) : NoPush(refs)), ...);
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

// The buttons as the hero stands: usable on the ground, all but the attack unusable during
// its attack pause, all unusable in the air; a skill also waits for its cooldown.
void ShowHeroState(const Battle_UI& ui, const Character& hero) {
  const bool ground = hero.IsGround();
  Show(ground, ui.bAttack);
  Show(ground && !hero.isAttackPaused(), ui.bJump, ui.bDash, ui.bUlti);
}

}  // namespace

void Battle_UI::Display() {
  AMenu::Display();
  ResetUi();
}

void Battle_UI::ResetUi() {
  Character* hero = CurrentHero(GetWorld());
  // A new hero has both skills; one rewired mid-cooldown keeps its cooldown.
  if (ButtonSkill* dash = bDash.Get()) dash->canPush = !hero || !hero->lockDash();
  if (ButtonSkill* ulti = bUlti.Get()) ulti->canPush = !hero || !hero->lockUlti();

  // The listeners hold the buttons' references, not the panel: the hero may outlive it.
  if (hero) {
    const auto attack = bAttack, jump = bJump;
    const auto dash = bDash, ulti = bUlti;
    hero->DashUp.Add(*hero, [dash](bool can, float cooldown) { FollowSkill(dash, can, cooldown); });
    hero->UltiUp.Add(*hero, [ulti](bool can, float cooldown) { FollowSkill(ulti, can, cooldown); });
    hero->isGroundChange.Add(*hero,
                             [=](bool isGround) { Show(isGround, attack, jump, dash, ulti); });
    // The attack button stays usable through the attack's pause.
    hero->isAttacking.Add(*hero, [=] { Show(false, jump, ulti, dash); });
    hero->ResetAnim.Add(*hero, [=] { Show(true, jump, ulti, dash); });
    // Its landing may have come before these listeners, and the buttons still wear whatever
    // the last hero of the last map left on them.
    ShowHeroState(*this, *hero);
  }

  Route(bAttack, &Character::Attack);
  Route(bJump, &Character::JumpCharacter);
  Route(bDash, &Character::DashCharacter);
  Route(bUlti, &Character::AttackUlti);
}

void Battle_UI::DeleteListener() {
  Character* hero = CurrentHero(GetWorld());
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
    if (WaveManager* waves = WaveManager::Instance(GetWorld())) waves->onWaveStart.Invoke();
  });
}

}  // namespace shardkeep

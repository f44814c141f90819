#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Animator;
}

namespace shardkeep {

class ButtonPower;
class ButtonSkill;

// The battle controls' panel: the four action buttons, and the start of each fight when the
// build phase ends.
class Battle_UI : public AMenu {
 public:
  static constexpr float START_DELAY = 2.0f;  // from the fight button to the wave

  host::Ref<ButtonPower> bAttack;
  host::Ref<ButtonPower> bJump;
  host::Ref<ButtonSkill> bDash;
  host::Ref<ButtonSkill> bUlti;
  // Set by the level flow when a map is loaded from the home screen: the next fight starts the
  // level's wave set rather than its next wave.
  bool firstWave = false;

  host::Animator* animator() const { return _animator.Get(); }

  // Shows the panel, then wires it to the current hero.
  void Display() override;
  // Binds the buttons' looks to the hero in PLAYER, shows them as that hero stands now, and
  // routes their clicks to whichever hero PLAYER holds when they are clicked.
  void ResetUi();
  // Starts the fight START_DELAY later, from a routine of the panel: hiding the panel (as the
  // level flow does when a map goes) drops a fight that has not started yet.
  void StartBattle();
  // Drops every listener of the current hero's control events.
  void DeleteListener();

 protected:
  void OnCreated() override;

 private:
  host::Ref<host::Animator> _animator;
};

}  // namespace shardkeep
